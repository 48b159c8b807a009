// The driver's registration: what it declares to GDAL (names, capabilities, options) and how it
// recognises and opens a file.
#include "OgrSwdeDriver.h"

#include "OgrSwdeDataSource.h"
#include "OgrSwdeWriter.h"

#include <cpl_conv.h>
#include <cpl_error.h>
#include <gdal_priv.h>

#include <cstring>
#include <memory>

namespace {

constexpr char kHeader[] = "SWDE.w.2.00.(C) GUGiK 2000;";

// The default given here is only what GDAL shows to users; the value in effect without the option
// is the true passed to CPLFetchBool in Open, and the two have to agree.
const char* const kOpenOptions = "<OpenOptionList>"
                                 "  <Option name='VERIFY_CHECKSUM' type='boolean' default='YES' "
                                 "description='Whether a missing or wrong checksum line fails the open'/>"
                                 "</OpenOptionList>";

// GDAL compares the options a user gives with this list and warns about names it does not find, so
// an option added to the writer needs an entry here too.
const char* const kCreationOptions =
    "<CreationOptionList>"
    "  <Option name='CONFIG' type='string' description='INI configuration of the export (required)'/>"
    "  <Option name='COORD_SYS' type='string' description='Name of one of its coordinate systems "
    "(required)'/>"
    "  <Option name='MAP' type='string' description='TOML mapping of layers and fields onto object codes'/>"
    "  <Option name='TIMESTAMP' type='string' description='Fixed clock of the export: YYYY-MM-DDTHH:MM:SS'/>"
    "  <Option name='EOL' type='string-select' default='CRLF' description='Line ends of the file'>"
    "    <Value>CRLF</Value><Value>LF</Value>"
    "  </Option>"
    "  <Option name='REPORT' type='string' description='Report file, appended to (default: the file .log)'/>"
    "  <Option name='ID_FILE' type='string' description='Identification number file (default: swde-id.ini "
    "beside the configuration)'/>"
    "  <Option name='PRECISION' type='int' min='0' max='9' description='Decimals of the coordinates "
    "written'/>"
    "  <Option name='TRANSLITERATE' type='boolean' default='NO' description='Texts the file cannot hold get "
    "their ASCII forms instead of refusing the feature'/>"
    "</CreationOptionList>";

// An SWDE file begins with its header line.
int Identify(GDALOpenInfo* info) {
    // The closing zero of the literal is not part of the file: sizeof gives 28, the header has 27
    // bytes. The count of bytes read is tested before memcmp, so a shorter file is not compared
    // beyond its end.
    const size_t length = sizeof kHeader - 1;
    return info->fpL != nullptr && info->nHeaderBytes >= static_cast<int>(length) &&
           std::memcmp(info->pabyHeader, kHeader, length) == 0;
}

GDALDataset* Open(GDALOpenInfo* info) {
    // A null without an error message tells GDAL that the file is not for this driver, and it goes
    // on to try others. The checks below come after the header has matched, so they may raise
    // errors.
    if (!(info->nOpenFlags & GDAL_OF_VECTOR) || !Identify(info))
        return nullptr;
    if (info->eAccess == GA_Update) {
        CPLError(CE_Failure, CPLE_NotSupported,
                 "%s: the SWDE driver opens files for reading only; ogr2ogr -f SWDE writes a new one",
                 info->pszFilename);
        return nullptr;
    }
    const bool verify = CPLFetchBool(info->papszOpenOptions, "VERIFY_CHECKSUM", true);
    auto dataSource = std::make_unique<COgrSwdeDataSource>();
    VSILFILE* file = info->fpL;
    // Clearing the pointer takes the handle away from GDALOpenInfo, whose destructor would
    // otherwise close it a second time; COgrSwdeDataSource::Open closes it whether it succeeds or
    // not.
    info->fpL = nullptr;
    if (!dataSource->Open(info->pszFilename, file, verify))
        return nullptr;
    return dataSource.release();
}

// GDAL uses one creation call for raster and vector data. The unnamed parameters, the raster size
// and pixel type, mean nothing here, and a band count other than 0 asks for a raster.
GDALDataset* Create(const char* path, int, int, int bands, GDALDataType, char** options) {
    if (bands != 0) {
        CPLError(CE_Failure, CPLE_NotSupported, "%s: SWDE files hold vector data only", path);
        return nullptr;
    }
    return COgrSwdeWriter::Create(path, options);
}

} // namespace

void SwdeRegisterOgrDriver() {
    // Stops the registration when the GDAL running does not fit the headers the driver was built
    // with, since the classes shared with it could then differ.
    if (!GDAL_CHECK_VERSION("SWDE driver"))
        return;
    // A second call finds the name taken and leaves the first registration alone.
    if (GDALGetDriverByName("SWDE") != nullptr)
        return;
    auto* driver = new GDALDriver();
    driver->SetDescription("SWDE");
    driver->SetMetadataItem(GDAL_DCAP_VECTOR, "YES");
    driver->SetMetadataItem(GDAL_DMD_LONGNAME, "SWDE 2.0 (Polish land registry exchange format)");
    driver->SetMetadataItem(GDAL_DMD_EXTENSION, "swd");
    driver->SetMetadataItem(GDAL_DCAP_VIRTUALIO, "YES");
    driver->SetMetadataItem(GDAL_DCAP_MULTIPLE_VECTOR_LAYERS, "YES");
    driver->SetMetadataItem(GDAL_DCAP_CURVE_GEOMETRIES, "YES");
    driver->SetMetadataItem(GDAL_DCAP_Z_GEOMETRIES, "YES");
    driver->SetMetadataItem(GDAL_DMD_OPENOPTIONLIST, kOpenOptions);
    driver->SetMetadataItem(GDAL_DCAP_CREATE, "YES");
    driver->SetMetadataItem(GDAL_DCAP_CREATE_LAYER, "YES");
    driver->SetMetadataItem(GDAL_DCAP_CREATE_FIELD, "YES");
    driver->SetMetadataItem(GDAL_DMD_CREATIONOPTIONLIST, kCreationOptions);
    // An empty list declares that layers take no creation options, so GDAL can warn when one is
    // given.
    driver->SetMetadataItem(GDAL_DS_LAYER_CREATIONOPTIONLIST, "<LayerCreationOptionList/>");
    driver->SetMetadataItem(GDAL_DMD_CREATIONFIELDDATATYPES,
                            "Integer Integer64 Real String Date DateTime Time");
    driver->pfnIdentify = Identify;
    driver->pfnOpen = Open;
    driver->pfnCreate = Create;
    // Comes last, because the manager reads the callbacks and metadata of the driver on
    // registering it. From here on the manager owns the object, so it is not deleted here.
    GetGDALDriverManager()->RegisterDriver(driver);
}

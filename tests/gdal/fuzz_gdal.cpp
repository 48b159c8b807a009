// Fuzz target of the GDAL driver: arbitrary bytes opened as an SWDE file through GDAL (the checksum not
// verified, so that the fuzzer reaches the records), every layer read in the order of its records and
// at random, the whole file in its order, every geometry written as WKT.
#include "OgrSwdeDriver.h"

#include <cpl_vsi.h>
#include <gdal_priv.h>
#include <ogrsf_frmts.h>

#include <cstddef>
#include <cstdint>

namespace {

void ReadLayer(OGRLayer& layer) {
    OGREnvelope extent;
    if (layer.GetExtent(&extent, TRUE) != OGRERR_NONE)
        extent = OGREnvelope();
    const GIntBig count = layer.GetFeatureCount(TRUE);
    for (auto& feature : layer) {
        if (const OGRGeometry* geometry = feature->GetGeometryRef())
            (void)geometry->exportToWkt();
    }
    for (GIntBig fid : {count, GIntBig(1), count / 2, count + 1})
        OGRFeatureUniquePtr(layer.GetFeature(fid));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool registered = [] {
        CPLSetErrorHandler(CPLQuietErrorHandler);
        GDALAllRegister();
        SwdeRegisterOgrDriver();
        return true;
    }();
    (void)registered;
    const char* path = "/vsimem/fuzz.swd";
    VSIFCloseL(VSIFileFromMemBuffer(path, const_cast<GByte*>(data), static_cast<vsi_l_offset>(size), FALSE));
    const char* drivers[] = {"SWDE", nullptr};
    const char* options[] = {"VERIFY_CHECKSUM=NO", nullptr};
    GDALDatasetUniquePtr dataset(GDALDataset::Open(path, GDAL_OF_VECTOR, drivers, options, nullptr));
    if (dataset) {
        for (OGRLayer* layer : dataset->GetLayers())
            ReadLayer(*layer);
        dataset->ResetReading();
        while (OGRFeature* feature = dataset->GetNextFeature(nullptr, nullptr, nullptr, nullptr))
            delete feature;
    }
    dataset.reset();
    VSIUnlink(path);
    return 0;
}

// Writing the test sources through GDAL's C++ API.
#include "GisSources.h"

#include <cpl_error.h>
#include <cpl_string.h>
#include <gdal_priv.h>
#include <ogr_geometry.h>
#include <ogr_spatialref.h>
#include <ogrsf_frmts.h>

#include <mutex>

namespace swdetest {

namespace {

// Builds a vector data set through GDAL from plain descriptions. Control goes from the data set to
// its layers and from each layer to its features, and a layer gets its fields before its features,
// as a feature takes its shape from the layer's definition. Problems travel back up as texts,
// where an empty one means success, and the first problem ends the writing.
std::vector<const char*> OptionList(const std::vector<std::string>& options) {
    std::vector<const char*> list;
    for (const std::string& option : options)
        list.push_back(option.c_str());
    // GDAL reads such a list up to a null pointer. The other entries point into `options`, which
    // must outlive the list.
    list.push_back(nullptr);
    return list;
}

std::string Failed(const std::string& what) {
    return what + ": " + CPLGetLastErrorMsg();
}

std::string WriteFeature(OGRLayer& layer, const GisFeature& given) {
    OGRFeature feature(layer.GetLayerDefn());
    for (size_t i = 0; i < given.values.size(); ++i) {
        int index = static_cast<int>(i);
        // Binary values are given as hex digits: "00FF" is stored as two bytes. SetField copies
        // them, so the buffer from CPLHexToBinary is freed here.
        if (given.values[i] && feature.GetFieldDefnRef(index)->GetType() == OFTBinary) {
            int size = 0;
            GByte* bytes = CPLHexToBinary(given.values[i], &size);
            feature.SetField(index, size, bytes);
            CPLFree(bytes);
        } else if (given.values[i])
            feature.SetField(static_cast<int>(i), given.values[i]);
        else
            feature.SetFieldNull(static_cast<int>(i));
    }
    if (given.wkt) {
        OGRGeometry* geometry = nullptr;
        if (OGRGeometryFactory::createFromWkt(given.wkt, nullptr, &geometry) != OGRERR_NONE)
            return std::string("bad WKT ") + given.wkt;
        // The feature takes ownership of the geometry, so it is not deleted here.
        feature.SetGeometryDirectly(geometry);
    }
    return layer.CreateFeature(&feature) == OGRERR_NONE ? std::string() : Failed("feature");
}

std::string WriteLayer(GDALDataset& dataset, const GisLayer& given) {
    OGRSpatialReference srs;
    if (given.srs) {
        srs.SetFromUserInput(given.srs);
        // Keeps x as easting or longitude, the order in which the tests write their WKT, even
        // where the system's definition puts northing first.
        srs.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    }
    std::vector<const char*> options = OptionList(given.creationOptions);
    OGRLayer* layer = dataset.CreateLayer(given.name.c_str(), given.srs ? &srs : nullptr, given.geometryType,
                                          const_cast<char**>(options.data()));
    if (!layer)
        return Failed("layer " + given.name);
    for (const GisField& field : given.fields) {
        OGRFieldDefn defn(field.name, field.type);
        defn.SetSubType(field.subType);
        if (layer->CreateField(&defn) != OGRERR_NONE)
            return Failed(std::string("field ") + field.name);
    }
    for (const GisFeature& feature : given.features) {
        std::string problem = WriteFeature(*layer, feature);
        if (!problem.empty())
            return given.name + ": " + problem;
    }
    return std::string();
}

} // namespace

std::string WriteGisSource(const std::string& path, const char* driverName,
                           const std::vector<GisLayer>& layers) {
    // Drivers are registered once per process, however many sources the tests write.
    static std::once_flag once;
    std::call_once(once, [] { GDALAllRegister(); });
    GDALDriver* driver = GetGDALDriverManager()->GetDriverByName(driverName);
    if (!driver)
        return std::string("no GDAL driver ") + driverName;
    // Zero width, height and bands ask for a data set without raster, to hold layers.
    GDALDatasetUniquePtr dataset(driver->Create(path.c_str(), 0, 0, 0, GDT_Unknown, nullptr));
    if (!dataset)
        return Failed("create " + path);
    for (const GisLayer& layer : layers) {
        std::string problem = WriteLayer(*dataset, layer);
        if (!problem.empty())
            return problem;
    }
    // Closing the data set flushes it to disk, so the file is complete before a caller runs the
    // tool on it.
    dataset.reset();
    return std::string();
}

} // namespace swdetest

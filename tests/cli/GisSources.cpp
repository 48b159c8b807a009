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

std::vector<const char*> OptionList(const std::vector<std::string>& options) {
    std::vector<const char*> list;
    for (const std::string& option : options)
        list.push_back(option.c_str());
    list.push_back(nullptr);
    return list;
}

std::string Failed(const std::string& what) {
    return what + ": " + CPLGetLastErrorMsg();
}

std::string WriteFeature(OGRLayer& layer, const GisFeature& spec) {
    OGRFeature feature(layer.GetLayerDefn());
    for (size_t i = 0; i < spec.values.size(); ++i) {
        int index = static_cast<int>(i);
        if (spec.values[i] && feature.GetFieldDefnRef(index)->GetType() == OFTBinary) {
            int size = 0;
            GByte* bytes = CPLHexToBinary(spec.values[i], &size);
            feature.SetField(index, size, bytes);
            CPLFree(bytes);
        } else if (spec.values[i])
            feature.SetField(static_cast<int>(i), spec.values[i]);
        else
            feature.SetFieldNull(static_cast<int>(i));
    }
    if (spec.wkt) {
        OGRGeometry* geometry = nullptr;
        if (OGRGeometryFactory::createFromWkt(spec.wkt, nullptr, &geometry) != OGRERR_NONE)
            return std::string("bad WKT ") + spec.wkt;
        feature.SetGeometryDirectly(geometry);
    }
    return layer.CreateFeature(&feature) == OGRERR_NONE ? std::string() : Failed("feature");
}

std::string WriteLayer(GDALDataset& dataset, const GisLayer& spec) {
    OGRSpatialReference srs;
    if (spec.srs) {
        srs.SetFromUserInput(spec.srs);
        srs.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    }
    std::vector<const char*> options = OptionList(spec.creationOptions);
    OGRLayer* layer = dataset.CreateLayer(spec.name.c_str(), spec.srs ? &srs : nullptr, spec.geometryType,
                                          const_cast<char**>(options.data()));
    if (!layer)
        return Failed("layer " + spec.name);
    for (const GisField& field : spec.fields) {
        OGRFieldDefn defn(field.name, field.type);
        defn.SetSubType(field.subType);
        if (layer->CreateField(&defn) != OGRERR_NONE)
            return Failed(std::string("field ") + field.name);
    }
    for (const GisFeature& feature : spec.features) {
        std::string problem = WriteFeature(*layer, feature);
        if (!problem.empty())
            return spec.name + ": " + problem;
    }
    return std::string();
}

} // namespace

std::string WriteGisSource(const std::string& path, const char* driverName,
                           const std::vector<GisLayer>& layers) {
    static std::once_flag once;
    std::call_once(once, [] { GDALAllRegister(); });
    GDALDriver* driver = GetGDALDriverManager()->GetDriverByName(driverName);
    if (!driver)
        return std::string("no GDAL driver ") + driverName;
    GDALDatasetUniquePtr dataset(driver->Create(path.c_str(), 0, 0, 0, GDT_Unknown, nullptr));
    if (!dataset)
        return Failed("create " + path);
    for (const GisLayer& layer : layers) {
        std::string problem = WriteLayer(*dataset, layer);
        if (!problem.empty())
            return problem;
    }
    dataset.reset();
    return std::string();
}

} // namespace swdetest

// Small GIS sources for the tests, written with GDAL itself: layers of typed fields and features given
// as field texts and WKT, in any driver GDAL writes (GeoPackage, Shapefile, GeoJSON, the memory driver).
#pragma once

#include <ogr_core.h>

#include <string>
#include <utility>
#include <vector>

namespace swdetest {

struct GisField {
    GisField(const char* name_, OGRFieldType type_, OGRFieldSubType subType_ = OFSTNone)
        : name(name_), type(type_), subType(subType_) {}
    const char* name;
    OGRFieldType type;
    OGRFieldSubType subType;
};

struct GisFeature {
    GisFeature(std::vector<const char*> values_, const char* wkt_ = nullptr)
        : values(std::move(values_)), wkt(wkt_) {}
    std::vector<const char*> values; ///< one per field, as OGR parses texts; nullptr: a null field
    const char* wkt;                 ///< nullptr: no geometry
};

struct GisLayer {
    GisLayer(std::string name_, OGRwkbGeometryType geometryType_, std::vector<GisField> fields_,
             std::vector<GisFeature> features_, const char* srs_ = nullptr)
        : name(std::move(name_)), geometryType(geometryType_), fields(std::move(fields_)),
          features(std::move(features_)), srs(srs_) {}
    std::string name;
    OGRwkbGeometryType geometryType;
    std::vector<GisField> fields;
    std::vector<GisFeature> features;
    const char* srs;                          ///< e.g. "EPSG:2177"; nullptr: none
    std::vector<std::string> creationOptions; ///< NAME=VALUE layer creation options
};

/// Writes `layers` into a new data set at `path` with the GDAL driver `driver`. Returns an empty text,
/// or what went wrong.
std::string WriteGisSource(const std::string& path, const char* driver, const std::vector<GisLayer>& layers);

} // namespace swdetest

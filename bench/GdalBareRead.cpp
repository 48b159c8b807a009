// The floor of the GeoPackage row of run-whole.sh: GDAL's own reading of every layer of a data set, a bare
// OGR_L_GetNextFeature loop that fetches every field by its type and the geometry as WKB, and does nothing
// with them but a sum that keeps the reads from being left out.
//
//     swde20_gdal_read DATASET
#include <gdal.h>
#include <ogr_api.h>

#include <cstdio>
#include <vector>

namespace {

unsigned long long ReadField(OGRFeatureH feature, OGRFieldDefnH field, int i) {
    if (!OGR_F_IsFieldSetAndNotNull(feature, i))
        return 0;
    switch (OGR_Fld_GetType(field)) {
    case OFTInteger:
        return static_cast<unsigned long long>(OGR_F_GetFieldAsInteger(feature, i));
    case OFTInteger64:
        return static_cast<unsigned long long>(OGR_F_GetFieldAsInteger64(feature, i));
    case OFTReal:
        return static_cast<unsigned long long>(OGR_F_GetFieldAsDouble(feature, i));
    case OFTDate:
    case OFTDateTime: {
        int year = 0, month = 0, day = 0, hour = 0, minute = 0, zone = 0;
        float second = 0;
        OGR_F_GetFieldAsDateTimeEx(feature, i, &year, &month, &day, &hour, &minute, &second, &zone);
        return static_cast<unsigned long long>(year + month + day + hour + minute + zone);
    }
    default:
        return static_cast<unsigned char>(OGR_F_GetFieldAsString(feature, i)[0]);
    }
}

unsigned long long ReadGeometry(OGRFeatureH feature, std::vector<unsigned char>& wkb) {
    OGRGeometryH geometry = OGR_F_GetGeometryRef(feature);
    if (!geometry)
        return 0;
    wkb.resize(static_cast<size_t>(OGR_G_WkbSize(geometry)));
    OGR_G_ExportToIsoWkb(geometry, wkbNDR, wkb.data());
    return wkb.size();
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: swde20_gdal_read DATASET\n");
        return 2;
    }
    GDALAllRegister();
    GDALDatasetH dataset = GDALOpenEx(argv[1], GDAL_OF_VECTOR | GDAL_OF_READONLY, nullptr, nullptr, nullptr);
    if (!dataset) {
        std::fprintf(stderr, "swde20_gdal_read: cannot open %s\n", argv[1]);
        return 1;
    }
    unsigned long long features = 0, sum = 0;
    std::vector<unsigned char> wkb;
    for (int l = 0; l < GDALDatasetGetLayerCount(dataset); ++l) {
        OGRLayerH layer = GDALDatasetGetLayer(dataset, l);
        OGRFeatureDefnH definition = OGR_L_GetLayerDefn(layer);
        const int fields = OGR_FD_GetFieldCount(definition);
        OGR_L_ResetReading(layer);
        while (OGRFeatureH feature = OGR_L_GetNextFeature(layer)) {
            for (int i = 0; i < fields; ++i)
                sum += ReadField(feature, OGR_FD_GetFieldDefn(definition, i), i);
            sum += ReadGeometry(feature, wkb);
            OGR_F_Destroy(feature);
            ++features;
        }
    }
    GDALClose(dataset);
    std::printf("features %llu sum %llu\n", features, sum);
    return 0;
}

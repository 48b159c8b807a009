// COgrSwdeWriter: an SWDE file being written by GDAL (ogr2ogr -f SWDE, QGIS's "Save as"). Its layers
// take features and hand them, as swde-export's GIS reader turns them into objects, to the library; the
// file is written when the data set is closed, under a temporary name first, so that a failed or
// interrupted write leaves an existing file as it was.
#pragma once

#include "SwdeExportSession.h"

#include <gdal_priv.h>

#include <memory>
#include <string>
#include <vector>

class COgrSwdeWriteLayer;

class COgrSwdeWriter final : public GDALDataset {
public:
    /// Checks the creation options of `path`; null after a CPLError. Nothing is written until the first
    /// layer is created, when the data set's metadata (its SN items) is known.
    static GDALDataset* Create(const char* path, CSLConstList options);
    ~COgrSwdeWriter() override;

    int GetLayerCount() override { return static_cast<int>(layers.size()); }
    OGRLayer* GetLayer(int index) override;
    int TestCapability(const char* capability) override;

    /// Exports the objects of `feature`, a feature of `layer`; CPLErrors tell why one is rejected.
    OGRErr Write(COgrSwdeWriteLayer& layer, const OGRFeature& feature);
    const GisOptions& Gis() const { return session.Gis(); }

protected:
    OGRLayer* ICreateLayer(const char* name, OGRSpatialReference* srs, OGRwkbGeometryType type,
                           char** options) override;

private:
    explicit COgrSwdeWriter(SwdeWriteSettings settings);
    bool StartExport();
    SwdeSnMetadata SnMetadata();
    OGRLayer* AddIgnoredLayer(const char* name, OGRwkbGeometryType type, OGRSpatialReference* srs,
                              const std::string& why);
    bool CheckBases(const std::string& layer, const std::vector<std::string>& codes, OGRwkbGeometryType type);
    void ShowWarnings();
    void WarnUnusedMapping();

    std::string path;
    CSwdeExportSession session;
    std::vector<std::unique_ptr<COgrSwdeWriteLayer>> layers;
    bool failed = false; ///< nothing is to be written
};

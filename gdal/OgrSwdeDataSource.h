// COgrSwdeDataSource: an SWDE file opened for reading. Opening makes the first pass (checksum, layers,
// the places of the records); the SN items become the data set's metadata. Besides reading layer by
// layer, the data set hands out every record in the order of the file (GDAL's random layer reading), so
// that a conversion keeps that order and reads the file once.
#pragma once

#include "SwdeIndex.h"
#include "SwdeRecordCursor.h"

#include <gdal_priv.h>

#include <memory>
#include <string>
#include <vector>

class COgrSwdeLayer;
class OGRSpatialReference;

class COgrSwdeDataSource final : public GDALDataset {
public:
    COgrSwdeDataSource();
    ~COgrSwdeDataSource() override;

    /// Makes the first pass over `file` (taken over, closed here) of `path`. With `verifyChecksum` a
    /// missing or wrong checksum fails the open. False after a CPLError.
    bool Open(const char* path, VSILFILE* file, bool verifyChecksum);

    int GetLayerCount() override { return static_cast<int>(layers.size()); }
    OGRLayer* GetLayer(int index) override;
    int TestCapability(const char* capability) override;
    void ResetReading() override;
    OGRFeature* GetNextFeature(OGRLayer** layer, double* progress, GDALProgressFunc progressFn,
                               void* progressData) override;

    const std::string& Path() const { return path; }
    /// The record at `ref`, read through the cursor all layers share (so that memory does not grow with
    /// the number of layers); null after a CPLError. Valid until the next call.
    const SwdeRecord* RecordAt(const SwdeRecordRef& ref);

private:
    bool ReportNotes(bool verifyChecksum);
    OGRSpatialReference* SystemSrs() const;
    void SetSnMetadata();

    std::string path;
    CSwdeIndex index;
    std::vector<CSwdeIndex::Note> notes;
    std::vector<std::unique_ptr<COgrSwdeLayer>> layers;
    std::unique_ptr<CSwdeRecordCursor> layerCursor; ///< the layers' reads, opened at the first
    // Reading in the order of the file.
    std::unique_ptr<CSwdeRecordCursor> cursor;
    std::vector<GIntBig> nextFid; ///< per layer
};

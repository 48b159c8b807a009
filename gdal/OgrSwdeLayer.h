// COgrSwdeLayer: the records of one object type of an SWDE file as an OGR layer. Its fields are the
// record's identifiers, header flag and base type, the type's attributes with the field types of their
// SP types, and a field per relation; its features are read from where the first pass found the
// records, so that a layer reads its own records only, in any order.
#pragma once

#include "SwdeIndex.h"

#include <ogrsf_frmts.h>

#include <memory>
#include <string>
#include <vector>

class COgrSwdeDataSource;

class COgrSwdeLayer final : public OGRLayer, public OGRGetNextFeatureThroughRaw<COgrSwdeLayer> {
    DEFINE_GET_NEXT_FEATURE_THROUGH_RAW(COgrSwdeLayer)

public:
    /// The fields every layer begins with.
    enum GeneralField { kFieldIdent, kFieldIdent2, kFieldHeaderFlag, kFieldBase, kGeneralFields };

    COgrSwdeLayer(COgrSwdeDataSource& dataSource, const SwdeTypePlan& plan, OGRSpatialReference* srs);
    ~COgrSwdeLayer() override;
    COgrSwdeLayer(const COgrSwdeLayer&) = delete;
    COgrSwdeLayer& operator=(const COgrSwdeLayer&) = delete;

    void ResetReading() override;
    OGRFeature* GetFeature(GIntBig fid) override;
    OGRErr SetNextByIndex(GIntBig index) override;
    OGRFeatureDefn* GetLayerDefn() override { return defn; }
    GIntBig GetFeatureCount(int force) override;
    OGRErr GetExtent(OGREnvelope* extent, int force) override;
    OGRErr GetExtent(int geomField, OGREnvelope* extent, int force) override {
        return OGRLayer::GetExtent(geomField, extent, force);
    }
    int TestCapability(const char* capability) override;
    GDALDataset* GetDataset() override;

    /// The feature of `record`, one of this layer's, numbered `fid`.
    std::unique_ptr<OGRFeature> BuildFeature(const SwdeRecord& record, GIntBig fid) const;
    /// Whether a feature passes the layer's spatial and attribute filters.
    bool PassesFilters(OGRFeature& feature);

private:
    OGRFeature* GetNextRawFeature();
    OGRFeature* ReadRecord(size_t index);
    void DefineFields();
    void SetValue(OGRFeature& feature, int field, SwdeFieldKind kind, std::string_view value) const;
    void SetRelations(OGRFeature& feature, const SwdeRecord& record) const;
    bool Filtered() const { return m_poFilterGeom != nullptr || m_poAttrQuery != nullptr; }

    COgrSwdeDataSource& dataSource;
    const SwdeTypePlan& plan;
    OGRFeatureDefn* defn;
    OGRSpatialReference* srs; ///< referenced while the layer lives; may be null
    int firstAttrField = kGeneralFields;
    std::vector<int> localFields, globalFields; ///< per relation of the plan: its field, or -1
    size_t next = 0;                            ///< the record GetNextFeature reads next
};

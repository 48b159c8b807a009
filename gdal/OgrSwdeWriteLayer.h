// COgrSwdeWriteLayer: a layer of an SWDE file being written. It takes the fields GDAL creates, and turns
// each feature into host objects as swde-export's GIS reader does: the fields through its field plan
// (without a mapping, the layer's name is the object code; with one, each [[layer]] table of this source
// gives an object), the geometry reprojected into the file's system with the northing first.
#pragma once

#include "swde20/CSwdeObject.h"
#include "swde20/legacy.h"

#include <ogr_spatialref.h>
#include <ogrsf_frmts.h>

#include <memory>
#include <string>
#include <vector>

class COgrFieldMap;
class COgrSwdeWriter;
struct GisOptions;
struct SwdeMapLayer;

class COgrSwdeWriteLayer final : public OGRLayer {
public:
    /// `maps`: the mapping's tables of this source layer; empty without a mapping.
    COgrSwdeWriteLayer(COgrSwdeWriter& writer, const std::string& name, OGRwkbGeometryType type,
                       const OGRSpatialReference* srs, std::vector<const SwdeMapLayer*> maps);
    ~COgrSwdeWriteLayer() override;
    COgrSwdeWriteLayer(const COgrSwdeWriteLayer&) = delete;
    COgrSwdeWriteLayer& operator=(const COgrSwdeWriteLayer&) = delete;

    void ResetReading() override {}
    OGRFeature* GetNextFeature() override { return nullptr; }
    OGRFeatureDefn* GetLayerDefn() override { return defn; }
    int TestCapability(const char* capability) override;
    OGRErr CreateField(OGRFieldDefn* field, int approxOK) override;
    OGRErr ICreateFeature(OGRFeature* feature) override;
    GDALDataset* GetDataset() override;

    /// One way a feature becomes an object: a field plan, a filter, a reprojection.
    struct Plan;
    /// Makes the plans once the fields are known (at the first feature). False with `problem`.
    bool Prepare(const GisOptions& gis, std::string& problem);
    bool Prepared() const { return prepared; }
    /// The layer takes features and writes none.
    void Ignore() { ignored = true; }
    bool Ignored() const { return ignored; }
    /// Fills `object` from `feature` through `plan`; false when the plan leaves the feature out
    /// (`problem` empty) or cannot turn it into an object (`problem` says why).
    bool Convert(const Plan& plan, const OGRFeature& feature, CSwdeObject& object,
                 std::string& problem) const;
    const std::vector<std::unique_ptr<Plan>>& Plans() const { return plans; }
    /// The mapping's tables of this layer.
    const std::vector<const SwdeMapLayer*>& Maps() const { return maps; }
    /// "layer 'G5DZE', feature 12" for messages.
    std::string Where(const OGRFeature& feature) const;

private:
    bool PlanTransform(const GisOptions& gis, const SwdeMapLayer* map, Plan& plan, std::string& problem);

    COgrSwdeWriter& writer;
    std::string name;
    OGRFeatureDefn* defn;
    std::unique_ptr<OGRSpatialReference> srs; ///< as the layer was created; null: none
    std::vector<const SwdeMapLayer*> maps;
    std::vector<std::unique_ptr<Plan>> plans;
    bool prepared = false;
    bool ignored = false;
    GIntBig written = 0; ///< features taken, for the position of those without an id
};

// Features of a layer being written as host objects, through the field plans and the geometry reader of
// swde-export's GIS sources.
#include "OgrSwdeWriteLayer.h"

#include "InputSource.h"
#include "LayerMapping.h"
#include "OgrFields.h"
#include "OgrGeometry.h"
#include "OgrSwdeWriter.h"
#include "ToolText.h"

#include <ogr_feature.h>
#include <ogr_geometry.h>

// Lets a unique_ptr hand the transformation back to GDAL's own destroy function instead of using
// delete.
struct TransformDeleter {
    void operator()(OGRCoordinateTransformation* transform) const {
        OGRCoordinateTransformation::DestroyCT(transform);
    }
};

// Made by Prepare, one per mapping table, or a single one with a null map when the layer has no
// tables. A null `where` takes every feature, and a null `transform` leaves the coordinates
// unprojected.
struct COgrSwdeWriteLayer::Plan {
    const SwdeMapLayer* map = nullptr;
    std::unique_ptr<COgrFieldMap> fields;
    std::unique_ptr<OGRFeatureQuery> where;
    std::unique_ptr<OGRCoordinateTransformation, TransformDeleter> transform;
    // True when the coordinates handed to the geometry reader have the easting first and must be
    // swapped, as the file puts the northing first.
    bool swapXy = true;
};

namespace {

std::string Quoted(const std::string& utf8) {
    return "'" + ToolTextShown(utf8) + "'";
}

// GeoPackage layers without a coordinate system report the placeholders of its srs_id 0 and -1.
bool HasSrs(const OGRSpatialReference* srs) {
    // The name can be null, which the prefix test must not be given. A system without a name still
    // counts as one.
    const char* name = srs ? srs->GetName() : nullptr;
    return srs && !(name && STARTS_WITH_CI(name, "Undefined "));
}

// Whether the first coordinate of the features is the easting: the data axis that comes first is not a
// northing. GIS sources keep the easting first.
bool EastingFirst(const OGRSpatialReference& srs) {
    // The mapping holds the system's axis numbers from 1, negative for a reversed axis, hence the
    // abs and the minus 1. For a system with axes north, east and the mapping {2, 1}, axis index 1
    // is looked up, which is east, so the answer is true.
    const std::vector<int>& mapping = srs.GetDataAxisToSRSAxisMapping();
    if (mapping.empty())
        return true;
    // Stays OAO_Other if the axis is not found, which counts as easting first.
    OGRAxisOrientation orientation = OAO_Other;
    (void)srs.GetAxis(nullptr, std::abs(mapping[0]) - 1, &orientation);
    return orientation != OAO_North && orientation != OAO_South;
}

// Axis order is left out of the comparison because reprojecting cannot be needed for that alone:
// swapXy already deals with the order.
bool SameSrs(const OGRSpatialReference& a, const OGRSpatialReference& b) {
    const char* options[] = {"IGNORE_DATA_AXIS_TO_SRS_AXIS_MAPPING=YES",
                             "CRITERION=EQUIVALENT_EXCEPT_AXIS_ORDER_GEOGCRS", nullptr};
    return a.IsSame(&b, options) != 0;
}

} // namespace

COgrSwdeWriteLayer::COgrSwdeWriteLayer(COgrSwdeWriter& writer_, const std::string& name_,
                                       OGRwkbGeometryType type, const OGRSpatialReference* srs_,
                                       std::vector<const SwdeMapLayer*> maps_)
    : writer(writer_), name(name_), defn(new OGRFeatureDefn(name_.c_str())), maps(std::move(maps_)) {
    defn->Reference();
    SetDescription(name.c_str());
    defn->SetGeomType(type);
    // The layer keeps a clone, so it does not depend on how long the caller's object lives. A
    // placeholder system is dropped, which makes PlanTransform treat the layer as having none.
    if (srs_ && HasSrs(srs_))
        srs.reset(srs_->Clone());
    if (defn->GetGeomFieldCount() > 0)
        defn->GetGeomFieldDefn(0)->SetSpatialRef(srs.get());
}

COgrSwdeWriteLayer::~COgrSwdeWriteLayer() {
    // The plans hold queries compiled against the definition. Members are destroyed only after
    // this body, so without the clear they would still exist when the definition is released.
    plans.clear();
    defn->Release();
}

GDALDataset* COgrSwdeWriteLayer::GetDataset() {
    return &writer;
}

int COgrSwdeWriteLayer::TestCapability(const char* capability) {
    return EQUAL(capability, OLCSequentialWrite) || EQUAL(capability, OLCCreateField) ||
           EQUAL(capability, OLCStringsAsUTF8) || EQUAL(capability, OLCCurveGeometries) ||
           EQUAL(capability, OLCZGeometries);
}

OGRErr COgrSwdeWriteLayer::CreateField(OGRFieldDefn* field, int) {
    // The plans are made from the fields as they stand at Prepare, and a field added later would
    // be missing from them.
    if (prepared) {
        CPLError(CE_Failure, CPLE_NotSupported, "layer %s: fields cannot be added once features are written",
                 Quoted(name).c_str());
        return OGRERR_FAILURE;
    }
    defn->AddFieldDefn(field);
    return OGRERR_NONE;
}

OGRErr COgrSwdeWriteLayer::ICreateFeature(OGRFeature* feature) {
    // Counted before writing, so that Where numbers the current feature from 1.
    ++written;
    return writer.Write(*this, *feature);
}

std::string COgrSwdeWriteLayer::Where(const OGRFeature& feature) const {
    // The third feature without an id is reported as "feature 3"; one that has an id is reported
    // by it.
    const GIntBig fid = feature.GetFID() == OGRNullFID ? written : feature.GetFID();
    return "layer " + Quoted(name) + ", feature " + std::to_string(fid);
}

bool COgrSwdeWriteLayer::Prepare(const GisOptions& gis, std::string& problem) {
    // Set before anything can fail, so the fields are fixed even when Prepare returns false.
    prepared = true;
    std::vector<const SwdeMapLayer*> each = maps;
    // A null entry stands for the layer without a mapping, so that the loop also makes its one
    // plan.
    if (each.empty())
        each.push_back(nullptr);
    for (const SwdeMapLayer* map : each) {
        auto plan = std::make_unique<Plan>();
        plan->map = map;
        if (!map) {
            plan->fields = std::make_unique<COgrFieldMap>(*defn, name, gis);
        } else if (!COgrFieldMap::Mapped(*defn, *map, gis.mapping->Path(), gis.transliterate, plan->fields,
                                         problem)) {
            return false;
        }
        if (map && !map->where.empty()) {
            plan->where = std::make_unique<OGRFeatureQuery>();
            // The condition is compiled against this layer's fields, which is why they must be
            // complete by now. The message lists them, to help with a misspelt name.
            if (plan->where->Compile(defn, map->where.c_str()) != OGRERR_NONE) {
                problem = gis.mapping->At(map->whereLine) + ": where " + Quoted(map->where) + ": " +
                          CPLGetLastErrorMsg() + " (" + COgrFieldMap::FieldList(*defn) + ")";
                return false;
            }
        }
        if (!PlanTransform(gis, map, *plan, problem))
            return false;
        plans.push_back(std::move(plan));
    }
    return true;
}

// The features are reprojected into the system of the file unless they are in it already; the system of
// a layer is the mapping's srs where given, else the layer's own. A layer without one is taken to be in the
// file's system; a file in a local system takes the coordinates as they are.
bool COgrSwdeWriteLayer::PlanTransform(const GisOptions& gis, const SwdeMapLayer* map, Plan& plan,
                                       std::string& problem) {
    // Without geometry there is nothing to reproject, and the plan keeps its defaults.
    if (defn->GetGeomType() == wkbNone)
        return true;
    OGRSpatialReference source;
    const bool mapped = map && !map->srs.empty();
    if (mapped) {
        if (source.SetFromUserInput(map->srs.c_str()) != OGRERR_NONE) {
            problem =
                gis.mapping->At(map->srsLine) + ": srs " + Quoted(map->srs) + ": " + CPLGetLastErrorMsg();
            return false;
        }
        // An authority's definition may put the northing first; this makes the mapping's system
        // easting first, as GIS sources deliver it.
        source.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    } else if (srs) {
        // The copy keeps the layer's own axis mapping, which EastingFirst reads next.
        source = *srs;
    }
    const bool hasSource = mapped || srs;
    // Decided before the returns below, since coordinates that are not reprojected need the right
    // order too.
    plan.swapXy = !hasSource || EastingFirst(source);
    if (gis.systemSrs.empty())
        return true;
    OGRSpatialReference target;
    if (target.SetFromUserInput(gis.systemSrs.c_str()) != OGRERR_NONE) {
        problem = gis.systemSrs + ": " + CPLGetLastErrorMsg();
        return false;
    }
    target.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    // Without a source system no transformation can be made, so the coordinates pass unchanged
    // with a warning rather than an error.
    if (!hasSource) {
        CPLError(CE_Warning, CPLE_AppDefined, "layer %s declares no coordinate system: it is taken as %s",
                 Quoted(name).c_str(), gis.systemSrs.c_str());
        return true;
    }
    if (SameSrs(source, target))
        return true;
    plan.transform.reset(OGRCreateCoordinateTransformation(&source, &target));
    if (!plan.transform) {
        problem = "no transformation to " + gis.systemSrs + ": " + CPLGetLastErrorMsg();
        return false;
    }
    // The target was set to easting first, so the reprojected coordinates need the swap whatever
    // order the source had.
    plan.swapXy = true;
    CPLDebug("SWDE", "layer %s: reprojected to %s", name.c_str(), gis.systemSrs.c_str());
    return true;
}

bool COgrSwdeWriteLayer::Convert(const Plan& plan, const OGRFeature& feature, CSwdeObject& object,
                                 std::string& problem) const {
    // Cleared first, because an empty problem with a false result tells the caller that the filter
    // left the feature out.
    problem.clear();
    if (plan.where && !plan.where->Evaluate(const_cast<OGRFeature*>(&feature)))
        return false;
    // The object may still hold an earlier feature; the reset keeps its values and vertices out of
    // this one.
    ResetSwdeObject(object);
    if (!plan.fields->Fill(feature, object, problem))
        return false;
    const OGRGeometry* geometry = feature.GetGeometryRef();
    // A feature without geometry still gives an object, with its fields only.
    if (!geometry)
        return true;
    std::unique_ptr<OGRGeometry> reprojected;
    if (plan.transform) {
        // transform changes a geometry in place, so it works on a clone: the feature is const, and
        // another plan of the layer may need its original coordinates.
        reprojected.reset(geometry->clone());
        if (reprojected->transform(plan.transform.get()) != OGRERR_NONE) {
            problem = std::string("geometry: cannot be reprojected: ") + CPLGetLastErrorMsg();
            return false;
        }
        geometry = reprojected.get();
    }
    return OgrGeometryToVertices(*geometry, plan.swapXy, object.vertices, problem);
}

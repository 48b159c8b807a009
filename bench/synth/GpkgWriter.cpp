// GeoPackage writer of the generator, on GDAL's C++ API.
#include "GpkgWriter.h"

#include "SynthData.h"
#include "common/SwdeText.h"
#include "swde20/legacy.h"

#include <gdal_priv.h>
#include <ogr_geometry.h>
#include <ogr_spatialref.h>
#include <ogrsf_frmts.h>

#include <cstring>
#include <map>
#include <vector>

namespace swdesynth {

namespace {

// Features per transaction: SQLite commits are the slow part of writing a GeoPackage.
constexpr long kFeaturesPerCommit = 50000;

// Owns nothing: the layer belongs to the dataset, and the type points to an element of Types(),
// which has to stay in place while the writer is used.
struct Layer {
    OGRLayer* layer = nullptr;
    const SynthType* type = nullptr;
    std::map<std::string, int> fields; // field index by SWDE code (Windows-1250)
};

// Sets the column type when a layer is created; SetAttr later goes by that column type and not by
// the FieldKind. Kinds not listed become text.
OGRFieldType FieldTypeOf(FieldKind kind) {
    switch (kind) {
    case FieldKind::Integer:
        return OFTInteger64;
    case FieldKind::Real:
        return OFTReal;
    case FieldKind::DateText:
        return OFTDate;
    case FieldKind::DateTime:
        return OFTDateTime;
    default:
        return OFTString;
    }
}

// Used both to create the layer and to decide in Add which geometry a feature gets, so the two
// cannot disagree. Base types other than these two give a table without geometry.
OGRwkbGeometryType GeometryTypeOf(const SynthType& type) {
    if (std::strcmp(type.baseType, "RP") == 0)
        return wkbPoint;
    if (std::strcmp(type.baseType, "RO") == 0)
        return wkbCurvePolygon;
    return wkbNone;
}

OGRPoint PointOf(const CSwdeVertex& v) {
    return OGRPoint(v.pos.y, v.pos.x); // easting first
}

bool HasFlag(const CSwdeVertex& v, int16_t flag) {
    return (v.flags & flag) != 0;
}

bool HasArc(const std::vector<const CSwdeVertex*>& contour) {
    for (const CSwdeVertex* v : contour) {
        if (HasFlag(*v, kVertexArcStart))
            return true;
    }
    return false;
}

// One contour, closed back to its first vertex: a plain ring (a linear ring of a polygon, or a line string
// of a curve polygon), or a compound curve when it has an arc (from an arc vertex through the next to the
// one after, the contour's first when the next is its last).
OGRCurve* ContourOf(const std::vector<const CSwdeVertex*>& c, bool inCurvePolygon) {
    // The contour must have at least one vertex, since c[0] closes it. The caller takes ownership
    // of the returned curve.
    const size_t m = c.size();
    if (!HasArc(c)) {
        OGRSimpleCurve* ring = inCurvePolygon ? static_cast<OGRSimpleCurve*>(new OGRLineString())
                                              : static_cast<OGRSimpleCurve*>(new OGRLinearRing());
        for (const CSwdeVertex* v : c)
            ring->addPoint(v->pos.y, v->pos.x);
        ring->addPoint(c[0]->pos.y, c[0]->pos.x);
        return ring;
    }
    auto* curve = new OGRCompoundCurve();
    // Collects the run of straight points between arcs. With five vertices and an arc at 1, the
    // parts are 0-1 straight, 1-2-3 arc and 3-4-0 straight.
    OGRLineString straight;
    for (size_t i = 0; i < m;) {
        const CSwdeVertex& a = *c[i];
        // An arc mark on the last vertex has no middle point after it, so that vertex is taken as
        // a straight one.
        if (HasFlag(a, kVertexArcStart) && i + 1 < m) {
            if (straight.getNumPoints() > 0) {
                // The straight part must end exactly where the arc begins, as the parts of a
                // compound curve have to join. addCurve stores a copy, so the line can be emptied
                // and used again.
                straight.addPoint(a.pos.y, a.pos.x);
                curve->addCurve(&straight);
                straight.empty();
            }
            OGRCircularString arc;
            arc.addPoint(a.pos.y, a.pos.x);
            arc.addPoint(c[i + 1]->pos.y, c[i + 1]->pos.x);
            // The index wraps for an arc that starts at the last vertex but one: with four
            // vertices and an arc at 2, it runs 2, 3, 0.
            const CSwdeVertex& e = *c[(i + 2) % m];
            arc.addPoint(e.pos.y, e.pos.x);
            curve->addCurve(&arc);
            // Moves on by two, not three, because the arc's end vertex also begins the next part.
            i += 2;
            continue;
        }
        straight.addPoint(a.pos.y, a.pos.x);
        ++i;
    }
    // Empty here means that the last arc already ended at the first vertex, so the contour is
    // closed.
    if (straight.getNumPoints() > 0) {
        straight.addPoint(c[0]->pos.y, c[0]->pos.x);
        curve->addCurve(&straight);
    }
    return curve;
}

// The contours of an area object, split at the contour marks; a repetition of the first vertex at the
// end of the list is the host's closing of the outline, not a vertex.
OGRGeometry* AreaOf(const CSwdeObject& object) {
    int n = object.vertices.GetSize();
    // The repetition is recognised by point identifier, not by coordinates.
    if (n > 1 && std::strcmp(object.vertices[n - 1].pointId, object.vertices[0].pointId) == 0)
        --n;
    std::vector<std::vector<const CSwdeVertex*>> contours;
    for (int i = 0; i < n; ++i) {
        const CSwdeVertex& v = object.vertices[i];
        // The first vertex opens a contour even when it carries no mark, so no contour is ever
        // empty.
        if (contours.empty() || HasFlag(v, kVertexOuterContour) || HasFlag(v, kVertexInnerContour))
            contours.emplace_back();
        contours.back().push_back(&v);
    }
    // One arc anywhere makes the whole area a curve polygon, and the kind of ring built for the
    // plain contours depends on it, so this is settled before any ring is made.
    bool curved = false;
    for (const auto& contour : contours)
        curved = curved || HasArc(contour);
    OGRCurvePolygon* polygon = curved ? new OGRCurvePolygon() : new OGRPolygon();
    // The polygon takes ownership of each ring. OGR treats the first as the exterior and the later
    // ones as holes, so the outer contour has to come first in the vertex list.
    for (const auto& contour : contours)
        polygon->addRingDirectly(ContourOf(contour, curved));
    return polygon;
}

void SetDate(OGRFeature& f, int field, const CSwdeAttr& a) {
    if (a.valueKind == kValueDate) {
        const COrvDateTime& d = a.date;
        f.SetField(field, d.year, d.month, d.day, d.hour, d.minute, static_cast<float>(d.second), 0);
        return;
    }
    // A date given as text, such as 2015-03-07, must yield three numbers; otherwise the field
    // stays unset.
    int y = 0, m = 0, d = 0;
    if (std::sscanf(a.text, "%d-%d-%d", &y, &m, &d) == 3)
        f.SetField(field, y, m, d, 0, 0, 0.0f, 0);
}

void SetAttr(OGRFeature& f, int field, const CSwdeAttr& a) {
    switch (f.GetFieldDefnRef(field)->GetType()) {
    case OFTInteger64:
        f.SetField(field, static_cast<GIntBig>(a.number));
        break;
    case OFTReal:
        f.SetField(field, a.number);
        break;
    case OFTDate:
    case OFTDateTime:
        SetDate(f, field, a);
        break;
    default:
        f.SetField(field, SwdeCp1250ToUtf8(SwdeField(a.text)).c_str());
    }
}

// Relations are fields of their code: "L_<code>" holds local identifiers, "G_<code>" pairs of global
// ones, separated by blanks.
bool IsLocal(const CSwdeRel& r) {
    return r.localId[0] != '\0';
}

// The result must equal a key that AddLayer entered in the layer's field map, so prefix and code
// are left in Windows-1250 here.
std::string RelationField(const CSwdeRel& r) {
    return (IsLocal(r) ? "L_" : "G_") + std::string(SwdeField(r.name));
}

std::string RelationText(const CSwdeRel& r) {
    if (IsLocal(r))
        return SwdeCp1250ToUtf8(SwdeField(r.localId));
    return SwdeCp1250ToUtf8(SwdeField(r.globalId1)) + " " + SwdeCp1250ToUtf8(SwdeField(r.globalId2));
}

} // namespace

// The dataset is owned and closed in Close; null means not open. Layers are found by the object's
// application code, and pending counts the features added since the last commit.
struct CGpkgWriter::Impl {
    GDALDataset* dataset = nullptr;
    std::map<std::string, Layer> layers;
    long pending = 0;

    bool AddLayer(const SynthType& type, OGRSpatialReference* srs, std::string& error);
};

bool CGpkgWriter::Impl::AddLayer(const SynthType& type, OGRSpatialReference* srs, std::string& error) {
    OGRwkbGeometryType geometry = GeometryTypeOf(type);
    Layer& entry = layers[type.appType];
    entry.type = &type;
    entry.layer = dataset->CreateLayer(type.appType, geometry == wkbNone ? nullptr : srs, geometry, nullptr);
    if (!entry.layer) {
        error = std::string("cannot create layer ") + type.appType;
        return false;
    }
    // The column gets a UTF-8 name, but the map keeps the Windows-1250 one, so that Add can look
    // up an object's codes as they are. A new field goes to the end, hence its index is the count
    // less one.
    auto addField = [&](const std::string& cp1250Name, OGRFieldType fieldType) {
        OGRFieldDefn defn(SwdeCp1250ToUtf8(cp1250Name).c_str(), fieldType);
        if (entry.layer->CreateField(&defn) != OGRERR_NONE)
            return false;
        entry.fields[cp1250Name] = entry.layer->GetLayerDefn()->GetFieldCount() - 1;
        return true;
    };
    bool ok =
        addField("ident", OFTString) && addField("ident2", OFTString) && addField("headerFlag", OFTInteger);
    for (const SynthAttr& attr : type.attrs)
        ok = ok && addField(attr.name, FieldTypeOf(attr.kind));
    // In the order of the type's relations, so the tool reads them in the order the objects have them.
    for (const auto& rel : type.rels) {
        // Relation names are UTF-8 in the type table, unlike attribute names, and are converted to
        // match the map's keys.
        std::string name;
        (void)SwdeUtf8ToCp1250(rel.first, name);
        ok = ok && addField("L_" + name, OFTString) && addField("G_" + name, OFTString);
    }
    if (!ok)
        error = std::string("cannot create the fields of layer ") + type.appType;
    return ok;
}

CGpkgWriter::CGpkgWriter() : impl(std::make_unique<Impl>()) {}

// Does nothing after an explicit Close, as the dataset is null by then.
CGpkgWriter::~CGpkgWriter() {
    std::string ignored;
    (void)Close(ignored);
}

bool CGpkgWriter::Open(const std::string& path, std::string& error) {
    GDALAllRegister();
    GDALDriver* driver = GetGDALDriverManager()->GetDriverByName("GPKG");
    if (!driver) {
        error = "GDAL has no GPKG driver";
        return false;
    }
    (void)driver->Delete(path.c_str());
    // Deleting a file that does not exist may leave an error behind; clearing it makes the message
    // below tell only of Create.
    CPLErrorReset();
    impl->dataset = driver->Create(path.c_str(), 0, 0, 0, GDT_Unknown, nullptr);
    if (!impl->dataset) {
        error = "cannot create " + path + ": " + CPLGetLastErrorMsg();
        return false;
    }
    OGRSpatialReference srs;
    srs.importFromEPSG(2177);
    // Points are written easting first, so the layers must not follow the axis order of the EPSG
    // definition, which has northing first.
    srs.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    for (const SynthType& type : Types()) {
        if (!impl->AddLayer(type, &srs, error))
            return false;
    }
    // From here until Close a transaction stays open. The comma expression sets the message and
    // makes the result false.
    return impl->dataset->StartTransaction() == OGRERR_NONE || (error = "cannot start a transaction", false);
}

bool CGpkgWriter::Add(const CSwdeObject& object, std::string& error) {
    auto found = impl->layers.find(std::string(SwdeField(object.appCode)));
    if (found == impl->layers.end()) {
        error = "no layer for " + std::string(SwdeField(object.appCode));
        return false;
    }
    Layer& entry = found->second;
    OGRFeature feature(entry.layer->GetLayerDefn());
    feature.SetField(entry.fields["ident"], SwdeCp1250ToUtf8(SwdeField(object.ident)).c_str());
    feature.SetField(entry.fields["ident2"], SwdeCp1250ToUtf8(SwdeField(object.ident2)).c_str());
    feature.SetField(entry.fields["headerFlag"], object.headerFlag ? 1 : 0);
    // at() throws for a code the layer has no field for, so an object may use only the attributes
    // and relations of its type.
    for (const CSwdeAttr& attr : object.attrs)
        SetAttr(feature, entry.fields.at(std::string(SwdeField(attr.name))), attr);
    for (const CSwdeRel& rel : object.rels)
        feature.SetField(entry.fields.at(RelationField(rel)), RelationText(rel).c_str());
    OGRwkbGeometryType geometry = GeometryTypeOf(*entry.type);
    if (geometry == wkbPoint && !object.vertices.IsEmpty()) {
        // SetGeometry copies this local point, whereas SetGeometryDirectly below takes over the
        // polygon that AreaOf allocated.
        OGRPoint point = PointOf(object.vertices[0]);
        feature.SetGeometry(&point);
    } else if (geometry == wkbCurvePolygon && !object.vertices.IsEmpty()) {
        feature.SetGeometryDirectly(AreaOf(object));
    }
    if (entry.layer->CreateFeature(&feature) != OGRERR_NONE) {
        error = std::string("cannot write a feature: ") + CPLGetLastErrorMsg();
        return false;
    }
    // Only features written successfully are counted. With 120000 features, commits fall after
    // 50000 and 100000, and Close commits the last 20000.
    if (++impl->pending >= kFeaturesPerCommit) {
        impl->pending = 0;
        if (impl->dataset->CommitTransaction() != OGRERR_NONE ||
            impl->dataset->StartTransaction() != OGRERR_NONE) {
            error = "cannot commit";
            return false;
        }
    }
    return true;
}

// May be called again, since a closed writer reports success. The dataset is closed even when the
// commit fails, and the layer pointers die with it, so Add must not follow.
bool CGpkgWriter::Close(std::string& error) {
    if (!impl->dataset)
        return true;
    bool ok = impl->dataset->CommitTransaction() == OGRERR_NONE;
    GDALClose(impl->dataset);
    impl->dataset = nullptr;
    if (!ok)
        error = "cannot commit the last features";
    return ok;
}

} // namespace swdesynth

// An object type's records as features. Texts are decoded from ISO-8859-2; values of the numeric, date
// and time types are parsed (the first pass made a type whose values do not all parse a text field).
#include "OgrSwdeLayer.h"

#include "OgrSwdeDataSource.h"
#include "SwdeLineSyntax.h"
#include "SwdeValues.h"

#include <ogr_geometry.h>

namespace {

struct FieldSpec {
    const char* name;
    OGRFieldType type;
    OGRFieldSubType subType;
};
// The general part of a record, named as swde-export reads it from a GIS source.
constexpr FieldSpec kGeneral[] = {{"ident", OFTString, OFSTNone},
                                  {"ident2", OFTString, OFSTNone},
                                  {"headerFlag", OFTInteger, OFSTBoolean},
                                  {"base", OFTString, OFSTNone}};
// The order of kGeneral must follow the enum GeneralField, because BuildFeature sets these fields
// by the enum's values. The assertion checks the number of entries only, so a new field has to be
// put in the same place in both.
static_assert(sizeof(kGeneral) / sizeof(kGeneral[0]) == COgrSwdeLayer::kGeneralFields, "one per field");

// These types have to fit what SetValue stores for the same kind: an integer is set as GIntBig,
// hence the 64-bit field. Text, like a kind not listed here, becomes a string.
OGRFieldType FieldType(SwdeFieldKind kind) {
    switch (kind) {
    case SwdeFieldKind::Real:
        return OFTReal;
    case SwdeFieldKind::Integer:
        return OFTInteger64;
    case SwdeFieldKind::Date:
        return OFTDate;
    case SwdeFieldKind::Time:
        return OFTTime;
    case SwdeFieldKind::DateTime:
        return OFTDateTime;
    default:
        return OFTString;
    }
}

void AddField(OGRFeatureDefn& defn, const std::string& name, OGRFieldType type,
              OGRFieldSubType subType = OFSTNone) {
    // AddFieldDefn copies the definition, so a local one is enough.
    OGRFieldDefn field(name.c_str(), type);
    field.SetSubType(subType);
    defn.AddFieldDefn(&field);
}

// SetField takes a null-terminated string, which a string_view does not promise; the decoded
// std::string provides it.
void SetText(OGRFeature& feature, int field, std::string_view iso) {
    std::string utf8;
    SwdeAppendUtf8(iso, utf8);
    feature.SetField(field, utf8.c_str());
}

} // namespace

// The data source and the plan are kept by reference and must outlive the layer: the features are
// read through the one and laid out by the other.
COgrSwdeLayer::COgrSwdeLayer(COgrSwdeDataSource& dataSource_, const SwdeTypePlan& plan_,
                             OGRSpatialReference* srs_)
    : dataSource(dataSource_), plan(plan_), defn(new OGRFeatureDefn(SwdeToUtf8(plan_.name).c_str())),
      srs(srs_) {
    // The definition is reference-counted and starts at zero. This count is the layer's own, and
    // features hold theirs, so the Release in the destructor frees it only once no feature uses
    // it.
    defn->Reference();
    SetDescription(defn->GetName());
    if (srs)
        srs->Reference();
    // Setting wkbNone removes the geometry field a new definition starts with, so the type has to
    // be set before the fields are counted and given a coordinate system.
    defn->SetGeomType(SwdeLayerGeometryType(plan.base, plan.shape));
    if (defn->GetGeomFieldCount() > 0)
        defn->GetGeomFieldDefn(0)->SetSpatialRef(srs);
    DefineFields();
}

COgrSwdeLayer::~COgrSwdeLayer() {
    defn->Release();
    if (srs)
        srs->Release();
}

// A relation gets a field of local references ("L_" and its code: the target identifiers) and one of
// global references ("G_": pairs of identifiers) for the kinds of lines its records hold; a relation that
// no record uses gets the local one.
void COgrSwdeLayer::DefineFields() {
    // The order of the three groups fixes the field numbers: attributes start at firstAttrField,
    // directly after the general fields, and relations follow them.
    for (const FieldSpec& spec : kGeneral)
        AddField(*defn, spec.name, spec.type, spec.subType);
    for (const SwdeAttrPlan& attr : plan.attrs)
        AddField(*defn, SwdeToUtf8(attr.name), FieldType(attr.kind));
    for (const SwdeRelPlan& rel : plan.rels) {
        const std::string name = SwdeToUtf8(rel.name);
        // The count taken before AddField is the number the new field will get. With 4 general
        // fields and 2 attributes, a first relation with both kinds of lines gets fields 6 and 7;
        // one with global lines only gets -1 here and 6 in globalFields.
        localFields.push_back(rel.local || !rel.global ? defn->GetFieldCount() : -1);
        if (localFields.back() >= 0)
            AddField(*defn, "L_" + name, OFTString);
        globalFields.push_back(rel.global ? defn->GetFieldCount() : -1);
        if (rel.global)
            AddField(*defn, "G_" + name, OFTString);
    }
}

GDALDataset* COgrSwdeLayer::GetDataset() {
    return &dataSource;
}

void COgrSwdeLayer::ResetReading() {
    next = 0;
}

OGRErr COgrSwdeLayer::SetNextByIndex(GIntBig index) {
    // With a filter set the index counts passing features, which only stepping through them can
    // find, so the base class does it. An index past the end is accepted here, and the next read
    // then returns null.
    if (Filtered() || index < 0)
        return OGRLayer::SetNextByIndex(index);
    next = static_cast<size_t>(index);
    return OGRERR_NONE;
}

OGRFeature* COgrSwdeLayer::GetNextRawFeature() {
    if (next >= plan.records.size())
        return nullptr;
    // The position moves on before the record is read, so it advances even when the read yields no
    // feature.
    ++next;
    return ReadRecord(next - 1);
}

OGRFeature* COgrSwdeLayer::GetFeature(GIntBig fid) {
    // Numbers below 1 are refused before the cast to an unsigned type. With 3 records, 3 reads
    // index 2 and 4 gives null.
    if (fid < 1 || static_cast<size_t>(fid) > plan.records.size())
        return nullptr;
    return ReadRecord(static_cast<size_t>(fid - 1));
}

// Features are numbered from 1 in the order of their records.
OGRFeature* COgrSwdeLayer::ReadRecord(size_t index) {
    // A record the data source cannot supply gives null. Otherwise the caller takes ownership of
    // the released feature.
    const SwdeRecord* record = dataSource.RecordAt(plan.records[index]);
    return record ? BuildFeature(*record, static_cast<GIntBig>(index) + 1).release() : nullptr;
}

bool COgrSwdeLayer::PassesFilters(OGRFeature& feature) {
    // A filter that is not set lets the feature pass; the attribute query is evaluated only once
    // the geometry has passed.
    return (m_poFilterGeom == nullptr || FilterGeometry(feature.GetGeometryRef())) &&
           (m_poAttrQuery == nullptr || m_poAttrQuery->Evaluate(&feature));
}

// Builds the feature from the record and the plan alone, leaving the reading position as it is.
// What the record lacks, or what does not parse, stays unset in the feature.
std::unique_ptr<OGRFeature> COgrSwdeLayer::BuildFeature(const SwdeRecord& record, GIntBig fid) const {
    auto feature = std::make_unique<OGRFeature>(defn);
    feature->SetFID(fid);
    // Fields the application has asked GDAL to ignore are not decoded or parsed.
    auto wanted = [this](int field) { return !defn->GetFieldDefn(field)->IsIgnored(); };
    if (!record.ident.empty() && wanted(kFieldIdent))
        SetText(*feature, kFieldIdent, record.ident);
    if (!record.ident2.empty() && wanted(kFieldIdent2))
        SetText(*feature, kFieldIdent2, record.ident2);
    // The exporter writes 11 for a record with the header flag and 12 without.
    if (record.state == "11" || record.state == "12")
        feature->SetField(kFieldHeaderFlag, record.state == "11" ? 1 : 0);
    feature->SetField(kFieldBase, SwdeBaseName(record.base));
    for (size_t i = 0; i < record.attrs.size(); ++i) {
        // The place in the plan gives the field: with 4 general fields, the attribute at place 2
        // fills field 6. An attribute the plan does not have is skipped.
        const int at = plan.FindAttr(record.attrs[i].name, i);
        if (at >= 0 && wanted(firstAttrField + at))
            SetValue(*feature, firstAttrField + at, plan.attrs[static_cast<size_t>(at)].kind,
                     record.attrs[i].value);
    }
    SetRelations(*feature, record);
    // Building a geometry is skipped where the layer has none or the application ignores it. The
    // layer's type is passed on so that the result matches what the definition declares.
    if (!defn->IsGeometryIgnored() && defn->GetGeomType() != wkbNone) {
        std::unique_ptr<OGRGeometry> geometry = SwdeRecordGeometry(record, defn->GetGeomType());
        if (geometry) {
            geometry->assignSpatialReference(srs);
            // The feature takes ownership of the geometry, hence the release.
            feature->SetGeometryDirectly(geometry.release());
        }
    }
    return feature;
}

void COgrSwdeLayer::SetValue(OGRFeature& feature, int field, SwdeFieldKind kind,
                             std::string_view value) const {
    // Text is stored before the trimming below, so its leading and trailing blanks are kept.
    if (kind == SwdeFieldKind::Text)
        return SetText(feature, field, value);
    value = swdesyntax::Trim(value);
    double real = 0;
    long long integer = 0;
    SwdeTimeValue t;
    switch (kind) {
    case SwdeFieldKind::Real:
        if (SwdeParseReal(value, real))
            feature.SetField(field, real);
        break;
    case SwdeFieldKind::Integer:
        if (SwdeParseInteger(value, integer))
            feature.SetField(field, static_cast<GIntBig>(integer));
        break;
    case SwdeFieldKind::Date:
        if (SwdeParseDate(value, t))
            feature.SetField(field, t.year, t.month, t.day);
        break;
    case SwdeFieldKind::Time:
        // A time field shows no date, so the date parts are zero.
        if (SwdeParseTime(value, t))
            feature.SetField(field, 0, 0, 0, t.hour, t.minute, static_cast<float>(t.second));
        break;
    // Only DateTime is expected here, since Text has returned above.
    default:
        if (SwdeParseDateTime(value, t))
            feature.SetField(field, t.year, t.month, t.day, t.hour, t.minute, static_cast<float>(t.second));
        break;
    }
}

// Several references of one relation share its field, separated by blanks, as swde-export reads them.
void COgrSwdeLayer::SetRelations(OGRFeature& feature, const SwdeRecord& record) const {
    if (record.rels.empty())
        return;
    // One text per field of the layer, indexed by field number. Those of fields that are not
    // relations stay empty and are passed over in the last loop.
    std::vector<std::string> texts(static_cast<size_t>(defn->GetFieldCount()));
    for (size_t i = 0; i < record.rels.size(); ++i) {
        const SwdeRelation& rel = record.rels[i];
        const int at = plan.FindRel(rel.name, i);
        if (at < 0)
            continue;
        // The kind of the reference chooses the list, and -1 there means the relation has no field
        // for that kind.
        const int field = (rel.global ? globalFields : localFields)[static_cast<size_t>(at)];
        if (field < 0)
            continue;
        std::string& text = texts[static_cast<size_t>(field)];
        // Local references A and B give "A B"; global ones (A, B) and (C, D) give "A B C D", to be
        // read back in pairs.
        if (!text.empty())
            text += ' ';
        SwdeAppendUtf8(rel.id1, text);
        if (rel.global) {
            text += ' ';
            SwdeAppendUtf8(rel.id2, text);
        }
    }
    // The fields are set once the texts are complete, because each SetField replaces the value
    // before it.
    for (size_t field = 0; field < texts.size(); ++field) {
        if (!texts[field].empty() && !defn->GetFieldDefn(static_cast<int>(field))->IsIgnored())
            feature.SetField(static_cast<int>(field), texts[field].c_str());
    }
}

GIntBig COgrSwdeLayer::GetFeatureCount(int force) {
    // The number of records is the answer only while no filter is set; otherwise the base class
    // counts the features that pass.
    if (Filtered())
        return OGRLayer::GetFeatureCount(force);
    return static_cast<GIntBig>(plan.records.size());
}

OGRErr COgrSwdeLayer::GetExtent(OGREnvelope* extent, int force) {
    if (defn->GetGeomType() == wkbNone)
        return OGRERR_FAILURE;
    if (Filtered())
        return OGRLayer::GetExtent(extent, force);
    // Records without a single point leave the bounds inverted, and infinities must not be handed
    // out as an extent.
    if (plan.shape.Empty())
        return OGRERR_FAILURE;
    // The file's x is the northing: OGR's y.
    extent->MinX = plan.shape.bounds[1];
    // Bounds of 10, 200, 30, 400 (x, y, x, y in the file) give MinX 200, MinY 10, MaxX 400, MaxY
    // 30.
    extent->MinY = plan.shape.bounds[0];
    extent->MaxX = plan.shape.bounds[3];
    extent->MaxY = plan.shape.bounds[2];
    return OGRERR_NONE;
}

int COgrSwdeLayer::TestCapability(const char* capability) {
    // Count, positioning and extent come straight from the plan only without filters, so they are
    // declared fast only then.
    if (EQUAL(capability, OLCFastFeatureCount) || EQUAL(capability, OLCFastSetNextByIndex))
        return !Filtered();
    if (EQUAL(capability, OLCFastGetExtent))
        return m_poFilterGeom == nullptr && m_poAttrQuery == nullptr;
    return EQUAL(capability, OLCRandomRead) || EQUAL(capability, OLCStringsAsUTF8) ||
           EQUAL(capability, OLCIgnoreFields) || EQUAL(capability, OLCCurveGeometries) ||
           EQUAL(capability, OLCZGeometries);
}

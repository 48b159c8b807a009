// Reading a GIS source through GDAL's C++ API. GDAL's own messages are caught while the source lives:
// failures become the source's problems, warnings its notes, so nothing reaches the terminal in GDAL's
// style beside the tool's.
#include "OgrSource.h"

#include "LayerMapping.h"
#include "OgrGeometry.h"
#include "OgrSourceImpl.h"
#include "ToolText.h"
#include "common/SwdeText.h"
#include "swde20/SwdeKeywords.h"
#include "swde20/legacy.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <mutex>
#include <vector>

namespace {

// GDAL's own text, on one line: drivers break theirs with line ends and tabs.
std::string OneLineText(const std::string& gdal) {
    std::string text;
    for (char c : gdal) {
        bool blank = c == '\n' || c == '\r' || c == '\t' || c == ' ';
        if (!blank)
            text += c;
        else if (!text.empty() && text.back() != ' ')
            text += ' ';
    }
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text.empty() ? std::string("GDAL gave no reason") : text;
}

std::string LastGdalError() {
    return OneLineText(CPLGetLastErrorMsg());
}

std::string Quoted(const std::string& utf8) {
    return "'" + ToolTextShown(utf8) + "'";
}

// GeoPackage layers without a coordinate system report the placeholders of its srs_id 0 and -1.
bool HasSrs(const OGRSpatialReference* srs) {
    const char* name = srs ? srs->GetName() : nullptr;
    return srs && !(name && STARTS_WITH_CI(name, "Undefined "));
}

// "EPSG:2177 (ETRS89 / Poland CS2000 zone 6)", or the name alone for a system without a code.
std::string SrsName(const OGRSpatialReference& srs) {
    const char* authority = srs.GetAuthorityName(nullptr);
    const char* code = srs.GetAuthorityCode(nullptr);
    const char* name = srs.GetName();
    std::string shown = name ? name : "a system without a name";
    if (authority && code)
        return std::string(authority) + ":" + code + " (" + shown + ")";
    return shown;
}

// The same system, however the source spells it (an ESRI .prj names the same zone otherwise).
bool SameSrs(const OGRSpatialReference& a, const OGRSpatialReference& b) {
    const char* options[] = {"IGNORE_DATA_AXIS_TO_SRS_AXIS_MAPPING=YES",
                             "CRITERION=EQUIVALENT_EXCEPT_AXIS_ORDER_GEOGCRS", nullptr};
    if (a.IsSame(&b, options))
        return true;
    OGRSpatialReference found(a);
    if (found.AutoIdentifyEPSG() != OGRERR_NONE && !found.GetAuthorityCode(nullptr)) {
        OGRSpatialReference* match = a.FindBestMatch(90);
        if (!match)
            return false;
        found = *match;
        match->Release();
    }
    const char* codeA = found.GetAuthorityCode(nullptr);
    const char* codeB = b.GetAuthorityCode(nullptr);
    return codeA && codeB && std::string(codeA) == codeB && found.GetAuthorityName(nullptr) &&
           b.GetAuthorityName(nullptr) && EQUAL(found.GetAuthorityName(nullptr), b.GetAuthorityName(nullptr));
}

void RegisterDrivers() {
    static std::once_flag once;
    std::call_once(once, [] { GDALAllRegister(); });
}

bool HasOption(const std::vector<std::string>& options, const char* name) {
    size_t length = std::char_traits<char>::length(name);
    return std::any_of(options.begin(), options.end(), [&](const std::string& option) {
        return option.size() > length && option[length] == '=' && EQUALN(option.c_str(), name, length);
    });
}

GDALDataset* OpenDataset(const std::string& name, const std::vector<std::string>& openOptions) {
    std::vector<const char*> list;
    for (const std::string& option : openOptions)
        list.push_back(option.c_str());
    list.push_back(nullptr);
    return GDALDataset::Open(name.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY | GDAL_OF_VERBOSE_ERROR, nullptr,
                             list.data(), nullptr);
}

} // namespace

namespace {

bool Usage(CSourceProblem& problem, std::string text) {
    problem.text = std::move(text);
    problem.usage = true;
    return false;
}

bool Failure(CSourceProblem& problem, std::string text) {
    problem.text = std::move(text);
    problem.usage = false;
    return false;
}

// QGIS keeps the styles of a project's layers in a table of the data set; it holds no features.
bool IsStyleTable(const char* name) {
    return EQUAL(name, "layer_styles");
}

} // namespace

COgrSource::Impl::~Impl() {
    for (COgrLayerState& state : layers) {
        if (state.isQuery && dataset)
            dataset->ReleaseResultSet(state.layer);
    }
    layers.clear();
    dataset.reset();
}

std::string COgrSource::Impl::MapAt(const SwdeMapLayer* map, int line) const {
    return map ? options.mapping->At(line) + ": " : std::string();
}

bool COgrSource::Impl::SetTarget(CSourceProblem& problem) {
    if (!options.targetSrs.empty()) {
        if (target.SetFromUserInput(options.targetSrs.c_str()) != OGRERR_NONE)
            return Usage(problem, "--t-srs " + Quoted(options.targetSrs) + ": " + LastGdalError());
        hasTarget = true;
        targetLabel = "--t-srs " + options.targetSrs;
    }
    if (!options.systemSrs.empty()) {
        OGRSpatialReference system;
        std::string label = "--coord-sys " + options.systemName;
        if (system.SetFromUserInput(options.systemSrs.c_str()) != OGRERR_NONE)
            return Failure(problem, options.systemSrs + " of " + label + ": " + LastGdalError());
        if (hasTarget && !SameSrs(target, system))
            return Usage(problem, "--t-srs " + Quoted(options.targetSrs) + " contradicts " + label +
                                      ", whose system is " + SrsName(system) +
                                      " (without --t-srs the features are reprojected to it)");
        if (!hasTarget) {
            target = system;
            hasTarget = true;
            targetLabel = label;
        }
    }
    // Both ends in the order GIS sources keep, easting first, whatever the authorities define; the tool
    // swaps the axes itself afterwards.
    target.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    return true;
}

// The layer of that name, else (drivers compare ignoring case) the one the driver finds by it, which for
// a database may be a table it does not list, such as one without geometry.
OGRLayer* COgrSource::Impl::FindLayer(const std::string& name) {
    for (int i = 0; i < dataset->GetLayerCount(); ++i) {
        if (name == dataset->GetLayer(i)->GetName())
            return dataset->GetLayer(i);
    }
    return dataset->GetLayerByName(name.c_str());
}

std::string COgrSource::Impl::LayerList() {
    std::string list = "(its layers:";
    for (int k = 0; k < dataset->GetLayerCount(); ++k)
        list += std::string(k ? ", " : " ") + Quoted(dataset->GetLayer(k)->GetName());
    return list + (dataset->GetLayerCount() == 0 ? " none)" : ")");
}

bool COgrSource::Impl::SelectLayers(bool countFeatures, CSourceProblem& problem) {
    if (options.mapping) {
        for (const SwdeMapLayer& map : options.mapping->Layers()) {
            OGRLayer* layer = nullptr;
            if (map.sql.empty() && !(layer = FindLayer(map.source)))
                return Usage(problem, MapAt(&map, map.line) + displayName + " has no layer " +
                                          Quoted(map.source) + " " + LayerList());
            CPLErrorReset();
            if (!map.sql.empty() && !(layer = dataset->ExecuteSQL(map.sql.c_str(), nullptr, nullptr)))
                return Usage(problem, MapAt(&map, map.line) + map.Label() + ": sql: " + LastGdalError());
            if (!AddLayer(*layer, &map, !map.sql.empty(), countFeatures, problem))
                return false;
        }
        return true;
    }
    if (options.layers.empty()) {
        for (int i = 0; i < dataset->GetLayerCount(); ++i) {
            OGRLayer* layer = dataset->GetLayer(i);
            if (!IsStyleTable(layer->GetName()) && !AddLayer(*layer, nullptr, false, countFeatures, problem))
                return false;
        }
        return !layers.empty() || Failure(problem, displayName + " holds no vector layer");
    }
    for (size_t i = 0; i < options.layers.size(); ++i) {
        const std::string& name = options.layers[i];
        auto given = options.layers.begin() + static_cast<std::ptrdiff_t>(i);
        if (std::find(options.layers.begin(), given, name) != given)
            return Usage(problem, "--layer " + Quoted(name) + " is given twice");
        OGRLayer* layer = FindLayer(name);
        if (!layer)
            return Usage(problem, displayName + " has no layer " + Quoted(name) + " " + LayerList());
        if (!AddLayer(*layer, nullptr, false, countFeatures, problem))
            return false;
    }
    return true;
}

bool COgrSource::Impl::AddLayer(OGRLayer& layer, const SwdeMapLayer* map, bool isQuery, bool countFeatures,
                                CSourceProblem& problem) {
    COgrLayerState state;
    state.layer = &layer;
    state.isQuery = isQuery;
    state.map = map;
    state.name = isQuery ? "sql of " + options.mapping->At(map->line) : layer.GetName();
    state.where = map ? map->where : options.where;
    // A query's result belongs to the state at once, so that it is released whatever follows.
    layers.push_back(std::move(state));
    COgrLayerState& added = layers.back();
    std::string at = MapAt(map, map ? map->line : 0);
    if (!CheckFilter(added, MapAt(map, map ? map->whereLine : 0), problem) ||
        !PlanFields(added, at, problem) || !MakeTransform(added, problem))
        return false;
    added.arrow =
        !isQuery && added.where.empty() &&
        COgrArrowLayer::Suits(layer, dataset->GetDriver() ? dataset->GetDriver()->GetDescription() : nullptr,
                              *added.fields);
    if (countFeatures) {
        GIntBig count = layer.GetFeatureCount(TRUE);
        totalKnown = totalKnown && count >= 0;
        total += std::max<GIntBig>(count, 0);
    }
    return true;
}

// Most drivers check an attribute filter only when they first read with it, so one feature is read
// here: a filter naming a field the layer lacks ends the run before anything is written.
bool COgrSource::Impl::CheckFilter(COgrLayerState& state, const std::string& at, CSourceProblem& problem) {
    const char* whose = state.map ? "where " : "--where ";
    if (state.where.empty())
        return true;
    CPLErrorReset();
    if (state.layer->SetAttributeFilter(state.where.c_str()) == OGRERR_NONE) {
        state.layer->ResetReading();
        OGRFeatureUniquePtr first(state.layer->GetNextFeature());
        state.layer->ResetReading();
        if (CPLGetLastErrorType() != CE_Failure && CPLGetLastErrorType() != CE_Fatal)
            return true;
    }
    return Usage(problem, at + displayName + ": layer " + Quoted(state.name) + ": " + whose +
                              Quoted(state.where) + ": " + LastGdalError() + " (" +
                              COgrFieldMap::FieldList(*state.layer->GetLayerDefn()) + ")");
}

bool COgrSource::Impl::PlanFields(COgrLayerState& state, const std::string& at, CSourceProblem& problem) {
    const OGRFeatureDefn& defn = *state.layer->GetLayerDefn();
    std::string text;
    if (state.map) {
        if (!COgrFieldMap::Mapped(defn, *state.map, options.mapping->Path(), options.transliterate,
                                  state.fields, text))
            return Usage(problem, text);
        std::vector<int> used = state.fields->UsedFields();
        for (int i = 0; i < defn.GetFieldCount(); ++i) {
            if (!std::binary_search(used.begin(), used.end(), i))
                state.ignored.push_back(defn.GetFieldDefn(i)->GetNameRef());
        }
        return true;
    }
    const std::pair<const char*, const std::string*> named[] = {
        {"--code-field", &options.codeField},
        {"--ident-field", &options.identField},
        {"--ident2-field", &options.ident2Field},
        {"--header-flag-field", &options.headerFlagField}};
    for (const auto& [option, field] : named) {
        bool given = std::find(options.namedFieldOptions.begin(), options.namedFieldOptions.end(), option) !=
                     options.namedFieldOptions.end();
        if (given && COgrFieldMap::FindField(defn, *field) < 0)
            return Usage(problem, at + displayName + ": layer " + Quoted(state.name) + " has no field " +
                                      Quoted(*field) + " (" + option + "; " + COgrFieldMap::FieldList(defn) +
                                      ")");
    }
    for (const std::string& name : options.ignoredFields) {
        if (defn.GetFieldIndex(name.c_str()) >= 0)
            state.ignored.push_back(name);
    }
    state.fields = std::make_unique<COgrFieldMap>(defn, state.name, options);
    return true;
}

// The layer's coordinates are reprojected to the target system unless they are in it already. The
// source's system is the mapping's srs or --s-srs where given, else the layer's own; a layer without one
// is taken to be in the target system, which the run warns of.
bool COgrSource::Impl::MakeTransform(COgrLayerState& state, CSourceProblem& problem) {
    if (state.layer->GetLayerDefn()->GetGeomFieldCount() == 0)
        return true; // a table without geometry has no coordinates to write
    const OGRSpatialReference* own = state.layer->GetSpatialRef();
    const bool mapped = state.map && !state.map->srs.empty();
    const std::string given = mapped ? state.map->srs : options.sourceSrs;
    const std::string givenBy = mapped ? "srs of " + options.mapping->At(state.map->srsLine) : "--s-srs";
    const std::string layer = "layer " + Quoted(state.name);
    OGRSpatialReference source;
    if (!given.empty()) {
        if (source.SetFromUserInput(given.c_str()) != OGRERR_NONE)
            return Usage(problem, givenBy + " " + Quoted(given) + ": " + LastGdalError());
        if (HasSrs(own) && !SameSrs(*own, source))
            note(layer + " declares " + SrsName(*own) + "; it is taken as " + SrsName(source) + " (" +
                 givenBy + ")");
    } else if (HasSrs(own)) {
        source = *own;
    } else {
        if (hasTarget)
            note(std::string(kWarningNote) + layer + " declares no coordinate system: it is taken as " +
                 SrsName(target) + " of " + targetLabel +
                 " (--s-srs, or srs in the mapping, names its system)");
        return true;
    }
    if (!hasTarget) {
        note(layer + " is in " + SrsName(source) + ", but the system of --coord-sys " + options.systemName +
             " has no EPSG code: its coordinates are written as they are");
        return true;
    }
    if (SameSrs(source, target))
        return true;
    source.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    state.transform.reset(OGRCreateCoordinateTransformation(&source, &target));
    if (!state.transform)
        return Failure(problem, layer + ": no transformation from " + SrsName(source) + " to " +
                                    SrsName(target) + " (" + targetLabel + "): " + LastGdalError());
    note(layer + ": reprojected from " + SrsName(source) + " to " + SrsName(target) + " (" + targetLabel +
         ")");
    return true;
}

// Several states may read one layer (one source mapped onto two codes): each sets its filter and the
// fields it fetches when its reading begins.
void COgrSource::Impl::StartLayer(COgrLayerState& state) {
    (void)state.layer->SetAttributeFilter(state.where.empty() ? nullptr : state.where.c_str());
    std::vector<const char*> list = {"OGR_STYLE"};
    for (const std::string& name : state.ignored)
        list.push_back(name.c_str());
    list.push_back(nullptr);
    (void)state.layer->SetIgnoredFields(list.data());
    state.layer->ResetReading();
    arrowOn = state.arrow && arrow.Start(*state.layer, *state.fields);
    if (state.arrow && !arrowOn)
        state.layer->ResetReading(); // read feature by feature, from the start
    started = true;
}

// The layer's features of line and area types without geometry were exported (or, with --strict,
// rejected) one by one; the run hears of them once, with their count.
void COgrSource::Impl::EndLayer(COgrLayerState& state) {
    if (state.withoutGeometry == 0)
        return;
    const std::string count = std::to_string(state.withoutGeometry);
    note(std::string(kWarningNote) + displayName + ": layer " + Quoted(state.name) + ": " + count +
         (state.withoutGeometry == 1 ? " feature of a line or area type has"
                                     : " features of line or area types have") +
         " no geometry: " +
         (options.strict ? "rejected (--strict)" : "exported without it (--strict rejects them)"));
}

int COgrSource::Impl::BaseTypeOf(const CSwdeObject& object, COgrConvertRoom& room) const {
    const std::string_view code = SwdeField(object.appCode);
    if (code != room.lastCode || room.lastCode.empty()) {
        room.lastCode.assign(code);
        const SwdeConfigNames::Object* conversion =
            options.configNames ? options.configNames->Find(SwdeCp1250ToUtf8(room.lastCode)) : nullptr;
        room.lastBase = conversion ? conversion->baseType : 0;
    }
    return room.lastBase;
}

namespace {

const char* BaseName(int baseType) {
    return baseType == kBaseRL ? "a line type (RL)" : "an area type (RO)";
}

// The contour marks after the first vertex: parts of a geometry that a line record cannot join.
int Parts(const COrvArray<CSwdeVertex>& vertices) {
    int parts = vertices.IsEmpty() ? 0 : 1;
    for (int i = 1; i < vertices.GetSize(); ++i)
        parts += (vertices[i].flags & (kVertexOuterContour | kVertexInnerContour)) != 0;
    return parts;
}

struct GeometryDeleter {
    void operator()(OGRGeometry* geometry) const { OGRGeometryFactory::destroyGeometry(geometry); }
};
using GeometryPtr = std::unique_ptr<OGRGeometry, GeometryDeleter>;

} // namespace

// What the feature's geometry allows its object, by the base type of its code: a line type takes one line
// (several rings are refused, as multi-part lines are); a line or area type without geometry is counted
// and, with --strict, rejected; a geometry GDAL could not read rejects its object with GDAL's reason.
CInputSource::Status COgrSource::Impl::Judge(const OGRGeometry* geometry, COgrUnit& unit,
                                             COgrConvertRoom& room, std::string& problem) const {
    const CSwdeObject& object = unit.object;
    const int base = BaseTypeOf(object, room);
    const std::string code = ToolTextForTerminal(SwdeField(object.appCode));
    if (base == kBaseRL && Parts(object.vertices) > 1) {
        problem = std::string("geometry: a ") + geometry->getGeometryName() + " of " +
                  std::to_string(Parts(object.vertices)) + " rings cannot be written as one line: " + code +
                  " is a line type (RL), whose record holds one line";
        return Status::Error;
    }
    if (!geometry && !unit.failures.empty()) {
        problem = "geometry: unreadable: " + OneLineText(unit.failures);
        return Status::Rejected;
    }
    if (!object.vertices.IsEmpty() || (base != kBaseRL && base != kBaseRO))
        return Status::Object;
    unit.withoutGeometry = true;
    if (!options.strict)
        return Status::Object;
    problem =
        "no geometry: " + code + " is " + BaseName(base) + ", and --strict rejects its objects without one";
    return Status::Rejected;
}

void COgrSource::Impl::Fetch(COgrUnit& out) {
    out.notes.clear();
    out.message.clear();
    while (current < layers.size()) {
        COgrLayerState& state = layers[current];
        if (!started)
            StartLayer(state);
        CPLErrorReset();
        out.failures.clear();
        if (arrowOn) {
            if (FetchRow(state, out))
                return;
            continue;
        }
        OGRFeatureUniquePtr feature(state.layer->GetNextFeature());
        out.layer = current;
        if (!feature) {
            if (CPLGetLastErrorType() == CE_Failure || CPLGetLastErrorType() == CE_Fatal) {
                out.kind = COgrUnit::Kind::ReadError;
                out.message =
                    displayName + ": layer " + Quoted(state.name) + ": read error: " + LastGdalError();
                return;
            }
            out.kind = COgrUnit::Kind::LayerEnd;
            ++current;
            position = 0;
            started = false;
            return;
        }
        out.kind = COgrUnit::Kind::Feature;
        out.read = ++read;
        ++position;
        out.fid = feature->GetFID() == OGRNullFID ? position : feature->GetFID();
        Capture(*feature, state, out);
        return;
    }
    out.kind = COgrUnit::Kind::End;
    out.read = read;
}

// A row of the layer's Arrow stream as the unit of a feature. True when the unit is filled: a feature,
// the layer's end or a failure; false when the row was skipped.
bool COgrSource::Impl::FetchRow(COgrLayerState& state, COgrUnit& out) {
    std::string problem;
    bool refetch = false;
    switch (arrow.Next(out.fid, out.values, out.wkb, out.hasGeometry, refetch, problem)) {
    case COgrArrowLayer::Row::Failed:
        arrow.Stop();
        out.kind = COgrUnit::Kind::ReadError;
        out.message = displayName + ": layer " + Quoted(state.name) +
                      ": read error: " + (problem.empty() ? LastGdalError() : OneLineText(problem));
        return true;
    case COgrArrowLayer::Row::End:
        arrow.Stop();
        out.kind = COgrUnit::Kind::LayerEnd;
        out.layer = current;
        ++current;
        position = 0;
        started = false;
        return true;
    case COgrArrowLayer::Row::Feature:
        break;
    }
    out.kind = COgrUnit::Kind::Feature;
    out.layer = current;
    out.read = ++read;
    ++position;
    // A row without geometry may be one whose geometry GDAL could not read: the feature tells.
    OGRFeatureUniquePtr feature(refetch ? state.layer->GetFeature(out.fid) : nullptr);
    if (feature) {
        Capture(*feature, state, out);
        return true;
    }
    out.lastType = CPLGetLastErrorType();
    out.lastNumber = CPLGetLastErrorNo();
    out.lastText = out.lastType == CE_None ? std::string() : std::string(CPLGetLastErrorMsg());
    out.bytes = sizeof(COgrUnit) + out.wkb.size() + out.values.Bytes();
    return true;
}

void COgrSource::Impl::Capture(const OGRFeature& feature, const COgrLayerState& state, COgrUnit& out) const {
    state.fields->Capture(feature, out.values);
    const OGRGeometry* geometry = feature.GetGeometryRef();
    out.hasGeometry = geometry != nullptr;
    out.wkb.resize(geometry ? geometry->WkbSize() : 0);
    if (geometry)
        (void)geometry->exportToWkb(wkbNDR, out.wkb.data(), wkbVariantIso);
    out.lastType = CPLGetLastErrorType();
    out.lastNumber = CPLGetLastErrorNo();
    out.lastText = out.lastType == CE_None ? std::string() : std::string(CPLGetLastErrorMsg());
    out.bytes = sizeof(COgrUnit) + out.wkb.size() + out.values.Bytes();
}

COgrConvertRoom COgrSource::Impl::MakeRoom() const {
    COgrConvertRoom made;
    for (const COgrLayerState& state : layers) {
        made.fields.push_back(std::make_unique<COgrFieldMap>(*state.fields));
        made.transforms.emplace_back(state.transform ? state.transform->Clone() : nullptr);
    }
    return made;
}

void COgrSource::Impl::Convert(COgrUnit& unit, COgrConvertRoom& room, const CRecordBuilder* builder) const {
    CPLErrorReset();
    if (unit.lastType != CE_None)
        CPLErrorSetState(unit.lastType, unit.lastNumber, unit.lastText.c_str());
    ResetSwdeObject(unit.object);
    unit.withoutGeometry = false;
    unit.isBuilt = false;
    const COgrFieldMap& fields = *room.fields[unit.layer];
    OGRCoordinateTransformation* transform = room.transforms[unit.layer].get();
    std::string problem;
    GeometryPtr owned;
    if (unit.hasGeometry) {
        OGRGeometry* made = nullptr;
        (void)OGRGeometryFactory::createFromWkb(unit.wkb.data(), nullptr, &made, unit.wkb.size(),
                                                wkbVariantIso);
        owned.reset(made);
    }
    OGRGeometry* geometry = owned.get();
    bool ok = fields.Fill(unit.values, unit.object, problem);
    if (ok && geometry && transform && geometry->transform(transform) != OGRERR_NONE) {
        problem = "geometry: cannot be reprojected to " + targetName + ": " + LastGdalError();
        ok = false;
    }
    if (ok && geometry)
        ok = OgrGeometryToVertices(*geometry, swapXy, unit.object.vertices, problem);
    unit.status = ok ? Judge(geometry, unit, room, problem) : Status::Error;
    if (unit.status == Status::Error)
        unit.message = WhereOf(unit.layer, unit.fid) + ": " + problem;
    if (unit.status == Status::Rejected)
        unit.message = problem;
    unit.transliterated = fields.Transliterated();
    if (unit.status == Status::Object && builder)
        unit.isBuilt = builder->Build(unit.object, unit.built, room.cache);
}

std::string COgrSource::Impl::WhereOf(size_t layer, long long fid) const {
    return displayName + ": layer " + Quoted(layers[std::min(layer, layers.size() - 1)].name) + ", feature " +
           std::to_string(fid);
}

std::unique_ptr<COgrSource> COgrSource::Open(const std::string& name, const GisOptions& options,
                                             bool countFeatures, NoteHandler notes, CSourceProblem& problem) {
    std::unique_ptr<COgrSource> source(new COgrSource());
    source->SetNoteHandler(std::move(notes));
    if (!source->Prepare(name, options, countFeatures, problem))
        return nullptr;
    source->impl->mainRoom = source->impl->MakeRoom();
    if (options.threads > 1)
        source->StartThreads(options.threads - 1);
    return source;
}

bool COgrSource::Prepare(const std::string& name, const GisOptions& options, bool countFeatures,
                         CSourceProblem& problem) {
    RegisterDrivers();
    Impl& p = *impl;
    p.mainCatch.source = this;
    p.mainCatch.failures = &p.mainUnit.failures;
    PushCatch(p.mainCatch);
    handlerPushed = true;
    p.note = [this](const std::string& text) { Note(text); };
    p.options = options;
    p.displayName = OgrDisplayName(name);
    p.swapXy = options.swapXy;
    p.totalKnown = countFeatures;
    std::vector<std::string> openOptions = options.openOptions;
    bool timeoutAdded = false; // the run has said so
    const std::string opened = OgrWithConnectTimeout(name, timeoutAdded);
    p.dataset.reset(OpenDataset(opened, openOptions));
    // A CSV file's geometry column (WKT) is its geometry; without this option it would also be an
    // attribute, a text longer than any attribute holds.
    if (p.dataset && p.dataset->GetDriver() && EQUAL(p.dataset->GetDriver()->GetDescription(), "CSV") &&
        !HasOption(openOptions, "KEEP_GEOM_COLUMNS")) {
        openOptions.push_back("KEEP_GEOM_COLUMNS=NO");
        p.dataset.reset(OpenDataset(opened, openOptions));
    }
    if (!p.dataset)
        return Failure(problem, "cannot open " + p.displayName + " as a GIS source: " + LastGdalError());
    if (!p.SetTarget(problem) || !p.SelectLayers(countFeatures, problem))
        return false;
    p.targetName = p.hasTarget ? SrsName(p.target) : std::string();
    return true;
}

// GDAL keeps its error handlers per thread: each thread that reads the source catches the messages of its
// reads in its own place.
void COgrSource::PushCatch(COgrCatch& place) {
    CPLPushErrorHandlerEx(
        [](CPLErr level, CPLErrorNum, const char* text) {
            auto* catcher = static_cast<COgrCatch*>(CPLGetErrorHandlerUserData());
            if (level == CE_Warning && text) {
                std::string note = std::string("GDAL: ") + text;
                if (catcher->notes)
                    catcher->notes->push_back(std::move(note));
                else
                    catcher->source->Note(note);
            }
            std::string* failures = catcher->failures;
            if (level == CE_Failure && text && failures)
                *failures += (failures->empty() ? "" : "; ") + std::string(text);
        },
        &place);
}

// The run is handed the unit's notes, then the unit; the end of a layer only gives its notes. True when
// the unit is one for the run, with its status in `status`.
bool COgrSource::Deliver(COgrUnit& unit, CSwdeObject& object, Status& status) {
    Impl& p = *impl;
    for (const std::string& text : unit.notes)
        Note(text);
    switch (unit.kind) {
    case COgrUnit::Kind::LayerEnd:
        p.EndLayer(p.layers[unit.layer]);
        return false;
    case COgrUnit::Kind::ReadError:
        message.swap(unit.message);
        status = Status::ReadError;
        return true;
    case COgrUnit::Kind::End:
        p.shownRead = unit.read;
        status = Status::End;
        return true;
    case COgrUnit::Kind::Feature:
        break;
    }
    p.shownLayer = unit.layer;
    p.shownFid = unit.fid;
    p.shownRead = unit.read;
    p.layers[unit.layer].withoutGeometry += unit.withoutGeometry ? 1 : 0;
    status = unit.status;
    transliterated = unit.transliterated;
    built = unit.isBuilt ? &unit.built : nullptr;
    if ((status == Status::Object && !unit.isBuilt) || status == Status::Rejected)
        HandOverSwdeObject(unit.object, object);
    if (status == Status::Error || status == Status::Rejected)
        message.swap(unit.message);
    return true;
}

CInputSource::Status COgrSource::Next(CSwdeObject& object) {
    if (threads)
        return NextFromThreads(object);
    Impl& p = *impl;
    built = nullptr;
    Status status = Status::End;
    do {
        p.Fetch(p.mainUnit);
        if (p.mainUnit.kind == COgrUnit::Kind::Feature)
            p.Convert(p.mainUnit, p.mainRoom, nullptr);
    } while (!Deliver(p.mainUnit, object, status));
    return status;
}

std::string COgrSource::Where() const {
    return impl->WhereOf(impl->shownLayer, impl->shownFid);
}

std::string COgrSource::PositionKey() const {
    return "L" + std::to_string(impl->shownLayer) + "." + std::to_string(impl->shownFid);
}

double COgrSource::Fraction() const {
    if (!impl->totalKnown)
        return -1;
    if (impl->total == 0 || impl->shownRead >= impl->total)
        return 1;
    return static_cast<double>(impl->shownRead) / static_cast<double>(impl->total);
}

bool OgrCheckSrs(const std::string& srs, std::string& problem) {
    RegisterDrivers();
    CPLPushErrorHandler(CPLQuietErrorHandler);
    OGRSpatialReference reference;
    bool ok = reference.SetFromUserInput(srs.c_str()) == OGRERR_NONE;
    if (!ok)
        problem = LastGdalError();
    CPLPopErrorHandler();
    return ok;
}

// Reading a GIS source through GDAL's C++ API. GDAL's own messages are caught while the source lives:
// failures become the source's problems, warnings its notes, so nothing reaches the terminal in GDAL's
// style beside the tool's.
#include "OgrSource.h"

#include "LayerMapping.h"
#include "OgrFields.h"
#include "OgrGeometry.h"
#include "ToolText.h"
#include "common/SwdeText.h"
#include "swde20/SwdeKeywords.h"
#include "swde20/legacy.h"

#include <cpl_error.h>
#include <gdal_priv.h>
#include <ogr_spatialref.h>
#include <ogrsf_frmts.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <mutex>
#include <vector>

namespace {

struct TransformDeleter {
    void operator()(OGRCoordinateTransformation* transform) const {
        OGRCoordinateTransformation::DestroyCT(transform);
    }
};
using TransformPtr = std::unique_ptr<OGRCoordinateTransformation, TransformDeleter>;

struct LayerState {
    OGRLayer* layer = nullptr;
    bool isQuery = false; // a result set of the data set, released with it
    std::string name;
    std::string where;
    const SwdeMapLayer* map = nullptr; // its mapping, or null
    std::vector<std::string> ignored;  // fields not fetched
    std::unique_ptr<COgrFieldMap> fields;
    TransformPtr transform;
    long long withoutGeometry = 0; // line and area features read without one
};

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

struct COgrSource::Impl {
    std::string displayName;
    GisOptions options;
    GDALDatasetUniquePtr dataset;
    std::vector<LayerState> layers;
    bool swapXy = true;
    bool handlerPushed = false;
    std::function<void(const std::string&)> note; // the source's notes

    // The system coordinates are written in: --t-srs, else the EPSG code of --coord-sys; none for a local
    // system, whose coordinates are written as the source holds them.
    OGRSpatialReference target;
    bool hasTarget = false;
    std::string targetLabel; // "--coord-sys 2000-6" or "--t-srs EPSG:2177"

    size_t current = 0;       // the layer being read
    bool started = false;     // its filter and fields are set for reading
    long long position = 0;   // features read from it
    long long fid = 0;        // of the feature last read
    long long read = 0;       // features read from all layers
    long long total = 0;      // features of all layers
    bool totalKnown = false;  // counted, and every layer could count its features
    std::string readFailures; // GDAL's errors while the feature last read was read
    // The base type of the object code last looked up in the configuration.
    std::string lastCode;
    int lastBase = 0;

    ~Impl();
    bool SetTarget(CSourceProblem& problem);
    bool SelectLayers(bool countFeatures, CSourceProblem& problem);
    OGRLayer* FindLayer(const std::string& name);
    std::string LayerList();
    bool AddLayer(OGRLayer& layer, const SwdeMapLayer* map, bool isQuery, bool countFeatures,
                  CSourceProblem& problem);
    bool CheckFilter(LayerState& state, const std::string& at, CSourceProblem& problem);
    bool PlanFields(LayerState& state, const std::string& at, CSourceProblem& problem);
    bool MakeTransform(LayerState& state, CSourceProblem& problem);
    void StartLayer(LayerState& state);
    void EndLayer(LayerState& state);
    std::string MapAt(const SwdeMapLayer* map, int line) const;
    int BaseTypeOf(const CSwdeObject& object);
    Status Judge(LayerState& state, const OGRGeometry* geometry, CSwdeObject& object, std::string& problem);
};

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
    for (LayerState& state : layers) {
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
    LayerState state;
    state.layer = &layer;
    state.isQuery = isQuery;
    state.map = map;
    state.name = isQuery ? "sql of " + options.mapping->At(map->line) : layer.GetName();
    state.where = map ? map->where : options.where;
    // A query's result belongs to the state at once, so that it is released whatever follows.
    layers.push_back(std::move(state));
    LayerState& added = layers.back();
    std::string at = MapAt(map, map ? map->line : 0);
    if (!CheckFilter(added, MapAt(map, map ? map->whereLine : 0), problem) ||
        !PlanFields(added, at, problem) || !MakeTransform(added, problem))
        return false;
    if (countFeatures) {
        GIntBig count = layer.GetFeatureCount(TRUE);
        totalKnown = totalKnown && count >= 0;
        total += std::max<GIntBig>(count, 0);
    }
    return true;
}

// Most drivers check an attribute filter only when they first read with it, so one feature is read
// here: a filter naming a field the layer lacks ends the run before anything is written.
bool COgrSource::Impl::CheckFilter(LayerState& state, const std::string& at, CSourceProblem& problem) {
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

bool COgrSource::Impl::PlanFields(LayerState& state, const std::string& at, CSourceProblem& problem) {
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
bool COgrSource::Impl::MakeTransform(LayerState& state, CSourceProblem& problem) {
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
void COgrSource::Impl::StartLayer(LayerState& state) {
    (void)state.layer->SetAttributeFilter(state.where.empty() ? nullptr : state.where.c_str());
    std::vector<const char*> list = {"OGR_STYLE"};
    for (const std::string& name : state.ignored)
        list.push_back(name.c_str());
    list.push_back(nullptr);
    (void)state.layer->SetIgnoredFields(list.data());
    state.layer->ResetReading();
    started = true;
}

// The layer's features of line and area types without geometry were exported (or, with --strict,
// rejected) one by one; the run hears of them once, with their count.
void COgrSource::Impl::EndLayer(LayerState& state) {
    if (state.withoutGeometry == 0)
        return;
    const std::string count = std::to_string(state.withoutGeometry);
    note(std::string(kWarningNote) + displayName + ": layer " + Quoted(state.name) + ": " + count +
         (state.withoutGeometry == 1 ? " feature of a line or area type has"
                                     : " features of line or area types have") +
         " no geometry: " +
         (options.strict ? "rejected (--strict)" : "exported without it (--strict rejects them)"));
}

int COgrSource::Impl::BaseTypeOf(const CSwdeObject& object) {
    const std::string code(SwdeField(object.appCode));
    if (code != lastCode || lastCode.empty()) {
        lastCode = code;
        const SwdeConfigNames::Object* conversion =
            options.configNames ? options.configNames->Find(SwdeCp1250ToUtf8(code)) : nullptr;
        lastBase = conversion ? conversion->baseType : 0;
    }
    return lastBase;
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

} // namespace

// What the feature's geometry allows its object, by the base type of its code: a line type takes one line
// (several rings are refused, as multi-part lines are); a line or area type without geometry is counted
// and, with --strict, rejected; a geometry GDAL could not read rejects its object with GDAL's reason.
CInputSource::Status COgrSource::Impl::Judge(LayerState& state, const OGRGeometry* geometry,
                                             CSwdeObject& object, std::string& problem) {
    const int base = BaseTypeOf(object);
    const std::string code = ToolTextForTerminal(SwdeField(object.appCode));
    if (base == kBaseRL && Parts(object.vertices) > 1) {
        problem = std::string("geometry: a ") + geometry->getGeometryName() + " of " +
                  std::to_string(Parts(object.vertices)) + " rings cannot be written as one line: " + code +
                  " is a line type (RL), whose record holds one line";
        return Status::Error;
    }
    if (!geometry && !readFailures.empty()) {
        problem = "geometry: unreadable: " + OneLineText(readFailures);
        return Status::Rejected;
    }
    if (!object.vertices.IsEmpty() || (base != kBaseRL && base != kBaseRO))
        return Status::Object;
    ++state.withoutGeometry;
    if (!options.strict)
        return Status::Object;
    problem =
        "no geometry: " + code + " is " + BaseName(base) + ", and --strict rejects its objects without one";
    return Status::Rejected;
}

COgrSource::COgrSource() : impl(std::make_unique<Impl>()) {}

COgrSource::~COgrSource() {
    impl.reset();
    if (handlerPushed)
        CPLPopErrorHandler();
}

std::unique_ptr<COgrSource> COgrSource::Open(const std::string& name, const GisOptions& options,
                                             bool countFeatures, NoteHandler notes, CSourceProblem& problem) {
    std::unique_ptr<COgrSource> source(new COgrSource());
    source->SetNoteHandler(std::move(notes));
    if (!source->Prepare(name, options, countFeatures, problem))
        return nullptr;
    return source;
}

bool COgrSource::Prepare(const std::string& name, const GisOptions& options, bool countFeatures,
                         CSourceProblem& problem) {
    RegisterDrivers();
    PushNoteHandler();
    handlerPushed = true;
    Impl& p = *impl;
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
    return p.SetTarget(problem) && p.SelectLayers(countFeatures, problem);
}

// GDAL keeps its error handlers per thread: each thread that reads the source sends the warnings of its
// reads to the source's notes.
void COgrSource::PushNoteHandler() {
    CPLPushErrorHandlerEx(
        [](CPLErr level, CPLErrorNum, const char* text) {
            auto* self = static_cast<COgrSource*>(CPLGetErrorHandlerUserData());
            if (level == CE_Warning && text)
                self->Note(std::string("GDAL: ") + text);
            std::string& failures = self->impl->readFailures;
            if (level == CE_Failure && text)
                failures += (failures.empty() ? "" : "; ") + std::string(text);
        },
        this);
}

void COgrSource::AttachThread() {
    PushNoteHandler();
}

void COgrSource::DetachThread() {
    CPLPopErrorHandler();
}

CInputSource::Status COgrSource::Next(CSwdeObject& object) {
    Impl& p = *impl;
    while (p.current < p.layers.size()) {
        LayerState& state = p.layers[p.current];
        if (!p.started)
            p.StartLayer(state);
        CPLErrorReset();
        p.readFailures.clear();
        OGRFeatureUniquePtr feature(state.layer->GetNextFeature());
        if (!feature) {
            if (CPLGetLastErrorType() == CE_Failure || CPLGetLastErrorType() == CE_Fatal) {
                message =
                    p.displayName + ": layer " + Quoted(state.name) + ": read error: " + LastGdalError();
                return Status::ReadError;
            }
            p.EndLayer(state);
            ++p.current;
            p.position = 0;
            p.started = false;
            continue;
        }
        ++p.read;
        ++p.position;
        p.fid = feature->GetFID() == OGRNullFID ? p.position : feature->GetFID();
        ResetSwdeObject(object);
        std::string problem;
        OGRGeometry* geometry = feature->GetGeometryRef();
        bool ok = state.fields->Fill(*feature, object, problem);
        if (ok && geometry && state.transform && geometry->transform(state.transform.get()) != OGRERR_NONE) {
            problem = "geometry: cannot be reprojected to " + SrsName(p.target) + ": " + LastGdalError();
            ok = false;
        }
        if (ok && geometry)
            ok = OgrGeometryToVertices(*geometry, p.swapXy, object.vertices, problem);
        Status status = ok ? p.Judge(state, geometry, object, problem) : Status::Error;
        if (status == Status::Error)
            message = Where() + ": " + problem;
        if (status == Status::Rejected)
            message = problem;
        transliterated = state.fields->Transliterated();
        return status;
    }
    return Status::End;
}

std::string COgrSource::Where() const {
    size_t layer = std::min(impl->current, impl->layers.size() - 1);
    return impl->displayName + ": layer " + Quoted(impl->layers[layer].name) + ", feature " +
           std::to_string(impl->fid);
}

std::string COgrSource::PositionKey() const {
    return "L" + std::to_string(impl->current) + "." + std::to_string(impl->fid);
}

double COgrSource::Fraction() const {
    if (!impl->totalKnown)
        return -1;
    if (impl->total == 0 || impl->read >= impl->total)
        return 1;
    return static_cast<double>(impl->read) / static_cast<double>(impl->total);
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

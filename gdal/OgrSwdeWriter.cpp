// Writing an SWDE file through GDAL: the creation options, the layers checked against the configuration
// as they are created, each feature's objects exported, the file written at close.
#include "OgrSwdeWriter.h"

#include "LayerMapping.h"
#include "OgrSwdeWriteLayer.h"
#include "ToolText.h"

#include <cpl_string.h>

#include <unordered_set>

namespace {

std::string Quoted(const std::string& utf8) {
    return "'" + ToolTextShown(utf8) + "'";
}

bool Fail(const std::string& text) {
    CPLError(CE_Failure, CPLE_AppDefined, "%s", text.c_str());
    return false;
}

// The creation options as settings; false after a CPLError naming the option.
bool ReadSettings(const char* path, CSLConstList options, SwdeWriteSettings& settings) {
    settings.output = path;
    const char* config = CSLFetchNameValue(options, "CONFIG");
    const char* coordSys = CSLFetchNameValue(options, "COORD_SYS");
    if (!config || !*config || !coordSys || !*coordSys)
        return Fail(std::string(path) +
                    ": the creation options CONFIG (the INI configuration) and COORD_SYS (the "
                    "name of one of its coordinate systems) are needed: -dsco CONFIG=swde.ini "
                    "-dsco COORD_SYS=2000-6");
    settings.config = config;
    settings.coordSys = coordSys;
    settings.mapFile = CSLFetchNameValueDef(options, "MAP", "");
    settings.report = CSLFetchNameValueDef(options, "REPORT", "");
    settings.idFile = CSLFetchNameValueDef(options, "ID_FILE", "");
    settings.transliterate = CPLFetchBool(options, "TRANSLITERATE", false);
    if (const char* timestamp = CSLFetchNameValue(options, "TIMESTAMP")) {
        if (!ToolParseDate(timestamp, true, settings.clock))
            return Fail(std::string("TIMESTAMP '") + timestamp + "': expected YYYY-MM-DDTHH:MM:SS");
        settings.clockFixed = true;
    } else if (const char* epoch = CPLGetConfigOption("SOURCE_DATE_EPOCH", nullptr); epoch && *epoch) {
        if (!ToolParseEpoch(epoch, settings.clock))
            return Fail(std::string("SOURCE_DATE_EPOCH '") + epoch +
                        "': expected a number of seconds since 1970-01-01 UTC");
        settings.clockFixed = true;
    }
    const std::string eol = CSLFetchNameValueDef(options, "EOL", "CRLF");
    if (!EQUAL(eol.c_str(), "CRLF") && !EQUAL(eol.c_str(), "LF"))
        return Fail("EOL '" + eol + "': expected CRLF or LF");
    settings.eol = EQUAL(eol.c_str(), "LF") ? SwdeEol::Lf : SwdeEol::CrLf;
    const std::string precision = CSLFetchNameValueDef(options, "PRECISION", "");
    if (!precision.empty()) {
        if (precision.size() != 1 || precision[0] < '0' || precision[0] > '9')
            return Fail("PRECISION '" + precision + "': expected a number of decimals from 0 to 9");
        settings.precision = precision[0] - '0';
    }
    return true;
}

// Whether features of a geometry type can be records of a base type (1 RD, 2 RP, 3 RL, 4 RO); a closed
// line may give an area.
bool GeometryFits(int base, OGRwkbGeometryType type) {
    const OGRwkbGeometryType flat = wkbFlatten(type);
    if (flat == wkbUnknown || flat == wkbNone)
        return true;
    const bool lines = OGR_GT_IsCurve(flat) || flat == wkbMultiLineString || flat == wkbMultiCurve;
    switch (base) {
    case 1:
        return false;
    case 2:
        return flat == wkbPoint || flat == wkbMultiPoint;
    case 3:
        return lines;
    default:
        return lines || OGR_GT_IsSurface(flat) || flat == wkbMultiPolygon || flat == wkbMultiSurface;
    }
}

// QGIS keeps the styles of a project's layers in a table of the data set; it holds no features.
bool IsStyleTable(const char* name) {
    return EQUAL(name, "layer_styles");
}

const char* BaseWord(int base) {
    static const char* const kWords[] = {"", "RD", "RP", "RL", "RO"};
    return base >= 0 && base <= 4 ? kWords[base] : "";
}

} // namespace

COgrSwdeWriter::COgrSwdeWriter(SwdeWriteSettings settings)
    : path(settings.output), session(std::move(settings)) {
    SetDescription(path.c_str());
}

GDALDataset* COgrSwdeWriter::Create(const char* path, CSLConstList options) {
    SwdeWriteSettings settings;
    if (!ReadSettings(path, options, settings))
        return nullptr;
    std::unique_ptr<COgrSwdeWriter> writer(new COgrSwdeWriter(std::move(settings)));
    std::string problem;
    if (!writer->session.Check(problem)) {
        writer->failed = true;
        Fail(std::string(path) + ": " + problem);
        return nullptr;
    }
    return writer.release();
}

COgrSwdeWriter::~COgrSwdeWriter() {
    // A data set closed without layers is an export of no object, with the SN items of its metadata.
    if (failed || !StartExport())
        return;
    WarnUnusedMapping();
    std::string problem;
    if (!session.Finish(problem))
        Fail(path + ": " + problem + "; no SWDE file written");
    ShowWarnings();
}

OGRLayer* COgrSwdeWriter::GetLayer(int index) {
    return index >= 0 && static_cast<size_t>(index) < layers.size() ? layers[static_cast<size_t>(index)].get()
                                                                    : nullptr;
}

int COgrSwdeWriter::TestCapability(const char* capability) {
    return EQUAL(capability, ODsCCreateLayer) || EQUAL(capability, ODsCRandomLayerWrite) ||
           EQUAL(capability, ODsCCurveGeometries) || EQUAL(capability, ODsCZGeometries);
}

// The metadata items of the default domain: the SN items a data set read by the driver carries, and
// those given with ogr2ogr -mo.
SwdeSnMetadata COgrSwdeWriter::SnMetadata() {
    SwdeSnMetadata items;
    for (CSLConstList item = GetMetadata(); item && *item; ++item) {
        char* key = nullptr;
        const char* value = CPLParseNameValue(*item, &key);
        if (key && value)
            items.emplace_back(key, value);
        CPLFree(key);
    }
    return items;
}

bool COgrSwdeWriter::StartExport() {
    if (failed)
        return false;
    if (session.Started())
        return true;
    std::string problem;
    if (session.Start(SnMetadata(), problem))
        return true;
    failed = true;
    return Fail(path + ": " + problem + "; no SWDE file written");
}

// A layer whose features are not written, as swde-export reads no layer the mapping leaves out and no
// QGIS style table; `why` (unless empty) is said once.
OGRLayer* COgrSwdeWriter::AddIgnoredLayer(const char* name, OGRwkbGeometryType type, OGRSpatialReference* srs,
                                          const std::string& why) {
    if (!why.empty())
        CPLError(CE_Warning, CPLE_AppDefined, "layer %s %s: its features are not written",
                 Quoted(name).c_str(), why.c_str());
    layers.push_back(
        std::make_unique<COgrSwdeWriteLayer>(*this, name, type, srs, std::vector<const SwdeMapLayer*>()));
    layers.back()->Ignore();
    return layers.back().get();
}

bool COgrSwdeWriter::CheckBases(const std::string& layer, const std::vector<std::string>& codes,
                                OGRwkbGeometryType type) {
    for (const std::string& code : codes) {
        const int base = session.BaseOf(code);
        if (base == 0) {
            CPLError(CE_Warning, CPLE_AppDefined,
                     "layer %s is not an object code of the configuration: its features must give theirs in "
                     "the field %s",
                     Quoted(layer).c_str(), Gis().codeField.c_str());
            continue;
        }
        if (!GeometryFits(base, type))
            return Fail("layer " + Quoted(layer) + ": object type " + code + " is of base type " +
                        BaseWord(base) + ", which cannot hold a " + OGRGeometryTypeToName(type) +
                        (base == 1 ? " (ogr2ogr -nlt NONE writes the layer without its geometry)" : ""));
    }
    return true;
}

OGRLayer* COgrSwdeWriter::ICreateLayer(const char* name, OGRSpatialReference* srs, OGRwkbGeometryType type,
                                       char**) {
    if (!StartExport())
        return nullptr;
    std::vector<const SwdeMapLayer*> maps;
    std::vector<std::string> codes = {name};
    if (const CLayerMapping* mapping = Gis().mapping.get()) {
        codes.clear();
        for (const SwdeMapLayer& map : mapping->Layers()) {
            if (map.source == name || (maps.empty() && EQUAL(map.source.c_str(), name))) {
                maps.push_back(&map);
                codes.push_back(map.code);
            }
        }
        if (maps.empty())
            return AddIgnoredLayer(name, type, srs, "is not in the mapping " + mapping->Path());
    }
    if (IsStyleTable(name))
        return AddIgnoredLayer(name, type, srs, "");
    // A layer that cannot be written fails the whole file, with -skipfailures too: no file lacks a layer.
    if (!CheckBases(name, codes, type)) {
        failed = true;
        Fail(path + ": no SWDE file is written");
        return nullptr;
    }
    layers.push_back(std::make_unique<COgrSwdeWriteLayer>(*this, name, type, srs, std::move(maps)));
    return layers.back().get();
}

OGRErr COgrSwdeWriter::Write(COgrSwdeWriteLayer& layer, const OGRFeature& feature) {
    if (failed)
        return OGRERR_FAILURE;
    if (layer.Ignored())
        return OGRERR_NONE;
    std::string problem;
    if (!layer.Prepared() && !layer.Prepare(Gis(), problem))
        Fail(layer.Where(feature) + ": " + problem);
    if (layer.Plans().empty())
        return OGRERR_FAILURE;
    CSwdeObject object;
    bool rejected = false;
    for (const auto& plan : layer.Plans()) {
        bool fatal = false;
        if (!layer.Convert(*plan, feature, object, problem)) {
            if (!problem.empty()) {
                session.CountRejected();
                rejected = !Fail(layer.Where(feature) + ": " + problem);
            }
            continue;
        }
        if (!session.Export(object, layer.Where(feature), problem, fatal)) {
            rejected = !Fail(problem);
            failed = failed || fatal;
        }
    }
    ShowWarnings();
    return rejected || failed ? OGRERR_FAILURE : OGRERR_NONE;
}

void COgrSwdeWriter::ShowWarnings() {
    for (const std::string& text : session.NewWarnings())
        CPLError(CE_Warning, CPLE_AppDefined, "%s: %s", path.c_str(), text.c_str());
}

// A [[layer]] table whose source no layer was created for has given nothing: a mistyped name, or a layer
// that ogr2ogr was not asked to convert.
void COgrSwdeWriter::WarnUnusedMapping() {
    const CLayerMapping* mapping = Gis().mapping.get();
    if (!mapping)
        return;
    std::unordered_set<const SwdeMapLayer*> used;
    for (const auto& layer : layers)
        used.insert(layer->Maps().begin(), layer->Maps().end());
    for (const SwdeMapLayer& map : mapping->Layers()) {
        if (!used.count(&map))
            CPLError(CE_Warning, CPLE_AppDefined, "%s: %s: no features of layer %s were written",
                     path.c_str(), mapping->At(map.line).c_str(), Quoted(map.source).c_str());
    }
}

// The export of the driver in the order a host drives the exporter: construct with the SN texts, read
// the configuration, open the report with its banner and the export, export each object, close the
// export (which writes the SWDE file under its temporary name), move the file into place, close the report.
#include "SwdeExportSession.h"

#include "ConfigNames.h"
#include "CoordSystems.h"
#include "LayerMapping.h"
#include "RecordBuilding.h"
#include "RecordMessages.h"
#include "ToolPaths.h"
#include "ToolText.h"
#include "common/SwdeText.h"
#include "swde20/CFileSWDE20.h"
#include "swde20/SwdeMessages.h"
#include "swde20/SwdeValueMethods.h"
#include "swde20/legacy.h"

#include <cstdio>
#include <unistd.h>

namespace {

std::string OneLine(const COrvError& error) {
    std::string text = ToolTextForTerminal(error.GetMessage().view());
    if (!error.GetDetail().IsEmpty())
        text += " " + ToolTextForTerminal(error.GetDetail().view());
    return text;
}

// An empty, private file of `dir`; empty text when it cannot be made.
std::string MakeTempFile(const std::string& dir, const char* stem) {
    std::string pattern = dir + stem + ".XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    int fd = ::mkstemp(name.data());
    if (fd < 0)
        return std::string();
    ::close(fd);
    return name.data();
}

/// The SN items the exporter writes itself, with the value it writes when nothing replaces them.
struct WriterItem {
    const char* name;
    const char* value; ///< null: a value of the run (the coordinate system, the clock)
};
const WriterItem kWriterItems[] = {
    {"UX", nullptr}, {"OS", nullptr}, {"DN", nullptr},         {"HR", nullptr},     {"NX", "N"},
    {"NY", "E"},     {"NZ", "H"},     {"UH", "ORTOMETRYCZNY"}, {"HZ", "KRONSZTADT"}};

// The items of the format's SN section; other metadata of a data set is no SN item.
bool IsSnItemName(const std::string& name) {
    static const char* const kNames[] = {"TR", "TN", "TO", "ZN", "ZR", "ZD", "OP", "OR", "ON", "OA",
                                         "DN", "HR", "UX", "OS", "NX", "NY", "NZ", "UH", "HZ"};
    for (const char* known : kNames) {
        if (name == known)
            return true;
    }
    return false;
}

} // namespace

CSwdeExportSession::CSwdeExportSession(SwdeWriteSettings settings_) : settings(std::move(settings_)) {}

CSwdeExportSession::~CSwdeExportSession() {
    Abandon();
}

bool CSwdeExportSession::Check(std::string& problem) {
    if (!settings.mapFile.empty()) {
        auto loaded = std::make_shared<CLayerMapping>();
        if (!loaded->Load(settings.mapFile, problem))
            return false;
        for (const SwdeMapLayer& layer : loaded->Layers()) {
            if (!layer.sql.empty()) {
                problem = loaded->At(layer.line) + ": " + layer.Label() +
                          " reads a query, which the driver does not run (ogr2ogr -sql gives its features "
                          "as a layer)";
                return false;
            }
        }
        mapping = std::move(loaded);
    }
    // The SN items (ZR among them) arrive with the metadata after the creation: the identification
    // number file is looked at when the export starts.
    bool ok = Configure(settings.output, {}, false, problem);
    exporter.reset();
    return ok;
}

bool CSwdeExportSession::Start(const SwdeSnMetadata& sn, std::string& problem) {
    pending = std::make_unique<CPendingOutput>(settings.output);
    if (!pending->Create(problem) || !Configure(pending->Path(), sn, true, problem))
        return false;
    COrvError report = exporter->FileRepOpen();
    if (report.GetCode() != 0) {
        problem = "report: " + OneLine(report);
        return false;
    }
    (void)exporter->PrintRepHead();
    COrvError opened = exporter->FileExpOpen();
    if (opened.GetCode() != 0) {
        exporter->PrintErrMsg(opened, nullptr, nullptr, false);
        problem = OneLine(opened);
        return false;
    }
    started = exportOpen = true;
    return true;
}

bool CSwdeExportSession::Configure(const std::string& exportPath, const SwdeSnMetadata& sn, bool readIdFile,
                                   std::string& problem) {
    sysDir = ToolDirOf(settings.config);
    iniName = ToolFileNameOf(settings.config);
    idFile = "swde-id.ini";
    if (!settings.idFile.empty() && !ToolPathFrom(sysDir, settings.idFile, idFile)) {
        problem = "ID_FILE " + settings.idFile + ": cannot be reached from " + sysDir;
        return false;
    }
    reportPath = settings.report.empty() ? settings.output + ".log" : settings.report;
    if (!ToolTextToCp1250(settings.coordSys, 0, coordSys, problem)) {
        problem = "COORD_SYS: " + problem;
        return false;
    }
    zrGiven = !readIdFile;
    for (const auto& [name, value] : sn) {
        std::string* fixed = name == "TO" ? &snTO : name == "ZN" ? &snZN : name == "ZR" ? &snZR : nullptr;
        if (fixed && !ToolTextToCp1250(value, 0, *fixed, problem)) {
            problem = "metadata item " + name + ": " + problem;
            return false;
        }
        zrGiven = zrGiven || name == "ZR";
    }
    exporter = std::make_unique<CFileSWDE20>(exportPath.c_str(), reportPath.c_str(), snItems, hostNumber,
                                             exportedCount, ToolDirOf(settings.output).c_str(),
                                             coordSys.c_str(), "", snTO.c_str(), snZN.c_str(), snZR.c_str());
    exporter->SetEol(settings.eol);
    if (settings.clockFixed)
        exporter->Clock().SetFixed(settings.clock);
    exporter->SetIniFName(iniName.c_str());
    if (!ReadConfiguration(problem) || !ChooseSystem(problem))
        return false;
    TakeSnItems(sn);
    return true;
}

// With ZR given the identification number file is not read: the reader gets an empty file in its place,
// as swde-export does for --zr.
bool CSwdeExportSession::ReadConfiguration(std::string& problem) {
    std::string emptyIdFile, idPath = idFile;
    if (zrGiven) {
        emptyIdFile = MakeTempFile(ToolDirOf(settings.output), "swde-id");
        if (emptyIdFile.empty() || !ToolPathFrom(sysDir, emptyIdFile, idPath))
            idPath = idFile;
    }
    COrvError config = exporter->ReadCfg(sysDir.c_str(), "", idPath.c_str());
    if (!emptyIdFile.empty())
        (void)std::remove(emptyIdFile.c_str());
    if (!config.IsFatal())
        return true;
    problem = "CONFIG " + settings.config + ": " + OneLine(config);
    if (!zrGiven)
        problem += " (the identification number file " + sysDir + idFile +
                   " gives ZR; ID_FILE names another, the metadata item ZR, ogr2ogr -mo ZR=..., gives it "
                   "without one)";
    return false;
}

// The coordinate system's SN code tells the EPSG code the features are written in.
bool CSwdeExportSession::ChooseSystem(std::string& problem) {
    const CCoorSyst* chosen = nullptr;
    for (const CCoorSyst& system : exporter->coordSyst) {
        if (!chosen && system.name.CompareNoCase(coordSys.c_str()) == 0)
            chosen = &system;
    }
    if (!chosen) {
        problem = "the configuration " + settings.config + " has no coordinate system named '" +
                  settings.coordSys + "' (COORD_SYS)";
        return false;
    }
    gis = GisOptions();
    gis.systemSrs = SwdeEpsgOfSystem(chosen->code.view());
    gis.systemName = settings.coordSys;
    gis.transliterate = settings.transliterate;
    gis.mapping = mapping;
    auto names = std::make_shared<SwdeConfigNames>(SwdeConfigNames::Of(*exporter));
    if (mapping && !mapping->Check(*names, settings.config, problem))
        return false;
    gis.configNames = std::move(names);
    return true;
}

// A metadata item becomes an SN item of the host unless the exporter writes it by itself with the same
// value, from the configuration or as its own item: so the SN section of a file read by the driver is
// written again as it was. TO, ZN and ZR are the exporter's texts; the coordinate system gives UX and
// OS, the clock DN and HR.
void CSwdeExportSession::TakeSnItems(const SwdeSnMetadata& sn) {
    snItems.RemoveAll();
    for (const auto& [name, value] : sn) {
        if (!IsSnItemName(name) || name == "TO" || name == "ZN" || name == "ZR" || LeftToWriter(name, value))
            continue;
        CSwdeSNItemVal item;
        std::string text, why;
        if (!ToolTextToCp1250(value, sizeof item.value, text, why))
            continue;
        SwdeCopyField(item.name, name);
        SwdeCopyField(item.value, text);
        item.enabled = true;
        snItems.Add(item);
    }
}

bool CSwdeExportSession::LeftToWriter(const std::string& name, const std::string& value) const {
    for (const WriterItem& item : kWriterItems) {
        if (name == item.name)
            return !item.value || value == item.value;
    }
    std::string text, why;
    (void)ToolTextToCp1250(value, 0, text, why);
    for (const CSwdeItemVal& configured : exporter->snConf) {
        if (configured.name.view() == name)
            return configured.value.view() == text;
    }
    return name == "TR" && value.empty();
}

int CSwdeExportSession::BaseOf(const std::string& utf8Code) {
    std::string code, why;
    if (!exporter || !ToolTextToCp1250(utf8Code, 0, code, why))
        return 0;
    const CSwgCodeConv* conv = exporter->FindCodeConv(code.c_str());
    return conv ? conv->baseType : 0;
}

// Identifiers and land-use values that the configuration builds from other attributes are computed
// before the object is exported, as swde-export does.
COrvError CSwdeExportSession::ComputeValues(CSwdeObject& object) {
    std::string code(SwdeField(object.appCode));
    auto known = computing.find(code);
    if (known == computing.end()) {
        const CSwgCodeConv* conv = exporter->FindCodeConv(code.c_str());
        bool computes = false;
        if (conv) {
            for (const CSwgAttrConv& attr : conv->attrs)
                computes = computes || SwdeIsValueMethod(attr.method);
        }
        known = computing.emplace(code, computes ? conv : nullptr).first;
    }
    if (!known->second) {
        exporter->SetIsUtilReady(false);
        return COrvError();
    }
    return SwdeApplyValueMethods(*exporter, *known->second, object);
}

bool CSwdeExportSession::Export(CSwdeObject& object, const std::string& where, std::string& problem,
                                bool& fatal) {
    fatal = broken;
    if (broken) {
        problem = "the export has failed before";
        return false;
    }
    ToolRoundCoordinates(object, settings.precision);
    COrvError error = ComputeValues(object);
    if (error.GetCode() == 0)
        error = exporter->Export(object);
    if (error.GetCode() == 0)
        return true;
    if (error.GetCategory() == SwdeErrorCategory::Write) {
        exporter->PrintErrMsg(error, nullptr, nullptr, false);
        fatal = broken = true;
        problem = OneLine(error) + " (" + ToolDirOf(settings.output) + ")";
        return false;
    }
    ++rejected;
    const std::string named = ToolObjectShown(where, SwdeField(object.appCode), SwdeField(object.ident));
    const COrvError reported = ToolRejectionForReport(error, named);
    // The register keeps 32 characters of a key: each rejected object is an entry of its own by where.
    std::string key = "\x01" + std::to_string(rejected);
    exporter->PrintErrMsg(reported, std::string(SwdeField(object.appCode)).c_str(), key.c_str(), false);
    problem = named + " rejected: " + OneLine(error);
    return false;
}

std::vector<std::string> CSwdeExportSession::NewWarnings() {
    std::vector<std::string> texts;
    if (!exporter)
        return texts;
    const COrvArray<CSwdeErrReg>& entries = exporter->GetErrReg();
    for (; warningsSeen < entries.GetSize(); ++warningsSeen) {
        const CSwdeErrReg& entry = entries[warningsSeen];
        if (SwdeIsWarningCode(entry.code))
            texts.push_back("warning " + std::to_string(entry.code) + " of object type " +
                            ToolTextForTerminal(SwdeField(entry.objCode)) + " (" +
                            ToolTextForTerminal(SwdeField(entry.item)) + "); the report " + reportPath +
                            " holds its text");
    }
    return texts;
}

bool CSwdeExportSession::Finish(std::string& problem) {
    if (!started) {
        problem = "the export has not begun";
        return false;
    }
    if (broken || (exportedCount == 0 && rejected > 0)) {
        problem =
            broken ? "a write failed" : "no object was exported (" + std::to_string(rejected) + " rejected)";
        Abandon();
        return false;
    }
    exportOpen = false;
    COrvError closed = exporter->FileExpClose(true);
    bool ok = closed.GetCode() == 0 && pending->Commit(problem);
    if (closed.GetCode() != 0) {
        exporter->PrintErrMsg(closed, nullptr, nullptr, false);
        problem = OneLine(closed);
    }
    COrvError report = exporter->FileRepClose();
    if (ok && report.GetCode() != 0)
        problem = "report: " + OneLine(report);
    started = false;
    return ok;
}

// A run ended before the SWDE file was assembled leaves nothing behind but its report.
void CSwdeExportSession::Abandon() {
    if (!exporter)
        return;
    if (exportOpen) {
        exportOpen = false;
        (void)exporter->FileExpClose(false);
        (void)std::remove(exporter->GetTempPath().c_str());
    }
    if (started) {
        started = false;
        (void)exporter->FileRepClose();
    }
}

// The run of swde-export in the order a host drives the exporter: construct, read the configuration,
// open the report with its banner, open the export, export each object, close the export (which writes
// the SWDE file) and close the report. The SWDE file is written under a temporary name and moved into
// place only when it is complete.
#include "ExportRun.h"

#include "ConfigNames.h"
#include "CoordSystems.h"
#include "GisName.h"
#include "InputOpen.h"
#include "LayerMapping.h"
#include "RecordBuilding.h"
#include "RecordMessages.h"
#include "RunFiles.h"
#include "TermProgress.h"
#include "ToolPaths.h"
#include "ToolSignals.h"
#include "ToolText.h"
#include "common/SwdeText.h"
#include "swde20/CFileSWDE20.h"
#include "swde20/SwdeKeywords.h"
#include "swde20/SwdeMessages.h"
#include "swde20/SwdeValueMethods.h"
#include "swde20/legacy.h"

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <unistd.h>
#include <unordered_map>

namespace {

/// Messages printed to the terminal as they arise; the rest are only counted there (all are in the report).
/// The exporter's warnings have as many places of their own.
constexpr int kShownMessages = 10;
/// Rejected objects and skipped lines listed one by one in the report. Each takes an entry of the
/// exporter's error register, which is searched from the start for every message, so an unbounded list
/// would make a run over many bad objects slow in the square of their number; later ones share keys,
/// so the register lets through one per message code and object type, and the summary counts them all.
constexpr long kListedProblems = 1000;
/// Notes of the source (a GIS driver's warnings) reported one by one; further ones are dropped.
constexpr int kListedNotes = 100;

// A register key of the tool's own. It starts with a control character, which no code or identifier read
// from the input can hold, so it never meets the key of an object.
std::string Key(const char* name) {
    return std::string("\x01") + name;
}

bool FileExists(const std::string& path) {
    std::error_code ec;
    return !path.empty() && std::filesystem::exists(ToolFsPath(path), ec);
}

std::string Counted(long count, const char* noun) {
    return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

std::string OneLine(const COrvError& error) {
    std::string text = ToolTextForTerminal(error.GetMessage().view());
    if (!error.GetDetail().IsEmpty())
        text += " " + ToolTextForTerminal(error.GetDetail().view());
    return text;
}

// The exporter's messages of failed file operations leave the system's reason out.
std::string SystemReason(int error) {
    return error == 0 ? std::string() : ToolSystemReason(error);
}

class CExportRun {
public:
    CExportRun(const ExportOptions& options_, std::FILE* err_)
        : options(options_), err(err_), files(options_), snItems(options_.snItems), bar(err_) {}
    CExportRun(const CExportRun&) = delete;
    CExportRun& operator=(const CExportRun&) = delete;

    int Run();

private:
    bool PreparePaths();
    bool Configure();
    COrvError ReadConfiguration();
    bool ConfigurationFailed(const COrvError& config);
    bool CheckNames();
    bool OpenInput();
    bool OpenReport(const std::string& unreported = std::string());
    bool OpenReportNow() { return OpenReport(); }
    bool OpenExport();
    bool ExportAll();
    bool Steps();
    bool Interrupted();
    bool WriteFailed(const COrvError& error, int reason);
    bool ExportOne(CSwdeObject& object);
    bool ExportBuilt(CBuiltObject& unit);
    bool Exported(const COrvError& error, int reason, std::string_view appCode, std::string_view ident);
    void Reject(std::string_view appCode, std::string_view ident, const COrvError& error,
                const std::string& reason);
    COrvError ComputeValues(CSwdeObject& object);
    bool InputError(const std::string& message);
    void SourceNote(const std::string& utf8);
    std::string ProblemKey(const std::string& key);
    void ShowNewWarnings();
    bool SomethingExported();
    bool Assemble();
    void Abandon();
    void Finish(bool written);
    int Warnings() const;
    void PrintSummary(bool written);
    void PrintFileCalls();

    void Show(const std::string& utf8, int& shownSoFar, int& unshownSoFar);
    void Message(const std::string& utf8);
    bool Fatal(const std::string& utf8);
    bool Usage(const std::string& utf8);
    void ReportToolError(const std::string& utf8, const char* objCode, const std::string& item,
                         bool warning = false);
    void Warning(const std::string& utf8);
    void ReportFailed(const std::string& utf8);
    void Progress();

    const ExportOptions& options;
    std::FILE* err;

    std::string sysDir, iniName, idFile, altDir;
    CRunFiles files;
    int failStatus = kExitFailed; // of a run that writes no SWDE file
    bool reportFailed = false;    // a write to the report failed: the run cannot end with 0
    bool interrupted = false;     // a stop signal ended the run
    GisOptions gis;               // the run's: with the target system and the configuration's names

    // Host-owned objects the exporter keeps references to for its whole life.
    COrvArray<CSwdeSNItemVal> snItems;
    int hostNumber = 0;
    int exportedCount = 0;
    std::unique_ptr<CFileSWDE20> exporter;
    // By object code: its conversion when one of the conversion's attributes has a value method, else
    // null (see ComputeValues).
    std::unordered_map<std::string, const CSwgCodeConv*> conversions;
    // The entry of the last object's code: objects mostly come in runs of one code (the table's entries
    // stay where they are as it grows).
    const std::pair<const std::string, const CSwgCodeConv*>* lastConversion = nullptr;
    bool exportOpen = false;
    int exportTempSlot = -1; // the temporary object file's registration with the signal handlers
    bool keepTemp = false;   // a file failure ended the run: the temporary object file stays
    bool reportOpen = false; // the report was opened; the exporter closes it itself when a write fails
    // What reaches the report before it is opened (it opens once the run is known to go ahead).
    std::vector<std::function<void()>> deferred;

    long objectsRead = 0, rejected = 0, skipped = 0;
    long transliterated = 0; // texts given their ASCII forms
    long sourceWarnings = 0; // warnings among the source's notes
    int warningsSeen = 0;    // entries of the exporter's register looked at
    int warningsShown = 0, warningsUnshown = 0;
    int shown = 0, unshown = 0;
    long listed = 0; // rejected objects and skipped lines so far
    int notes = 0;
    std::chrono::steady_clock::time_point lastProgress = std::chrono::steady_clock::now();
    CTermProgress bar;
    // Last, so that it goes first: its notes reach the exporter and the bar.
    std::unique_ptr<CInputSource> source;
};

// Messages and warnings each have kShownMessages places on the terminal; the rest are counted.
void CExportRun::Show(const std::string& utf8, int& shownSoFar, int& unshownSoFar) {
    if (options.quiet)
        return;
    if (shownSoFar < kShownMessages) {
        bar.Break();
        std::fprintf(err, "swde-export: %s\n", utf8.c_str());
        ++shownSoFar;
    } else {
        ++unshownSoFar;
    }
}

void CExportRun::Message(const std::string& utf8) {
    Show(utf8, shown, unshown);
}

void CExportRun::Warning(const std::string& utf8) {
    Show(utf8, warningsShown, warningsUnshown);
}

bool CExportRun::Fatal(const std::string& utf8) {
    bar.Break();
    std::fprintf(err, "swde-export: error: %s\n", utf8.c_str());
    return false;
}

// A mistake of the command line or the mapping found once the configuration and the source are known:
// nothing has been written, the report included.
bool CExportRun::Usage(const std::string& utf8) {
    failStatus = kExitUsage;
    std::fprintf(err, "swde-export: error: %s; nothing written\n", utf8.c_str());
    return false;
}

// The tool's own problems (input lines, paths) go into the report like the exporter's errors, under keys
// of the tool's own.
void CExportRun::ReportToolError(const std::string& utf8, const char* objCode, const std::string& item,
                                 bool warning) {
    if (!exporter)
        return;
    COrvError error = ORV_ERR(COrvError(ToolTextForReport(utf8), nullptr, kErrGeneral, false));
    exporter->PrintErrMsg(error, objCode, item.c_str(), warning);
}

bool CExportRun::PreparePaths() {
    sysDir = ToolDirOf(options.config);
    iniName = ToolFileNameOf(options.config);
    idFile = "swde-id.ini";
    if (!options.idFile.empty() && !ToolPathFrom(sysDir, options.idFile, idFile))
        return Fatal("--id-file " + options.idFile + ": cannot be reached from " + sysDir);
    // Without --alt-dir the reader merges no alternative copy, so a file of the same name in the current
    // directory never joins the configuration.
    altDir = options.altDir.empty() ? std::string() : ToolWithSeparator(options.altDir);
    std::string problem;
    if (!files.Prepare(problem))
        return Fatal(problem + "; no SWDE file written");
    return true;
}

// With --zr the identification number file is not read: the reader is given an empty file of the
// temporary directory in its place, which supplies no number, so the value of --zr stays.
COrvError CExportRun::ReadConfiguration() {
    std::string emptyIdFile, idPath = idFile;
    int slot = -1;
    if (options.zrGiven) {
        emptyIdFile = files.MakeTemp("swde-id", slot);
        if (emptyIdFile.empty() || !ToolPathFrom(sysDir, emptyIdFile, idPath))
            idPath = idFile;
    }
    COrvError config = exporter->ReadCfg(sysDir, altDir, idPath);
    CRunFiles::RemoveTemp(emptyIdFile, slot);
    return config;
}

// The reader's error goes into the report with its banner, as every error of a run does; the terminal
// is told which file is missing when that was the reason.
bool CExportRun::ConfigurationFailed(const COrvError& config) {
    std::string text = "configuration: " + OneLine(config);
    if (!options.zrGiven && !FileExists(sysDir + idFile)) {
        text += " (the identification number file, " + sysDir + idFile +
                ": --id-file names another, --zr gives ZR without one";
        if (!FileExists(options.config))
            text += "; the configuration " + options.config + " is missing too";
        text += ")";
    }
    if (!OpenReport(text))
        return false;
    exporter->PrintErrMsg(config, nullptr, nullptr, false);
    return Fatal(text + "; no SWDE file written");
}

bool CExportRun::Configure() {
    exporter = std::make_unique<CFileSWDE20>(files.PendingPath(), files.LibraryReport(), snItems, hostNumber,
                                             exportedCount, files.TempDir(), options.coordSys.c_str(),
                                             options.snTR.c_str(), options.snTO.c_str(), options.snZN.c_str(),
                                             options.snZR.c_str());
    exporter->SetEol(options.eol);
    // A run on threads spares its exporting thread the file system's work on the temporary file. The
    // write thread leaves the stop signals to the exporting thread, whose waits look at them.
    if (ToolThreads(options.threads) > 1) {
        CSignalBlock block;
        exporter->SetWriteThread(true);
    }
    exporter->FileIO().faults = options.faults;
    if (options.clockFixed)
        exporter->Clock().SetFixed(options.clock);
    exporter->SetIniFName(iniName.c_str());
    COrvError config = ReadConfiguration();
    if (config.IsFatal())
        return ConfigurationFailed(config);
    if (config.GetCode() != 0) {
        deferred.push_back(
            [this, config] { exporter->PrintErrMsg(config, nullptr, nullptr, config.IsWarning()); });
        Message("configuration: " + OneLine(config));
    }
    return true;
}

// The names the command line and the mapping give, against the configuration: the coordinate system,
// the codes of the mapping. The coordinate system's SN code tells the EPSG code GIS sources are written in.
bool CExportRun::CheckNames() {
    const CCoorSyst* chosen = nullptr;
    for (const CCoorSyst& system : exporter->coordSyst) {
        if (!chosen && system.name.CompareNoCase(options.coordSys.c_str()) == 0)
            chosen = &system;
    }
    if (!chosen) {
        std::string problem = "the configuration " + options.config + " has no coordinate system named '" +
                              ToolTextForTerminal(options.coordSys) + "' (--coord-sys)";
        if (!OpenReport())
            return false;
        ReportToolError(problem, Key("config").c_str(), Key("coord-sys"));
        return Fatal(problem + "; no SWDE file written");
    }
    gis = options.gis;
    gis.systemSrs = SwdeEpsgOfSystem(chosen->code.view());
    if (options.inputFormat != InputFormat::Gis)
        return true;
    auto names = std::make_shared<SwdeConfigNames>(SwdeConfigNames::Of(*exporter));
    std::string problem;
    if (gis.mapping && !gis.mapping->Check(*names, options.config, problem))
        return Usage(problem);
    gis.configNames = std::move(names);
    return true;
}

bool CExportRun::OpenInput() {
    CSourceProblem problem;
    ExportOptions sourceOptions = options;
    sourceOptions.gis = gis;
    // A database may take its time to answer, or never answer: the user sees what the run waits for.
    bool timeout = false;
    if (options.inputFormat == InputFormat::Gis && OgrIsPostgres(options.input)) {
        (void)OgrWithConnectTimeout(options.input, timeout);
        Message("connecting to " + InputDisplayName(options) +
                (timeout ? " (waiting " + std::to_string(kOgrConnectTimeout) + " s at most: connect_timeout)"
                         : ""));
    }
    source = OpenInputSource(
        sourceOptions, options.progress && !options.quiet,
        [this](const std::string& text) { SourceNote(text); }, problem);
    if (source)
        return true;
    if (problem.usage)
        return Usage(problem.text);
    if (!OpenReport())
        return false;
    ReportToolError(problem.text, Key("input").c_str(), Key("open"));
    return Fatal(problem.text + "; no SWDE file written");
}

// The report opens once the run goes ahead, or to take the error that ends it; what the run had for it
// until then follows the banner.
bool CExportRun::OpenReport(const std::string& unreported) {
    std::string problem;
    if (!files.OpenReport(problem)) {
        if (!unreported.empty())
            Message(unreported);
        return Fatal("report: " + problem + "; no SWDE file written");
    }
    errno = 0;
    COrvError report = exporter->FileRepOpen();
    if (report.GetCode() != 0) {
        std::string reason = SystemReason(errno);
        if (!unreported.empty())
            Message(unreported);
        std::string which =
            options.reportEncoding == ReportEncoding::Cp1250
                ? ""
                : " (the report's text before it goes to " + files.ReportPath() + " in UTF-8)";
        return Fatal("report: " + files.Named(OneLine(report)) + (reason.empty() ? "" : " (" + reason + ")") +
                     which + "; no SWDE file written");
    }
    reportOpen = true;
    errno = 0;
    COrvError banner = exporter->PrintRepHead();
    if (banner.GetCode() != 0)
        ReportFailed(OneLine(banner) + " " + files.ReportPath() + ": " + SystemReason(errno));
    for (const auto& action : deferred)
        action();
    deferred.clear();
    return true;
}

bool CExportRun::OpenExport() {
    COrvError opened;
    int reason = 0;
    {
        // Registered before a signal can end the process with the file on disk.
        CSignalBlock block;
        errno = 0;
        opened = exporter->FileExpOpen();
        reason = errno;
        if (opened.GetCode() == 0)
            exportTempSlot = ToolRemoveOnSignal(exporter->GetTempPath().std());
    }
    if (opened.GetCode() != 0) {
        exporter->PrintErrMsg(opened, nullptr, nullptr, false);
        std::string why = SystemReason(reason);
        if (!why.empty())
            ReportToolError("the system's reason: " + why, Key("output").c_str(), Key("reason"));
        return Fatal(OneLine(opened) + (why.empty() ? "" : " (" + why + ")") + "; no SWDE file written");
    }
    exportOpen = true;
    return true;
}

// The exporter reports a failed write without the system's reason: the report gets it as an entry of
// its own, the terminal beside the message.
bool CExportRun::WriteFailed(const COrvError& error, int reason) {
    std::string why = SystemReason(reason);
    if (!why.empty())
        ReportToolError("the system's reason: " + why, Key("output").c_str(), Key("reason"));
    std::string where;
    if (FileExists(exporter->GetTempPath().std()))
        where = "; the temporary object file is " + exporter->GetTempPath().std();
    return Fatal(OneLine(error) + " (" + (why.empty() ? files.TempDir() : why) + "); no SWDE file written" +
                 where);
}

// A source that knows its extent shows a bar; otherwise a count every second.
void CExportRun::Progress() {
    if (!options.progress || options.quiet)
        return;
    double fraction = source->Fraction();
    if (fraction >= 0) {
        bar.Update(fraction);
        return;
    }
    if (objectsRead % 256 != 0)
        return;
    auto now = std::chrono::steady_clock::now();
    if (now - lastProgress < std::chrono::seconds(1))
        return;
    lastProgress = now;
    std::fprintf(err, "swde-export: %ld objects read, %d exported\n", objectsRead, exportedCount);
}

// The register key of one more rejected object or skipped line: its own key while the list is short.
std::string CExportRun::ProblemKey(const std::string& key) {
    if (++listed <= kListedProblems)
        return key;
    if (listed == kListedProblems + 1)
        ReportToolError("more than " + std::to_string(kListedProblems) + " objects rejected or " +
                            source->UnitName() +
                            "s skipped: further ones are listed once per kind and counted in the summary",
                        Key("limit").c_str(), Key("listed"));
    return Key("further");
}

bool CExportRun::InputError(const std::string& message) {
    std::string key = ProblemKey(Key(source->PositionKey().c_str()));
    // Beyond the listed ones, each input unit's message is unique, so only the first is let through.
    ReportToolError(message, Key("input").c_str(), key);
    std::string unit = source->UnitName();
    if (!options.skipFailures)
        return Fatal(message + "; no SWDE file written (--skip-failures skips such " + unit + "s)");
    ++skipped;
    Message(message + " (" + unit + " skipped)");
    return true;
}

// A source's warnings (its driver's among them) count as the exporter's do and go into the report as
// warnings; its other notes (such as a reprojection) only inform, and go in as text, as the exporter's
// own notices do. Notes of opening the source wait for the report.
void CExportRun::SourceNote(const std::string& utf8) {
    bool warning = utf8.rfind(kWarningNote, 0) == 0 || utf8.rfind("GDAL: ", 0) == 0;
    sourceWarnings += warning ? 1 : 0;
    if (++notes > kListedNotes)
        return;
    std::string key = Key(std::to_string(notes).c_str());
    auto report = [this, utf8, key, warning] {
        if (warning) {
            ReportToolError(utf8, Key("note").c_str(), key, true);
        } else if (exporter) {
            COrvString text(ToolTextForReport(utf8));
            exporter->PrintErrMsg(text, 0, Key("note").c_str(), key.c_str(), true);
        }
    };
    if (reportOpen)
        report();
    else
        deferred.push_back(report);
    if (warning)
        Warning(utf8);
    else
        Message(utf8);
}

// An error of Export rejects its object; a write error ends the run, as the exporter has closed the
// temporary file.
bool CExportRun::ExportOne(CSwdeObject& object) {
    ToolRoundCoordinates(object, options.precision);
    COrvError error = ComputeValues(object);
    errno = 0;
    if (error.GetCode() == 0)
        error = exporter->Export(object);
    return Exported(error, errno, SwdeField(object.appCode), SwdeField(object.ident));
}

// A record built on a source's thread is stored as Export stores it. The land-use cache is cleared as
// ComputeValues clears it for every object whose code has a conversion.
bool CExportRun::ExportBuilt(CBuiltObject& unit) {
    if (unit.hasConversion)
        exporter->SetIsUtilReady(false);
    if (unit.valuesError.GetCode() != 0)
        return Exported(unit.valuesError, 0, unit.appCode, unit.ident);
    errno = 0;
    COrvError error = SwdeExportBuilt(*exporter, unit.built);
    return Exported(error, errno, unit.appCode, unit.ident);
}

bool CExportRun::Exported(const COrvError& error, int reason, std::string_view appCode,
                          std::string_view ident) {
    ShowNewWarnings();
    if (error.GetCode() == 0)
        return true;
    if (error.GetCategory() == SwdeErrorCategory::Write) {
        // Printed by the exporter already; with no keys the register holds this copy back.
        exporter->PrintErrMsg(error, nullptr, nullptr, false);
        // The records written so far stay for inspection, as they do when the assembly fails.
        keepTemp = true;
        ToolForgetOnSignal(exportTempSlot);
        exportTempSlot = -1;
        return WriteFailed(error, reason);
    }
    Reject(appCode, ident, error, ToolRejectionText(error));
    return true;
}

// A rejected object goes into the report with the exporter's message (or the source's reason), where the
// source holds it, and its code and ident; the keys make each object's rejection an entry of its own.
void CExportRun::Reject(std::string_view appCode, std::string_view identView, const COrvError& error,
                        const std::string& reason) {
    ++rejected;
    std::string ident(identView);
    const std::string where = ToolObjectShown(source->Where(), appCode, ident);
    COrvError shownError = ToolRejectionForReport(error, where);
    (void)shownError.SetErrFileAndLine(error.GetFile(), error.GetLine());
    // The register keeps 32 characters of a key: an identifier it cannot tell apart gives way to the
    // object's position.
    std::string item =
        ProblemKey(!ident.empty() && ident.size() <= 32 ? ident : Key(source->PositionKey().c_str()));
    exporter->PrintErrMsg(shownError, std::string(appCode).c_str(), item.c_str(), false);
    Message(where + " rejected: " + reason);
}

// The exporter's warnings as they enter its register, which lets each distinct one in once.
void CExportRun::ShowNewWarnings() {
    const COrvArray<CSwdeErrReg>& entries = exporter->GetErrReg();
    for (; warningsSeen < entries.GetSize(); ++warningsSeen) {
        if (SwdeIsWarningCode(entries[warningsSeen].code))
            Warning("warning: " + ToolWarningText(entries[warningsSeen]));
    }
}

// Identifiers and land-use values whose configured method builds them from other attributes of the
// object are computed before the object is exported; an object without a conversion is left to Export.
// The configuration does not change after it is read, so each object code's conversion, and whether any of
// its attributes has a value method, is looked up once (codes without a conversion are not kept: there
// may be any number of them).
COrvError CExportRun::ComputeValues(CSwdeObject& object) {
    const std::string_view code = SwdeField(object.appCode);
    if (!lastConversion || lastConversion->first != code) {
        std::string appCode(code);
        auto known = conversions.find(appCode);
        if (known == conversions.end()) {
            const CSwgCodeConv* codeConv = exporter->FindCodeConv(appCode.c_str());
            if (!codeConv)
                return COrvError();
            bool computes = false;
            for (const CSwgAttrConv& attr : codeConv->attrs)
                computes = computes || SwdeIsValueMethod(attr.method);
            known = conversions.emplace(std::move(appCode), computes ? codeConv : nullptr).first;
        }
        lastConversion = &*known;
    }
    if (!lastConversion->second) {
        exporter->SetIsUtilReady(false); // as SwdeApplyValueMethods leaves it
        return COrvError();
    }
    return SwdeApplyValueMethods(*exporter, *lastConversion->second, object);
}

// Lends the source a builder of records for as long as the export is open and the loop reads it.
class CLentBuilder {
public:
    CLentBuilder(CInputSource& source_, CFileSWDE20& exporter, int precision)
        : source(source_), builder(exporter, precision) {
        source.SetRecordBuilder(&builder);
    }
    ~CLentBuilder() { source.SetRecordBuilder(nullptr); }
    CLentBuilder(const CLentBuilder&) = delete;
    CLentBuilder& operator=(const CLentBuilder&) = delete;

private:
    CInputSource& source;
    CRecordBuilder builder;
};

bool CExportRun::ExportAll() {
    CSwdeObject object;
    CLentBuilder lent(*source, *exporter, options.precision);
    for (;;) {
        CInputSource::Status status = source->Next(object);
        // A signal interrupts a read that waits, which then fails: the signal is the reason.
        if (ToolStopSignal() != 0)
            return Interrupted();
        if (status == CInputSource::Status::End) {
            if (bar.Started())
                bar.Update(1);
            return true;
        }
        if (status == CInputSource::Status::ReadError) {
            ReportToolError(source->Message(), Key("input").c_str(), Key("read"));
            return Fatal(source->Message() + "; no SWDE file written");
        }
        if (status == CInputSource::Status::Error) {
            if (!InputError(source->Message()))
                return false;
            Progress();
            continue;
        }
        ++objectsRead;
        if (status == CInputSource::Status::Rejected) {
            Reject(SwdeField(object.appCode), SwdeField(object.ident),
                   ORV_ERR(COrvError(ToolTextForReport(source->Message()), nullptr, kErrGeneral, false)),
                   source->Message());
            Progress();
            continue;
        }
        transliterated += source->Transliterated();
        CBuiltObject* built = source->Built();
        if (!(built ? ExportBuilt(*built) : ExportOne(object)))
            return false;
        Progress();
    }
}

// FileExpClose(true) writes the SWDE file under its temporary name; a failure leaves what was written,
// and possibly the temporary object file, for the user to inspect.
bool CExportRun::Assemble() {
    exportOpen = false;
    COrvError closed;
    int reason = 0;
    {
        CWriteBack writeBack(files.FlushedPath());
        errno = 0;
        closed = exporter->FileExpClose(true);
        reason = errno;
    }
    std::string problem;
    if (closed.GetCode() != 0) {
        exporter->PrintErrMsg(closed, nullptr, nullptr, false);
        std::string why = SystemReason(reason);
        if (!why.empty())
            ReportToolError("the system's reason: " + why, Key("output").c_str(), Key("reason"));
        std::string where;
        std::error_code ec;
        if (std::filesystem::file_size(ToolFsPath(files.PendingPath()), ec) > 0 && !ec) {
            files.KeepPending();
            where += "; the incomplete file is " + files.PendingPath();
        }
        CRunFiles::RemoveTemp(std::string(), exportTempSlot); // kept on purpose, if still there
        if (FileExists(exporter->GetTempPath().std()))
            where += "; the temporary object file is " + exporter->GetTempPath().std();
        return Fatal(OneLine(closed) + (why.empty() ? "" : " (" + why + ")") + "; no SWDE file written to " +
                     files.OutputShown() + where);
    }
    CRunFiles::RemoveTemp(std::string(), exportTempSlot); // the exporter has removed it
    if (ToolStopSignal() != 0)
        return Interrupted();
    if (!files.Deliver(problem)) {
        if (ToolStopSignal() != 0)
            return Interrupted();
        files.KeepPending();
        ReportToolError(problem, Key("output").c_str(), Key("rename"));
        return Fatal(problem + "; the complete SWDE file is " + files.PendingPath());
    }
    return true;
}

// The tool ends the run before the SWDE file is assembled: nothing it leaves behind is of use.
void CExportRun::Abandon() {
    if (!exportOpen)
        return;
    exportOpen = false;
    COrvError closed = exporter->FileExpClose(false);
    if (closed.GetCode() != 0)
        exporter->PrintErrMsg(closed, nullptr, nullptr, false);
    if (!keepTemp)
        CRunFiles::RemoveTemp(exporter->GetTempPath().std(), exportTempSlot);
}

// A stop signal ends the run in order: nothing under the final name, every temporary file removed (by
// Abandon and the destructors), and the reason in the report and on the terminal, even in a quiet run.
bool CExportRun::Interrupted() {
    interrupted = true;
    const int signal = ToolStopSignal();
    failStatus = ToolSignalStatus(signal);
    std::string text = std::string("interrupted by ") + ToolSignalName(signal);
    if (exporter && (reportOpen || OpenReport()))
        ReportToolError(text, Key("run").c_str(), Key("signal"));
    return Fatal(text + "; no SWDE file written, temporary files removed");
}

// A run that exported nothing but rejected or skipped what it read has no file to show for it: an empty
// SWDE file would pass for a valid export.
bool CExportRun::SomethingExported() {
    if (exportedCount > 0 || (rejected == 0 && skipped == 0))
        return true;
    std::string problem = "no object was exported (" + Counted(rejected, "object") + " rejected, " +
                          Counted(skipped, source->UnitName()) + " skipped)";
    ReportToolError(problem, Key("output").c_str(), Key("none"));
    return Fatal(problem + "; no SWDE file written");
}

void CExportRun::Finish(bool written) {
    if (source)
        source->SetNoteHandler(nullptr); // the report closes now
    if (!exporter)
        return;
    if (transliterated > 0)
        ReportToolError(Counted(transliterated, "text") + " transliterated to ASCII (--transliterate)",
                        Key("note").c_str(), Key("transliterated"), true);
    // A failed write makes the exporter close the report and print nothing more to it, without telling
    // its host; the user learns it here, even in a quiet run, as the report no longer holds every message.
    if (reportOpen && !exporter->IsReportOpen())
        ReportFailed("a write to " + files.ReportPath() + " failed");
    errno = 0;
    COrvError closed = exporter->FileRepClose();
    if (closed.GetCode() != 0) {
        std::string why = SystemReason(errno);
        ReportFailed(files.Named(OneLine(closed)) + (why.empty() ? "" : " (" + why + ")"));
    }
    std::string problem;
    if (!files.FinishReport(problem))
        ReportFailed(problem);
    if (!options.quiet && failStatus != kExitUsage)
        PrintSummary(written);
}

// Told even in a quiet run: the report no longer holds every message, and a run whose SWDE file is
// complete ends with kExitPartial.
void CExportRun::ReportFailed(const std::string& utf8) {
    reportFailed = true;
    bar.Break();
    std::fprintf(err, "swde-export: report: %s; the report is incomplete\n", utf8.c_str());
}

int CExportRun::Warnings() const {
    int warnings = static_cast<int>(sourceWarnings);
    for (const CSwdeErrReg& entry : exporter->GetErrReg()) {
        if (SwdeIsWarningCode(entry.code))
            ++warnings;
    }
    return warnings;
}

void CExportRun::PrintSummary(bool written) {
    if (unshown > 0)
        std::fprintf(err, "swde-export: %s more in the report\n", Counted(unshown, "message").c_str());
    if (warningsUnshown > 0)
        std::fprintf(err, "swde-export: %s more in the report\n",
                     Counted(warningsUnshown, "warning").c_str());
    if (transliterated > 0)
        std::fprintf(err, "swde-export: %s transliterated to ASCII (--transliterate)\n",
                     Counted(transliterated, "text").c_str());
    const char* unitName = source                                    ? source->UnitName()
                           : options.inputFormat == InputFormat::Gis ? "feature"
                                                                     : "line";
    std::string unit = std::string("input ") + unitName;
    std::fprintf(err, "swde-export: %s read, %d exported, %ld rejected, %s skipped, %s\n",
                 Counted(objectsRead, "object").c_str(), exportedCount, rejected,
                 Counted(skipped, unit.c_str()).c_str(), Counted(Warnings(), "warning").c_str());
    std::fprintf(err, "swde-export: %s%s; report: %s\n",
                 written ? "written: " : "not written: ", files.OutputShown().c_str(),
                 files.ReportPath().c_str());
}

// The test hook's line: how many opens, writes and closes the file layer saw, so a test can aim a fault
// at each one of them.
void CExportRun::PrintFileCalls() {
    if (!options.faultHook || !exporter)
        return;
    const CSwdeFileIO& io = exporter->FileIO();
    std::fprintf(err, "swde-export: file calls: %ld opens, %ld writes, %ld closes\n", io.opens, io.writes,
                 io.closes);
}

// The steps up to the assembly, in order. A stop signal is looked at after each one: a step that failed
// meanwhile failed because of it.
bool CExportRun::Steps() {
    using Step = bool (CExportRun::*)();
    const Step steps[] = {&CExportRun::Configure,        &CExportRun::CheckNames, &CExportRun::OpenInput,
                          &CExportRun::OpenReportNow,    &CExportRun::OpenExport, &CExportRun::ExportAll,
                          &CExportRun::SomethingExported};
    for (Step step : steps) {
        bool done = (this->*step)();
        if (ToolStopSignal() != 0)
            return interrupted ? false : Interrupted();
        if (!done)
            return false;
    }
    return true;
}

int CExportRun::Run() {
    if (!PreparePaths())
        return ToolStopSignal() != 0 ? ToolSignalStatus(ToolStopSignal()) : kExitFailed;
    bool written = Steps();
    if (!written)
        Abandon();
    else
        written = Assemble();
    Finish(written);
    PrintFileCalls();
    if (!written)
        return failStatus;
    bool partial = rejected > 0 || skipped > 0 || (options.strict && Warnings() > 0) || reportFailed;
    return partial ? kExitPartial : kExitOk;
}

} // namespace

int RunExport(const ExportOptions& options, std::FILE* err) {
    CExportRun run(options, err);
    return run.Run();
}

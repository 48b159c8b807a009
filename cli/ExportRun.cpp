// The run of swde-export in the order a host drives the exporter: construct, read the configuration,
// open the report with its banner, open the export, export each object, close the export (which writes
// the SWDE file) and close the report. The SWDE file is written under a temporary name and moved into
// place only when it is complete.
#include "ExportRun.h"

#include "InputOpen.h"
#include "TermProgress.h"
#include "ToolPaths.h"
#include "ToolText.h"
#include "common/SwdeText.h"
#include "config/SwdeKeywords.h"
#include "export/CFileSWDE20.h"
#include "report/SwdeMessages.h"
#include "values/SwdeValueMethods.h"

#include <chrono>
#include <filesystem>
#include <memory>
#include <unordered_map>

namespace {

/// Messages printed to the terminal as they arise; the rest are only counted there (all are in the report).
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
    return !path.empty() && std::filesystem::exists(path, ec);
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

class CExportRun {
public:
    CExportRun(const ExportOptions& options_, std::FILE* err_)
        : options(options_), err(err_), snItems(options_.snItems), bar(err_) {}
    CExportRun(const CExportRun&) = delete;
    CExportRun& operator=(const CExportRun&) = delete;

    int Run();

private:
    bool PreparePaths();
    bool Configure();
    bool OpenInput();
    bool ExportAll();
    bool ExportOne(CSwdeObject& object);
    COrvError ComputeValues(CSwdeObject& object);
    bool InputError(const std::string& message);
    void SourceNote(const std::string& utf8);
    std::string ProblemKey(const std::string& key);
    bool Assemble();
    void Abandon();
    void Finish(bool written);
    void PrintFileCalls();
    bool CoordSystemKnown();

    void Message(const std::string& utf8);
    bool Fatal(const std::string& utf8);
    void ReportToolError(const std::string& utf8, const char* objCode, const std::string& item);
    void Progress();

    const ExportOptions& options;
    std::FILE* err;

    std::string sysDir, iniName, idFile, altDir, reportPath, tempDir;
    std::unique_ptr<CPendingOutput> pending;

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
    bool keepTemp = false;   // a file failure ended the run: the temporary object file stays
    bool reportOpen = false; // the report was opened; the exporter closes it itself when a write fails

    long objectsRead = 0, rejected = 0, skipped = 0;
    int shown = 0, unshown = 0;
    long listed = 0; // rejected objects and skipped lines so far
    int notes = 0;
    std::chrono::steady_clock::time_point lastProgress = std::chrono::steady_clock::now();
    CTermProgress bar;
    // Last, so that it goes first: its notes reach the exporter and the bar.
    std::unique_ptr<CInputSource> source;
};

void CExportRun::Message(const std::string& utf8) {
    if (options.quiet)
        return;
    if (shown < kShownMessages) {
        bar.Break();
        std::fprintf(err, "swde-export: %s\n", utf8.c_str());
        ++shown;
    } else {
        ++unshown;
    }
}

bool CExportRun::Fatal(const std::string& utf8) {
    bar.Break();
    std::fprintf(err, "swde-export: error: %s\n", utf8.c_str());
    return false;
}

// The tool's own problems (input lines, paths) go into the report like the exporter's errors, under keys
// of the tool's own.
void CExportRun::ReportToolError(const std::string& utf8, const char* objCode, const std::string& item) {
    if (!exporter)
        return;
    COrvError error = ORV_ERR(COrvError(ToolTextForReport(utf8), nullptr, kErrGeneral, false));
    exporter->PrintErrMsg(error, objCode, item.c_str(), false);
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
    reportPath = options.report.empty() ? options.output + ".log" : options.report;
    tempDir = options.tempDir.empty() ? ToolDirOf(options.output) : ToolWithSeparator(options.tempDir);
    pending = std::make_unique<CPendingOutput>(options.output);
    std::string problem;
    if (!pending->Create(problem))
        return Fatal(problem + "; no SWDE file written");
    return true;
}

bool CExportRun::CoordSystemKnown() {
    for (const CCoorSyst& system : exporter->coordSyst) {
        if (system.name.CompareNoCase(options.coordSys.c_str()) == 0)
            return true;
    }
    return false;
}

bool CExportRun::Configure() {
    exporter = std::make_unique<CFileSWDE20>(
        pending->Path(), reportPath, snItems, hostNumber, exportedCount, tempDir, options.coordSys.c_str(),
        options.snTR.c_str(), options.snTO.c_str(), options.snZN.c_str(), options.snZR.c_str());
    exporter->SetEol(options.eol);
    exporter->FileIO().faults = options.faults;
    if (options.clockFixed)
        exporter->Clock().SetFixed(options.clock);
    exporter->SetIniFName(iniName.c_str());
    COrvError config = exporter->ReadCfg(sysDir, altDir, idFile);
    COrvError report = exporter->FileRepOpen();
    if (report.GetCode() != 0) {
        if (config.GetCode() != 0)
            Message("configuration: " + OneLine(config));
        return Fatal("report: " + OneLine(report) + "; no SWDE file written");
    }
    reportOpen = true;
    COrvError banner = exporter->PrintRepHead();
    if (banner.GetCode() != 0)
        Message("report: " + OneLine(banner));
    // The report opens after the configuration is read, so the reader's error is printed only now.
    if (config.GetCode() != 0) {
        exporter->PrintErrMsg(config, nullptr, nullptr, config.IsWarning());
        if (config.IsFatal())
            return Fatal("configuration: " + OneLine(config) + "; no SWDE file written");
        Message("configuration: " + OneLine(config));
    }
    if (!CoordSystemKnown()) {
        std::string problem = "the configuration " + options.config + " has no coordinate system named '" +
                              ToolTextForTerminal(options.coordSys) + "' (--coord-sys)";
        ReportToolError(problem, Key("config").c_str(), Key("coord-sys"));
        return Fatal(problem + "; no SWDE file written");
    }
    return true;
}

bool CExportRun::OpenInput() {
    std::string problem;
    source = OpenInputSource(
        options, options.progress && !options.quiet, [this](const std::string& text) { SourceNote(text); },
        problem);
    if (!source) {
        ReportToolError(problem, Key("input").c_str(), Key("open"));
        return Fatal(problem + "; no SWDE file written");
    }
    COrvError opened = exporter->FileExpOpen();
    if (opened.GetCode() != 0) {
        exporter->PrintErrMsg(opened, nullptr, nullptr, false);
        return Fatal(OneLine(opened) + "; no SWDE file written");
    }
    exportOpen = true;
    return true;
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

void CExportRun::SourceNote(const std::string& utf8) {
    if (++notes > kListedNotes)
        return;
    ReportToolError(utf8, Key("note").c_str(), Key(std::to_string(notes).c_str()));
    Message(utf8);
}

// An error of Export rejects its object; a write error ends the run, as the exporter has closed the
// temporary file. The report names the object and where the source holds it beside the exporter's
// message, and the keys make each object's rejection an entry of its own.
bool CExportRun::ExportOne(CSwdeObject& object) {
    COrvError error = ComputeValues(object);
    if (error.GetCode() == 0)
        error = exporter->Export(object);
    if (error.GetCode() == 0)
        return true;
    if (error.GetMessage() == SwdeMessage(kMsgExportWrite)) {
        // Printed by the exporter already; with no keys the register holds this copy back.
        exporter->PrintErrMsg(error, nullptr, nullptr, false);
        // The records written so far stay for inspection, as they do when the assembly fails.
        keepTemp = true;
        std::string where;
        if (FileExists(exporter->GetTempPath().std()))
            where = "; the temporary object file is " + exporter->GetTempPath().std();
        return Fatal(OneLine(error) + " (" + tempDir + "); no SWDE file written" + where);
    }
    ++rejected;
    std::string ident(SwdeField(object.ident));
    std::string where = source->Where() + ": object " + ToolTextForTerminal(SwdeField(object.appCode));
    if (!ident.empty())
        where += " " + ToolTextForTerminal(ident);
    COrvString detail = error.GetDetail();
    if (!detail.IsEmpty())
        detail += "\n";
    detail += ToolTextForReport(where).c_str();
    COrvError shownError(error.GetMessage(), detail.c_str(), error.GetCode(), error.IsWarning());
    (void)shownError.SetErrFileAndLine(error.GetFile(), error.GetLine());
    // The register keeps 32 characters of a key: an identifier it cannot tell apart gives way to the
    // object's position.
    std::string item =
        ProblemKey(!ident.empty() && ident.size() <= 32 ? ident : Key(source->PositionKey().c_str()));
    std::string appCode(SwdeField(object.appCode));
    exporter->PrintErrMsg(shownError, appCode.c_str(), item.c_str(), false);
    Message(where + " rejected: " + OneLine(error));
    return true;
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

bool CExportRun::ExportAll() {
    CSwdeObject object;
    for (;;) {
        CInputSource::Status status = source->Next(object);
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
        if (!ExportOne(object))
            return false;
        Progress();
    }
}

// FileExpClose(true) writes the SWDE file under its temporary name; a failure leaves what was written,
// and possibly the temporary object file, for the user to inspect.
bool CExportRun::Assemble() {
    exportOpen = false;
    COrvError closed = exporter->FileExpClose(true);
    std::string problem;
    if (closed.GetCode() != 0) {
        exporter->PrintErrMsg(closed, nullptr, nullptr, false);
        std::string where;
        std::error_code ec;
        if (std::filesystem::file_size(pending->Path(), ec) > 0 && !ec) {
            pending->Keep();
            where += "; the incomplete file is " + pending->Path();
        }
        if (FileExists(exporter->GetTempPath().std()))
            where += "; the temporary object file is " + exporter->GetTempPath().std();
        return Fatal(OneLine(closed) + "; no SWDE file written to " + options.output + where);
    }
    if (!pending->Commit(problem)) {
        pending->Keep();
        ReportToolError(problem, Key("output").c_str(), Key("rename"));
        return Fatal(problem + "; the complete SWDE file is " + pending->Path());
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
        (void)std::remove(exporter->GetTempPath().c_str());
}

void CExportRun::Finish(bool written) {
    if (source)
        source->SetNoteHandler(nullptr); // the report closes now
    if (!exporter)
        return;
    // A failed write makes the exporter close the report and print nothing more to it, without telling
    // its host; the user learns it here, even in a quiet run, as the report no longer holds every message.
    if (reportOpen && !exporter->IsReportOpen())
        std::fprintf(err, "swde-export: report: a write to %s failed; the report is incomplete\n",
                     reportPath.c_str());
    COrvError closed = exporter->FileRepClose();
    if (closed.GetCode() != 0)
        Message("report: " + OneLine(closed));
    if (options.quiet)
        return;
    int warnings = 0;
    for (const CSwdeErrReg& entry : exporter->GetErrReg()) {
        if (SwdeIsWarningCode(entry.code))
            ++warnings;
    }
    if (unshown > 0)
        std::fprintf(err, "swde-export: %s more in the report\n", Counted(unshown, "message").c_str());
    const char* unitName = source                                    ? source->UnitName()
                           : options.inputFormat == InputFormat::Gis ? "feature"
                                                                     : "line";
    std::string unit = std::string("input ") + unitName;
    std::fprintf(err, "swde-export: %s read, %d exported, %ld rejected, %s skipped, %s\n",
                 Counted(objectsRead, "object").c_str(), exportedCount, rejected,
                 Counted(skipped, unit.c_str()).c_str(), Counted(warnings, "warning").c_str());
    std::fprintf(err, "swde-export: %s%s; report: %s\n",
                 written ? "written: " : "not written: ", options.output.c_str(), reportPath.c_str());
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

int CExportRun::Run() {
    if (!PreparePaths())
        return kExitFailed;
    bool written = Configure() && OpenInput() && ExportAll();
    if (!written)
        Abandon();
    else
        written = Assemble();
    Finish(written);
    PrintFileCalls();
    if (!written)
        return kExitFailed;
    return rejected > 0 || skipped > 0 ? kExitPartial : kExitOk;
}

} // namespace

int RunExport(const ExportOptions& options, std::FILE* err) {
    CExportRun run(options, err);
    return run.Run();
}

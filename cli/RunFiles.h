// The files of one swde-export run beside the configuration: the SWDE file's target with the temporary
// file it is assembled in, the report, and the temporary files of the tool's own. Every temporary file
// is registered with the signal handlers from its creation on, so that no way of ending the run leaves
// one behind.
#pragma once

#include "OutputTarget.h"
#include "ToolPaths.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

struct ExportOptions;

class CRunFiles {
public:
    explicit CRunFiles(const ExportOptions& options);
    ~CRunFiles();
    CRunFiles(const CRunFiles&) = delete;
    CRunFiles& operator=(const CRunFiles&) = delete;

    /// Resolves the output's target, creates the temporary SWDE file and, for a UTF-8 report, the file
    /// of the exporter's text, and reserves the report. False with the problem.
    bool Prepare(std::string& problem);

    /// The temporary directory, with its separator: --temp-dir, else the output's directory, else (for
    /// a target written through) $TMPDIR or /tmp.
    const std::string& TempDir() const { return tempDir; }
    /// The temporary SWDE file the exporter writes.
    const std::string& PendingPath() const { return pending->Path(); }
    /// The report as the user names it, and the path the exporter is given for it.
    const std::string& ReportPath() const { return reportPath; }
    const std::string& LibraryReport() const { return libraryReport; }
    /// How messages name the output: its path, or "standard output".
    std::string OutputShown() const { return target.Shown(); }
    bool WritesThrough() const { return target.WritesThrough(); }

    /// An empty private file of the temporary directory, registered for removal; empty when it cannot
    /// be made. `slot` receives its registration for RemoveTemp.
    std::string MakeTemp(const char* stem, int& slot) const;
    /// Removes a file of MakeTemp (or one the exporter made) and its registration.
    static void RemoveTemp(const std::string& path, int& slot);

    /// Opens the report for appending (see CReportFile). False with the problem.
    bool OpenReport(std::string& problem);
    /// `text` of the exporter that names the report, with the report's path in it.
    std::string Named(const std::string& text) const { return report.Named(text); }
    /// With a UTF-8 report: appends the exporter's text, in UTF-8, to the report and removes its file.
    /// False with the problem, the text then kept in its file.
    bool FinishReport(std::string& problem);

    /// Moves the complete SWDE file to the output, or copies it to a target written through. False with
    /// the problem; the complete file is then kept where it was assembled.
    bool Deliver(std::string& problem);
    /// Leaves the temporary SWDE file on disk.
    void KeepPending() { pending->Keep(); }
    /// The file that Deliver flushes to the disk before it moves it, or empty when it copies it.
    std::string FlushedPath() const { return target.WritesThrough() ? std::string() : pending->Path(); }

private:
    const ExportOptions& options;
    COutputTarget target;
    std::string tempDir;
    std::unique_ptr<CPendingOutput> pending;
    std::string reportPath;
    CReportFile report;
    // With --report-encoding utf-8 the exporter writes its report into this file of the temporary
    // directory, whose text is appended to the report in UTF-8 at the end; else the report itself.
    std::string libraryReport;
    bool utf8Temp = false; // libraryReport is that file
    int libraryReportSlot = -1;
};

/// Hands what is written to the file at `path` to the disk on a thread of its own while it lives, so that
/// the flush before the file is moved into place finds little left to write and the disk writes while the
/// run still copies. Where the system cannot (or `path` is empty), it does nothing.
class CWriteBack {
public:
    explicit CWriteBack(const std::string& path);
    ~CWriteBack();
    CWriteBack(const CWriteBack&) = delete;
    CWriteBack& operator=(const CWriteBack&) = delete;

private:
    void Run();

    int fd = -1;
    std::mutex mutex;
    std::condition_variable wake;
    bool stopping = false;
    std::thread thread;
};

#include "RunFiles.h"

#include "ExportOptions.h"
#include "ToolSignals.h"
#include "common/SwdeText.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <unistd.h>
#include <vector>

CRunFiles::CRunFiles(const ExportOptions& options_) : options(options_) {}

CRunFiles::~CRunFiles() {
    if (utf8Temp)
        RemoveTemp(libraryReport, libraryReportSlot);
}

namespace {

// A target written through has no directory of its own to take temporary files (/dev for /dev/null).
std::string SystemTempDir() {
#if defined(_WIN32)
    const char* dir = std::getenv("TEMP");
    return ToolWithSeparator(dir && *dir ? dir : ".");
#else
    const char* dir = std::getenv("TMPDIR");
    return ToolWithSeparator(dir && *dir ? dir : "/tmp");
#endif
}

} // namespace

bool CRunFiles::Prepare(std::string& problem) {
    if (!target.Resolve(options.output, problem))
        return false;
    tempDir = !options.tempDir.empty() ? ToolWithSeparator(options.tempDir)
              : target.WritesThrough() ? SystemTempDir()
                                       : ToolDirOf(options.output);
    // A target written through names the temporary file only; it is made in the temporary directory.
    pending =
        target.WritesThrough()
            ? std::make_unique<CPendingOutput>(options.output == "-" ? "stdout.swd" : options.output, tempDir)
            : std::make_unique<CPendingOutput>(options.output);
    if (!pending->Create(problem))
        return false;
    reportPath = options.report.empty() ? options.output + ".log" : options.report;
    report.Reserve(reportPath);
    libraryReport = report.LibraryPath();
    if (options.reportEncoding == ReportEncoding::Utf8) {
        libraryReport = MakeTemp("swde-report", libraryReportSlot);
        if (libraryReport.empty()) {
            problem = "cannot create a file in " + tempDir + ": " + std::strerror(errno);
            return false;
        }
        utf8Temp = true;
    }
    return true;
}

std::string CRunFiles::MakeTemp(const char* stem, int& slot) const {
    std::string pattern = tempDir + stem + ".XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    CSignalBlock block;
    int fd = ::mkstemp(name.data());
    if (fd < 0)
        return std::string();
    slot = ToolRemoveOnSignal(name.data());
    ::close(fd);
    return name.data();
}

void CRunFiles::RemoveTemp(const std::string& path, int& slot) {
    if (!path.empty())
        (void)std::remove(path.c_str());
    ToolForgetOnSignal(slot);
    slot = -1;
}

bool CRunFiles::OpenReport(std::string& problem) {
    return report.Open(problem);
}

bool CRunFiles::FinishReport(std::string& problem) {
    if (!utf8Temp)
        return true;
    std::ostringstream text;
    {
        // Closed before the file is removed, which Windows refuses while it is open.
        std::ifstream in(libraryReport, std::ios::binary);
        text << in.rdbuf();
    }
    if (!report.Append(SwdeCp1250ToUtf8(text.str()), problem)) {
        problem += "; the report is " + libraryReport + " (Windows-1250)";
        ToolForgetOnSignal(libraryReportSlot); // kept
        utf8Temp = false;
        return false;
    }
    RemoveTemp(libraryReport, libraryReportSlot);
    utf8Temp = false;
    return true;
}

bool CRunFiles::Deliver(std::string& problem) {
    if (!target.WritesThrough())
        return pending->Commit(problem);
    if (!target.Deliver(pending->Path(), problem))
        return false;
    pending->Remove();
    return true;
}

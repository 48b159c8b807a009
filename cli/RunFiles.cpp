/*
 * Carries a run's files from creation to delivery. Prepare comes first, as it makes the pending
 * file and settles the report paths that the other calls use. FinishReport moves a UTF-8 report's
 * text out of its temporary file, and Deliver puts the SWDE file in place. CWriteBack stands
 * apart: its thread polls the size of a growing file and starts the disk writes for what was
 * added.
 */
#include "RunFiles.h"

#include "ExportOptions.h"
#include "ToolSignals.h"
#include "common/SwdeText.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>

CRunFiles::CRunFiles(const ExportOptions& options_) : options(options_) {}

// utf8Temp is still set only when FinishReport did not get to settle the file, for instance after
// a failed run.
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
    // Settled before any temporary file is made, since both the pending file of a target written
    // through and MakeTemp use it.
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
        // Set only once the file exists, as the destructor and FinishReport take the flag to mean
        // there is a file to deal with.
        utf8Temp = true;
    }
    return true;
}

std::string CRunFiles::MakeTemp(const char* stem, int& slot) const {
    std::string pattern = tempDir + stem + ".XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    // Spans both creation and registration: a signal taken between the two would end the run with
    // a file nobody knows to remove. mkstemp writes the final name into the buffer, which is why a
    // writable, terminated copy is used.
    CSignalBlock block;
    int fd = ::mkstemp(name.data());
    if (fd < 0)
        return std::string();
    slot = ToolRemoveOnSignal(name.data());
    ::close(fd);
    return name.data();
}

// The file goes before its registration, so a signal in between at worst tries to remove it again.
// An empty path still releases the slot.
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
        // Both steps are needed to keep the file the message names: the signal handlers forget it,
        // and the cleared flag stops the destructor from removing it.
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
    // Reached only after a successful copy, so a failed one does not cost the assembled file.
    pending->Remove();
    return true;
}

#if defined(__linux__)
CWriteBack::CWriteBack(const std::string& path) {
    if (path.empty() || (fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC)) < 0)
        return;
    try {
        // A new thread inherits its creator's signal mask, so signals blocked here stay blocked in
        // it and go to the other threads.
        CSignalBlock block;
        thread = std::thread([this] { Run(); });
    } catch (const std::system_error&) {
        ::close(fd);
        fd = -1;
    }
}

CWriteBack::~CWriteBack() {
    if (thread.joinable()) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            // Set under the mutex so that Run cannot miss the wake-up between testing the flag and
            // going to sleep. The descriptor is closed only after the join, as Run uses it until
            // then.
            stopping = true;
        }
        wake.notify_one();
        thread.join();
    }
    if (fd >= 0)
        ::close(fd);
}

// Whole pieces only, so that the page being written is not handed to the disk half full; the flush at
// the end writes the rest and waits for all of it.
void CWriteBack::Run() {
    constexpr off_t kPiece = off_t{1} << 20;
    off_t handed = 0;
    std::unique_lock<std::mutex> lock(mutex);
    while (!wake.wait_for(lock, std::chrono::milliseconds(2), [this] { return stopping; })) {
        struct stat info {};
        if (::fstat(fd, &info) != 0)
            return;
        // Rounds down to a whole piece, which needs kPiece to be a power of two: at 2.5 MiB
        // written, `end` is 2 MiB.
        const off_t end = info.st_size & ~(kPiece - 1);
        if (end < handed)
            handed = 0; // truncated when the run opened it
        // The call starts the writing without waiting for it to finish. If it fails, `handed`
        // stays and the same range is tried again on the next round.
        if (end > handed && ::sync_file_range(fd, handed, end - handed, SYNC_FILE_RANGE_WRITE) == 0)
            handed = end;
    }
}
#else
CWriteBack::CWriteBack(const std::string&) {}
CWriteBack::~CWriteBack() {}
void CWriteBack::Run() {}
#endif

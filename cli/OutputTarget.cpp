// The targets of a run's writes, through the POSIX calls, which Windows' C library has as well.
#include "OutputTarget.h"

#include "ExportOptions.h"
#include "StandardStreams.h"
#include "ToolPaths.h"
#include "ToolSignals.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <utility>
#include <vector>
#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

#if defined(_WIN32)
// stat sees no links or sockets on Windows, and there is no controlling terminal to acquire.
#define S_ISLNK(mode) false
#define S_ISSOCK(mode) false
#define lstat stat
#define O_CLOEXEC O_NOINHERIT
#define O_NOCTTY 0
#define O_NOFOLLOW 0
constexpr const char* kNullDevice = "NUL";
#else
#define O_BINARY 0
constexpr const char* kNullDevice = "/dev/null";
#endif

namespace fs = std::filesystem;

namespace {

// The access mode of the open descriptor fd, or -1 when it is not open. Windows cannot tell the mode: a
// write that the descriptor refuses fails and is reported.
int AccessMode(int fd) {
#if defined(_WIN32)
    return ::_get_osfhandle(fd) >= 0 ? O_WRONLY : -1;
#else
    int flags = ::fcntl(fd, F_GETFL);
    return flags == -1 ? -1 : flags & O_ACCMODE;
#endif
}

// The open file of the process that `path` leads to through links (/dev/stdout, /dev/fd/1,
// /proc/self/fd/1): its descriptor, else -1. Reopening such a path would open the file anew, truncated
// or at its start, so the descriptor itself is written to.
#if defined(_WIN32)
int OpenFileOf(const std::string&) {
    return -1;
}
#else
bool AllDigits(const std::string& text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

int OpenFileOf(const std::string& path) {
    const fs::path own = "/proc/" + std::to_string(::getpid()) + "/fd";
    std::error_code ec;
    fs::path p = fs::absolute(path, ec);
    for (int hops = 0; hops < 40 && !ec; ++hops) {
        fs::path dir = fs::canonical(p.parent_path(), ec);
        if (ec)
            return -1;
        const std::string name = p.filename().string();
        if ((dir == own || dir == "/proc/self/fd") && AllDigits(name) && name.size() < 6)
            return std::stoi(name);
        p = dir / name;
        if (!fs::is_symlink(p, ec))
            return -1;
        fs::path target = fs::read_symlink(p, ec);
        p = target.is_absolute() ? target : dir / target;
    }
    return -1;
}
#endif

std::string Reason() {
    return ToolSystemReason(errno);
}

bool WriteAll(int fd, const char* data, size_t length, int& error) {
    while (length > 0) {
        auto n = ::write(fd, data, static_cast<unsigned>(std::min<size_t>(length, 1u << 30)));
        if (n < 0 && errno == EINTR && ToolStopSignal() == 0)
            continue;
        if (n <= 0) {
            error = n < 0 ? errno : EIO;
            return false;
        }
        data += n;
        length -= static_cast<size_t>(n);
    }
    return true;
}

} // namespace

bool COutputTarget::Resolve(const std::string& output, std::string& problem) {
    path = output;
    kind = Kind::File;
    fd = output == "-" ? 1 : OpenFileOf(output);
    if (fd >= 0) {
        kind = Kind::Descriptor;
        int mode = AccessMode(fd);
        std::string streamProblem = fd == 1 ? ToolStandardOutputProblem() : std::string();
        if (mode == -1 || mode == O_RDONLY || !streamProblem.empty())
            problem = "--output " + output + ": " +
                      (streamProblem.empty() ? "file descriptor " + std::to_string(fd) +
                                                   (mode == -1 ? " is not open" : " is open only for reading")
                                             : streamProblem);
        return problem.empty();
    }
    struct stat info {};
    if (::stat(output.c_str(), &info) != 0)
        return true; // a new file, or a link to none, which is replaced
    if (S_ISDIR(info.st_mode))
        problem = "--output " + output + ": is a directory; give the SWDE file's path";
    else if (S_ISBLK(info.st_mode))
        problem = "--output " + output +
                  ": is a block device; the SWDE file is written to files, devices "
                  "of characters and FIFOs only";
    else if (S_ISSOCK(info.st_mode))
        problem = "--output " + output + ": is a socket";
    struct stat own {};
    // A link is replaced like a file, never followed to the device it names (a link planted in a shared
    // directory could name any device).
    if (::lstat(output.c_str(), &own) == 0 && !S_ISLNK(own.st_mode) &&
        (S_ISCHR(info.st_mode) || S_ISFIFO(info.st_mode)))
        kind = Kind::Device;
    return problem.empty();
}

std::string COutputTarget::Shown() const {
    return path == "-" ? std::string("standard output") : path;
}

bool COutputTarget::Deliver(const std::string& file, std::string& problem) const {
    int in = ::open(file.c_str(), O_RDONLY | O_BINARY | O_CLOEXEC);
    if (in < 0) {
        problem = "cannot read " + file + ": " + Reason();
        return false;
    }
    // A FIFO's open waits for its reader, and a signal that came before it would not end the wait.
    int out = ToolStopSignal() != 0      ? (errno = EINTR, -1)
              : kind == Kind::Descriptor ? fd
                                         : ::open(path.c_str(), O_WRONLY | O_BINARY | O_CLOEXEC | O_NOCTTY);
    if (out < 0) {
        problem = "cannot open " + path + ": " + Reason();
        ::close(in);
        return false;
    }
    std::vector<char> block(1u << 20);
    int error = 0;
    bool readFailed = false;
    for (;;) {
        auto got = ::read(in, block.data(), static_cast<unsigned>(block.size()));
        if (got < 0 && errno == EINTR && ToolStopSignal() == 0)
            continue;
        if (got <= 0) {
            readFailed = got < 0;
            error = got < 0 ? errno : 0;
            break;
        }
        if (!WriteAll(out, block.data(), static_cast<size_t>(got), error))
            break;
    }
    ::close(in);
    if (out != fd)
        ::close(out);
    if (error == 0)
        return true;
    problem =
        (readFailed ? "cannot read " + file : "cannot write to " + Shown()) + ": " + ToolSystemReason(error);
    return false;
}

namespace {

struct NamedFile {
    std::string label;
    std::string path;
};

// Only regular files can be lost: writing through a device or a FIFO that is also read harms nothing.
bool IsRegularFile(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::vector<NamedFile> FilesRead(const ExportOptions& options) {
    const std::string sysDir = ToolDirOf(options.config);
    const std::string name = ToolFileNameOf(options.config);
    std::vector<NamedFile> read;
    if (options.input != "-")
        read.push_back({"the input (INPUT " + options.input + ")", options.input});
    read.push_back({"the configuration (-c " + options.config + ")", options.config});
    read.push_back({"the configuration's user copy " + sysDir + "Users" + name, sysDir + "Users" + name});
    if (!options.altDir.empty()) {
        const std::string alt = ToolWithSeparator(options.altDir) + name;
        read.push_back({"the configuration's alternative copy " + alt, alt});
    }
    const std::string idFile = options.idFile.empty() ? sysDir + "swde-id.ini" : options.idFile;
    read.push_back({"the identification number file " + idFile, idFile});
    if (!options.mapFile.empty())
        read.push_back({"the mapping (--map " + options.mapFile + ")", options.mapFile});
    return read;
}

} // namespace

bool ToolCheckWrites(const ExportOptions& options, std::string& problem) {
    const std::string report = options.report.empty() ? options.output + ".log" : options.report;
    std::vector<NamedFile> written = {
        {(options.report.empty() ? "the report " : "--report ") + report, report}};
    if (options.output != "-")
        written.insert(written.begin(), {"--output " + options.output, options.output});
    for (const NamedFile& write : written) {
        if (!IsRegularFile(write.path))
            continue;
        for (const NamedFile& read : FilesRead(options)) {
            if (ToolSameFile(write.path, read.path)) {
                problem = write.label + " is " + read.label + ", which the run reads; name another file";
                return false;
            }
        }
    }
    if (written.size() == 2 &&
        (ToolSameFile(written[0].path, written[1].path) || ToolSamePlace(written[0].path, written[1].path))) {
        problem = written[1].label + " is the SWDE file (" + written[0].label + "); name another file";
        return false;
    }
    return true;
}

CReportFile::~CReportFile() {
    if (fd >= 0)
        ::close(fd);
}

void CReportFile::Reserve(const std::string& path_) {
    path = libraryPath = path_;
    fd = ::open(kNullDevice, O_WRONLY | O_CLOEXEC);
#if !defined(_WIN32)
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    if (fd >= 0 && ::access(self.c_str(), F_OK) == 0)
        libraryPath = self;
#endif
}

bool CReportFile::Open(std::string& problem) {
    struct stat own {
    }, reached{};
    int flags = O_WRONLY | O_APPEND | O_CREAT | O_BINARY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY;
    if (::lstat(path.c_str(), &own) == 0 && S_ISLNK(own.st_mode)) {
        // Appending to a device, a FIFO or an open file of the process through a link harms no file.
        bool harmless = OpenFileOf(path) >= 0 || (::stat(path.c_str(), &reached) == 0 &&
                                                  !S_ISREG(reached.st_mode) && !S_ISDIR(reached.st_mode));
        if (!harmless) {
            problem = path +
                      " is a symbolic link; the report is appended to no file through a link (remove " +
                      "it, or name the report with -r)";
            return false;
        }
        flags = O_WRONLY | O_APPEND | O_BINARY | O_CLOEXEC | O_NOCTTY;
    }
    int opened_ = ::open(path.c_str(), flags, 0666);
    if (opened_ < 0) {
        problem = "cannot open " + path + ": " + Reason() +
                  (errno == ELOOP ? " (a symbolic link appeared at its path)" : "");
        return false;
    }
    if (fd < 0 || libraryPath == path) {
        if (fd >= 0)
            ::close(fd);
        fd = opened_;
    } else {
#if !defined(_WIN32) // the library has the report open through /proc/self/fd, which Windows lacks
        (void)::dup3(opened_, fd, O_CLOEXEC);
#endif
        ::close(opened_);
    }
    opened = true;
    return true;
}

bool CReportFile::Append(const std::string& bytes, std::string& problem) const {
    int out = opened ? fd : ::open(path.c_str(), O_WRONLY | O_APPEND | O_BINARY | O_CLOEXEC | O_NOCTTY);
    int error = out < 0 ? errno : 0;
    bool written = out >= 0 && WriteAll(out, bytes.data(), bytes.size(), error);
    if (out >= 0 && out != fd)
        ::close(out);
    if (!written)
        problem = "cannot write " + path + ": " + ToolSystemReason(error);
    return written;
}

std::string CReportFile::Named(std::string text) const {
    if (libraryPath == path)
        return text;
    for (size_t at = text.find(libraryPath); at != std::string::npos;
         at = text.find(libraryPath, at + path.size()))
        text.replace(at, libraryPath.size(), path);
    return text;
}

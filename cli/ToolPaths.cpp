// Paths of a run. POSIX calls are fine here: the tool, unlike the library, is not built for Windows hosts.
#include "ToolPaths.h"

#include "ToolSignals.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

std::string ToolDirOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

std::string ToolFileNameOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string ToolWithSeparator(const std::string& dir) {
    if (dir.empty())
        return "./";
    return dir.back() == '/' ? dir : dir + "/";
}

bool ToolPathFrom(const std::string& dir, const std::string& file, std::string& relative) {
    std::error_code ec;
    fs::path base = fs::absolute(dir, ec);
    fs::path target = ec ? fs::path() : fs::absolute(file, ec);
    // Relative to the directory's real location: the system resolves ".." from where the prefix leads,
    // which is the real directory even when the prefix passes through symbolic links.
    fs::path rel = ec ? fs::path() : fs::relative(target, base, ec);
    if (ec || rel.empty())
        return false;
    relative = rel.generic_string();
    return true;
}

std::string ToolSystemReason(int error) {
    std::string reason = std::strerror(error);
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 32))
    if (const char* name = ::strerrorname_np(error))
        reason += std::string(" (") + name + ")";
#endif
    return reason;
}

bool ToolSameFile(const std::string& a, const std::string& b) {
    struct stat sa {
    }, sb{};
    return !a.empty() && !b.empty() && ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 &&
           sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool ToolSamePlace(const std::string& a, const std::string& b) {
    std::error_code ea, eb;
    fs::path pa = fs::weakly_canonical(fs::absolute(a, ea), ea);
    fs::path pb = fs::weakly_canonical(fs::absolute(b, eb), eb);
    return !ea && !eb && pa == pb;
}

namespace {

// The temporary name adds a suffix to the final file's name; a name that is already as long as the
// directory allows is shortened first (at a character's start), so that any name the system takes works.
std::string TempPattern(const std::string& dir, const std::string& name) {
    static const std::string kSuffix = ".part-XXXXXX";
    long max = ::pathconf(dir.c_str(), _PC_NAME_MAX);
    size_t limit = max > 0 ? static_cast<size_t>(max) : NAME_MAX;
    size_t keep = std::min(name.size(), limit > kSuffix.size() ? limit - kSuffix.size() : 0);
    while (keep > 0 && keep < name.size() && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80)
        --keep;
    return dir + name.substr(0, keep) + kSuffix;
}

} // namespace

CPendingOutput::CPendingOutput(std::string finalPath_, std::string tempDir_)
    : finalPath(std::move(finalPath_)), tempDir(std::move(tempDir_)) {}

CPendingOutput::~CPendingOutput() {
    if (!keep && !committed)
        Remove();
}

void CPendingOutput::Remove() {
    if (path.empty())
        return;
    (void)std::remove(path.c_str());
    ToolForgetOnSignal(signalSlot);
    signalSlot = -1;
    path.clear();
}

void CPendingOutput::Keep() {
    keep = true;
    ToolForgetOnSignal(signalSlot);
    signalSlot = -1;
}

// mkstemp makes the file private. A file that replaces another keeps who may read it: a private output
// does not become readable by others. A new one gets the permissions of any new file.
void CPendingOutput::KeepModeOf(int fd) const {
    struct stat old {};
    if (::lstat(finalPath.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
        (void)::fchown(fd, old.st_uid, old.st_gid); // only where the process may
        (void)::fchmod(fd, old.st_mode & 0777);
        return;
    }
    mode_t mask = ::umask(0);
    ::umask(mask);
    (void)::fchmod(fd, static_cast<mode_t>(0666 & ~mask));
}

bool CPendingOutput::Create(std::string& problem) {
    const std::string dir = tempDir.empty() ? ToolDirOf(finalPath) : tempDir;
    const std::string base = ToolFileNameOf(finalPath);
    // Beside the final path, in its spelling (a bare name stays bare in messages).
    std::string pattern = TempPattern(dir, base);
    if (tempDir.empty())
        pattern = finalPath.substr(0, finalPath.size() - base.size()) + pattern.substr(dir.size());
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    int fd = -1;
    {
        // Registered before a signal can end the process with the file on disk.
        CSignalBlock block;
        fd = ::mkstemp(name.data());
        if (fd >= 0)
            signalSlot = ToolRemoveOnSignal(name.data());
    }
    if (fd < 0) {
        problem = "cannot create a file in " + dir + ": " + std::strerror(errno);
        return false;
    }
    path = name.data();
    KeepModeOf(fd);
    ::close(fd);
    return true;
}

namespace {

// The data first, then the name: after a crash the final path holds the old file or the whole new one.
bool SyncFile(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

void SyncDirectory(const std::string& dir) {
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        (void)::fsync(fd);
        ::close(fd);
    }
}

} // namespace

bool CPendingOutput::Commit(std::string& problem) {
    if (!SyncFile(path)) {
        problem = "cannot flush " + path + " to the disk: " + std::strerror(errno);
        return false;
    }
    if (std::rename(path.c_str(), finalPath.c_str()) != 0) {
        problem = "cannot move " + path + " to " + finalPath + ": " + std::strerror(errno);
        return false;
    }
    committed = true;
    ToolForgetOnSignal(signalSlot);
    signalSlot = -1;
    SyncDirectory(ToolDirOf(finalPath));
    return true;
}

// Paths of a run, with the system calls of POSIX and of Windows. Paths are UTF-8 on both: on Windows the
// tool runs with UTF-8 as its code page, which is what fopen and the calls ending in A take.
#include "ToolPaths.h"

#include "ToolSignals.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <vector>
#if defined(_WIN32)
#include <io.h>
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

#if defined(_WIN32)
constexpr const char* kSeparators = "/\\";
#else
constexpr const char* kSeparators = "/";
#endif

} // namespace

fs::path ToolFsPath(const std::string& path) {
#if defined(_WIN32)
    // std::filesystem takes a narrow string in a code page of its own (Latin-1 with MinGW).
    return fs::u8path(path);
#else
    return fs::path(path);
#endif
}

std::string ToolFsText(const fs::path& path) {
#if defined(_WIN32)
    return path.generic_u8string();
#else
    return path.generic_string();
#endif
}

std::string ToolDirOf(const std::string& path) {
    size_t slash = path.find_last_of(kSeparators);
    return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

std::string ToolFileNameOf(const std::string& path) {
    size_t slash = path.find_last_of(kSeparators);
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string ToolWithSeparator(const std::string& dir) {
    if (dir.empty())
        return "./";
    return std::strchr(kSeparators, dir.back()) ? dir : dir + "/";
}

bool ToolPathFrom(const std::string& dir, const std::string& file, std::string& relative) {
    std::error_code ec;
    fs::path base = fs::absolute(ToolFsPath(dir), ec);
    fs::path target = ec ? fs::path() : fs::absolute(ToolFsPath(file), ec);
    // Relative to the directory's real location: the system resolves ".." from where the prefix leads,
    // which is the real directory even when the prefix passes through symbolic links.
    fs::path rel = ec ? fs::path() : fs::relative(target, base, ec);
    if (ec || rel.empty())
        return false;
    relative = ToolFsText(rel);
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

#if defined(_WIN32)
namespace {

// The volume and the file's index on it, which Windows' stat leaves out (its st_ino is 0).
bool FileIdentity(const std::string& path, BY_HANDLE_FILE_INFORMATION& info) {
    HANDLE file = ::CreateFileA(path.c_str(), FILE_READ_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    bool known = ::GetFileInformationByHandle(file, &info) != 0;
    ::CloseHandle(file);
    return known;
}

} // namespace

bool ToolSameFile(const std::string& a, const std::string& b) {
    BY_HANDLE_FILE_INFORMATION ia{}, ib{};
    return !a.empty() && !b.empty() && FileIdentity(a, ia) && FileIdentity(b, ib) &&
           ia.dwVolumeSerialNumber == ib.dwVolumeSerialNumber && ia.nFileIndexHigh == ib.nFileIndexHigh &&
           ia.nFileIndexLow == ib.nFileIndexLow;
}
#else
bool ToolSameFile(const std::string& a, const std::string& b) {
    struct stat sa {
    }, sb{};
    return !a.empty() && !b.empty() && ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 &&
           sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}
#endif

bool ToolSamePlace(const std::string& a, const std::string& b) {
    std::error_code ea, eb;
    fs::path pa = fs::weakly_canonical(fs::absolute(ToolFsPath(a), ea), ea);
    fs::path pb = fs::weakly_canonical(fs::absolute(ToolFsPath(b), eb), eb);
    return !ea && !eb && pa == pb;
}

namespace {

// The temporary name adds a suffix to the final file's name; a name that is already as long as the
// directory allows is shortened first (at a character's start), so that any name the system takes works.
std::string TempPattern(const std::string& dir, const std::string& name) {
    static const std::string kSuffix = ".part-XXXXXX";
#if defined(_WIN32)
    (void)dir;
    const size_t limit = 255; // NTFS and FAT's long names, in UTF-16 units: at least as many bytes
#else
    long max = ::pathconf(dir.c_str(), _PC_NAME_MAX);
    size_t limit = max > 0 ? static_cast<size_t>(max) : NAME_MAX;
#endif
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
// does not become readable by others. A new one gets the permissions of any new file. On Windows the
// new file takes the folder's permissions, as any new file there does.
#if defined(_WIN32)
void CPendingOutput::KeepModeOf(int) const {}
#else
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
#endif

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
#if defined(_WIN32)
bool SyncFile(const std::string& path) {
    int fd = ::_open(path.c_str(), _O_RDWR | _O_BINARY | _O_NOINHERIT);
    if (fd < 0)
        return false;
    bool synced = ::_commit(fd) == 0;
    ::_close(fd);
    return synced;
}

// MoveFileEx's write-through returns once the new name is on the disk.
bool Replace(const std::string& from, const std::string& to, std::string& reason) {
    if (::MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    char text[512] = {};
    DWORD error = ::GetLastError();
    DWORD length = ::FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                    error, 0, text, sizeof text, nullptr);
    while (length > 0 && (text[length - 1] == '\n' || text[length - 1] == '\r' || text[length - 1] == '.'))
        --length;
    reason = length > 0 ? std::string(text, length) : "error " + std::to_string(error);
    return false;
}

void SyncDirectory(const std::string&) {}
#else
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

bool Replace(const std::string& from, const std::string& to, std::string& reason) {
    if (std::rename(from.c_str(), to.c_str()) == 0)
        return true;
    reason = std::strerror(errno);
    return false;
}
#endif

} // namespace

bool CPendingOutput::Commit(std::string& problem) {
    if (!SyncFile(path)) {
        problem = "cannot flush " + path + " to the disk: " + std::strerror(errno);
        return false;
    }
    std::string reason;
    if (!Replace(path, finalPath, reason)) {
        problem = "cannot move " + path + " to " + finalPath + ": " + reason;
        return false;
    }
    committed = true;
    ToolForgetOnSignal(signalSlot);
    signalSlot = -1;
    SyncDirectory(ToolDirOf(finalPath));
    return true;
}

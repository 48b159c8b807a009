// Paths of a run. POSIX calls are fine here: the tool, unlike the library, is not built for Windows hosts.
#include "ToolPaths.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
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

CPendingOutput::CPendingOutput(std::string finalPath_) : finalPath(std::move(finalPath_)) {}

CPendingOutput::~CPendingOutput() {
    if (!path.empty() && !keep && !committed)
        (void)std::remove(path.c_str());
}

bool CPendingOutput::Create(std::string& problem) {
    std::string pattern = finalPath + ".part-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    int fd = ::mkstemp(name.data());
    if (fd < 0) {
        problem = "cannot create a file in " + ToolDirOf(finalPath) + ": " + std::strerror(errno);
        return false;
    }
    path = name.data();
    // mkstemp makes the file private; the SWDE file gets the permissions of any new file instead.
    mode_t mask = ::umask(0);
    ::umask(mask);
    (void)::fchmod(fd, static_cast<mode_t>(0666 & ~mask));
    ::close(fd);
    return true;
}

bool CPendingOutput::Commit(std::string& problem) {
    if (std::rename(path.c_str(), finalPath.c_str()) != 0) {
        problem = "cannot move " + path + " to " + finalPath + ": " + std::strerror(errno);
        return false;
    }
    committed = true;
    return true;
}

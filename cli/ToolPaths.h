// Paths of a swde-export run: the directory prefixes the library concatenates with file names, the
// identity of files, and the SWDE file written under a temporary name beside its final path.
#pragma once

#include <filesystem>
#include <string>
#include <sys/types.h>

/// The path of the UTF-8 text `path`, for std::filesystem.
std::filesystem::path ToolFsPath(const std::string& path);
/// The UTF-8 text of `path`, with '/' as its separator.
std::string ToolFsText(const std::filesystem::path& path);

/// The directory part of `path` with a trailing separator ("./" for a bare file name). On Windows '\'
/// separates as '/' does.
std::string ToolDirOf(const std::string& path);
/// The file name part of `path`.
std::string ToolFileNameOf(const std::string& path);
/// `dir` with a trailing separator.
std::string ToolWithSeparator(const std::string& dir);
/// The text that names `file` (a path as the user typed it) when appended to the directory prefix
/// `dir`; false when no such text exists.
bool ToolPathFrom(const std::string& dir, const std::string& file, std::string& relative);

/// The system's text of the error number `error`, with its name where the C library knows it: "No space
/// left on device (ENOSPC)".
std::string ToolSystemReason(int error);

/// True when the existing files `a` and `b` are one file (the same device and inode, links followed);
/// false when they differ or either does not exist.
bool ToolSameFile(const std::string& a, const std::string& b);
/// True when `a` and `b`, of which neither need exist, name one place once links and ".." of their
/// directories are resolved.
bool ToolSamePlace(const std::string& a, const std::string& b);

/// The SWDE file under a fresh temporary name. It is moved to the final path by Commit; otherwise it is
/// removed at destruction unless Keep was called. A signal that ends the process at once removes it too.
class CPendingOutput {
public:
    /// The temporary file goes beside `finalPath`, or into `tempDir` (with its separator) when given.
    explicit CPendingOutput(std::string finalPath, std::string tempDir = std::string());
    ~CPendingOutput();
    CPendingOutput(const CPendingOutput&) = delete;
    CPendingOutput& operator=(const CPendingOutput&) = delete;

    /// Creates the empty temporary file, with the permissions (and, where the process may set it, the
    /// owner) of the file it replaces, else those a new file gets. False with `problem` set when the
    /// directory does not take new files.
    bool Create(std::string& problem);
    /// Flushes the temporary file to the disk and moves it to the final path, replacing what was there.
    bool Commit(std::string& problem);
    /// Removes the temporary file now.
    void Remove();
    /// Leaves the temporary file on disk.
    void Keep();
    const std::string& Path() const { return path; }
    const std::string& FinalPath() const { return finalPath; }

private:
    void KeepModeOf(int fd) const;

    std::string finalPath;
    std::string tempDir;
    std::string path;
    int signalSlot = -1;
    bool keep = false;
    bool committed = false;
};

// Paths of a swde-export run: the directory prefixes the library concatenates with file names, and the
// SWDE file written under a temporary name beside its final path.
#pragma once

#include <string>

/// The directory part of `path` with a trailing separator ("./" for a bare file name).
std::string ToolDirOf(const std::string& path);
/// The file name part of `path`.
std::string ToolFileNameOf(const std::string& path);
/// `dir` with a trailing separator.
std::string ToolWithSeparator(const std::string& dir);
/// The text that names `file` (a path as the user typed it) when appended to the directory prefix
/// `dir`; false when no such text exists.
bool ToolPathFrom(const std::string& dir, const std::string& file, std::string& relative);

/// The SWDE file under a fresh temporary name in the directory of its final path. It is moved to the
/// final path by Commit; otherwise it is removed at destruction unless Keep was called.
class CPendingOutput {
public:
    explicit CPendingOutput(std::string finalPath);
    ~CPendingOutput();
    CPendingOutput(const CPendingOutput&) = delete;
    CPendingOutput& operator=(const CPendingOutput&) = delete;

    /// Creates the empty temporary file (with the permissions a new file gets). False with `problem` set
    /// when the directory does not take new files.
    bool Create(std::string& problem);
    /// Moves the temporary file to the final path, replacing what was there.
    bool Commit(std::string& problem);
    /// Leaves the temporary file on disk.
    void Keep() { keep = true; }
    const std::string& Path() const { return path; }
    const std::string& FinalPath() const { return finalPath; }

private:
    std::string finalPath;
    std::string path;
    bool keep = false;
    bool committed = false;
};

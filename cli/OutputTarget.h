// Where swde-export writes: the SWDE file's target as -o names it, and the report opened so that no
// planted link redirects it. Neither may be a file the run reads, nor the two the same file.
#pragma once

#include <string>

struct ExportOptions;

/// The SWDE file's target.
class COutputTarget {
public:
    /// Decides how `output` is written: "-" is standard output; a character device, a FIFO and a link
    /// to an open file of the process (/dev/stdout, /dev/fd/N) are written through; anything else is a
    /// file, written beside its path and renamed to it. False, with the problem, for a directory, a
    /// block device or a socket.
    bool Resolve(const std::string& output, std::string& problem);

    /// True when the complete file is copied to the target at the end (no file is made or renamed in
    /// its place): standard output, a device, a FIFO, an open file of the process.
    bool WritesThrough() const { return kind != Kind::File; }
    /// How messages name the target: the path, or "standard output".
    std::string Shown() const;
    /// Copies the complete file `path` to the target. False with the problem and the system's reason.
    bool Deliver(const std::string& path, std::string& problem) const;

private:
    enum class Kind { File, Descriptor, Device };
    Kind kind = Kind::File;
    std::string path;
    int fd = -1; // Kind::Descriptor: the open file written to
};

/// Refuses the run whose output (-o) or report (-r, or the output's path with ".log") is a file it reads
/// (INPUT, the configuration and its copies, the identification number file, the mapping), or whose
/// output and report are one file. Files are compared by device and inode, so that another spelling, a
/// link or ".." is caught. False with the problem.
bool ToolCheckWrites(const ExportOptions& options, std::string& problem);

/// The report, opened for appending before the exporter opens it: a symbolic link at its path is
/// refused (unless it leads to a device, a FIFO or an open file of the process, which a link cannot make
/// a victim of), and the exporter opens the very file opened here, not the path again. The exporter
/// takes the report's path when it is made, before the run knows that it goes ahead and opens the
/// report; so a descriptor is reserved first, and the report is opened onto it later.
class CReportFile {
public:
    CReportFile() = default;
    ~CReportFile();
    CReportFile(const CReportFile&) = delete;
    CReportFile& operator=(const CReportFile&) = delete;

    /// Reserves the report's descriptor. Opens nothing at `path` yet.
    void Reserve(const std::string& path);
    /// The path the exporter opens: that of the reserved descriptor (/proc/self/fd/N) where the system
    /// has one, else the report's path.
    const std::string& LibraryPath() const { return libraryPath; }
    /// Opens (creating) the report onto the reserved descriptor. False with the problem.
    bool Open(std::string& problem);
    /// Appends `bytes` to the opened report. False with the system's reason in `problem`.
    bool Append(const std::string& bytes, std::string& problem) const;
    /// `text` with the exporter's name of the report replaced by the report's path.
    std::string Named(std::string text) const;

private:
    std::string path;
    std::string libraryPath;
    int fd = -1;         // reserved, then the report's
    bool opened = false; // fd is the report
};

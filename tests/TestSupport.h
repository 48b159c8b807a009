// Helpers shared by the test suites: a scratch directory per test, whole-file reads and writes, and an
// exporter fixture wired to host-owned SN items and counter.
#pragma once

#include "swde20/CFileSWDE20.h"
#include "swde20/legacy.h"

#include <memory>
#include <random>
#include <string>

namespace swdetest {

/// A fresh, empty directory under the build tree, removed again at destruction.
class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    /// The directory with a trailing '/'.
    const std::string& Path() const { return path; }
    std::string File(const std::string& name) const { return path + name; }

private:
    std::string path;
};

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& content);
bool FileExists(const std::string& path);
/// Path of a file under tests/data.
std::string DataPath(const std::string& name);
/// Replaces every "\r\n" by "\n".
std::string ToLf(const std::string& text);
/// `text` for a test case's name: printable ASCII as it is, the backslash and other bytes as \xNN.
std::string PrintableBytes(const std::string& text);
/// A line-by-line diff of two texts for failure messages.
std::string Diff(const std::string& expected, const std::string& actual);
/// `length` bytes drawn from `alphabet`.
std::string RandomBytes(std::mt19937& rng, size_t length, const std::string& alphabet);

/// An exporter with its host-owned SN items and counter, writing into a scratch directory.
struct ExporterFixture {
    explicit ExporterFixture(const char* coordSys = "2000");
    COrvArray<CSwdeSNItemVal> snItems;
    int hostNumber = 0;
    int exportedCount = 0;
    ScratchDir dir;
    std::unique_ptr<CFileSWDE20> exporter;
    std::string OutPath() const { return dir.File("out.swd"); }
    std::string ReportPath() const { return dir.File("report.log"); }
};

} // namespace swdetest

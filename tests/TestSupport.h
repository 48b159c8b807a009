// Helpers shared by the test suites: a scratch directory per test, whole-file reads and writes, and an
// exporter fixture wired to host-owned SN items and counter.
#pragma once

#include "export/CFileSWDE20Impl.h"
#include "swde20/CFileSWDE20.h"
#include "swde20/legacy.h"

#include <memory>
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
/// A line-by-line diff of two texts for failure messages.
std::string Diff(const std::string& expected, const std::string& actual);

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

/// Reaches the private members of the exporter in the foundation tests. Other test areas specialise
/// CFileSWDE20Peer with a tag of their own.
struct CommonTestTag;
template <> struct swde20::CFileSWDE20Peer<CommonTestTag> {
    /// `text` written to the current output as a line of the channel (into the temporary file, without
    /// checksum, while records are stored).
    static COrvError Out(CFileSWDE20& e, const char* text, bool crc) {
        std::string line(text);
        return e.impl->sink.WriteLine(line.data(), line.size(), crc) ? COrvError() : e.ErrorFileWrite();
    }
    /// `text` as one record, stored whole as Export stores a record.
    static COrvError Record(CFileSWDE20& e, const char* text) {
        CSwdeRecordText record;
        record.append(std::string_view(text));
        return e.impl->sink.StoreRecord(record) ? COrvError() : e.ErrorFileWrite();
    }
    /// True while the exporter has an output open: the temporary file or the SWDE file.
    static bool OutputOpen(CFileSWDE20& e) { return e.impl->sink.IsOpen(); }
};
using CFileSWDE20TestAccess = CFileSWDE20Peer<CommonTestTag>;

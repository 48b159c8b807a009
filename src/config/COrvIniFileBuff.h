// COrvIniFileBuff: an INI file held in memory as a list of sections of key=value lines, with the line
// number and the file of every key kept, so a reader can say where a bad line is even after other files
// were merged over the first one.
#pragma once

#include "config/LayerConfig.h"

#include "swde20/COrvString.h"
#include "swde20/SwdeApi.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace swde20 {

/// INI buffer: load a file, merge copies over it, then step through sections and their keys.
///
/// Lines: "[NAME]" opens a section; "key=value" belongs to the section above it; lines starting with
/// ';' or '#' and blank lines are skipped; lines without '=' and keys before the first section are
/// ignored. Blanks around the key and at the end of the value are removed. CR LF and LF both end a line.
/// Text is Windows-1250, as the library keeps it. A file that is valid UTF-8 and holds a character beyond
/// ASCII, or any valid UTF-8 file that starts with a byte order mark, was saved as UTF-8: it is converted
/// to Windows-1250, and does not load when it holds a character Windows-1250 lacks. Any other file is
/// read byte for byte (a byte order mark skipped). A file that holds a NUL byte is not text and does not
/// load.
class COrvIniFileBuff {
public:
    /// A buffer for the file at `path` (loaded by LoadIniFile).
    explicit COrvIniFileBuff(const char* path);

    /// Loads `path`, or the file named at construction when null, replacing what the buffer held.
    /// False when the file cannot be read or is not text; GetFailLine then tells where.
    bool LoadIniFile(const char* path = nullptr);
    /// Loads INI text from memory; `origin` is the file name reported for its keys.
    bool LoadIniText(std::string_view text, const char* origin);
    /// Merges the file at `path` over the buffer. Mode 2: each section of that file replaces, in place,
    /// the first section of the buffer with the same name (ignoring case) and the same first key line
    /// (key ignoring case, value exactly), unless that section came from this same merge; any other
    /// section is appended. Other modes append every section. False when the file cannot be read.
    bool MergeIniFile(const char* path, int mode);

    /// Moves to the next section (the first one after loading); false when there is none.
    bool StepIniBuffSections();
    /// Moves to the next key of the current section; false at its end (the last key stays current).
    bool StepIniBuffKeyVal();
    /// Makes the `occurrence`-th (1-based) section named `name` current, comparing case-sensitively or
    /// not; its keys are then stepped. False when there is no such section.
    bool FindSection(const char* name, bool caseSensitive, int occurrence);
    /// Goes back to before the first section.
    void Rewind();

    /// Name of the current section (empty before the first step).
    const COrvString& GetSectionName() const;
    /// Key and value of the current key (empty before the first key of a section).
    const COrvString& GetKey() const;
    const COrvString& GetValue() const;
    /// 1-based line of the current key in the file it came from; the section's own line before its
    /// first key; 0 before the first section.
    int GetLineNo() const;
    /// Path of the file the current section came from.
    const COrvString& GetFileName() const;

    int GetSectionCount() const { return static_cast<int>(sections.size()); }
    /// Why the last load or merge failed.
    enum class Failure { None, Unreadable, NulByte, NotCp1250 };
    Failure GetFailure() const { return failure; }
    /// Where the last load or merge failed: the line of a NUL byte or of a character Windows-1250 lacks,
    /// or 0 when the file could not be read at all.
    int GetFailLine() const { return failLine; }
    /// The file of the failure (a merged copy's path when its merge failed).
    const COrvString& GetFailPath() const { return failPath; }
    /// The Unicode code point of the character that made a UTF-8 file fail (Failure::NotCp1250).
    uint32_t GetFailChar() const { return failChar; }

private:
    struct Entry {
        COrvString key;
        COrvString value;
        int line = 0;
    };
    struct Section {
        COrvString name;
        int file = 0; // index into `files`
        int line = 0;
        std::vector<Entry> entries;
    };

    bool Parse(std::string_view text, const char* origin);
    bool FromUtf8(std::string_view text, std::string& converted, const char* origin);
    void Fail(Failure why, int line, const char* path);
    void ParseLine(std::string_view line, int lineNo, int file, Section*& current);
    int FindMergeTarget(const Section& merged, const std::vector<bool>& fromThisMerge) const;
    static bool ReadWholeFile(const char* path, std::string& content);
    static bool SameFirstKey(const Section& a, const Section& b);

    COrvString initialPath;
    std::vector<COrvString> files;
    std::vector<Section> sections;
    int curSection = -1;
    int curKey = -1;
    Failure failure = Failure::None;
    int failLine = 0;
    COrvString failPath;
    uint32_t failChar = 0;
};

} // namespace swde20

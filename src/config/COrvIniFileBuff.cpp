// COrvIniFileBuff: parsing INI text into sections, merging copies over it, and stepping through it.
#include "config/COrvIniFileBuff.h"

#include "common/SwdeText.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <utility>

namespace swde20 {

namespace {

// Turns INI text into a flat list of sections, each with its key lines and their line numbers, and
// walks that list with a cursor. A load runs from ReadWholeFile through LoadIniText to Parse,
// which settles the encoding and hands one line at a time to ParseLine. MergeIniFile loads the
// other file into a second buffer and then moves its sections over, so a merge that fails leaves
// the sections here untouched. The cursor is curSection with curKey; a load that gets as far as
// parsing and a successful merge both rewind it.
const COrvString kNoText;

// CR counts as a blank because Parse cuts lines at LF alone; trimming then removes the CR of a CR
// LF line end.
bool IsLineBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

std::string_view TrimView(std::string_view text) {
    size_t begin = 0;
    while (begin < text.size() && IsLineBlank(text[begin]))
        ++begin;
    size_t end = text.size();
    while (end > begin && IsLineBlank(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

std::string_view TrimRightView(std::string_view text) {
    size_t end = text.size();
    while (end > 0 && IsLineBlank(text[end - 1]))
        --end;
    return text.substr(0, end);
}

} // namespace

COrvIniFileBuff::COrvIniFileBuff(const char* path) : initialPath(path) {}

bool COrvIniFileBuff::ReadWholeFile(const char* path, std::string& content) {
    if (!path || !*path)
        return false;
    // Binary mode keeps the bytes as stored, so the platform's C library does not translate line
    // ends before Parse sees them.
    std::FILE* stream = std::fopen(path, "rb");
    if (!stream)
        return false;
    char block[16384];
    size_t got = 0;
    while ((got = std::fread(block, 1, sizeof block, stream)) > 0)
        content.append(block, got);
    // fread returns 0 both at the end of the file and on an error. ferror tells them apart and has
    // to be asked before fclose; a partly read file then counts as unreadable.
    bool failed = std::ferror(stream) != 0;
    std::fclose(stream);
    return !failed;
}

bool COrvIniFileBuff::LoadIniFile(const char* path) {
    const char* target = path ? path : initialPath.c_str();
    std::string content;
    Fail(Failure::None, 0, "");
    // The file is read before anything is cleared: an unreadable file leaves the old sections and
    // cursor in place, while one that is read but fails to parse leaves the buffer empty.
    if (!ReadWholeFile(target, content)) {
        Fail(Failure::Unreadable, 0, target);
        return false;
    }
    return LoadIniText(content, target);
}

// Also resets failChar, so a caller with a character to report sets it after this call.
void COrvIniFileBuff::Fail(Failure why, int line, const char* path) {
    failure = why;
    failLine = line;
    failPath = path;
    failChar = 0;
}

// Editors on Linux save UTF-8; a Windows-1250 text with Polish letters is almost never valid UTF-8, as
// its letters stand alone where UTF-8 needs a lead byte followed by continuation bytes.
bool COrvIniFileBuff::FromUtf8(std::string_view text, std::string& converted, const char* origin) {
    size_t bad = 0;
    if (SwdeUtf8ToCp1250(text, converted, &bad))
        return true;
    const auto line = std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(bad), '\n') + 1;
    Fail(Failure::NotCp1250, static_cast<int>(line), origin);
    failChar = SwdeUtf8CharAt(text, bad);
    return false;
}

bool COrvIniFileBuff::LoadIniText(std::string_view text, const char* origin) {
    files.clear();
    sections.clear();
    Rewind();
    if (Parse(text, origin))
        return true;
    files.clear();
    sections.clear();
    return false;
}

bool COrvIniFileBuff::Parse(std::string_view text, const char* origin) {
    Fail(Failure::None, 0, "");
    const bool bom = text.substr(0, 3) == "\xEF\xBB\xBF";
    if (bom)
        text.remove_prefix(3);
    const bool beyondAscii = std::any_of(text.begin(), text.end(), [](char c) { return (c & 0x80) != 0; });
    std::string converted;
    // Plain ASCII is the same in both encodings and needs no conversion. Text that is not valid
    // UTF-8 is kept byte for byte, even after a byte order mark.
    if ((bom || beyondAscii) && SwdeIsUtf8(text)) {
        if (!FromUtf8(text, converted, origin))
            return false;
        // `text` now views `converted`, which is declared outside this block because the loop
        // below still reads from it.
        text = converted;
    }
    int file = static_cast<int>(files.size());
    files.push_back(COrvString(origin));
    Section* current = nullptr;
    int lineNo = 0;
    while (!text.empty()) {
        size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // A last line without LF takes all that is left. A final LF ends its line and adds no
        // empty one after it.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        ++lineNo;
        // A NUL byte means the file is not text (UTF-16 saved by an editor, a binary file).
        if (line.find('\0') != std::string_view::npos) {
            Fail(Failure::NulByte, lineNo, origin);
            return false;
        }
        ParseLine(line, lineNo, file, current);
    }
    return true;
}

void COrvIniFileBuff::ParseLine(std::string_view line, int lineNo, int file, Section*& current) {
    std::string_view text = TrimView(line);
    if (text.empty() || text[0] == ';' || text[0] == '#')
        return;
    if (text[0] == '[') {
        size_t close = text.find(']');
        Section section;
        // "[ABC]" has its bracket at 4, so 3 characters are taken from position 1. Without a
        // closing bracket the rest of the line is the name.
        section.name =
            COrvString(TrimView(text.substr(1, close == std::string_view::npos ? text.npos : close - 1)));
        section.file = file;
        section.line = lineNo;
        sections.push_back(std::move(section));
        // push_back may move the sections in memory, so the pointer is taken again after each one.
        // A repeated name still opens a section of its own.
        current = &sections.back();
        return;
    }
    size_t eq = text.find('=');
    if (eq == std::string_view::npos || !current)
        return;
    // Only the first '=' splits the line, and blanks after it stay in the value: "K = a=b" gives
    // the key "K" and the value " a=b".
    Entry entry;
    entry.key = COrvString(TrimView(text.substr(0, eq)));
    entry.value = COrvString(TrimRightView(text.substr(eq + 1)));
    entry.line = lineNo;
    current->entries.push_back(std::move(entry));
}

bool COrvIniFileBuff::MergeIniFile(const char* path, int mode) {
    COrvIniFileBuff copy(path);
    if (!copy.LoadIniFile()) {
        Fail(copy.failure, copy.failLine, copy.failPath);
        failChar = copy.failChar;
        return false;
    }
    int file = static_cast<int>(files.size());
    files.push_back(COrvString(path));
    // Runs parallel to `sections`: FindMergeTarget indexes it by section number, so whatever is
    // appended to one must be appended to the other.
    std::vector<bool> fromThisMerge(sections.size(), false);
    for (Section& merged : copy.sections) {
        // The copy numbers its files from its own list, so each section gets this buffer's file
        // index before it is moved in.
        merged.file = file;
        int target = mode == 2 ? FindMergeTarget(merged, fromThisMerge) : -1;
        if (target >= 0) {
            sections[static_cast<size_t>(target)] = std::move(merged);
            fromThisMerge[static_cast<size_t>(target)] = true;
        } else {
            sections.push_back(std::move(merged));
            fromThisMerge.push_back(true);
        }
    }
    Rewind();
    return true;
}

// Skipping sections already placed by this merge lets two alike sections of the copy both survive:
// the second takes the next match or is appended, instead of overwriting the first.
int COrvIniFileBuff::FindMergeTarget(const Section& merged, const std::vector<bool>& fromThisMerge) const {
    for (size_t i = 0; i < sections.size(); ++i) {
        if (!fromThisMerge[i] && sections[i].name.CompareNoCase(merged.name) == 0 &&
            SameFirstKey(sections[i], merged))
            return static_cast<int>(i);
    }
    return -1;
}

// Two sections without keys match each other; one without keys never matches one that has some.
bool COrvIniFileBuff::SameFirstKey(const Section& a, const Section& b) {
    if (a.entries.empty() || b.entries.empty())
        return a.entries.empty() && b.entries.empty();
    const Entry& ka = a.entries.front();
    const Entry& kb = b.entries.front();
    return ka.key.CompareNoCase(kb.key) == 0 && ka.value == kb.value;
}

bool COrvIniFileBuff::StepIniBuffSections() {
    if (curSection + 1 >= GetSectionCount()) {
        // Parks the cursor past the last section, where the getters return empty text and 0, and
        // further steps keep returning false.
        curSection = GetSectionCount();
        curKey = -1;
        return false;
    }
    ++curSection;
    curKey = -1;
    return true;
}

bool COrvIniFileBuff::StepIniBuffKeyVal() {
    if (curSection < 0 || curSection >= GetSectionCount())
        return false;
    const Section& section = sections[static_cast<size_t>(curSection)];
    if (curKey + 1 >= static_cast<int>(section.entries.size()))
        return false;
    ++curKey;
    return true;
}

bool COrvIniFileBuff::FindSection(const char* name, bool caseSensitive, int occurrence) {
    int seen = 0;
    for (size_t i = 0; i < sections.size(); ++i) {
        const COrvString& candidate = sections[i].name;
        bool same = caseSensitive ? candidate.Compare(name) == 0 : candidate.CompareNoCase(name) == 0;
        // An occurrence of 0 or less acts as 1. When nothing matches, the cursor stays where it
        // was.
        if (same && ++seen >= occurrence) {
            curSection = static_cast<int>(i);
            curKey = -1;
            return true;
        }
    }
    return false;
}

void COrvIniFileBuff::Rewind() {
    curSection = -1;
    curKey = -1;
}

const COrvString& COrvIniFileBuff::GetSectionName() const {
    if (curSection < 0 || curSection >= GetSectionCount())
        return kNoText;
    return sections[static_cast<size_t>(curSection)].name;
}

const COrvString& COrvIniFileBuff::GetKey() const {
    if (curSection < 0 || curSection >= GetSectionCount() || curKey < 0)
        return kNoText;
    // curKey needs no upper check: only StepIniBuffKeyVal raises it, within the section's entries,
    // and every change of curSection resets it to -1.
    return sections[static_cast<size_t>(curSection)].entries[static_cast<size_t>(curKey)].key;
}

const COrvString& COrvIniFileBuff::GetValue() const {
    if (curSection < 0 || curSection >= GetSectionCount() || curKey < 0)
        return kNoText;
    return sections[static_cast<size_t>(curSection)].entries[static_cast<size_t>(curKey)].value;
}

int COrvIniFileBuff::GetLineNo() const {
    if (curSection < 0 || curSection >= GetSectionCount())
        return 0;
    const Section& section = sections[static_cast<size_t>(curSection)];
    return curKey < 0 ? section.line : section.entries[static_cast<size_t>(curKey)].line;
}

const COrvString& COrvIniFileBuff::GetFileName() const {
    if (curSection < 0 || curSection >= GetSectionCount())
        return kNoText;
    return files[static_cast<size_t>(sections[static_cast<size_t>(curSection)].file)];
}

} // namespace swde20

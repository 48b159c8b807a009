// swde-check's reader: one pass over the lines of an SWDE 2.0 file with a small state machine for the
// sections, the type definitions of ST and the records of SO, a running checksum, and the tables of
// declarations that the records are checked against.
#include "SwdeChecker.h"

#include "common/CCRC32.h"
#include "common/SwdeText.h"

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <istream>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace {

struct MessageDef {
    SwdeCheckCode code;
    bool error;
    const char* text;
};

using C = SwdeCheckCode;
constexpr MessageDef kMessages[] = {
    {C::BadHeader, true, "the file does not begin with the header line \"SWDE.w.2.00.(C) GUGiK 2000;\""},
    {C::ControlChar, true, "control character 0x%1 in column %2"},
    {C::NonIsoByte, false, "byte 0x%1 in column %2 is not an ISO-8859-2 character"},
    {C::Syntax, true, "malformed %1 line, expected \"%2\""},
    {C::UnknownLine, true, "unexpected %1 line in section %2"},
    {C::LineOutsideSection, true, "%1 line outside any section"},
    {C::MissingSection, true, "section %1 is missing"},
    {C::SectionStartMissing, true, "section %1 does not begin with its line \"%1;\""},
    {C::SectionOrder, true, "section %1 is out of order or repeated"},
    {C::SectionNotClosed, true, "section %1 is not closed by \"SX;\""},
    {C::TypeNotClosed, true, "definition of object type %1 is not closed by \"X;\""},
    {C::RecordNotClosed, true, "record of line %1 is not closed by \"X;\""},
    {C::UnexpectedEnd, true, "the file ends inside section %1"},
    {C::UnknownAttrType, true, "unknown type %1 of attribute %2"},
    {C::DuplicateDecl, false, "%1 %2 is declared more than once in SP"},
    {C::DuplicateType, true, "object type %1 is defined more than once in ST"},
    {C::UndeclaredAttr, true, "attribute %1 is not declared in SP"},
    {C::UndeclaredRel, true, "relation %1 is not declared in SP"},
    {C::AttrNotListed, true, "attribute %1 is not listed for object type %2 in ST"},
    {C::RelNotListed, true, "relation %1 is not listed for object type %2 in ST"},
    {C::UnknownObjectType, true, "object type %1 is not defined in ST"},
    {C::BaseMismatch, true, "record base %1 differs from base %2 of object type %3 in ST"},
    {C::GeometryNotAllowed, true, "%1 line not allowed in a %2 record"},
    {C::GeometryOrder, true, "%1 line out of place: %2"},
    {C::RecordOrder, true,
     "%1 line out of order: a record holds its geometry, then attributes, then relations"},
    {C::FewPoints, false, "%1 has only %2 point(s)"},
    {C::NoGeometry, false, "%1 record of object type %2 has no geometry"},
    {C::EmptyId, false, "record of object type %1 has no identifier"},
    {C::ValueType, false, "value \"%1\" of attribute %2 does not fit its type %3"},
    {C::LongCode, false, "code %1 is longer than 32 characters"},
    {C::LongValue, false, "value of attribute %1 is longer than 255 characters"},
    {C::MissingChecksum, true, "the file ends without its checksum line SWDEXC"},
    {C::BadChecksum, true, "checksum %1 does not match the contents (computed %2)"},
    {C::TextAfterChecksum, true, "text after the checksum line"},
};
constexpr bool MessagesInOrder() {
    for (size_t i = 0; i < sizeof(kMessages) / sizeof(kMessages[0]); ++i)
        if (static_cast<size_t>(kMessages[i].code) != i)
            return false;
    return sizeof(kMessages) / sizeof(kMessages[0]) == static_cast<size_t>(SwdeCheckCode::Count);
}
static_assert(MessagesInOrder(), "one message per problem kind, in the order of the kinds");

constexpr std::string_view kHeader = "SWDE.w.2.00.(C) GUGiK 2000;";
constexpr size_t kMaxCode = 32;
constexpr size_t kMaxValue = 255;
constexpr const char* kSectionNames[] = {"SN", "SP", "ST", "SO"};
constexpr int kChecksumStep = 4; // after the four sections comes the checksum line
constexpr const char* kBaseNames[] = {"RD", "RP", "RL", "RO"};
enum Base { kRD, kRP, kRL, kRO };

/// An attribute type word and the number of fields that follow it on its "B" line.
struct AttrType {
    const char* word;
    size_t extraFields;
    const char* form;
};
const AttrType kAttrTypes[] = {
    {"ZN", 1, "B, NAME, ZN,;"}, {"FL", 2, "B, NAME, FL,,;"}, {"NO", 1, "B, NAME, NO,;"},
    {"UL", 1, "B, NAME, UL,;"}, {"LN", 1, "B, NAME, LN,;"},  {"DN", 1, "B, NAME, DN,;"},
    {"HR", 1, "B, NAME, HR,;"}, {"DH", 1, "B, NAME, DH,;"},  {"SL", 0, "B, NAME, SL;"},
};
enum AttrTypeIndex { kZN, kFL, kNO, kUL, kLN, kDN, kHR, kDH, kSL, kUnknownType = -1 };

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

std::string_view Trim(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && IsBlank(s[b]))
        ++b;
    while (e > b && IsBlank(s[e - 1]))
        --e;
    return s.substr(b, e - b);
}

bool IsBlankLine(std::string_view s) {
    return Trim(s).empty();
}

bool IsDigits(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), IsDigit);
}

size_t SkipDigits(std::string_view s, size_t i, size_t& count) {
    for (; i < s.size() && IsDigit(s[i]); ++i)
        ++count;
    return i;
}

/// A decimal number as "%.15lg" and similar writers print it; no "inf" or "nan".
bool IsNumber(std::string_view s) {
    size_t i = (!s.empty() && (s[0] == '+' || s[0] == '-')) ? 1 : 0;
    size_t digits = 0;
    i = SkipDigits(s, i, digits);
    if (i < s.size() && s[i] == '.')
        i = SkipDigits(s, i + 1, digits);
    if (digits == 0)
        return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-'))
            ++i;
        size_t expDigits = 0;
        i = SkipDigits(s, i, expDigits);
        if (expDigits == 0)
            return false;
    }
    return i == s.size();
}

bool IsInteger(std::string_view s) {
    if (!s.empty() && (s[0] == '+' || s[0] == '-'))
        s.remove_prefix(1);
    return IsDigits(s);
}

/// The number of `width` digits at `pos`, or -1.
int NumberAt(std::string_view s, size_t pos, size_t width) {
    if (pos + width > s.size())
        return -1;
    int n = 0;
    for (size_t i = pos; i < pos + width; ++i) {
        if (!IsDigit(s[i]))
            return -1;
        n = n * 10 + (s[i] - '0');
    }
    return n;
}

bool IsDate(std::string_view s) { // YYYY.MM.DD
    int month = NumberAt(s, 5, 2), day = NumberAt(s, 8, 2);
    return s.size() == 10 && NumberAt(s, 0, 4) >= 0 && s[4] == '.' && s[7] == '.' && month >= 1 &&
           month <= 12 && day >= 1 && day <= 31;
}

bool IsTime(std::string_view s) { // hh:mm:ss
    int h = NumberAt(s, 0, 2), m = NumberAt(s, 3, 2), sec = NumberAt(s, 6, 2);
    return s.size() == 8 && s[2] == ':' && s[5] == ':' && h >= 0 && h <= 23 && m >= 0 && m <= 59 &&
           sec >= 0 && sec <= 59;
}

bool IsDateTime(std::string_view s) { // YYYY.MM.DD-hh:mm:ss
    return s.size() == 19 && s[10] == '-' && IsDate(s.substr(0, 10)) && IsTime(s.substr(11));
}

bool ValueFitsType(std::string_view value, int type) {
    switch (type) {
    case kFL:
        return IsNumber(value);
    case kNO:
        return IsInteger(value);
    case kDN:
        return IsDate(value);
    case kHR:
        return IsTime(value);
    case kDH:
        return IsDateTime(value);
    default:
        return true;
    }
}

/// A code of an object type, attribute or relation: not empty, no blanks and no ';' in it.
bool IsCode(std::string_view s) {
    return !s.empty() && std::none_of(s.begin(), s.end(), [](char c) { return IsBlank(c) || c == ';'; });
}

int FindWord(std::string_view word, const char* const* words, size_t count) {
    for (size_t i = 0; i < count; ++i)
        if (word == words[i])
            return static_cast<int>(i);
    return -1;
}

int FindBase(std::string_view word) {
    return FindWord(word, kBaseNames, 4);
}
int FindSection(std::string_view word) {
    return FindWord(word, kSectionNames, 4);
}

/// The section whose lines start with `keyword`, or -1.
int OwnerSection(std::string_view keyword) {
    if (keyword == "NS" || keyword == "NU")
        return 0;
    if (keyword == "B" || keyword == "W")
        return 1;
    if (keyword == "TD")
        return 2;
    return FindBase(keyword) >= 0 ? 3 : -1;
}

int FindAttrType(std::string_view word) {
    for (size_t i = 0; i < sizeof(kAttrTypes) / sizeof(kAttrTypes[0]); ++i)
        if (word == kAttrTypes[i].word)
            return static_cast<int>(i);
    return kUnknownType;
}

std::string Hex(unsigned char c) {
    char buf[4];
    std::snprintf(buf, sizeof buf, "%02X", c);
    return buf;
}

/// Replaces %1 to %9 by the arguments; a placeholder without an argument stays as it is.
std::string Format(const char* pattern, const std::vector<std::string>& args) {
    std::string out;
    for (const char* p = pattern; *p; ++p) {
        size_t n = (p[0] == '%' && p[1] >= '1' && p[1] <= '9') ? static_cast<size_t>(p[1] - '0') : 0;
        if (n == 0 || n > args.size()) {
            out += *p;
            continue;
        }
        out += args[n - 1];
        ++p;
    }
    return out;
}

/// One line split for the state machine. Data lines ("D", "NS", "NU") run to the end of the line and are
/// not split into fields; every other line is split at its commas up to its first ';'.
struct ParsedLine {
    std::string_view text;
    std::string_view keyword;
    size_t keywordEnd = std::string_view::npos; // the ',' or ';' after the keyword
    bool semicolon = false;
    std::vector<std::string_view> fields; // trimmed, fields[0] is the keyword
};

bool IsDataKeyword(std::string_view kw) {
    return kw == "D" || kw == "NS" || kw == "NU";
}

ParsedLine ParseLine(std::string_view text) {
    ParsedLine pl;
    pl.text = text;
    size_t begin = 0;
    while (begin < text.size() && IsBlank(text[begin]))
        ++begin;
    pl.keywordEnd = text.find_first_of(",;", begin);
    pl.keyword = Trim(text.substr(begin, pl.keywordEnd == std::string_view::npos ? std::string_view::npos
                                                                                 : pl.keywordEnd - begin));
    if (IsDataKeyword(pl.keyword))
        return pl;
    size_t semi = text.find(';');
    pl.semicolon = semi != std::string_view::npos;
    std::string_view content = text.substr(0, semi);
    for (size_t pos = 0;;) {
        size_t comma = content.find(',', pos);
        pl.fields.push_back(Trim(content.substr(pos, comma == std::string_view::npos ? comma : comma - pos)));
        if (comma == std::string_view::npos)
            break;
        pos = comma + 1;
    }
    return pl;
}

/// True when the line is exactly `count` fields followed by ';'.
bool HasShape(const ParsedLine& pl, size_t count) {
    return pl.semicolon && pl.fields.size() == count;
}

/// Splits "KW, NAME, rest" of a data line; false when a comma is missing.
bool SplitData(const ParsedLine& pl, std::string_view& name, std::string_view& rest) {
    if (pl.keywordEnd == std::string_view::npos || pl.text[pl.keywordEnd] != ',')
        return false;
    std::string_view tail = pl.text.substr(pl.keywordEnd + 1);
    size_t comma = tail.find(',');
    if (comma == std::string_view::npos)
        return false;
    name = Trim(tail.substr(0, comma));
    rest = tail.substr(comma + 1);
    return true;
}

enum class Where { Between, SN, SP, ST, TypeDef, SO, Record, Done };
enum class Geo { Outside, AfterGL, AfterK, InPoints, AfterPZ };

struct TypeDef {
    std::string name;
    int base = -1;
    std::unordered_set<std::string> attrs, rels; // folded codes
};

/// The record being read: what it declared in its header and how far its lines have come.
struct RecordState {
    size_t line = 0;
    int base = kRD;
    std::string type;
    const TypeDef* def = nullptr;
    int part = 0; // 0 geometry, 1 attributes, 2 relations
    Geo geo = Geo::Outside;
    bool afterPoint = false;
    size_t groupPoints = 0;
    size_t pointLines = 0;
    bool hasGeometry = false;
    bool geometryFault = false;
    bool orderFault = false;
};

struct TypeTally {
    std::string type;
    int base;
    size_t records;
};

} // namespace

const char* SwdeCheckMessageText(SwdeCheckCode code) {
    auto i = static_cast<size_t>(code);
    return i < static_cast<size_t>(SwdeCheckCode::Count) ? kMessages[i].text : "";
}

bool SwdeCheckIsError(SwdeCheckCode code) {
    auto i = static_cast<size_t>(code);
    return i < static_cast<size_t>(SwdeCheckCode::Count) && kMessages[i].error;
}

std::string SwdeCheckDisplay(std::string_view iso, size_t maxChars) {
    std::string out;
    size_t shown = 0;
    for (char ch : iso) {
        if (maxChars != 0 && shown == maxChars) {
            out += "...";
            break;
        }
        auto c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F))
            out += "\\x" + Hex(c);
        else
            out += SwdeIso88592ToUtf8(std::string_view(&ch, 1));
        ++shown;
    }
    return out;
}

std::string SwdeCheckFoldCase(std::string_view iso) {
    std::string out(iso);
    for (char& ch : out) {
        auto c = static_cast<unsigned char>(ch);
        if (c >= 'a' && c <= 'z')
            c = static_cast<unsigned char>(c - 0x20);
        else if (c >= 0xB1 && c <= 0xBF && c != 0xB2 && c != 0xB4 && c != 0xB7 && c != 0xB8 && c != 0xBD)
            c = static_cast<unsigned char>(c - 0x10);
        else if (c >= 0xE0 && c <= 0xFE && c != 0xF7)
            c = static_cast<unsigned char>(c - 0x20);
        else if (c == 0x9A || c == 0x9D || c == 0x9E)
            c = static_cast<unsigned char>(c - 0x10); // Windows-1250 letters a writer may leave unconverted
        ch = static_cast<char>(c);
    }
    return out;
}

struct CSwdeChecker::Impl {
    explicit Impl(size_t limit) : keepLimit(limit) { crc.reg = 0xFFFFFFFFu; }

    // Problems.
    size_t keepLimit;
    std::vector<SwdeCheckProblem> problems;
    size_t errors = 0, warnings = 0, keptErrors = 0, keptWarnings = 0;

    // Position.
    size_t lineNo = 0;
    Where where = Where::Between;
    int nextStep = 0; // the next section expected (0 to 3), or kChecksumStep
    bool sectionSeen[4] = {false, false, false, false};
    bool finished = false;
    bool textAfterReported = false;

    // Checksum.
    CCRC32 crc;
    bool hasChecksum = false;
    uint32_t stated = 0;

    // Declarations: folded code -> attribute type index (relations: -1) and object types.
    std::unordered_map<std::string, int> attrs, rels;
    std::unordered_map<std::string, TypeDef> types;
    TypeDef* currentType = nullptr;
    std::string currentTypeName;
    RecordState rec;

    // Counts.
    std::array<size_t, 4> baseCounts{};
    std::vector<TypeTally> tallies;
    std::unordered_map<std::string, size_t> tallyIndex;

    void Report(SwdeCheckCode code, std::initializer_list<std::string_view> args = {}, size_t line = 0);
    void Line(std::string_view raw);
    bool CheckHeaderLine(const ParsedLine& pl);
    void ScanBytes(std::string_view text);
    void FeedChecksum(const ParsedLine& pl);
    bool IsComment(const ParsedLine& pl) const;
    void Dispatch(const ParsedLine& pl);
    void CloseOpenParts(std::string_view keyword);
    void OpenSection(int section, const ParsedLine& pl);
    void OutsideLine(const ParsedLine& pl);
    void EnterSection(int section);
    void CloseSection(const ParsedLine& pl);
    void CheckEndShape(const ParsedLine& pl, std::string_view plain);
    void ChecksumLine(const ParsedLine& pl);
    void AfterChecksum(const ParsedLine& pl);
    void SnLine(const ParsedLine& pl);
    void SpLine(const ParsedLine& pl);
    void AttributeDecl(const ParsedLine& pl);
    void RelationDecl(const ParsedLine& pl);
    void Declare(std::unordered_map<std::string, int>& table, std::string_view name, int type,
                 const char* kind);
    void StLine(const ParsedLine& pl);
    void TypeDefLine(const ParsedLine& pl);
    void TypeMember(const ParsedLine& pl, bool attribute);
    void SoLine(const ParsedLine& pl);
    void RecordLine(const ParsedLine& pl);
    void StartRecord(const ParsedLine& pl);
    void CheckRecordHeader(const ParsedLine& pl);
    void LookUpRecordType(std::string_view type);
    void Tally(int base, std::string_view type);
    void EndRecord(std::string_view keyword);
    void EnterPart(int part, std::string_view keyword);
    void LeaveGeometry(std::string_view keyword);
    void GeometryLine(const ParsedLine& pl);
    void PointRecordLine(const ParsedLine& pl);
    void ContourLine(const ParsedLine& pl);
    void GroupStart();
    void GroupEnd();
    void GeometrySyntax(const ParsedLine& pl);
    void GeometryFault(std::string_view keyword, std::string_view detail);
    void AttributeLine(const ParsedLine& pl);
    void RelationLine(const ParsedLine& pl);
    const int* CheckUse(std::string_view name, bool attribute);
    bool CheckCode(std::string_view code, std::string_view keyword, const char* form);
    void Finish();
    bool SectionOpen() const { return where != Where::Between && where != Where::Done; }
    bool Seen(int section) const { return sectionSeen[section]; }
    const char* SectionName() const;
};

void CSwdeChecker::Impl::Report(SwdeCheckCode code, std::initializer_list<std::string_view> args,
                                size_t line) {
    bool error = SwdeCheckIsError(code);
    ++(error ? errors : warnings);
    size_t& kept = error ? keptErrors : keptWarnings;
    if (keepLimit != 0 && kept >= keepLimit)
        return;
    ++kept;
    std::vector<std::string> shown;
    for (std::string_view a : args)
        shown.push_back(SwdeCheckDisplay(a));
    problems.push_back({code, line != 0 ? line : lineNo, Format(SwdeCheckMessageText(code), shown)});
}

void CSwdeChecker::Impl::Line(std::string_view raw) {
    ++lineNo;
    std::string withoutCr;
    std::string_view text = raw;
    if (raw.find('\r') != std::string_view::npos) {
        for (char c : raw)
            if (c != '\r')
                withoutCr += c;
        text = withoutCr;
    }
    ScanBytes(text);
    ParsedLine pl = ParseLine(text);
    FeedChecksum(pl);
    if (lineNo == 1 && !CheckHeaderLine(pl))
        return;
    if (where == Where::Done)
        return AfterChecksum(pl);
    if (IsBlankLine(text) || IsComment(pl))
        return;
    Dispatch(pl);
}

/// Checks the header line. Returns whether the line must still be judged as a section's line: so it is
/// when the header is missing and the file begins with a section.
bool CSwdeChecker::Impl::CheckHeaderLine(const ParsedLine& pl) {
    if (pl.text.substr(0, kHeader.size()) == kHeader)
        return false;
    Report(SwdeCheckCode::BadHeader);
    return FindSection(pl.keyword) >= 0 || OwnerSection(pl.keyword) >= 0;
}

void CSwdeChecker::Impl::ScanBytes(std::string_view text) {
    bool control = false, nonIso = false;
    for (size_t i = 0; i < text.size(); ++i) {
        auto c = static_cast<unsigned char>(text[i]);
        if (!control && ((c < 0x20 && c != '\t') || c == 0x7F)) {
            Report(SwdeCheckCode::ControlChar, {Hex(c), std::to_string(i + 1)});
            control = true;
        } else if (!nonIso && c >= 0x80 && c <= 0x9F) {
            Report(SwdeCheckCode::NonIsoByte, {Hex(c), std::to_string(i + 1)});
            nonIso = true;
        }
    }
}

void CSwdeChecker::Impl::FeedChecksum(const ParsedLine& pl) {
    if (where == Where::Done)
        return;
    std::string_view covered = pl.text;
    if (pl.keyword == "SWDEXC") // the checksum covers the line up to its comma
        covered =
            covered.substr(0, pl.keywordEnd == std::string_view::npos ? covered.size() : pl.keywordEnd + 1);
    crc.Update(covered.data(), covered.size());
}

bool CSwdeChecker::Impl::IsComment(const ParsedLine& pl) const {
    return pl.keyword == "C" && pl.keywordEnd != std::string_view::npos && pl.text[pl.keywordEnd] == ';';
}

const char* CSwdeChecker::Impl::SectionName() const {
    switch (where) {
    case Where::SN:
        return "SN";
    case Where::SP:
        return "SP";
    case Where::ST:
    case Where::TypeDef:
        return "ST";
    default:
        return "SO";
    }
}

void CSwdeChecker::Impl::Dispatch(const ParsedLine& pl) {
    if (pl.keyword == "SWDEXC")
        return ChecksumLine(pl);
    int section = FindSection(pl.keyword);
    if (section >= 0)
        return OpenSection(section, pl);
    if (pl.keyword == "SX" || pl.keyword == "SXC")
        return CloseSection(pl);
    switch (where) {
    case Where::SN:
        return SnLine(pl);
    case Where::SP:
        return SpLine(pl);
    case Where::ST:
        return StLine(pl);
    case Where::TypeDef:
        return TypeDefLine(pl);
    case Where::SO:
        return SoLine(pl);
    case Where::Record:
        return RecordLine(pl);
    default:
        return OutsideLine(pl);
    }
}

/// A line between sections that belongs to a later section: the section's first line is missing, so the
/// section starts here and the line is judged in it.
void CSwdeChecker::Impl::OutsideLine(const ParsedLine& pl) {
    int owner = OwnerSection(pl.keyword);
    if (owner < nextStep)
        return Report(SwdeCheckCode::LineOutsideSection, {pl.keyword});
    for (int k = nextStep; k < owner; ++k)
        Report(SwdeCheckCode::MissingSection, {kSectionNames[k]});
    Report(SwdeCheckCode::SectionStartMissing, {kSectionNames[owner]});
    EnterSection(owner);
    Dispatch(pl);
}

void CSwdeChecker::Impl::EnterSection(int section) {
    static const Where kWhere[] = {Where::SN, Where::SP, Where::ST, Where::SO};
    nextStep = std::max(nextStep, section + 1);
    sectionSeen[section] = true;
    where = kWhere[section];
}

/// Reports every record, type definition and section still open when `keyword` starts something else.
void CSwdeChecker::Impl::CloseOpenParts(std::string_view keyword) {
    if (where == Where::Record) {
        Report(SwdeCheckCode::RecordNotClosed, {std::to_string(rec.line)});
        EndRecord(keyword);
    }
    if (where == Where::TypeDef) {
        Report(SwdeCheckCode::TypeNotClosed, {currentTypeName});
        where = Where::ST;
    }
    if (SectionOpen())
        Report(SwdeCheckCode::SectionNotClosed, {SectionName()});
    where = Where::Between;
}

void CSwdeChecker::Impl::OpenSection(int section, const ParsedLine& pl) {
    if (!HasShape(pl, 1))
        Report(SwdeCheckCode::Syntax, {pl.keyword, std::string(kSectionNames[section]) + ";"});
    CloseOpenParts(pl.keyword);
    if (section < nextStep)
        Report(SwdeCheckCode::SectionOrder, {kSectionNames[section]});
    for (int k = nextStep; k < section; ++k)
        Report(SwdeCheckCode::MissingSection, {kSectionNames[k]});
    EnterSection(section);
}

void CSwdeChecker::Impl::CloseSection(const ParsedLine& pl) {
    CheckEndShape(pl, "SX");
    if (where == Where::Record) {
        Report(SwdeCheckCode::RecordNotClosed, {std::to_string(rec.line)});
        EndRecord(pl.keyword);
    } else if (where == Where::TypeDef) {
        Report(SwdeCheckCode::TypeNotClosed, {currentTypeName});
    } else if (!SectionOpen()) {
        return Report(SwdeCheckCode::LineOutsideSection, {pl.keyword});
    }
    where = Where::Between;
}

/// An end line: the plain word ("SX;", "X;") or the word with C and a checksum ("SXC,n;", "XC,n;").
void CSwdeChecker::Impl::CheckEndShape(const ParsedLine& pl, std::string_view plain) {
    bool isPlain = pl.keyword == plain;
    if (isPlain ? !HasShape(pl, 1) : !(HasShape(pl, 2) && IsDigits(pl.fields[1])))
        Report(SwdeCheckCode::Syntax, {pl.keyword, std::string(plain) + (isPlain ? ";" : "C,n;")});
}

void CSwdeChecker::Impl::ChecksumLine(const ParsedLine& pl) {
    CloseOpenParts(pl.keyword);
    for (int k = nextStep; k < kChecksumStep; ++k)
        Report(SwdeCheckCode::MissingSection, {kSectionNames[k]});
    nextStep = kChecksumStep;
    where = Where::Done;
    std::string_view number = pl.fields.size() > 1 ? pl.fields[1] : std::string_view();
    unsigned long long value =
        IsDigits(number) && number.size() <= 10 ? std::stoull(std::string(number)) : ~0ull;
    if (!HasShape(pl, 2) || value > 0xFFFFFFFFull)
        return Report(SwdeCheckCode::Syntax, {pl.keyword, "SWDEXC,n;"});
    hasChecksum = true;
    stated = static_cast<uint32_t>(value);
    uint32_t computed = ~crc.reg;
    if (stated != computed)
        Report(SwdeCheckCode::BadChecksum, {number, std::to_string(computed)});
}

void CSwdeChecker::Impl::AfterChecksum(const ParsedLine& pl) {
    if (IsBlankLine(pl.text) || textAfterReported)
        return;
    textAfterReported = true;
    Report(SwdeCheckCode::TextAfterChecksum);
}

bool CSwdeChecker::Impl::CheckCode(std::string_view code, std::string_view keyword, const char* form) {
    if (!IsCode(code)) {
        Report(SwdeCheckCode::Syntax, {keyword, form});
        return false;
    }
    if (code.size() > kMaxCode)
        Report(SwdeCheckCode::LongCode, {code});
    return true;
}

void CSwdeChecker::Impl::SnLine(const ParsedLine& pl) {
    if (pl.keyword != "NS" && pl.keyword != "NU")
        return Report(SwdeCheckCode::UnknownLine, {pl.keyword, "SN"});
    std::string_view name, value;
    const char* form = pl.keyword == "NS" ? "NS, NAME, value" : "NU, NAME, value";
    if (!SplitData(pl, name, value))
        return Report(SwdeCheckCode::Syntax, {pl.keyword, form});
    (void)CheckCode(name, pl.keyword, form);
}

void CSwdeChecker::Impl::SpLine(const ParsedLine& pl) {
    if (pl.keyword == "B")
        return AttributeDecl(pl);
    if (pl.keyword == "W")
        return RelationDecl(pl);
    Report(SwdeCheckCode::UnknownLine, {pl.keyword, "SP"});
}

void CSwdeChecker::Impl::AttributeDecl(const ParsedLine& pl) {
    const char* generic = "B, NAME, TYPE,;";
    if (!pl.semicolon || pl.fields.size() < 3)
        return Report(SwdeCheckCode::Syntax, {"B", generic});
    if (!CheckCode(pl.fields[1], "B", generic))
        return;
    int type = FindAttrType(pl.fields[2]);
    if (type == kUnknownType) {
        Report(SwdeCheckCode::UnknownAttrType, {pl.fields[2], pl.fields[1]});
    } else {
        const AttrType& t = kAttrTypes[type];
        bool extrasOk = pl.fields.size() == 3 + t.extraFields &&
                        std::all_of(pl.fields.begin() + 3, pl.fields.end(),
                                    [](std::string_view f) { return f.empty() || IsDigits(f); });
        if (!extrasOk)
            Report(SwdeCheckCode::Syntax, {"B", t.form});
    }
    // Declared even when malformed, so that its uses do not repeat the problem.
    Declare(attrs, pl.fields[1], type, "attribute");
}

void CSwdeChecker::Impl::RelationDecl(const ParsedLine& pl) {
    if (!HasShape(pl, 2))
        Report(SwdeCheckCode::Syntax, {"W", "W, NAME;"});
    if (pl.fields.size() >= 2 && CheckCode(pl.fields[1], "W", "W, NAME;"))
        Declare(rels, pl.fields[1], kUnknownType, "relation");
}

void CSwdeChecker::Impl::Declare(std::unordered_map<std::string, int>& table, std::string_view name, int type,
                                 const char* kind) {
    if (!table.emplace(SwdeCheckFoldCase(name), type).second)
        Report(SwdeCheckCode::DuplicateDecl, {kind, name});
}

void CSwdeChecker::Impl::StLine(const ParsedLine& pl) {
    if (pl.keyword != "TD")
        return Report(SwdeCheckCode::UnknownLine, {pl.keyword, "ST"});
    where = Where::TypeDef;
    currentType = nullptr;
    currentTypeName = pl.fields.size() > 1 ? std::string(pl.fields[1]) : std::string();
    int base = pl.fields.size() > 2 ? FindBase(pl.fields[2]) : -1;
    if (!HasShape(pl, 3) || base < 0)
        Report(SwdeCheckCode::Syntax, {"TD", "TD, TYPE, BASE;"});
    if (!CheckCode(currentTypeName, "TD", "TD, TYPE, BASE;"))
        return;
    auto [it, added] = types.try_emplace(SwdeCheckFoldCase(currentTypeName));
    if (!added)
        Report(SwdeCheckCode::DuplicateType, {currentTypeName});
    else
        it->second = TypeDef{currentTypeName, base, {}, {}};
    currentType = &it->second;
}

void CSwdeChecker::Impl::TypeDefLine(const ParsedLine& pl) {
    if (pl.keyword == "TP" || pl.keyword == "WR")
        return TypeMember(pl, pl.keyword == "TP");
    if (pl.keyword == "X" || pl.keyword == "XC") {
        CheckEndShape(pl, "X");
        where = Where::ST;
        return;
    }
    if (pl.keyword == "TD") {
        Report(SwdeCheckCode::TypeNotClosed, {currentTypeName});
        return StLine(pl);
    }
    Report(SwdeCheckCode::UnknownLine, {pl.keyword, "ST"});
}

void CSwdeChecker::Impl::TypeMember(const ParsedLine& pl, bool attribute) {
    const char* form = attribute ? "TP, ATTR;" : "WR, REL;";
    if (!HasShape(pl, 2))
        Report(SwdeCheckCode::Syntax, {pl.keyword, form});
    if (pl.fields.size() < 2 || !CheckCode(pl.fields[1], pl.keyword, form))
        return;
    std::string key = SwdeCheckFoldCase(pl.fields[1]);
    const auto& declared = attribute ? attrs : rels;
    if (Seen(1) && declared.count(key) == 0)
        Report(attribute ? SwdeCheckCode::UndeclaredAttr : SwdeCheckCode::UndeclaredRel, {pl.fields[1]});
    if (currentType)
        (attribute ? currentType->attrs : currentType->rels).insert(std::move(key));
}

void CSwdeChecker::Impl::SoLine(const ParsedLine& pl) {
    if (FindBase(pl.keyword) >= 0)
        return StartRecord(pl);
    Report(SwdeCheckCode::UnknownLine, {pl.keyword, "SO"});
}

void CSwdeChecker::Impl::RecordLine(const ParsedLine& pl) {
    std::string_view kw = pl.keyword;
    if (FindBase(kw) >= 0) {
        Report(SwdeCheckCode::RecordNotClosed, {std::to_string(rec.line)});
        EndRecord(kw);
        return StartRecord(pl);
    }
    if (kw == "X" || kw == "XC") {
        CheckEndShape(pl, "X");
        return EndRecord(kw);
    }
    if (kw == "D")
        return AttributeLine(pl);
    if (kw == "WL" || kw == "WG")
        return RelationLine(pl);
    static const char* const kGeometry[] = {"GL", "K", "P", "OAM", "OAD", "PZ", "GX"};
    if (FindWord(kw, kGeometry, 7) >= 0)
        return GeometryLine(pl);
    Report(SwdeCheckCode::UnknownLine, {kw, "SO"});
}

void CSwdeChecker::Impl::StartRecord(const ParsedLine& pl) {
    int base = FindBase(pl.keyword);
    std::string form = std::string(pl.keyword) + ",,TYPE,ID,IDR,12;";
    bool wellFormed =
        HasShape(pl, 6) && IsCode(pl.fields[2]) && pl.fields[5].size() == 2 && IsDigits(pl.fields[5]);
    if (!wellFormed)
        Report(SwdeCheckCode::Syntax, {pl.keyword, form});
    std::string_view type = pl.fields.size() > 2 ? pl.fields[2] : std::string_view();
    rec = RecordState{};
    rec.line = lineNo;
    rec.base = base;
    rec.type = std::string(type);
    where = Where::Record;
    if (wellFormed)
        CheckRecordHeader(pl);
    // Counted under the spelling of ST when the type is known there, as the records may differ in case.
    Tally(base, rec.def ? std::string_view(rec.def->name) : type);
}

void CSwdeChecker::Impl::CheckRecordHeader(const ParsedLine& pl) {
    std::string_view type = pl.fields[2];
    if (type.size() > kMaxCode)
        Report(SwdeCheckCode::LongCode, {type});
    if (pl.fields[3].empty())
        Report(SwdeCheckCode::EmptyId, {type});
    LookUpRecordType(type);
}

void CSwdeChecker::Impl::LookUpRecordType(std::string_view type) {
    if (!Seen(2)) // without an ST section there is nothing to compare with
        return;
    auto it = types.find(SwdeCheckFoldCase(type));
    if (it == types.end())
        return Report(SwdeCheckCode::UnknownObjectType, {type});
    rec.def = &it->second;
    if (rec.def->base >= 0 && rec.def->base != rec.base)
        Report(SwdeCheckCode::BaseMismatch, {kBaseNames[rec.base], kBaseNames[rec.def->base], type});
}

void CSwdeChecker::Impl::Tally(int base, std::string_view type) {
    ++baseCounts[static_cast<size_t>(base)];
    std::string key = SwdeCheckFoldCase(type) + "," + kBaseNames[base];
    auto [it, added] = tallyIndex.try_emplace(key, tallies.size());
    if (added)
        tallies.push_back({std::string(type), base, 0});
    ++tallies[it->second].records;
}

void CSwdeChecker::Impl::EndRecord(std::string_view keyword) {
    LeaveGeometry(keyword);
    if (!rec.hasGeometry && rec.base != kRD)
        Report(SwdeCheckCode::NoGeometry, {kBaseNames[rec.base], rec.type}, rec.line);
    where = Where::SO;
}

void CSwdeChecker::Impl::EnterPart(int part, std::string_view keyword) {
    if (part < rec.part && !rec.orderFault) {
        Report(SwdeCheckCode::RecordOrder, {keyword});
        rec.orderFault = true;
    }
    rec.part = std::max(rec.part, part);
}

void CSwdeChecker::Impl::LeaveGeometry(std::string_view keyword) {
    if (rec.geo == Geo::Outside)
        return;
    GeometryFault(keyword, "the geometry group is not closed by \"GX;\"");
    rec.geo = Geo::Outside;
}

void CSwdeChecker::Impl::GeometryFault(std::string_view keyword, std::string_view detail) {
    if (rec.geometryFault) // one geometry problem per record; the rest usually follows from it
        return;
    rec.geometryFault = true;
    Report(SwdeCheckCode::GeometryOrder, {keyword, detail});
}

void CSwdeChecker::Impl::GeometryLine(const ParsedLine& pl) {
    EnterPart(0, pl.keyword);
    rec.hasGeometry = true;
    GeometrySyntax(pl); // a malformed line still moves the geometry on, so its successors are judged fairly
    bool areaOnly = pl.keyword == "K" || pl.keyword == "PZ";
    if (rec.base == kRD || (rec.base == kRP && pl.keyword != "P") || (rec.base == kRL && areaOnly)) {
        if (!rec.geometryFault)
            Report(SwdeCheckCode::GeometryNotAllowed, {pl.keyword, kBaseNames[rec.base]});
        rec.geometryFault = true;
        return;
    }
    if (rec.base == kRP)
        return PointRecordLine(pl);
    ContourLine(pl);
}

void CSwdeChecker::Impl::GeometrySyntax(const ParsedLine& pl) {
    std::string_view kw = pl.keyword;
    bool ok = true;
    const char* form = nullptr;
    if (kw == "GL" || kw == "PZ" || kw == "GX") {
        ok = HasShape(pl, 1);
        form = kw == "GL" ? "GL;" : kw == "PZ" ? "PZ;" : "GX;";
    } else if (kw == "K") {
        ok = HasShape(pl, 2) && (pl.fields[1] == "+" || pl.fields[1] == "-");
        form = "K,+;";
    } else if (kw == "OAM" || kw == "OAD") {
        ok = HasShape(pl, 2) && IsNumber(pl.fields[1]);
        form = kw == "OAM" ? "OAM, r;" : "OAD, r;";
    } else {
        // Point records may leave x and y empty (no coordinates known); line and area points may not.
        auto coord = [&](std::string_view f) { return IsNumber(f) || (f.empty() && rec.base == kRP); };
        ok = HasShape(pl, 5) && pl.fields[1] == "G" && coord(pl.fields[2]) && coord(pl.fields[3]) &&
             (pl.fields[4].empty() || IsNumber(pl.fields[4]));
        form = "P, G, x,y,z;";
    }
    if (!ok)
        Report(SwdeCheckCode::Syntax, {kw, form});
}

void CSwdeChecker::Impl::PointRecordLine(const ParsedLine& pl) {
    if (++rec.pointLines > 1)
        GeometryFault(pl.keyword, "a point record holds one point line");
}

void CSwdeChecker::Impl::ContourLine(const ParsedLine& pl) {
    std::string_view kw = pl.keyword;
    bool area = rec.base == kRO;
    if (kw == "GL") {
        if (rec.geo != Geo::Outside)
            GeometryFault(kw, "the previous group is not closed by \"GX;\"");
        return GroupStart();
    }
    if (kw == "P") {
        if (rec.geo == Geo::Outside)
            GeometryFault(kw, "point line outside a \"GL;\" ... \"GX;\" group");
        else if (area && rec.geo == Geo::AfterGL)
            GeometryFault(kw, "\"GL;\" must be followed by \"K,+;\" or \"K,-;\"");
        else if (rec.geo == Geo::AfterPZ)
            GeometryFault(kw, "point line after \"PZ;\"");
        ++rec.groupPoints;
        rec.geo = Geo::InPoints;
        rec.afterPoint = true;
        return;
    }
    if ((kw == "OAM" || kw == "OAD") && !rec.afterPoint)
        GeometryFault(kw, "an arc line must follow a point line");
    if (kw == "K") {
        if (rec.geo != Geo::AfterGL)
            GeometryFault(kw, "a contour line must follow \"GL;\"");
        rec.geo = Geo::AfterK;
    }
    if (kw == "PZ") {
        if (rec.geo != Geo::AfterK && rec.geo != Geo::InPoints)
            GeometryFault(kw, "\"PZ;\" closes a contour after its points");
        rec.geo = Geo::AfterPZ;
    }
    rec.afterPoint = false;
    if (kw == "GX")
        GroupEnd();
}

void CSwdeChecker::Impl::GroupStart() {
    rec.geo = Geo::AfterGL;
    rec.groupPoints = 0;
    rec.afterPoint = false;
}

void CSwdeChecker::Impl::GroupEnd() {
    bool area = rec.base == kRO;
    if (rec.geo == Geo::Outside)
        GeometryFault("GX", "no \"GL;\" group is open");
    else if (area && rec.geo != Geo::AfterPZ)
        GeometryFault("GX", "the contour is not closed by \"PZ;\"");
    size_t needed = area ? 3 : 2;
    if (rec.geo != Geo::Outside && rec.groupPoints < needed)
        Report(SwdeCheckCode::FewPoints, {area ? "contour" : "line", std::to_string(rec.groupPoints)});
    rec.geo = Geo::Outside;
}

void CSwdeChecker::Impl::AttributeLine(const ParsedLine& pl) {
    std::string_view name, rest;
    const char* form = "D, NAME, D,value";
    size_t comma = std::string_view::npos;
    if (SplitData(pl, name, rest))
        comma = rest.find(',');
    if (comma == std::string_view::npos || Trim(rest.substr(0, comma)) != "D")
        return Report(SwdeCheckCode::Syntax, {"D", form});
    if (!CheckCode(name, "D", form))
        return;
    LeaveGeometry("D");
    EnterPart(1, "D");
    std::string_view value = rest.substr(comma + 1);
    if (value.size() > kMaxValue)
        Report(SwdeCheckCode::LongValue, {name});
    const int* type = CheckUse(name, true);
    std::string_view trimmed = Trim(value);
    if (type && *type != kUnknownType && !trimmed.empty() && !ValueFitsType(trimmed, *type))
        Report(SwdeCheckCode::ValueType, {trimmed, name, kAttrTypes[*type].word});
}

void CSwdeChecker::Impl::RelationLine(const ParsedLine& pl) {
    bool local = pl.keyword == "WL";
    const char* form = local ? "WL, NAME, id;" : "WG, NAME, id1, id2;";
    bool ok = local ? HasShape(pl, 3) && !pl.fields[2].empty() : HasShape(pl, 4);
    if (!ok)
        return Report(SwdeCheckCode::Syntax, {pl.keyword, form});
    if (!CheckCode(pl.fields[1], pl.keyword, form))
        return;
    LeaveGeometry(pl.keyword);
    EnterPart(2, pl.keyword);
    (void)CheckUse(pl.fields[1], false);
}

/// Checks that an attribute or relation of the current record is declared in SP and listed for the
/// record's type in ST; returns the declaration's attribute type when SP declares it.
const int* CSwdeChecker::Impl::CheckUse(std::string_view name, bool attribute) {
    std::string key = SwdeCheckFoldCase(name);
    const auto& declared = attribute ? attrs : rels;
    auto it = declared.find(key);
    if (Seen(1) && it == declared.end()) {
        Report(attribute ? SwdeCheckCode::UndeclaredAttr : SwdeCheckCode::UndeclaredRel, {name});
        return nullptr;
    }
    const auto* listed = rec.def ? (attribute ? &rec.def->attrs : &rec.def->rels) : nullptr;
    if (listed && listed->count(key) == 0)
        Report(attribute ? SwdeCheckCode::AttrNotListed : SwdeCheckCode::RelNotListed, {name, rec.type});
    return it == declared.end() ? nullptr : &it->second;
}

void CSwdeChecker::Impl::Finish() {
    if (finished)
        return;
    finished = true;
    if (lineNo == 0)
        return Report(SwdeCheckCode::BadHeader, {}, 1);
    if (where == Where::Done)
        return;
    if (SectionOpen()) {
        Report(SwdeCheckCode::UnexpectedEnd, {SectionName()});
    } else {
        for (int k = nextStep; k < kChecksumStep; ++k)
            Report(SwdeCheckCode::MissingSection, {kSectionNames[k]});
    }
    Report(SwdeCheckCode::MissingChecksum);
}

CSwdeChecker::CSwdeChecker(size_t keepLimit) : impl(std::make_unique<Impl>(keepLimit)) {}
CSwdeChecker::~CSwdeChecker() = default;

void CSwdeChecker::CheckLine(std::string_view line) {
    impl->Line(line);
}
void CSwdeChecker::Finish() {
    impl->Finish();
}
size_t CSwdeChecker::ErrorCount() const {
    return impl->errors;
}
size_t CSwdeChecker::WarningCount() const {
    return impl->warnings;
}
const std::vector<SwdeCheckProblem>& CSwdeChecker::Problems() const {
    return impl->problems;
}
size_t CSwdeChecker::LineCount() const {
    return impl->lineNo;
}
std::array<size_t, 4> CSwdeChecker::BaseCounts() const {
    return impl->baseCounts;
}
bool CSwdeChecker::HasChecksum() const {
    return impl->hasChecksum;
}
uint32_t CSwdeChecker::StatedChecksum() const {
    return impl->stated;
}
uint32_t CSwdeChecker::ComputedChecksum() const {
    return ~impl->crc.reg;
}

size_t CSwdeChecker::RecordCount() const {
    const auto& c = impl->baseCounts;
    return c[0] + c[1] + c[2] + c[3];
}

std::vector<SwdeTypeCount> CSwdeChecker::TypeCounts() const {
    std::vector<SwdeTypeCount> out;
    for (const TypeTally& t : impl->tallies)
        out.push_back({SwdeCheckDisplay(t.type), kBaseNames[t.base], t.records});
    return out;
}

bool SwdeCheckStream(std::istream& in, CSwdeChecker& checker) {
    std::string line;
    while (std::getline(in, line))
        checker.CheckLine(line);
    bool ok = !in.bad();
    checker.Finish();
    return ok;
}

namespace {

std::string Counted(size_t n, const char* word) {
    return std::to_string(n) + " " + word + (n == 1 ? "" : "s");
}

size_t Utf8Length(const std::string& s) {
    return static_cast<size_t>(std::count_if(s.begin(), s.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

std::string ChecksumSummary(const CSwdeChecker& checker) {
    std::string computed = std::to_string(checker.ComputedChecksum());
    if (!checker.HasChecksum())
        return "checksum: none stated, " + computed + " computed\n";
    if (checker.StatedChecksum() == checker.ComputedChecksum())
        return "checksum: " + computed + ", correct\n";
    return "checksum: " + std::to_string(checker.StatedChecksum()) + " stated, " + computed + " computed\n";
}

std::string RecordSummary(const CSwdeChecker& checker) {
    auto bases = checker.BaseCounts();
    std::string out = "records: " + std::to_string(checker.RecordCount()) + " (RD " +
                      std::to_string(bases[0]) + ", RP " + std::to_string(bases[1]) + ", RL " +
                      std::to_string(bases[2]) + ", RO " + std::to_string(bases[3]) + ")\n";
    std::vector<SwdeTypeCount> types = checker.TypeCounts();
    size_t width = 0;
    for (const SwdeTypeCount& t : types)
        width = std::max(width, Utf8Length(t.type));
    for (const SwdeTypeCount& t : types)
        out += "  " + t.base + " " + t.type + std::string(width - Utf8Length(t.type) + 2, ' ') +
               std::to_string(t.records) + "\n";
    return out;
}

} // namespace

std::string SwdeCheckReport(const CSwdeChecker& checker, const SwdeReportOptions& options) {
    std::string out;
    size_t shownErrors = 0, shownWarnings = 0;
    for (const SwdeCheckProblem& p : checker.Problems()) {
        ++(p.IsError() ? shownErrors : shownWarnings);
        if (options.quiet && !p.IsError())
            continue;
        out += options.fileName + ":" + std::to_string(p.line) + (p.IsError() ? ": error: " : ": warning: ") +
               p.text + "\n";
    }
    if (checker.ErrorCount() > shownErrors)
        out += options.fileName + ": " + std::to_string(checker.ErrorCount() - shownErrors) +
               " more error(s) not shown\n";
    if (options.quiet)
        return out;
    if (checker.WarningCount() > shownWarnings)
        out += options.fileName + ": " + std::to_string(checker.WarningCount() - shownWarnings) +
               " more warning(s) not shown\n";
    out += options.fileName + ": " + (checker.IsValid() ? "valid" : "invalid") + ", " +
           Counted(checker.ErrorCount(), "error") + ", " + Counted(checker.WarningCount(), "warning") + "\n";
    out += "lines: " + std::to_string(checker.LineCount()) + "\n";
    out += ChecksumSummary(checker);
    return out + RecordSummary(checker);
}

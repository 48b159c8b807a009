// The reader's state machine: the sections in their order, the type definitions of ST and the records of
// SO with their geometry groups, a running checksum, and a record, type or item handed on as soon as its
// last line is read. A line that ends an open record or type definition without closing it is judged
// again after the record or type has been handed on.
#include "SwdeReader.h"

#include "SwdeLineSyntax.h"
#include "common/CCRC32.h"
#include "swde20/legacy.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <string>

using namespace swdesyntax;

namespace {

// Compared with the start of the first line only, so text that follows the header on that line is
// not judged.
constexpr std::string_view kHeader = "SWDE.w.2.00.(C) GUGiK 2000;";
constexpr const char* kSectionNames[] = {"SN", "SP", "ST", "SO"};
constexpr int kChecksumStep = 4; // after the four sections comes the checksum line

/// An attribute type word and the number of fields that follow it on its "B" line.
struct AttrTypeForm {
    const char* word;
    size_t extraFields;
    const char* form;
};
// FindAttrType returns an index into this table and SwdeDecl carries it as the attribute's kind,
// so reordering the rows changes the numbers handed on. `extraFields` counts what follows the
// first three fields: "B, NAME, FL,,;" has five fields, hence 2, and "B, NAME, SL;" has three,
// hence 0.
const AttrTypeForm kAttrTypes[] = {
    {"ZN", 1, "B, NAME, ZN,;"}, {"FL", 2, "B, NAME, FL,,;"}, {"NO", 1, "B, NAME, NO,;"},
    {"UL", 1, "B, NAME, UL,;"}, {"LN", 1, "B, NAME, LN,;"},  {"DN", 1, "B, NAME, DN,;"},
    {"HR", 1, "B, NAME, HR,;"}, {"DH", 1, "B, NAME, DH,;"},  {"SL", 0, "B, NAME, SL;"},
};

int FindWord(std::string_view word, const char* const* words, size_t count) {
    for (size_t i = 0; i < count; ++i)
        if (word == words[i])
            return static_cast<int>(i);
    return -1;
}

int FindBase(std::string_view word) {
    // The order is fixed: StartRecord casts the index straight to SwdeBase.
    static const char* const kBases[] = {"RD", "RP", "RL", "RO"};
    return FindWord(word, kBases, 4);
}

int FindSection(std::string_view word) {
    return FindWord(word, kSectionNames, 4);
}

/// The section whose lines start with `keyword`, or -1.
int OwnerSection(std::string_view keyword) {
    // The results are indexes into kSectionNames and are compared with `nextStep`. Lines that
    // belong inside a record or type definition, such as "P" or "TP", give -1, since they cannot
    // show that a section has begun.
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
    return kSwdeUnknownType;
}

std::string Hex(unsigned char c) {
    static const char kDigits[] = "0123456789ABCDEF";
    return {kDigits[c >> 4], kDigits[c & 15]};
}

enum class Where { Between, SN, SP, ST, TypeDef, SO, Record, Done };
enum class Geo { Outside, AfterGL, AfterK, InPoints, AfterPZ };

/// How far the lines of the open record have come.
struct RecordState {
    int part = 0; // 0 geometry, 1 attributes, 2 relations
    Geo geo = Geo::Outside;
    bool afterPoint = false;
    bool pointKept = false; // the point line just read was well-formed and holds the last vertex
    size_t pointLines = 0;
    bool geometryFault = false;
    // Set at the first part out of order, so that one misplaced block in a record gives one report
    // and not one for each of its lines.
    bool orderFault = false;
};

/// Empties `items`, keeping its elements in `spare` so that their strings keep their storage.
template <typename T> void Recycle(std::vector<T>& items, std::vector<T>& spare) {
    for (T& item : items)
        spare.push_back(std::move(item));
    items.clear();
}

// A reused element still holds the content of an earlier record. Every caller must therefore set
// each field it hands on, including those that are empty this time.
template <typename T> T& Reuse(std::vector<T>& items, std::vector<T>& spare) {
    if (spare.empty()) {
        items.emplace_back();
    } else {
        items.push_back(std::move(spare.back()));
        spare.pop_back();
    }
    return items.back();
}

} // namespace

struct CSwdeReader::Impl {
    Impl(CSwdeLineSource s, ProblemSink k) : source(std::move(s)), sink(std::move(k)) {
        // CRC-32 in its usual form: the register starts with all bits set and is complemented at
        // the end, which is why the result is read as `~crc.reg`.
        crc.reg = 0xFFFFFFFFu;
        // The source keeps this pointer into the object, so an Impl must stay where it was built.
        // CSwdeReader holds it through a unique_ptr, which keeps its address fixed.
        source.SetLongLineCrc(&crc);
    }

    CSwdeLineSource source;
    ProblemSink sink;
    SwdeLine line;
    ParsedLine pl;
    bool again = false;        // judge the current line once more
    SwdeReadProblem notClosed; // what `again` reports first: the record or type the line left open
    bool hasItem = false;
    Item item = Item::End;

    // Position.
    size_t lineNo = 0;
    Where where = Where::Between;
    int nextStep = 0; // the next section expected (0 to 3), or kChecksumStep
    bool sectionSeen[4] = {false, false, false, false};
    bool finished = false;
    bool textAfterReported = false;
    bool crLineEndsReported = false;

    // Checksum.
    CCRC32 crc;
    bool hasChecksum = false;
    uint32_t stated = 0;

    // Items.
    SwdeSnItem sn;
    SwdeDecl decl;
    SwdeTypeDef type;
    bool typeNamed = false;
    SwdeRecord rec;
    RecordState rs;
    std::vector<SwdeGroup> spareGroups;
    std::vector<SwdeAttrValue> spareAttrs;
    std::vector<SwdeRelation> spareRels;

    Item Next();
    void Report(SwdeReadCode code, std::initializer_list<std::string_view> args = {}, size_t at = 0);
    // Only marks which member holds the finished item. There is room for one at a time, so a line
    // that both ends a record and has a meaning of its own has to wait until the next call of
    // Next.
    void Hand(Item kind) {
        hasItem = true;
        item = kind;
    }
    void Accept();
    bool CheckHeaderLine();
    void ScanBytes(std::string_view text);
    void FeedChecksum();
    bool IsComment() const;
    void CheckMerged();
    void Dispatch();
    bool EndsOpenPart() const;
    void CloseOpenPart();
    void CloseOpenSection();
    void OpenSection(int section);
    void OutsideLine();
    void EnterSection(int section);
    void CloseSection();
    void CheckEndShape(std::string_view plain);
    void ChecksumLine();
    void AfterChecksum();
    bool CheckCode(std::string_view code, std::string_view keyword, const char* form);
    void SnLine();
    void SpLine();
    void AttributeDecl();
    void RelationDecl();
    void StLine();
    void TypeDefLine();
    void TypeMember(bool attribute);
    void EndType();
    void SoLine();
    void RecordLine();
    void StartRecord();
    void EndRecord(std::string_view keyword, bool closed);
    void EnterPart(int part, std::string_view keyword);
    void LeaveGeometry(std::string_view keyword);
    void GeometryFault(std::string_view keyword, std::string_view detail);
    void GeometryLine();
    bool GeometrySyntax();
    SwdeGroup& OpenGroup(SwdeGroupKind kind);
    void PointLine(bool wellFormed);
    void ContourLine(bool wellFormed);
    void GroupEnd();
    void AttributeLine();
    void RelationLine();
    void Finish();
    // Also true inside a type definition or a record, since both lie within a section.
    bool SectionOpen() const { return where != Where::Between && where != Where::Done; }
    const char* SectionName() const;
};

void CSwdeReader::Impl::Report(SwdeReadCode code, std::initializer_list<std::string_view> args, size_t at) {
    SwdeReadProblem problem;
    // The arguments are copied into strings, because many of them are views into the line buffer
    // and would not outlive the next line. An `at` of 0 stands for the current line.
    problem.code = code;
    problem.line = at != 0 ? at : lineNo;
    for (std::string_view a : args)
        problem.args.emplace_back(a);
    if (sink)
        sink(problem);
}

CSwdeReader::Item CSwdeReader::Impl::Next() {
    // One line may yield no item, so lines are taken until something is handed on. Finish may
    // still hand on an open record or type; that goes out first, and the following call finds
    // `finished` set and returns End.
    while (!hasItem) {
        if (finished)
            return Item::End;
        if (again) {
            again = false;
            if (sink)
                sink(notClosed);
            // `pl` still holds the line that closed the part. Its views are valid because the
            // source has not been asked for another line since, so this must come before any call
            // of `source.Next`.
            Dispatch();
        } else if (source.Next(line)) {
            Accept();
        } else {
            Finish();
        }
    }
    hasItem = false;
    return item;
}

void CSwdeReader::Impl::Accept() {
    lineNo = line.number;
    if (source.CrLineEnds() && !crLineEndsReported) {
        crLineEndsReported = true;
        Report(SwdeReadCode::CrLineEnds, {}, 1);
    }
    if (line.loneCrColumn != 0)
        Report(SwdeReadCode::LoneCr, {std::to_string(line.loneCrColumn)});
    if (line.tooLong) { // its bytes are in the checksum already; the line itself is not judged
        if (lineNo == 1)
            Report(SwdeReadCode::BadHeader);
        // Leaves before ParseLine, so `pl` still describes the line before and must not be used
        // here. An open record or section stays open across such a line.
        return Report(SwdeReadCode::LineTooLong, {std::to_string(kSwdeMaxLineLength)});
    }
    // A reader without a sink only hands on items: the bytes, the checksum and lines run together are
    // judged for those who hear of it.
    const bool judged = static_cast<bool>(sink);
    if (judged)
        ScanBytes(line.text);
    ParseLine(line.text, pl);
    // Must follow ParseLine, which finds where a "SWDEXC" line stops being covered, and precede
    // Dispatch, where ChecksumLine compares the sum with the stated one.
    if (judged)
        FeedChecksum();
    bool blank = Trim(pl.text).empty();
    if (judged && !blank && !IsComment() && where != Where::Done)
        CheckMerged();
    if (lineNo == 1 && !CheckHeaderLine())
        return;
    // Once the checksum line has been read nothing reaches Dispatch any more, so no section can
    // open again. Comment lines count as text here too; only blank lines are let through.
    if (where == Where::Done)
        return blank ? void() : AfterChecksum();
    if (blank || IsComment())
        return;
    Dispatch();
}

/// Checks the header line. Returns whether the line must still be judged as a section's line: so it is
/// when the header is missing and the file begins with a section.
bool CSwdeReader::Impl::CheckHeaderLine() {
    // A correct header is finished here: the false return keeps Accept from sending it to
    // Dispatch, where it would be an unknown line outside every section.
    if (pl.text.substr(0, kHeader.size()) == kHeader)
        return false;
    Report(SwdeReadCode::BadHeader);
    return FindSection(pl.keyword) >= 0 || OwnerSection(pl.keyword) >= 0;
}

// Reports the first control character and the first byte from 0x80 to 0x9F of a line, at most one
// each, with a 1-based column. Tabs and bytes from 0xA0 up pass.
void CSwdeReader::Impl::ScanBytes(std::string_view text) {
    bool control = false, nonIso = false;
    for (size_t i = 0; i < text.size(); ++i) {
        auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c < 0x7F)
            continue;
        if (!control && ((c < 0x20 && c != '\t') || c == 0x7F)) {
            Report(SwdeReadCode::ControlChar, {Hex(c), std::to_string(i + 1)});
            control = true;
        } else if (!nonIso && c >= 0x80 && c <= 0x9F) {
            Report(SwdeReadCode::NonIsoByte, {Hex(c), std::to_string(i + 1)});
            nonIso = true;
        }
    }
}

void CSwdeReader::Impl::FeedChecksum() {
    if (where == Where::Done)
        return;
    std::string_view covered = pl.text;
    // The number cannot be part of the sum it states. For "SWDEXC,123;" the bytes "SWDEXC," are
    // fed and "123;" is left out; without a ',' or ';' the whole line is fed.
    if (pl.keyword == "SWDEXC") // the checksum covers the line up to its comma
        covered =
            covered.substr(0, pl.keywordEnd == std::string_view::npos ? covered.size() : pl.keywordEnd + 1);
    crc.Update(covered.data(), covered.size());
}

bool CSwdeReader::Impl::IsComment() const {
    // The ';' must follow the keyword directly. A line such as "C,text;" is no comment and goes on
    // to Dispatch.
    return pl.keyword == "C" && pl.keywordEnd != std::string_view::npos && pl.text[pl.keywordEnd] == ';';
}

void CSwdeReader::Impl::CheckMerged() {
    std::string_view keyword;
    size_t at = FindMergedLine(pl, keyword);
    if (at != std::string_view::npos)
        Report(SwdeReadCode::MergedLines, {keyword, std::to_string(at + 1)});
}

const char* CSwdeReader::Impl::SectionName() const {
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

/// True when the current line ends the open record or type definition: a line that only a section, the
/// checksum or the next record or type can hold.
bool CSwdeReader::Impl::EndsOpenPart() const {
    // "TD" ends an open type definition but not an open record, and a record's first line ends a
    // record but not a type definition. In the other state these lines go to RecordLine or
    // TypeDefLine, which report them as unknown.
    std::string_view kw = pl.keyword;
    bool endsSection = kw == "SWDEXC" || kw == "SX" || kw == "SXC" || FindSection(kw) >= 0;
    if (where == Where::Record)
        return endsSection || FindBase(kw) >= 0;
    return where == Where::TypeDef && (endsSection || kw == "TD");
}

/// Hands on the open record or type definition; the line is judged again after it, and the part is
/// reported as not closed then, so that the findings of its own lines come first.
void CSwdeReader::Impl::CloseOpenPart() {
    notClosed = SwdeReadProblem{};
    notClosed.line = lineNo;
    if (where == Where::Record) {
        notClosed.code = SwdeReadCode::RecordNotClosed;
        // The arguments are copied now, because the record or type may be refilled before the
        // problem goes to the sink.
        notClosed.args = {std::to_string(rec.line)};
        EndRecord(pl.keyword, false);
    } else {
        notClosed.code = SwdeReadCode::TypeNotClosed;
        notClosed.args = {type.name};
        EndType();
    }
    again = true;
    // With no item pending there is nothing the caller must see first, so the line is judged at
    // once. The call of Dispatch cannot come back here for the same line, as EndType has already
    // left the type definition.
    if (!hasItem) { // nothing was handed on: a type without a name
        again = false;
        if (sink)
            sink(notClosed);
        Dispatch();
    }
}

void CSwdeReader::Impl::Dispatch() {
    // Must come first. Otherwise "SX;" or the next record's line would change the state while the
    // open record had not been handed on, and its data would be lost.
    if (EndsOpenPart())
        return CloseOpenPart();
    if (pl.keyword == "SWDEXC")
        return ChecksumLine();
    int section = FindSection(pl.keyword);
    if (section >= 0)
        return OpenSection(section);
    if (pl.keyword == "SX" || pl.keyword == "SXC")
        return CloseSection();
    switch (where) {
    case Where::SN:
        return SnLine();
    case Where::SP:
        return SpLine();
    case Where::ST:
        return StLine();
    case Where::TypeDef:
        return TypeDefLine();
    case Where::SO:
        return SoLine();
    case Where::Record:
        return RecordLine();
    default:
        return OutsideLine();
    }
}

/// A line between sections that belongs to a later section: the section's first line is missing, so the
/// section starts here and the line is judged in it.
void CSwdeReader::Impl::OutsideLine() {
    int owner = OwnerSection(pl.keyword);
    // A keyword without an owner gives -1 and always ends here, as does a line of a section
    // already passed: after ST, `nextStep` is 3, so a "TD" line with owner 2 is only reported.
    if (owner < nextStep)
        return Report(SwdeReadCode::LineOutsideSection, {pl.keyword});
    // After SN alone `nextStep` is 1. A record line, owner 3, then reports SP and ST as missing
    // and SO as lacking its first line, and is judged as the first record.
    for (int k = nextStep; k < owner; ++k)
        Report(SwdeReadCode::MissingSection, {kSectionNames[k]});
    Report(SwdeReadCode::SectionStartMissing, {kSectionNames[owner]});
    EnterSection(owner);
    // Judged again in the new state. EnterSection has moved `where` out of Between, so this cannot
    // return to OutsideLine for the same line.
    Dispatch();
}

void CSwdeReader::Impl::EnterSection(int section) {
    static const Where kWhere[] = {Where::SN, Where::SP, Where::ST, Where::SO};
    // Never goes back: if "SN;" turns up after ST, `nextStep` stays 3, and the sections already
    // passed are not reported as missing later on.
    nextStep = std::max(nextStep, section + 1);
    sectionSeen[section] = true;
    where = kWhere[section];
}

void CSwdeReader::Impl::CloseOpenSection() {
    // The name comes from `where`, so the report has to be made before the state changes.
    if (SectionOpen())
        Report(SwdeReadCode::SectionNotClosed, {SectionName()});
    where = Where::Between;
}

void CSwdeReader::Impl::OpenSection(int section) {
    // A malformed section line is reported but still opens its section; otherwise every line in it
    // would be judged as lying outside.
    if (!HasShape(pl, 1))
        Report(SwdeReadCode::Syntax, {pl.keyword, std::string(kSectionNames[section]) + ";"});
    CloseOpenSection();
    if (section < nextStep)
        Report(SwdeReadCode::SectionOrder, {kSectionNames[section]});
    for (int k = nextStep; k < section; ++k)
        Report(SwdeReadCode::MissingSection, {kSectionNames[k]});
    EnterSection(section);
}

void CSwdeReader::Impl::CloseSection() {
    CheckEndShape("SX");
    if (!SectionOpen())
        return Report(SwdeReadCode::LineOutsideSection, {pl.keyword});
    where = Where::Between;
}

/// An end line: the plain word ("SX;", "X;") or the word with C and a checksum ("SXC,n;", "XC,n;").
void CSwdeReader::Impl::CheckEndShape(std::string_view plain) {
    bool isPlain = pl.keyword == plain;
    // HasShape is tested first, so fields[1] exists when it is read. "SXC,17;" passes, and "SXC,;"
    // fails because an empty number has no digits. The number itself is not compared with
    // anything.
    if (isPlain ? !HasShape(pl, 1) : !(HasShape(pl, 2) && IsDigits(pl.fields[1])))
        Report(SwdeReadCode::Syntax, {pl.keyword, std::string(plain) + (isPlain ? ";" : "C,n;")});
}

void CSwdeReader::Impl::ChecksumLine() {
    CloseOpenSection();
    for (int k = nextStep; k < kChecksumStep; ++k)
        Report(SwdeReadCode::MissingSection, {kSectionNames[k]});
    nextStep = kChecksumStep;
    where = Where::Done;
    std::string_view number = pl.fields.size() > 1 ? pl.fields[1] : std::string_view();
    // At most ten digits reach std::stoull, which fit the type, so it cannot throw. Anything else
    // becomes a value above 32 bits and is refused below, as is 4294967296, which has ten digits
    // but is one too large.
    unsigned long long value =
        IsDigits(number) && number.size() <= 10 ? std::stoull(std::string(number)) : ~0ull;
    if (!HasShape(pl, 2) || value > 0xFFFFFFFFull)
        return Report(SwdeReadCode::Syntax, {pl.keyword, "SWDEXC,n;"});
    hasChecksum = true;
    stated = static_cast<uint32_t>(value);
    // The sum already includes this line up to its comma, because FeedChecksum ran before
    // Dispatch.
    uint32_t computed = ~crc.reg;
    if (stated != computed)
        Report(SwdeReadCode::BadChecksum, {number, std::to_string(computed)});
}

void CSwdeReader::Impl::AfterChecksum() {
    if (textAfterReported)
        return;
    textAfterReported = true;
    Report(SwdeReadCode::TextAfterChecksum);
}

bool CSwdeReader::Impl::CheckCode(std::string_view code, std::string_view keyword, const char* form) {
    // Reports the problem itself, so callers only have to return on false and must not report it
    // again.
    if (IsCode(code))
        return true;
    Report(SwdeReadCode::Syntax, {keyword, form});
    return false;
}

void CSwdeReader::Impl::SnLine() {
    if (pl.keyword != "NS" && pl.keyword != "NU")
        return Report(SwdeReadCode::UnknownLine, {pl.keyword, "SN"});
    std::string_view name, value;
    const char* form = pl.keyword == "NS" ? "NS, NAME, value" : "NU, NAME, value";
    if (!SplitData(pl, name, value))
        return Report(SwdeReadCode::Syntax, {pl.keyword, form});
    if (!CheckCode(name, pl.keyword, form))
        return;
    sn.user = pl.keyword == "NU";
    sn.name.assign(name);
    // The value of an item in SN loses the blanks around it, whereas AttributeLine keeps an
    // attribute's value exactly as written.
    sn.value.assign(Trim(value));
    sn.line = lineNo;
    Hand(Item::SnItem);
}

void CSwdeReader::Impl::SpLine() {
    if (pl.keyword == "B")
        return AttributeDecl();
    if (pl.keyword == "W")
        return RelationDecl();
    Report(SwdeReadCode::UnknownLine, {pl.keyword, "SP"});
}

void CSwdeReader::Impl::AttributeDecl() {
    const char* generic = "B, NAME, TYPE,;";
    if (!pl.semicolon || pl.fields.size() < 3)
        return Report(SwdeReadCode::Syntax, {"B", generic});
    if (!CheckCode(pl.fields[1], "B", generic))
        return;
    int kind = FindAttrType(pl.fields[2]);
    if (kind == kSwdeUnknownType) {
        Report(SwdeReadCode::UnknownAttrType, {pl.fields[2], pl.fields[1]});
    } else {
        const AttrTypeForm& t = kAttrTypes[kind];
        // The count is tested first, which also makes `begin() + 3` a valid position. The extra
        // fields may be empty or whole numbers: "B, NAME, FL,10,2;" and "B, NAME, FL,,;" both
        // pass, "B, NAME, FL,x,;" does not.
        bool extrasOk = pl.fields.size() == 3 + t.extraFields &&
                        std::all_of(pl.fields.begin() + 3, pl.fields.end(),
                                    [](std::string_view f) { return f.empty() || IsDigits(f); });
        if (!extrasOk)
            Report(SwdeReadCode::Syntax, {"B", t.form});
    }
    // Handed on even when malformed, so that its uses do not repeat the problem.
    decl = SwdeDecl{false, std::string(pl.fields[1]), kind, lineNo};
    Hand(Item::Decl);
}

void CSwdeReader::Impl::RelationDecl() {
    if (!HasShape(pl, 2))
        Report(SwdeReadCode::Syntax, {"W", "W, NAME;"});
    // Too few fields ends this before CheckCode, so "W;" gets the one report made above and no
    // declaration is handed on. With a usable name, a wrong shape is reported and the declaration
    // still goes out.
    if (pl.fields.size() < 2 || !CheckCode(pl.fields[1], "W", "W, NAME;"))
        return;
    decl = SwdeDecl{true, std::string(pl.fields[1]), kSwdeUnknownType, lineNo};
    Hand(Item::Decl);
}

void CSwdeReader::Impl::StLine() {
    if (pl.keyword != "TD")
        return Report(SwdeReadCode::UnknownLine, {pl.keyword, "ST"});
    where = Where::TypeDef;
    // `type` is reused for every definition, so each field is set even when the line lacks it: a
    // missing name becomes empty and a missing or unknown base becomes -1.
    type.name.assign(pl.fields.size() > 1 ? pl.fields[1] : std::string_view());
    type.base = pl.fields.size() > 2 ? FindBase(pl.fields[2]) : -1;
    type.line = lineNo;
    type.attrs.clear();
    type.rels.clear();
    if (!HasShape(pl, 3) || type.base < 0)
        Report(SwdeReadCode::Syntax, {"TD", "TD, TYPE, BASE;"});
    // Without a usable name the definition is still read to its end, so that its member lines are
    // not reported as strays in ST. EndType then hands nothing on.
    typeNamed = CheckCode(type.name, "TD", "TD, TYPE, BASE;");
}

void CSwdeReader::Impl::TypeDefLine() {
    if (pl.keyword == "TP" || pl.keyword == "WR")
        return TypeMember(pl.keyword == "TP");
    if (pl.keyword == "X" || pl.keyword == "XC") {
        CheckEndShape("X");
        return EndType();
    }
    Report(SwdeReadCode::UnknownLine, {pl.keyword, "ST"});
}

void CSwdeReader::Impl::TypeMember(bool attribute) {
    const char* form = attribute ? "TP, ATTR;" : "WR, REL;";
    if (!HasShape(pl, 2))
        Report(SwdeReadCode::Syntax, {pl.keyword, form});
    if (pl.fields.size() < 2 || !CheckCode(pl.fields[1], pl.keyword, form))
        return;
    (attribute ? type.attrs : type.rels).push_back({std::string(pl.fields[1]), lineNo});
}

void CSwdeReader::Impl::EndType() {
    where = Where::ST;
    if (typeNamed)
        Hand(Item::TypeDef);
}

void CSwdeReader::Impl::SoLine() {
    if (FindBase(pl.keyword) >= 0)
        return StartRecord();
    Report(SwdeReadCode::UnknownLine, {pl.keyword, "SO"});
}

void CSwdeReader::Impl::RecordLine() {
    std::string_view kw = pl.keyword;
    if (kw == "X" || kw == "XC") {
        CheckEndShape("X");
        return EndRecord(kw, true);
    }
    if (kw == "D")
        return AttributeLine();
    if (kw == "WL" || kw == "WG")
        return RelationLine();
    static const char* const kGeometry[] = {"GL", "K", "P", "OAM", "OAD", "PZ", "GX"};
    if (FindWord(kw, kGeometry, 7) >= 0)
        return GeometryLine();
    Report(SwdeReadCode::UnknownLine, {kw, "SO"});
}

void CSwdeReader::Impl::StartRecord() {
    std::string form = std::string(pl.keyword) + ",,TYPE,ID,IDR,12;";
    // HasShape comes first because the later tests index the fields. "RO,,TYPE,ID,IDR,12;" has six
    // fields, the second of them empty; the contents of the second, fourth and fifth fields are
    // not tested here.
    bool wellFormed =
        HasShape(pl, 6) && IsCode(pl.fields[2]) && pl.fields[5].size() == 2 && IsDigits(pl.fields[5]);
    if (!wellFormed)
        Report(SwdeReadCode::Syntax, {pl.keyword, form});
    // Lets a line with too few fields still open a record, with empty texts for what is missing,
    // so that the lines after it are judged as a record's lines.
    auto field = [&](size_t i) { return i < pl.fields.size() ? pl.fields[i] : std::string_view(); };
    Recycle(rec.groups, spareGroups);
    Recycle(rec.attrs, spareAttrs);
    Recycle(rec.rels, spareRels);
    rec.base = static_cast<SwdeBase>(FindBase(pl.keyword));
    rec.type.assign(field(2));
    rec.ident.assign(field(3));
    rec.ident2.assign(field(4));
    rec.state.assign(field(5));
    rec.wellFormed = wellFormed;
    rec.line = lineNo;
    // Together with `rec.line` this is what SeekRecord needs to read the record again later.
    rec.offset = line.offset;
    rec.closed = false;
    // `rec.point` keeps the coordinates of an earlier record until a point line replaces them, so
    // it may be read only when `hasPoint` is true.
    rec.hasPoint = false;
    rs = RecordState{};
    where = Where::Record;
}

void CSwdeReader::Impl::EndRecord(std::string_view keyword, bool closed) {
    // Reports a group still open while the record's state is at hand; `keyword` names the line
    // that cut it short and is empty at the end of the input.
    LeaveGeometry(keyword);
    rec.closed = closed;
    where = Where::SO;
    Hand(Item::Record);
}

void CSwdeReader::Impl::EnterPart(int part, std::string_view keyword) {
    if (part < rs.part && !rs.orderFault) {
        Report(SwdeReadCode::RecordOrder, {keyword});
        rs.orderFault = true;
    }
    // The furthest part reached is kept. With attributes after relations, `part` stays 2 when the
    // "D" line comes; the line is reported once and its value is still stored.
    rs.part = std::max(rs.part, part);
}

void CSwdeReader::Impl::LeaveGeometry(std::string_view keyword) {
    if (rs.geo == Geo::Outside)
        return;
    GeometryFault(keyword, "the geometry group is not closed by \"GX;\"");
    rs.geo = Geo::Outside;
}

void CSwdeReader::Impl::GeometryFault(std::string_view keyword, std::string_view detail) {
    if (rs.geometryFault) // one geometry problem per record; the rest usually follows from it
        return;
    rs.geometryFault = true;
    Report(SwdeReadCode::GeometryOrder, {keyword, detail});
}

void CSwdeReader::Impl::GeometryLine() {
    EnterPart(0, pl.keyword);
    bool wellFormed = GeometrySyntax(); // a malformed line still moves the geometry on
    bool areaOnly = pl.keyword == "K" || pl.keyword == "PZ";
    SwdeBase base = rec.base;
    // RD records take no geometry, RP records only "P", and RL records everything except "K" and
    // "PZ", which belong to areas.
    if (base == SwdeBase::RD || (base == SwdeBase::RP && pl.keyword != "P") ||
        (base == SwdeBase::RL && areaOnly)) {
        if (!rs.geometryFault)
            Report(SwdeReadCode::GeometryNotAllowed, {pl.keyword, SwdeBaseName(base)});
        // Also silences GeometryFault for the rest of the record. The line returns without
        // touching the group state, so nothing of it is stored.
        rs.geometryFault = true;
        return;
    }
    if (base != SwdeBase::RP)
        return ContourLine(wellFormed);
    // Counts malformed lines as well. Only the first point line can set the record's point; later
    // ones are reported and dropped.
    if (++rs.pointLines > 1)
        return GeometryFault(pl.keyword, "a point record holds one point line");
    PointLine(wellFormed);
}

bool CSwdeReader::Impl::GeometrySyntax() {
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
        auto coord = [&](std::string_view f) {
            return IsNumber(f) || (f.empty() && rec.base == SwdeBase::RP);
        };
        // Five fields with "G" in the second: "P, G, 10,20,;" is complete, its height empty. The
        // shape test must stay first, as the others index the fields.
        ok = HasShape(pl, 5) && pl.fields[1] == "G" && coord(pl.fields[2]) && coord(pl.fields[3]) &&
             (pl.fields[4].empty() || IsNumber(pl.fields[4]));
        form = "P, G, x,y,z;";
    }
    if (!ok)
        Report(SwdeReadCode::Syntax, {kw, form});
    return ok;
}

namespace {

/// The point of the current "P" line; the caller has checked its syntax.
SwdePoint PointOf(const ParsedLine& pl, size_t lineNo) {
    // An empty coordinate becomes NaN, which compares false with every number. It can occur only
    // in point records, since GeometrySyntax refuses empty coordinates for lines and areas.
    auto coord = [](std::string_view f) {
        return f.empty() ? std::numeric_limits<double>::quiet_NaN() : ToNumber(f);
    };
    SwdePoint p;
    p.x = coord(pl.fields[2]);
    p.y = coord(pl.fields[3]);
    p.hasZ = !pl.fields[4].empty();
    p.z = p.hasZ ? ToNumber(pl.fields[4]) : 0;
    p.line = lineNo;
    return p;
}

} // namespace

void CSwdeReader::Impl::PointLine(bool wellFormed) {
    if (!wellFormed)
        return;
    rec.point = PointOf(pl, lineNo);
    rec.hasPoint = true;
}

SwdeGroup& CSwdeReader::Impl::OpenGroup(SwdeGroupKind kind) {
    SwdeGroup& group = Reuse(rec.groups, spareGroups);
    group.kind = kind;
    group.line = lineNo;
    // The group may come from an earlier record; clearing drops its vertices but keeps their
    // storage for the new ones.
    group.vertices.clear();
    return group;
}

void CSwdeReader::Impl::ContourLine(bool wellFormed) {
    std::string_view kw = pl.keyword;
    bool area = rec.base == SwdeBase::RO;
    if (kw == "GL") {
        // The new group is opened in spite of the fault, so the points that follow do not run into
        // the contour before it.
        if (rs.geo != Geo::Outside)
            GeometryFault(kw, "the previous group is not closed by \"GX;\"");
        OpenGroup(area ? SwdeGroupKind::Outer : SwdeGroupKind::Line);
        rs.geo = Geo::AfterGL;
        rs.afterPoint = false;
        return;
    }
    if (kw == "P") {
        if (rs.geo == Geo::Outside)
            GeometryFault(kw, "point line outside a \"GL;\" ... \"GX;\" group");
        else if (area && rs.geo == Geo::AfterGL)
            GeometryFault(kw, "\"GL;\" must be followed by \"K,+;\" or \"K,-;\"");
        else if (rs.geo == Geo::AfterPZ)
            GeometryFault(kw, "point line after \"PZ;\"");
        // A vertex needs a group to go into. Besides a point outside any group, this covers a "K"
        // line without "GL;", which sets AfterK although no group has been opened yet.
        if (rs.geo == Geo::Outside || rec.groups.empty())
            OpenGroup(area ? SwdeGroupKind::Outer : SwdeGroupKind::Line);
        rs.geo = Geo::InPoints;
        rs.afterPoint = true;
        rs.pointKept = wellFormed;
        if (wellFormed)
            rec.groups.back().vertices.push_back({PointOf(pl, lineNo), SwdeArc::None, 0});
        return;
    }
    if (kw == "OAM" || kw == "OAD") {
        if (!rs.afterPoint) {
            // `afterPoint` is cleared after each arc line, so a second arc line for the same point
            // is also a fault.
            GeometryFault(kw, "an arc line must follow a point line");
        } else if (wellFormed && rs.pointKept) {
            // `pointKept` ensures that the last vertex comes from the point line just read. Had
            // that line been malformed, the arc would otherwise be attached to the vertex before
            // it.
            SwdeVertex& v = rec.groups.back().vertices.back();
            v.arc = kw == "OAM" ? SwdeArc::Minor : SwdeArc::Major;
            v.radius = ToNumber(pl.fields[1]);
        }
    }
    if (kw == "K") {
        // The group's kind changes only directly after "GL;", when the last group is certain to be
        // the open one. A "K" line elsewhere is reported and leaves the kinds alone.
        if (rs.geo != Geo::AfterGL)
            GeometryFault(kw, "a contour line must follow \"GL;\"");
        else if (wellFormed)
            rec.groups.back().kind = pl.fields[1] == "-" ? SwdeGroupKind::Inner : SwdeGroupKind::Outer;
        rs.geo = Geo::AfterK;
    }
    if (kw == "PZ") {
        // "PZ;" directly after "K" is accepted too, so a contour may reach the caller without any
        // vertices.
        if (rs.geo != Geo::AfterK && rs.geo != Geo::InPoints)
            GeometryFault(kw, "\"PZ;\" closes a contour after its points");
        rs.geo = Geo::AfterPZ;
    }
    rs.afterPoint = false;
    if (kw == "GX")
        GroupEnd();
}

void CSwdeReader::Impl::GroupEnd() {
    if (rs.geo == Geo::Outside)
        GeometryFault("GX", "no \"GL;\" group is open");
    else if (rec.base == SwdeBase::RO && rs.geo != Geo::AfterPZ)
        GeometryFault("GX", "the contour is not closed by \"PZ;\"");
    rs.geo = Geo::Outside;
}

void CSwdeReader::Impl::AttributeLine() {
    std::string_view name, rest;
    const char* form = "D, NAME, D,value";
    size_t comma = std::string_view::npos;
    if (SplitData(pl, name, rest))
        comma = rest.find(',');
    // Covers both a missing comma and a type word other than "D". The npos test has to come first,
    // because otherwise `substr` would take the whole rest as the type word.
    if (comma == std::string_view::npos || Trim(rest.substr(0, comma)) != "D")
        return Report(SwdeReadCode::Syntax, {"D", form});
    if (!CheckCode(name, "D", form))
        return;
    // Done only once the line is known to be well-formed, so a malformed "D" line leaves an open
    // group and the part order as they were.
    LeaveGeometry("D");
    EnterPart(1, "D");
    SwdeAttrValue& attr = Reuse(rec.attrs, spareAttrs);
    attr.name.assign(name);
    attr.value.assign(rest.substr(comma + 1));
    attr.line = lineNo;
}

void CSwdeReader::Impl::RelationLine() {
    bool local = pl.keyword == "WL";
    const char* form = local ? "WL, NAME, id;" : "WG, NAME, id1, id2;";
    // A local relation needs a non-empty identifier. For "WG" four fields are enough, and either
    // identifier may be empty.
    bool ok = local ? HasShape(pl, 3) && !pl.fields[2].empty() : HasShape(pl, 4);
    if (!ok)
        return Report(SwdeReadCode::Syntax, {pl.keyword, form});
    if (!CheckCode(pl.fields[1], pl.keyword, form))
        return;
    LeaveGeometry(pl.keyword);
    EnterPart(2, pl.keyword);
    SwdeRelation& rel = Reuse(rec.rels, spareRels);
    rel.global = !local;
    rel.name.assign(pl.fields[1]);
    rel.id1.assign(pl.fields[2]);
    // Set for local relations too, because a reused element may still carry the second identifier
    // of an earlier global one.
    rel.id2.assign(local ? std::string_view() : pl.fields[3]);
    rel.line = lineNo;
}

void CSwdeReader::Impl::Finish() {
    finished = true;
    if (lineNo == 0)
        return Report(SwdeReadCode::BadHeader, {}, 1);
    if (where == Where::Done)
        return;
    if (SectionOpen()) {
        // With a section open, only the early end is reported; the sections that would have
        // followed are not listed as missing.
        Report(SwdeReadCode::UnexpectedEnd, {SectionName()});
    } else {
        for (int k = nextStep; k < kChecksumStep; ++k)
            Report(SwdeReadCode::MissingSection, {kSectionNames[k]});
    }
    Report(SwdeReadCode::MissingChecksum);
    // What was open is handed on as read so far.
    if (where == Where::Record)
        EndRecord("", false);
    else if (where == Where::TypeDef)
        EndType();
}

CSwdeReader::CSwdeReader(CSwdeLineSource source, ProblemSink sink)
    : impl(std::make_unique<Impl>(std::move(source), std::move(sink))) {}
CSwdeReader::~CSwdeReader() = default;

CSwdeReader::Item CSwdeReader::Next() {
    return impl->Next();
}

bool CSwdeReader::SeekRecord(uint64_t offset, size_t line) {
    // If the source cannot move, the reader's state is left as it was.
    if (!impl->source.SeekTo(offset, line))
        return false;
    Impl& r = *impl;
    // Drops an item or repeated line still pending from the old place, and clears `finished` so
    // that reading can go on after the end was reached. The checksum is not wound back, so it no
    // longer describes the file after a seek.
    r.again = r.hasItem = r.finished = false;
    r.lineNo = line > 0 ? line - 1 : 0;
    r.where = Where::SO;
    // All sections count as passed: a line after the end of SO is reported as outside a section
    // instead of opening one.
    r.nextStep = 4;
    r.sectionSeen[3] = true;
    return true;
}
const SwdeSnItem& CSwdeReader::SnItem() const {
    return impl->sn;
}
const SwdeDecl& CSwdeReader::Decl() const {
    return impl->decl;
}
const SwdeTypeDef& CSwdeReader::TypeDef() const {
    return impl->type;
}
// One record object serves the whole read and later calls of Next refill it, so a caller that
// wants to keep a record must copy it. The same holds for the item, declaration and type above.
const SwdeRecord& CSwdeReader::Record() const {
    return impl->rec;
}
bool CSwdeReader::SectionSeen(int section) const {
    return section >= 0 && section < 4 && impl->sectionSeen[section];
}
size_t CSwdeReader::LineCount() const {
    return impl->lineNo;
}
bool CSwdeReader::ReadFailed() const {
    return impl->source.ReadFailed();
}
bool CSwdeReader::HasChecksum() const {
    return impl->hasChecksum;
}
// Stays 0 until a well-formed checksum line has been read; HasChecksum tells a stated 0 from none.
uint32_t CSwdeReader::StatedChecksum() const {
    return impl->stated;
}
// Covers the lines read so far. A reader without a sink does not feed its ordinary lines to the
// checksum, so the value means something only when a sink was given.
uint32_t CSwdeReader::ComputedChecksum() const {
    return ~impl->crc.reg;
}

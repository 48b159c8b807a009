// swde-check's checks over the reader's items: the declarations of SP and ST gathered as they come, each
// record judged against them when the reader hands it on, its identifiers and relations given to the
// identifier index and its geometry to the shape checks, and the records counted by type.
#include "SwdeChecker.h"

#include "SwdeFindings.h"
#include "SwdeIdentIndex.h"
#include "SwdeShapeCheck.h"
#include "reader/SwdeLineSyntax.h"

#include <algorithm>
#include <istream>
#include <string>
#include <unordered_map>
#include <unordered_set>

using namespace swdesyntax;

namespace {

using C = SwdeCheckCode;
// A table row. The code is kept beside its text only so that CheckCodesInOrder can compare it with
// the row's position.
struct CheckCodeDef {
    SwdeCheckCode code;
    SwdeCodeInfo info;
};
// The flag is true for an error and false for a warning. %1, %2 and so on take the arguments of
// Report in their order, so a changed text must be matched at its call: AttrNotListed is reported
// with {name, rec.type}, giving %1 the attribute and %2 the object type.
constexpr CheckCodeDef kCheckCodes[] = {
    {C::DuplicateDecl, {"duplicate-declaration", false, "%1 %2 is declared more than once in SP"}},
    {C::DuplicateType, {"duplicate-type", true, "object type %1 is defined more than once in ST"}},
    {C::UndeclaredAttr, {"undeclared-attribute", true, "attribute %1 is not declared in SP"}},
    {C::UndeclaredRel, {"undeclared-relation", true, "relation %1 is not declared in SP"}},
    {C::AttrNotListed, {"attribute-not-listed", true, "attribute %1 is not listed for object type %2 in ST"}},
    {C::RelNotListed, {"relation-not-listed", true, "relation %1 is not listed for object type %2 in ST"}},
    {C::UnknownObjectType, {"unknown-object-type", true, "object type %1 is not defined in ST"}},
    {C::BaseMismatch, {"base-mismatch", true, "record base %1 differs from base %2 of object type %3 in ST"}},
    {C::FewPoints, {"few-points", false, "line has only %1 point(s)"}},
    {C::NoGeometry, {"no-geometry", false, "%1 record of object type %2 has no geometry"}},
    {C::EmptyId, {"empty-identifier", false, "record of object type %1 has no identifier"}},
    {C::ValueType, {"value-type", false, "value \"%1\" of attribute %2 does not fit its type %3"}},
    {C::LongCode, {"long-code", false, "code %1 is longer than 32 characters"}},
    {C::LongValue, {"long-value", false, "value of attribute %1 is longer than 255 characters"}},
    {C::DuplicateIdent,
     {"duplicate-identifier", true,
      "record of object type %1 repeats the identifiers \"%2\", \"%3\" of line %4"}},
    {C::MissingTarget,
     {"missing-target", true, "relation %1 points at \"%2\", the identifier of no record in the file"}},
    {C::EmptyGlobalRef, {"empty-global-reference", true, "global relation %1 has an empty %2"}},
    {C::FewDistinctPoints, {"few-distinct-points", true, "contour has only %1 distinct point(s)"}},
    {C::SelfIntersection, {"self-intersection", true, "contour intersects itself at %1, %2"}},
    {C::InnerOutside,
     {"inner-outside", true, "inner contour (K,-) is not inside an outer contour of its record"}},
    {C::OuterOverlap, {"outer-overlap", true, "outer contour overlaps the outer contour of line %1"}},
    {C::RepeatedVertex, {"repeated-vertex", false, "point %1, %2 repeats the point before it"}},
    {C::OutOfRange, {"out-of-range", false, "point %1, %2 lies outside %3 (%4)"}},
};
// Evaluated at compile time: row i must carry the code with value i, and the number of rows must
// equal Count. SwdeCheckCodeInfo indexes the table by code without searching, so a swapped or
// forgotten row would otherwise give findings the wrong name and severity.
constexpr bool CheckCodesInOrder() {
    for (size_t i = 0; i < sizeof(kCheckCodes) / sizeof(kCheckCodes[0]); ++i)
        if (static_cast<size_t>(kCheckCodes[i].code) != i)
            return false;
    return sizeof(kCheckCodes) / sizeof(kCheckCodes[0]) == static_cast<size_t>(SwdeCheckCode::Count);
}
static_assert(CheckCodesInOrder(), "one entry per finding kind, in the order of the kinds");
// Returned for a value outside the enumeration, so that the lookup never reads past the table.
constexpr SwdeCodeInfo kNoCode = {"", false, ""};

// Both limits are inclusive and count bytes: a code of 32 passes, one of 33 is reported.
constexpr size_t kMaxCode = 32;
constexpr size_t kMaxValue = 255;

/// The number of `width` digits at `pos`, or -1.
int NumberAt(std::string_view s, size_t pos, size_t width) {
    // A text that is too short gives -1 like a non-digit does, so callers may ask for any position
    // before they check the length.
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

// The length is tested before s[4] and s[7] are read. Month and day are ranged independently of
// each other, so 2024.02.31 fits while 2024.13.01 and 2024.2.1 do not.
bool IsDate(std::string_view s) { // YYYY.MM.DD
    int month = NumberAt(s, 5, 2), day = NumberAt(s, 8, 2);
    return s.size() == 10 && NumberAt(s, 0, 4) >= 0 && s[4] == '.' && s[7] == '.' && month >= 1 &&
           month <= 12 && day >= 1 && day <= 31;
}

// Accepts 00:00:00 to 23:59:59; 24:00:00 and 23:59:60 are refused. As in IsDate, the length test
// guards the direct reads of the separators.
bool IsTime(std::string_view s) { // hh:mm:ss
    int h = NumberAt(s, 0, 2), m = NumberAt(s, 3, 2), sec = NumberAt(s, 6, 2);
    return s.size() == 8 && s[2] == ':' && s[5] == ':' && h >= 0 && h <= 23 && m >= 0 && m <= 59 &&
           sec >= 0 && sec <= 59;
}

// 19 is 10 for the date, 1 for the dash and 8 for the time. The length must be tested first, as
// substr(11) throws on a text shorter than 11.
bool IsDateTime(std::string_view s) { // YYYY.MM.DD-hh:mm:ss
    return s.size() == 19 && s[10] == '-' && IsDate(s.substr(0, 10)) && IsTime(s.substr(11));
}

bool ValueFitsType(std::string_view value, int type) {
    switch (type) {
    case kSwdeWordFL:
        return IsNumber(value);
    case kSwdeWordNO:
        return IsInteger(value);
    case kSwdeWordDN:
        return IsDate(value);
    case kSwdeWordHR:
        return IsTime(value);
    case kSwdeWordDH:
        return IsDateTime(value);
    // Types without a case here put no demand on the spelling, so any value fits them.
    default:
        return true;
    }
}

struct TypeDef {
    std::string name;
    // Negative means that no base is known, and LookUpRecordType then skips the comparison.
    int base = -1;
    std::unordered_set<std::string> attrs, rels; // folded codes
};

// Type and base together identify a tally: one object type used by both RP and RL records has two
// of them.
struct TypeTally {
    std::string type;
    SwdeBase base;
    size_t records;
};

} // namespace

const SwdeCodeInfo& SwdeCheckCodeInfo(SwdeCheckCode code) {
    auto i = static_cast<size_t>(code);
    return i < static_cast<size_t>(SwdeCheckCode::Count) ? kCheckCodes[i].info : kNoCode;
}

// Callers pass the text as it stands in the file; each argument is turned into display text here,
// once, before it enters the message.
void CSwdeFindings::Report(SwdeCheckCode code, size_t line, std::initializer_list<std::string_view> args) {
    std::vector<std::string> shown;
    for (std::string_view a : args)
        shown.push_back(SwdeDisplayText(a));
    Emit(SwdeCheckCodeInfo(code), line, shown);
}

// The same path for problems the reader finds, with name, severity and text taken from the
// reader's own table. Both kinds thus share the counters and the sink.
void CSwdeFindings::Report(const SwdeReadProblem& problem) {
    std::vector<std::string> shown;
    for (const std::string& a : problem.args)
        shown.push_back(SwdeDisplayText(a));
    Emit(SwdeReadCodeInfo(problem.code), problem.line, shown);
}

void CSwdeFindings::Emit(const SwdeCodeInfo& info, size_t line, const std::vector<std::string>& shown) {
    // Counted before the sink is asked, so the totals hold without a sink and whatever the sink
    // does with the finding.
    ++(info.error ? errors : warnings);
    if (sink)
        sink(SwdeFinding{info.name, info.error, line, SwdeFormatMessage(info.text, shown)});
}

struct CSwdeChecker::Impl {
    Impl(SwdeFindingSink sink, SwdeCheckOptions opts)
        : findings(std::move(sink)), options(opts), idents(findings), shapes(findings) {}

    // Must stay declared before idents and shapes: members are built in this order, and both are
    // constructed with it.
    CSwdeFindings findings;
    SwdeCheckOptions options;
    CSwdeIdentIndex idents;
    CSwdeShapeCheck shapes;
    // Null until Check runs, which is why the accessors test it. It is kept after the check, as
    // the line count and checksums are read from it.
    std::unique_ptr<CSwdeReader> reader;

    // Declarations: folded code -> attribute type (relations: kSwdeUnknownType) and object types.
    std::unordered_map<std::string, int> attrs, rels;
    std::unordered_map<std::string, TypeDef> types;

    // Counts.
    std::array<size_t, 4> baseCounts{};
    // In order of first appearance, which is also the order of the summary; tallyIndex maps a
    // folded type and base to a position here.
    std::vector<TypeTally> tallies;
    std::unordered_map<std::string, size_t> tallyIndex;
    // Overwritten by each call of Tally and CheckUse, so nothing may rely on its content across
    // those calls.
    std::string key; // scratch for folded codes

    bool Check(CSwdeLineSource source);
    // Uses the reader without a test, so it may be called only once Check has created it. Section
    // 1 is SP and section 2 is ST.
    bool Seen(int section) const { return reader->SectionSeen(section); }
    void CheckCodeLength(std::string_view code, size_t line);
    void SnItem(const SwdeSnItem& item);
    void Decl(const SwdeDecl& decl);
    void TypeDefItem(const SwdeTypeDef& def);
    void Record(const SwdeRecord& rec);
    const TypeDef* LookUpRecordType(const SwdeRecord& rec);
    void Tally(SwdeBase base, std::string_view type);
    void CheckGeometryPresence(const SwdeRecord& rec);
    void CheckAttributes(const SwdeRecord& rec, const TypeDef* def);
    void CheckRelations(const SwdeRecord& rec, const TypeDef* def);
    const int* CheckUse(std::string_view name, bool attribute, const SwdeRecord& rec, const TypeDef* def,
                        size_t line);
};

// Pulls items until End and judges each against the declarations gathered so far. The result tells
// whether the input could be read, not whether it is valid: a file full of errors still gives
// true. Nothing is reset, so a second call would add to the declarations and counts of the first;
// use one checker per file.
bool CSwdeChecker::Impl::Check(CSwdeLineSource source) {
    reader = std::make_unique<CSwdeReader>(std::move(source),
                                           [this](const SwdeReadProblem& p) { findings.Report(p); });
    for (;;) {
        switch (reader->Next()) {
        case CSwdeReader::Item::SnItem:
            SnItem(reader->SnItem());
            break;
        case CSwdeReader::Item::Decl:
            Decl(reader->Decl());
            break;
        case CSwdeReader::Item::TypeDef:
            TypeDefItem(reader->TypeDef());
            break;
        case CSwdeReader::Item::Record:
            Record(reader->Record());
            break;
        case CSwdeReader::Item::End:
            // Only now are all identifiers known: a relation may point at a record that comes
            // later in the file, so a missing target cannot be settled earlier.
            if (options.identifiers)
                idents.Finish();
            return !reader->ReadFailed();
        }
    }
}

void CSwdeChecker::Impl::CheckCodeLength(std::string_view code, size_t line) {
    if (code.size() > kMaxCode)
        findings.Report(SwdeCheckCode::LongCode, line, {code});
}

void CSwdeChecker::Impl::SnItem(const SwdeSnItem& item) {
    CheckCodeLength(item.name, item.line);
    // Passed on whatever options.geometry says; that option is consulted only for records.
    if (!item.user)
        shapes.SnItem(item.name, item.value);
}

void CSwdeChecker::Impl::Decl(const SwdeDecl& decl) {
    CheckCodeLength(decl.name, decl.line);
    auto& table = decl.relation ? rels : attrs;
    // emplace keeps the first entry, so after a duplicate the first declared type goes on judging
    // values. Attributes and relations have tables of their own, and the same code in both is no
    // duplicate.
    if (!table.emplace(SwdeFoldCase(decl.name), decl.type).second)
        findings.Report(SwdeCheckCode::DuplicateDecl, decl.line,
                        {decl.relation ? "relation" : "attribute", decl.name});
}

void CSwdeChecker::Impl::TypeDefItem(const SwdeTypeDef& def) {
    CheckCodeLength(def.name, def.line);
    // For a repeated type `it` is the earlier entry: its name and base stay, while the members
    // below are added to its lists. Records may then use what either definition lists.
    auto [it, added] = types.try_emplace(SwdeFoldCase(def.name));
    if (!added)
        findings.Report(SwdeCheckCode::DuplicateType, def.line, {def.name});
    else
        it->second = TypeDef{def.name, def.base, {}, {}};
    for (bool attribute : {true, false}) {
        for (const SwdeNamedLine& member : attribute ? def.attrs : def.rels) {
            CheckCodeLength(member.name, member.line);
            std::string folded = SwdeFoldCase(member.name);
            const auto& declared = attribute ? attrs : rels;
            // Without an SP section seen by now, every member would count as undeclared, so the
            // test is skipped. The member is listed either way, which keeps the check of records
            // against ST working.
            if (Seen(1) && declared.count(folded) == 0)
                findings.Report(attribute ? SwdeCheckCode::UndeclaredAttr : SwdeCheckCode::UndeclaredRel,
                                member.line, {member.name});
            (attribute ? it->second.attrs : it->second.rels).insert(std::move(folded));
        }
    }
}

void CSwdeChecker::Impl::Record(const SwdeRecord& rec) {
    const TypeDef* def = nullptr;
    // A malformed record skips the checks of its type and identifier and keeps a null def. It is
    // still counted, and its attributes and relations are still compared with SP.
    if (rec.wellFormed) {
        CheckCodeLength(rec.type, rec.line);
        if (rec.ident.empty())
            findings.Report(SwdeCheckCode::EmptyId, rec.line, {rec.type});
        def = LookUpRecordType(rec);
    }
    // Counted under the spelling of ST when the type is known there, as the records may differ in case.
    Tally(rec.base, def ? std::string_view(def->name) : std::string_view(rec.type));
    CheckGeometryPresence(rec);
    CheckAttributes(rec, def);
    CheckRelations(rec, def);
    if (options.identifiers)
        idents.Record(rec);
    if (options.geometry)
        shapes.Record(rec);
}

const TypeDef* CSwdeChecker::Impl::LookUpRecordType(const SwdeRecord& rec) {
    if (!Seen(2)) // without an ST section there is nothing to compare with
        return nullptr;
    auto it = types.find(SwdeFoldCase(rec.type));
    if (it == types.end()) {
        findings.Report(SwdeCheckCode::UnknownObjectType, rec.line, {rec.type});
        return nullptr;
    }
    const TypeDef* def = &it->second;
    // A wrong base is reported, but the definition is returned all the same, so that the record's
    // attributes and relations are still checked against the type's lists.
    if (def->base >= 0 && def->base != static_cast<int>(rec.base))
        findings.Report(SwdeCheckCode::BaseMismatch, rec.line,
                        {SwdeBaseName(rec.base), SwdeBaseName(static_cast<SwdeBase>(def->base)), rec.type});
    return def;
}

// Called exactly once per record, which makes the base counts add up to the number of records.
void CSwdeChecker::Impl::Tally(SwdeBase base, std::string_view type) {
    ++baseCounts[static_cast<size_t>(base)];
    key = SwdeFoldCase(type);
    key += ',';
    key += SwdeBaseName(base);
    // tallies.size() is the position the new tally is about to take: with two tallies a new key
    // gets index 2, and the push_back right after fills it. The two steps must stay together.
    auto [it, added] = tallyIndex.try_emplace(key, tallies.size());
    if (added)
        tallies.push_back({std::string(type), base, 0});
    ++tallies[it->second].records;
}

void CSwdeChecker::Impl::CheckGeometryPresence(const SwdeRecord& rec) {
    // RD records may lack geometry; the other bases need a point or at least one group.
    if (rec.base != SwdeBase::RD && !rec.hasPoint && rec.groups.empty())
        findings.Report(SwdeCheckCode::NoGeometry, rec.line, {SwdeBaseName(rec.base), rec.type});
    // Applies to each line group by itself. A group with no or one vertex still counts as geometry
    // above, so such a record gets this warning and not NoGeometry.
    for (const SwdeGroup& group : rec.groups)
        if (group.kind == SwdeGroupKind::Line && group.vertices.size() < 2)
            findings.Report(SwdeCheckCode::FewPoints, group.line, {std::to_string(group.vertices.size())});
}

void CSwdeChecker::Impl::CheckAttributes(const SwdeRecord& rec, const TypeDef* def) {
    for (const SwdeAttrValue& attr : rec.attrs) {
        CheckCodeLength(attr.name, attr.line);
        // The length is that of the value as written, blanks included, while the type test below
        // uses the trimmed text.
        if (attr.value.size() > kMaxValue)
            findings.Report(SwdeCheckCode::LongValue, attr.line, {attr.name});
        const int* type = CheckUse(attr.name, true, rec, def, attr.line);
        std::string_view trimmed = Trim(attr.value);
        // Judged only when SP declares the attribute with a known type. A blank value fits every
        // type; " 12 " is judged as "12".
        if (type && *type != kSwdeUnknownType && !trimmed.empty() && !ValueFitsType(trimmed, *type))
            findings.Report(SwdeCheckCode::ValueType, attr.line,
                            {trimmed, attr.name, SwdeAttrTypeName(*type)});
    }
}

// The result of CheckUse is dropped, as a relation has no value type to test; only its findings
// matter.
void CSwdeChecker::Impl::CheckRelations(const SwdeRecord& rec, const TypeDef* def) {
    for (const SwdeRelation& rel : rec.rels) {
        CheckCodeLength(rel.name, rel.line);
        (void)CheckUse(rel.name, false, rec, def, rel.line);
    }
}

/// Checks that an attribute or relation of the record is declared in SP and listed for the record's type
/// in ST; returns the declaration's attribute type when SP declares it.
const int* CSwdeChecker::Impl::CheckUse(std::string_view name, bool attribute, const SwdeRecord& rec,
                                        const TypeDef* def, size_t line) {
    key = SwdeFoldCase(name);
    const auto& declared = attribute ? attrs : rels;
    auto it = declared.find(key);
    // An undeclared name ends here, so one use is not reported a second time as missing from the
    // type's list.
    if (Seen(1) && it == declared.end()) {
        findings.Report(attribute ? SwdeCheckCode::UndeclaredAttr : SwdeCheckCode::UndeclaredRel, line,
                        {name});
        return nullptr;
    }
    // Null when the record is malformed, its type is unknown or no ST was seen; the list check is
    // then left out.
    const auto* listed = def ? (attribute ? &def->attrs : &def->rels) : nullptr;
    if (listed && listed->count(key) == 0)
        findings.Report(attribute ? SwdeCheckCode::AttrNotListed : SwdeCheckCode::RelNotListed, line,
                        {name, rec.type});
    // An attribute missing from the type's list still returns its declared type, so its value is
    // checked too. The pointer leads into the declaration table, whose entries are not removed.
    return it == declared.end() ? nullptr : &it->second;
}

CSwdeChecker::CSwdeChecker(SwdeFindingSink sink, SwdeCheckOptions options)
    : impl(std::make_unique<Impl>(std::move(sink), options)) {}
// Defined here, where Impl is a complete type, as unique_ptr needs that to delete it.
CSwdeChecker::~CSwdeChecker() = default;

bool CSwdeChecker::Check(CSwdeLineSource source) {
    return impl->Check(std::move(source));
}
size_t CSwdeChecker::ErrorCount() const {
    return impl->findings.Errors();
}
size_t CSwdeChecker::WarningCount() const {
    return impl->findings.Warnings();
}
size_t CSwdeChecker::LineCount() const {
    return impl->reader ? impl->reader->LineCount() : 0;
}
std::array<size_t, 4> CSwdeChecker::BaseCounts() const {
    return impl->baseCounts;
}
bool CSwdeChecker::HasChecksum() const {
    return impl->reader && impl->reader->HasChecksum();
}
// Gives 0 before Check as well, so ask HasChecksum first to tell whether a value was stated.
uint32_t CSwdeChecker::StatedChecksum() const {
    return impl->reader ? impl->reader->StatedChecksum() : 0;
}
uint32_t CSwdeChecker::ComputedChecksum() const {
    return impl->reader ? impl->reader->ComputedChecksum() : 0;
}

size_t CSwdeChecker::RecordCount() const {
    const auto& c = impl->baseCounts;
    return c[0] + c[1] + c[2] + c[3];
}

// Tallies keep the spelling of the file; the conversion to display text happens only here, on the
// copies handed out.
std::vector<SwdeTypeCount> CSwdeChecker::TypeCounts() const {
    std::vector<SwdeTypeCount> out;
    for (const TypeTally& t : impl->tallies)
        out.push_back({SwdeDisplayText(t.type), SwdeBaseName(t.base), t.records});
    return out;
}

// The result is that of Check, false when reading failed; verdict and counts are then asked from
// `checker`.
bool SwdeCheckStream(std::istream& in, CSwdeChecker& checker) {
    return checker.Check(CSwdeLineSource::FromStream(in));
}

// Texts of the reader: the table of its problems, the display of ISO-8859-2 fields, the folding of codes
// and the filling of message patterns.
#include "SwdeReader.h"

#include "common/SwdeText.h"
#include "swde20/legacy.h"

#include <cstdio>

namespace {

using C = SwdeReadCode;
struct ReadCodeDef {
    SwdeReadCode code;
    SwdeCodeInfo info;
};
// SwdeFormatMessage fills the %1 and %2, and a text may use one of them twice: with the argument
// SN the section-start-missing text reads: section SN does not begin with its line "SN;".
constexpr ReadCodeDef kReadCodes[] = {
    {C::BadHeader,
     {"bad-header", true, "the file does not begin with the header line \"SWDE.w.2.00.(C) GUGiK 2000;\""}},
    {C::ControlChar, {"control-char", true, "control character 0x%1 in column %2"}},
    {C::NonIsoByte, {"non-iso-byte", false, "byte 0x%1 in column %2 is not an ISO-8859-2 character"}},
    {C::LoneCr,
     {"lone-cr", true, "CR without LF in column %1: a reader that ends lines at CR sees two lines here"}},
    {C::CrLineEnds,
     {"cr-line-ends", true, "lines end in CR alone; SWDE files end their lines in CR LF or LF"}},
    {C::LineTooLong, {"line-too-long", true, "line is longer than %1 characters; it was not read"}},
    {C::MergedLines, {"merged-lines", true, "a line end is missing: a %1 line begins in column %2"}},
    {C::Syntax, {"syntax", true, "malformed %1 line, expected \"%2\""}},
    {C::UnknownLine, {"unknown-line", true, "unexpected %1 line in section %2"}},
    {C::LineOutsideSection, {"outside-section", true, "%1 line outside any section"}},
    {C::MissingSection, {"missing-section", true, "section %1 is missing"}},
    {C::SectionStartMissing,
     {"section-start-missing", true, "section %1 does not begin with its line \"%1;\""}},
    {C::SectionOrder, {"section-order", true, "section %1 is out of order or repeated"}},
    {C::SectionNotClosed, {"section-not-closed", true, "section %1 is not closed by \"SX;\""}},
    {C::TypeNotClosed, {"type-not-closed", true, "definition of object type %1 is not closed by \"X;\""}},
    {C::RecordNotClosed, {"record-not-closed", true, "record of line %1 is not closed by \"X;\""}},
    {C::UnexpectedEnd, {"unexpected-end", true, "the file ends inside section %1"}},
    {C::UnknownAttrType, {"unknown-attribute-type", true, "unknown type %1 of attribute %2"}},
    {C::GeometryNotAllowed, {"geometry-not-allowed", true, "%1 line not allowed in a %2 record"}},
    {C::GeometryOrder, {"geometry-order", true, "%1 line out of place: %2"}},
    {C::RecordOrder,
     {"record-order", true,
      "%1 line out of order: a record holds its geometry, then attributes, then relations"}},
    {C::MissingChecksum, {"missing-checksum", true, "the file ends without its checksum line SWDEXC"}},
    {C::BadChecksum, {"bad-checksum", true, "checksum %1 does not match the contents (computed %2)"}},
    {C::TextAfterChecksum, {"text-after-checksum", true, "text after the checksum line"}},
};
// Entry i must carry the code of value i. The loop finds swapped entries and gaps, the last
// comparison finds entries missing at the end.
constexpr bool ReadCodesInOrder() {
    for (size_t i = 0; i < sizeof(kReadCodes) / sizeof(kReadCodes[0]); ++i)
        if (static_cast<size_t>(kReadCodes[i].code) != i)
            return false;
    return sizeof(kReadCodes) / sizeof(kReadCodes[0]) == static_cast<size_t>(SwdeReadCode::Count);
}
// SwdeReadCodeInfo indexes the table by the code's value, so a new kind needs its entry at the
// place of its enumerator; otherwise the build stops here instead of giving one problem the text
// of another.
static_assert(ReadCodesInOrder(), "one entry per problem kind, in the order of the kinds");

constexpr SwdeCodeInfo kNoCode = {"", false, ""};

std::string Hex(unsigned char c) {
    char buf[4];
    std::snprintf(buf, sizeof buf, "%02X", c);
    return buf;
}

} // namespace

const SwdeCodeInfo& SwdeReadCodeInfo(SwdeReadCode code) {
    // A negative value becomes a huge size_t, so the single comparison turns away both ends; Count
    // itself gets the empty entry too.
    auto i = static_cast<size_t>(code);
    return i < static_cast<size_t>(SwdeReadCode::Count) ? kReadCodes[i].info : kNoCode;
}

// One byte is one character in ISO-8859-2, so maxChars counts characters of the field, not bytes
// of the UTF-8 result, and an escape such as \x1A counts as one. Zero means no limit.
std::string SwdeDisplayText(std::string_view iso, size_t maxChars) {
    std::string out;
    size_t shown = 0;
    for (char ch : iso) {
        // Tested before a character is added, so the dots appear only when something is left out:
        // with a limit of 3, ABC stays ABC and ABCD becomes ABC...
        if (maxChars != 0 && shown == maxChars) {
            out += "...";
            break;
        }
        auto c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F))
            out += "\\x" + Hex(c);
        else if (c < 0x80)
            out += ch;
        else
            out += SwdeIso88592ToUtf8(std::string_view(&ch, 1));
        ++shown;
    }
    return out;
}

// Folds by fixed byte ranges, so the result has the input's length and does not depend on the
// locale. Small letters lie 0x20 above their capitals in ASCII and from E0 on, but 0x10 above them
// in the row B1 to BF: E6 becomes C6, B1 becomes A1. The bytes excepted inside those two upper
// ranges are signs without a capital.
std::string SwdeFoldCase(std::string_view iso) {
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

std::string SwdeFormatMessage(const char* pattern, const std::vector<std::string>& args) {
    std::string out;
    for (const char* p = pattern; *p; ++p) {
        // n is the argument's number, or 0 when no placeholder starts here. Only one digit is
        // read, so %12 is argument 1 followed by a 2. A number beyond the arguments is copied as
        // it stands.
        size_t n = (p[0] == '%' && p[1] >= '1' && p[1] <= '9') ? static_cast<size_t>(p[1] - '0') : 0;
        if (n == 0 || n > args.size()) {
            out += *p;
            continue;
        }
        // The argument is not scanned again, so a percent sign inside a field's text is not taken
        // for a placeholder.
        out += args[n - 1];
        ++p;
    }
    return out;
}

const char* SwdeBaseName(SwdeBase base) {
    static const char* const kNames[] = {"RD", "RP", "RL", "RO"};
    // Not range-checked: the enumerators must run from 0 in the order of these names.
    return kNames[static_cast<int>(base)];
}

const char* SwdeAttrTypeName(int type) {
    static const char* const kNames[] = {"ZN", "FL", "NO", "UL", "LN", "DN", "HR", "DH", "SL"};
    // The 9 is the length of kNames and has to change with it; a type outside the table gives an
    // empty name.
    return type >= 0 && type < 9 ? kNames[type] : "";
}

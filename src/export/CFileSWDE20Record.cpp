// The object record writer: one host object becomes one record of the SO section, with its header, its
// geometry, one line per configured attribute and one per relation. The record is built in memory and
// written only when complete, so a record that fails halfway leaves nothing in the output.
#include "export/CFileSWDE20.h"

#include "common/SwdeNumFormat.h"
#include "common/SwdeText.h"
#include "config/SwdeKeywords.h"
#include "report/SwdeMessages.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace {

// Method numbers of an attribute conversion: dictionaries, and the creation method that writes numbers
// without decimals.
constexpr int kFirstDictMethod = 1;
constexpr int kLastDictMethod = 100;
constexpr int kMethodWholeNumber = 108;

// The null value (1e30 and above) has no text. Neither has a value that is not finite: "nan" or "-inf"
// in a coordinate or an attribute would make the record unreadable, so they are written as empty too.
bool HasNumber(double value) {
    return std::isfinite(value) && !SwdeIsNoValue(value);
}

std::string G15Text(double value) {
    char buf[kSwdeNumBuf];
    return std::string(buf, SwdeFormatG15(value, buf));
}

std::string CoordText(double value) {
    return HasNumber(value) ? G15Text(value) : std::string();
}

// Hosts keep dates as texts such as "2014-05-12" or "2014-05-12 10:20:30"; the format separates the
// date with dots and the time with a dash. The text is trimmed of blanks, tabs and line ends, then only
// the separator positions are touched; the result goes to `s`, whose room is kept.
bool IsTrimmedByte(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

void NormaliseDateText(std::string_view text, int type, std::string& s) {
    size_t begin = 0, end = text.size();
    while (end > 0 && IsTrimmedByte(text[end - 1]))
        --end;
    while (begin < end && IsTrimmedByte(text[begin]))
        ++begin;
    s.assign(text.data() + begin, end - begin);
    if (s.size() > 4)
        s[4] = '.';
    if (s.size() > 7) {
        s[7] = '.';
        if (type == kAttrDN) {
            if (s.size() > 10)
                s.resize(10);
        } else if (s.size() > 10) {
            s[10] = '-';
        } else {
            s += "-00:00:00";
        }
    }
}

// Every record looks up each configured attribute among the object's: codes share their first letters
// ("G5..."), so the last letter and the end of the field are tried before the rest.
const CSwdeAttr* FindAttr(const CSwdeObject& object, const CString& name) {
    const std::string_view wanted = name.view();
    const size_t n = wanted.size();
    if (n > sizeof(CSwdeAttr::name) || wanted.find('\0') != std::string_view::npos)
        return nullptr;
    for (const CSwdeAttr& attr : object.attrs) {
        if (n == 0 ? attr.name[0] == '\0'
                   : attr.name[n - 1] == wanted[n - 1] && (n == sizeof attr.name || attr.name[n] == '\0') &&
                         std::memcmp(attr.name, wanted.data(), n - 1) == 0)
            return &attr;
    }
    return nullptr;
}

// The object's names are read once per record into a list of keys that the lookups of all configured
// attributes then use, instead of reading every attribute's field (a few hundred bytes apart) again for
// each of them.
void ReadAttrNames(const CSwdeObject& object, std::vector<SwdeAttrKey>& names) {
    names.resize(static_cast<size_t>(object.attrs.GetSize()));
    SwdeAttrKey* key = names.data();
    for (const CSwdeAttr& attr : object.attrs)
        *key++ = SwdeFieldAttrKey(attr.name);
}

// The first attribute of the object called `name`, as FindAttr finds it, among `attrs`, the object's. The
// names of a conversion that Export accepted hold no zero byte (UnwritableReason refuses them).
const CSwdeAttr* FindAttrByKey(const CSwdeObject& object, const CSwdeAttr* attrs, SwdeAttrMatcher& names,
                               const CString& name, const SwdeAttrKey& key) {
    if (key.length == 0)
        return FindAttr(object, name);
    const int at = names.Find(key);
    return at < 0 ? nullptr : attrs + at;
}

bool SameText(std::string_view a, std::string_view b) {
    return a.size() == b.size() && swde_bytes::SameSmall(a.data(), b.data(), a.size());
}

const CSwgRelConv* FindRelConv(const CSwgCodeConv& codeConv, std::string_view name) {
    for (const CSwgRelConv& relConv : codeConv.rels) {
        if (SameText(relConv.name.view(), name))
            return &relConv;
    }
    return nullptr;
}

// A field's text with its terminating zero, on the stack rather than in a string: a field may fill its
// width without one, and a record writes several per object.
template <size_t N> class FieldText {
public:
    explicit FieldText(const char (&field)[N]) { SwdeCopyField(text, SwdeField(field)); }
    const char* c_str() const { return text; }

private:
    char text[N + 1];
};

// A number or a date as its line writes it, into `buf` (kSwdeNumBuf bytes); false for other kinds of
// value. Numbers are written whole for the whole-number method and for NO, as "%.15lg" for ZN and FL, and
// not at all for other types. A date written to an attribute of type DN keeps its date (leaving the value
// empty would drop what the host gave); DH writes date and time, ZN the date.
enum class Formatted { NotMine, Value, NotHeld };
Formatted FormatAttrValue(const CSwdeAttr& attr, const CSwgAttrConv& attrConv, char* buf, size_t& length) {
    length = 0;
    if (attr.valueKind == kValueNumber) {
        if (!HasNumber(attr.number))
            return Formatted::Value;
        if (attrConv.method == kMethodWholeNumber || attrConv.type == kAttrNO)
            length = SwdeFormatF0(attr.number, buf);
        else if (attrConv.type == kAttrZN || attrConv.type == kAttrFL)
            length = SwdeFormatG15(attr.number, buf);
        else
            return Formatted::NotHeld;
        return Formatted::Value;
    }
    if (attr.valueKind == kValueDate) {
        if (attrConv.type != kAttrZN && attrConv.type != kAttrDN && attrConv.type != kAttrDH)
            return Formatted::NotHeld;
        length = SwdeFormatDate(attr.date, attrConv.type == kAttrDH, buf);
        return Formatted::Value;
    }
    return Formatted::NotMine;
}

// A value whose control characters are not looked for yet.
constexpr size_t kUnscanned = std::string_view::npos - 1;

// A text as "%s" prints it: up to its first zero byte.
std::string_view Text(const CString& text) {
    return std::string_view(text.c_str());
}

// The code of a conversion that Export accepted: such codes hold no zero byte (UnwritableReason refuses
// them), so the text is the whole string.
std::string_view Code(const CString& code) {
    return code.view();
}

// True when the text `text` (no zero byte) equals `s` as "%s" prints it, without measuring `s`.
bool PrintsAs(const CString& s, std::string_view text) {
    const std::string& str = s.std();
    if (str.size() < text.size() || (str.size() > text.size() && str[text.size()] != '\0'))
        return false;
    return swde_bytes::SameSmall(str.data(), text.data(), text.size());
}

// Readers trim the fields of a line: a text of blanks and tabs is an empty field.
bool IsBlank(std::string_view text) {
    return text.find_first_not_of(" \t") == std::string_view::npos;
}

// Flags of a conversion's name whose key has not changed (RecordUse::Merged::mergedAsIs).
constexpr char kMergedAsIs = 1;
constexpr char kWarnedAsIs = 2;

bool IsWrittenRelation(int type) {
    return type == kRelR || type == kRelS || type == kRelA;
}

// Points of lines and areas need both coordinates: "nan" or "inf" would make the point line unreadable,
// and an empty field is no point. Such an object is refused before anything of it is written.
COrvError CheckVertexCoordinates(const COrvArray<CSwdeVertex>& vertices) {
    for (int i = 0; i < vertices.GetSize(); ++i) {
        const COrvPoint3& pos = vertices[i].pos;
        if (!std::isfinite(pos.x) || !std::isfinite(pos.y))
            return COrvError(SwdeFormatMsg(kMsgBadCoordinates, {i + 1, pos.x, pos.y}), nullptr, kErrGeneral,
                             false);
    }
    return COrvError();
}

// Why the records of a conversion cannot be written, as a text of the message table, or empty when they
// can: codes that would break their lines, and types the SP section and the record header need.
// `checked` holds the keys of the names found writable before (the conversions may be changed in place: a
// name is checked again unless it is the same as then); when the conversion is writable it holds the keys
// of all its names, in their order, for the record's lookups. `distinct` tells whether they are distinct:
// false from the first changed key on, so a check that ends early never leaves it true by mistake. A name
// checked again is no longer the one merged (`mergedAsIs`). `relsChecked` holds the keys of the relations'
// names found writable, as `checked` those of the attributes.
CString UnwritableReason(const CSwgCodeConv& codeConv, std::vector<SwdeAttrKey>& checked, bool& distinct,
                         std::vector<char>& mergedAsIs, std::vector<SwdeAttrKey>& relsChecked) {
    std::string_view appType = SwdeField(codeConv.appType);
    if (!SwdeIsWritableCode(appType))
        return SwdeFormatMsg(kMsgCaptionBadCode, {CString(appType)});
    if (codeConv.baseType < kBaseRD || codeConv.baseType > kBaseRO)
        return SwdeMessage(kMsgCaptionNoBaseType);
    bool changed = false;
    const int count = codeConv.attrs.GetSize();
    // The arrays' places in locals: the flags are chars, whose stores the compiler must assume change
    // anything in memory.
    const CSwgAttrConv* const attrConvs = codeConv.attrs.GetData();
    SwdeAttrKey* const keys = checked.data();
    char* const asIs = mergedAsIs.data();
    for (int i = 0; i < count; ++i) {
        const CSwgAttrConv& attrConv = attrConvs[i];
        SwdeAttrKey& known = keys[i];
        if (!SwdeHasAttrKey(attrConv.name.std(), known)) {
            const SwdeAttrKey key = SwdeMakeAttrKey(attrConv.name.view());
            if (!SwdeIsWritableCode(attrConv.name.view()))
                return SwdeFormatMsg(kMsgCaptionBadCode, {attrConv.name});
            if (key.length != 0) {
                changed = true;
                distinct = false;
            }
            known = key;
            asIs[i] = 0;
        }
        if (attrConv.type < kAttrZN || attrConv.type > kAttrSL)
            return SwdeFormatMsg(kMsgCaptionNoAttrType, {attrConv.name});
    }
    if (changed)
        distinct = SwdeDistinctAttrKeys(checked);
    // Relations of other types are neither written nor declared.
    const int rels = codeConv.rels.GetSize();
    for (int r = 0; r < rels; ++r) {
        const CSwgRelConv& relConv = codeConv.rels[r];
        SwdeAttrKey& known = relsChecked[static_cast<size_t>(r)];
        if ((IsWrittenRelation(relConv.type) || relConv.type == kRelE) &&
            !SwdeHasAttrKey(relConv.name.std(), known)) {
            if (!SwdeIsWritableCode(relConv.name.view()))
                return SwdeFormatMsg(kMsgCaptionBadCode, {relConv.name});
            known = SwdeMakeAttrKey(relConv.name.view());
        }
    }
    return CString();
}

// A line record is one line of two points or more: a single point would be no line, and contour marks
// after the first vertex would join several parts with a segment that is in none of them.
COrvError CheckLineVertices(const COrvArray<CSwdeVertex>& vertices) {
    const int n = vertices.GetSize();
    if (n == 1)
        return COrvError(SwdeFormatMsg(kMsgLineVertices, {n}), nullptr, kErrGeneral, false);
    for (int i = 1; i < n; ++i) {
        if (vertices[i].flags & (kVertexOuterContour | kVertexInnerContour))
            return COrvError(SwdeFormatMsg(kMsgLineParts, {i + 1}), nullptr, kErrGeneral, false);
    }
    return COrvError();
}

void Collect(COrvArray<CSwdeSPInfo>& collection, SwdeSPKind kind, const CString& name, int type) {
    CSwdeSPInfo info;
    info.kind = kind;
    info.name = name;
    info.type = type;
    collection.Add(std::move(info));
}

} // namespace

/// Writes the object's record; on any error nothing of it reaches the output, nothing is collected and the
/// host's counter stays as it was.
COrvError CFileSWDE20::Export(CSwdeObject& object) {
    const std::string_view appCode = SwdeField(object.appCode);
    const int convIndex = CodeConvIndex(appCode);
    if (convIndex < 0 || convIndex >= objects.GetSize()) {
        return ORV_ERR(COrvError(SwdeFormatMsg(kMsgNoCodeInfo, {iniName, std::string(appCode).c_str()}), "",
                                 kErrNoConversion, false));
    }
    const CSwgCodeConv& codeConv = objects[convIndex];
    recordUse.memo = &ConversionMemo(convIndex, codeConv);
    RecordUse::Merged& memo = *recordUse.memo;
    CString unwritable = UnwritableReason(codeConv, memo.writableKeys, memo.distinctKeys, memo.mergedAsIs,
                                          memo.writableRelKeys);
    if (!unwritable.IsEmpty()) {
        CString appType(SwdeField(codeConv.appType));
        return ORV_ERR(COrvError(SwdeFormatMsg(kMsgUnwritableConversion, {appType, iniName, unwritable}),
                                 nullptr, kErrGeneral, false));
    }
    recordUse.attrs.clear();
    recordUse.rels.clear();
    BeginRecord();
    if (COrvError written = WriteRecord(object, codeConv); written.GetCode() != 0) {
        DiscardRecord();
        return ORV_ERR(written);
    }
    if (COrvError stored = EndRecord(); stored.GetCode() != 0)
        return ORV_ERR(stored);
    StoreRecordUse(codeConv);
    ++exportedCount;
    return ORV_ERR(COrvError());
}

// Each part's result is a value of its own, so no result is assigned over another on every record.
COrvError CFileSWDE20::WriteRecord(CSwdeObject& object, const CSwgCodeConv& codeConv) {
    if (COrvError err = WriteRecordHeader(object, codeConv); err.GetCode() != 0)
        return ORV_ERR(err);
    if (COrvError err = WriteRecordGeometry(object, codeConv); err.GetCode() != 0)
        return ORV_ERR(err);
    if (COrvError err = WriteAttrLines(object, codeConv); err.GetCode() != 0)
        return ORV_ERR(err);
    if (COrvError err = WriteRelLines(object, codeConv); err.GetCode() != 0)
        return ORV_ERR(err);
    return ORV_ERR(WriteRecordLine("X;\n"));
}

// The record writer's parts with one caller each are defined inline, so the compiler folds them into it
// and their calls' setup and saved registers go (measured: the attribute value's a twentieth of a
// record's instructions, the others a few thousandths).
inline COrvError CFileSWDE20::WriteRecordHeader(const CSwdeObject& object, const CSwgCodeConv& codeConv) {
    return ORV_ERR(
        WriteRecordLine(std::string_view(SwdeTokenWord(kBaseTypeTokens, kBaseTypeCount, codeConv.baseType)),
                        ",,", SwdeField(codeConv.appType), ",", SwdeField(object.ident), ",",
                        SwdeField(object.ident2), object.headerFlag ? ",11;\n" : ",12;\n"));
}

inline COrvError CFileSWDE20::WriteRecordGeometry(CSwdeObject& object, const CSwgCodeConv& codeConv) {
    // The prepared vertices keep their room from one record to the next.
    COrvArray<CSwdeOutVertex>& prepared = preparedVertices;
    prepared.RemoveAll();
    COrvError err;
    switch (codeConv.baseType) {
    case kBaseRP:
        if (object.vertices.GetSize() > 1)
            return ORV_ERR(COrvError(SwdeFormatMsg(kMsgPointVertices, {object.vertices.GetSize()}), nullptr,
                                     kErrGeneral, false));
        if (!object.vertices.IsEmpty()) {
            const COrvPoint3& pos = object.vertices[0].pos;
            err = WriteRecordLine("  P, G, ", CoordText(pos.x), ",", CoordText(pos.y), ",", CoordText(pos.z),
                                  ";\n");
        }
        break;
    case kBaseRL:
        err = CheckLineVertices(object.vertices);
        if (err.GetCode() == 0)
            err = CheckVertexCoordinates(object.vertices);
        if (err.GetCode() == 0)
            err = PrepareLineGeometry(object.vertices, prepared);
        if (err.GetCode() == 0)
            err = WriteLineGeometry(prepared);
        break;
    case kBaseRO:
        err = CheckVertexCoordinates(object.vertices);
        if (err.GetCode() == 0)
            err = PrepareAreaGeometry(object.vertices, prepared);
        if (err.GetCode() == 0)
            err = CheckContourPoints(prepared);
        if (err.GetCode() == 0)
            err = WriteAreaGeometry(prepared);
        break;
    }
    return ORV_ERR(err);
}

COrvError CFileSWDE20::WriteAttrLines(const CSwdeObject& object, const CSwgCodeConv& codeConv) {
    CString appType(SwdeField(codeConv.appType));
    CString value; // one text for all lines, so its room is kept from one attribute to the next
    char formatted[kSwdeNumBuf];
    ReadAttrNames(object, recordUse.objectKeys);
    SwdeAttrMatcher attrNames(recordUse.objectKeys, recordUse.memo->distinctKeys, recordUse.attrIndex);
    // The bytes the lines write may alias anything kept in memory, so the arrays' places and sizes are
    // read once, into locals, rather than again after every line.
    const SwdeAttrKey* const attrKeys = recordUse.memo->writableKeys.data(); // the conversion's names
    const CSwgAttrConv* const attrConvs = codeConv.attrs.GetData();
    const CSwdeAttr* const attrs = object.attrs.GetData();
    const int count = codeConv.attrs.GetSize();
    COrvError refused; // set only when a value refuses the record, which ends the loop
    for (int index = 0; index < count; ++index) {
        const CSwgAttrConv& attrConv = attrConvs[index];
        const CSwdeAttr* attr = FindAttrByKey(object, attrs, attrNames, attrConv.name, attrKeys[index]);
        if (!attr) {
            WarnMissingAttr(index, attrConv, appType);
            continue;
        }
        std::string_view text;
        if (!AttrValueText(*attr, attrConv, appType, value, formatted, text, refused))
            return ORV_ERR(refused);
        COrvError written = WriteRecordLine("  D, ", Code(attrConv.name), ", D,", text, "\n");
        if (written.GetCode() != 0)
            return ORV_ERR(written);
        recordUse.attrs.push_back(index);
    }
    return ORV_ERR(COrvError());
}

// The warning is printed once per type and name; the conversion remembers the names whose warning the
// register holds back (a key too long for the register is warned every time).
void CFileSWDE20::WarnMissingAttr(int index, const CSwgAttrConv& attrConv, const CString& appType) {
    const auto at = static_cast<size_t>(index);
    char& asIs = recordUse.memo->mergedAsIs[at];
    if (asIs & kWarnedAsIs)
        return; // the name it was held back for, unchanged since
    std::string& warned = recordUse.memo->warnedMissing[at];
    if (!warned.empty() && SameText(warned, Code(attrConv.name)))
        return;
    if (!IsTextMessageSuppressed(kWarnNoAttribute, appType, attrConv.name)) {
        CString text = SwdeFormatMsg(kMsgNoAttribute, {attrConv.name, appType});
        PrintErrMsg(text, kWarnNoAttribute, appType, attrConv.name, true);
    }
    if (IsTextMessageSuppressed(kWarnNoAttribute, appType, attrConv.name)) {
        warned.assign(Code(attrConv.name));
        if (recordUse.memo->writableKeys[at].length != 0)
            asIs = static_cast<char>(asIs | kWarnedAsIs);
    }
}

// A number or a date the attribute's type cannot hold is written as an empty value, which the user must
// hear of: once per type and attribute.
void CFileSWDE20::WarnValueNotHeld(const CSwdeAttr& attr, const CSwgAttrConv& attrConv,
                                   const CString& appType) {
    if (IsTextMessageSuppressed(kWarnValueNotHeld, appType, attrConv.name))
        return;
    const char* type = SwdeTokenWord(kAttrTypeTokens, kAttrTypeCount, attrConv.type);
    CString text = SwdeFormatMsg(attr.valueKind == kValueNumber ? kMsgNumberNotHeld : kMsgDateNotHeld,
                                 {attrConv.name, type, appType});
    PrintErrMsg(text, kWarnValueNotHeld, appType, attrConv.name, true);
}

// The text of an attribute's value: numbers and dates formatted here (they hold no control character),
// plain texts and dictionary entries taken where they are, anything else made by BuildAttrValue. The value
// runs to the end of its line: a line end in a taken or made text would split the record, and SWDE files
// hold no other control characters, so such a text refuses the record.
inline bool CFileSWDE20::AttrValueText(const CSwdeAttr& attr, const CSwgAttrConv& attrConv,
                                       const CString& appType, CString& value, char (&formatted)[kSwdeNumBuf],
                                       std::string_view& text, COrvError& err) {
    size_t length = 0;
    const Formatted kind = FormatAttrValue(attr, attrConv, formatted, length);
    if (kind == Formatted::NotHeld)
        WarnValueNotHeld(attr, attrConv, appType);
    if (kind != Formatted::NotMine) {
        text = std::string_view(formatted, length);
        return true;
    }
    size_t control = kUnscanned;
    text = QuickAttrValue(attr, attrConv, control);
    if (!text.data()) {
        COrvError built = BuildAttrValue(attr, attrConv, appType, value);
        if (built.GetCode() != 0) {
            err = std::move(built);
            return false;
        }
        text = Text(value);
    }
    if (control == kUnscanned)
        control = SwdeFindControlChar(text);
    if (control == std::string_view::npos)
        return true;
    int code = static_cast<unsigned char>(text[control]);
    err = COrvError(SwdeFormatMsg(kMsgControlCharInValue, {attrConv.name, code, appType}), nullptr,
                    kErrGeneral, false);
    return false;
}

// Most values are plain texts or texts found in a dictionary, which BuildAttrValue would copy: their text
// is taken where it is. Null when BuildAttrValue must make the value (or report the missing entry).
inline std::string_view CFileSWDE20::QuickAttrValue(const CSwdeAttr& attr, const CSwgAttrConv& attrConv,
                                                    size_t& control) const {
    if (attr.valueKind != kValueText)
        return std::string_view();
    const bool dictionary = attrConv.method >= kFirstDictMethod && attrConv.method <= kLastDictMethod;
    if (dictionary)
        return DictionaryText(attrConv.method, SwdeField(attr.text));
    if (attrConv.type == kAttrDN || attrConv.type == kAttrDH)
        return std::string_view();
    return SwdeFieldChecked(attr.text, control); // the value as written, checked on the way
}

// The dictionary value of a host value, where the dictionary holds it; null when it holds none.
std::string_view CFileSWDE20::DictionaryText(int number, std::string_view text) const {
    for (const CDict& dict : dicts) {
        if (dict.number != number)
            continue;
        for (const CDictField& field : dict.fields) {
            if (PrintsAs(field.hostValue1, text))
                return Text(field.swdeValue);
        }
        break;
    }
    return std::string_view();
}

// The value of a text that needs making: a dictionary's value through GetDictVal, which also reports a host
// value the dictionary lacks, and a date given as text. Numbers and dates are FormatAttrValue's; any other
// kind of value is empty.
COrvError CFileSWDE20::BuildAttrValue(const CSwdeAttr& attr, const CSwgAttrConv& attrConv,
                                      const CString& appType, CString& value) {
    value.Empty();
    if (attr.valueKind != kValueText)
        return ORV_ERR(COrvError());
    const std::string_view field = SwdeField(attr.text);
    if (attrConv.method >= kFirstDictMethod && attrConv.method <= kLastDictMethod) {
        const std::string text(field);
        bool matched = false;
        return ORV_ERR(
            GetDictVal(appType, attrConv.name, attrConv.method, text.c_str(), value, matched, nullptr));
    }
    if (attrConv.type == kAttrDN || attrConv.type == kAttrDH)
        NormaliseDateText(field, attrConv.type, value.std());
    else
        value.std().assign(field);
    return ORV_ERR(COrvError());
}

COrvError CFileSWDE20::WriteRelLines(const CSwdeObject& object, const CSwgCodeConv& codeConv) {
    for (const CSwdeRel& rel : object.rels) {
        const CSwgRelConv* relConv = FindRelConv(codeConv, SwdeField(rel.name));
        if (!relConv) {
            FieldText name(rel.name);
            CString appType(SwdeField(codeConv.appType));
            if (!IsTextMessageSuppressed(kWarnNoRelation, appType, name.c_str())) {
                CString text = SwdeFormatMsg(kMsgNoRelation, {name.c_str(), appType});
                PrintErrMsg(text, kWarnNoRelation, appType, name.c_str(), true);
            }
            continue;
        }
        if (!IsWrittenRelation(relConv->type))
            continue;
        const std::string_view localId = SwdeField(rel.localId);
        COrvError err = !IsBlank(localId)
                            ? WriteRecordLine("  WL, ", Code(relConv->name), ", ", localId, ";\n")
                            : WriteRecordLine("  WG, ", Code(relConv->name), ", ", SwdeField(rel.globalId1),
                                              ", ", SwdeField(rel.globalId2), ";\n");
        if (err.GetCode() != 0)
            return ORV_ERR(err);
        recordUse.rels.push_back(static_cast<int>(relConv - codeConv.rels.GetData()));
    }
    return ORV_ERR(COrvError());
}

// What a record used goes to the SP and ST lists. Merging a name that was merged before changes nothing
// (the lists only grow), and the names of a conversion are few, so each conversion remembers which of its
// names it merged, as they were then (the conversions may be changed in place), and a record is merged
// only when it uses a name for the first time.
inline void CFileSWDE20::StoreRecordUse(const CSwgCodeConv& codeConv) {
    RecordUse::Merged& merged = *recordUse.memo;
    // An attribute's name of up to sixteen bytes that has kept its key since it was merged is known to
    // be merged as it is; other names are compared by their text.
    const bool usesNew =
        !merged.typeMerged ||
        VisitUsedNames(merged, codeConv,
                       [](std::string& was, std::string_view name, char* asIs, const SwdeAttrKey*) {
                           return !(asIs && (*asIs & kMergedAsIs)) && !SameText(was, name);
                       });
    if (usesNew) {
        MergeRecordUse(codeConv);
        merged.typeMerged = true;
        (void)VisitUsedNames(merged, codeConv,
                             [](std::string& was, std::string_view name, char* asIs, const SwdeAttrKey* key) {
                                 was.assign(name);
                                 if (asIs)
                                     *asIs = static_cast<char>((*asIs & ~kMergedAsIs) |
                                                               (key->length != 0 ? kMergedAsIs : 0));
                                 return false;
                             });
    }
    recordUse.spSize = spInfo.GetSize();
    recordUse.stSize = stInfo.GetSize();
    recordUse.errRegSize = errReg.GetSize();
}

// Calls visit(remembered, name, mergedAsIs, key) for every name the record uses, with the name as the
// conversion's memo remembers it merged (empty: never): its attributes and relations as written, and the
// conversion's relations of type "E", which every record declares. Attributes come with their flag of
// being merged as they are and the key of the name as it is (UnwritableReason's), relations with none.
// Stops at the first call that returns true.
template <typename Visit>
bool CFileSWDE20::VisitUsedNames(RecordUse::Merged& merged, const CSwgCodeConv& codeConv, Visit visit) const {
    for (int index : recordUse.attrs) {
        const auto at = static_cast<size_t>(index);
        if (visit(merged.attrs[at], Code(codeConv.attrs[index].name), &merged.mergedAsIs[at],
                  &merged.writableKeys[at]))
            return true;
    }
    for (int index : recordUse.rels) {
        if (visit(merged.rels[static_cast<size_t>(index)], Code(codeConv.rels[index].name), nullptr, nullptr))
            return true;
    }
    for (int index = 0; index < codeConv.rels.GetSize(); ++index) {
        if (codeConv.rels[index].type == kRelE &&
            visit(merged.rels[static_cast<size_t>(index)], Code(codeConv.rels[index].name), nullptr, nullptr))
            return true;
    }
    return false;
}

// What this exporter remembers of a conversion: forgotten when the conversion is not the one it was, and
// everything is forgotten when the lists or the register changed by other means than the export (they
// only grow while it runs).
CFileSWDE20::RecordUse::Merged& CFileSWDE20::ConversionMemo(int convIndex, const CSwgCodeConv& codeConv) {
    if (spInfo.GetSize() != recordUse.spSize || stInfo.GetSize() != recordUse.stSize ||
        errReg.GetSize() < recordUse.errRegSize)
        recordUse.merged.clear();
    if (recordUse.merged.size() <= static_cast<size_t>(convIndex))
        recordUse.merged.resize(static_cast<size_t>(convIndex) + 1);
    RecordUse::Merged& merged = recordUse.merged[static_cast<size_t>(convIndex)];
    const std::string_view appType = SwdeField(codeConv.appType);
    const auto attrCount = static_cast<size_t>(codeConv.attrs.GetSize());
    if (merged.appType != appType || merged.attrs.size() != attrCount ||
        merged.rels.size() != static_cast<size_t>(codeConv.rels.GetSize())) {
        merged.appType.assign(appType);
        merged.typeMerged = false;
        merged.attrs.assign(attrCount, std::string());
        merged.mergedAsIs.assign(attrCount, 0);
        merged.rels.assign(static_cast<size_t>(codeConv.rels.GetSize()), std::string());
        merged.warnedMissing.assign(attrCount, std::string());
        merged.writableKeys.assign(attrCount, SwdeAttrKey());
        merged.writableRelKeys.assign(static_cast<size_t>(codeConv.rels.GetSize()), SwdeAttrKey());
        merged.distinctKeys = false;
    }
    return merged;
}

void CFileSWDE20::MergeRecordUse(const CSwgCodeConv& codeConv) {
    COrvArray<CSwdeSPInfo> collection;
    collection.Reserve(static_cast<int>(recordUse.attrs.size() + recordUse.rels.size()) +
                       codeConv.rels.GetSize());
    for (int index : recordUse.attrs)
        Collect(collection, kSPAttribute, codeConv.attrs[index].name, codeConv.attrs[index].type);
    for (int index : recordUse.rels)
        Collect(collection, kSPRelation, codeConv.rels[index].name, 0);
    // Relations of type "E" are never written in a record, yet every record of the type declares them.
    for (const CSwgRelConv& relConv : codeConv.rels) {
        if (relConv.type == kRelE)
            Collect(collection, kSPRelation, relConv.name, 0);
    }
    (void)StoreSPInfo(collection);
    (void)StoreSTInfo(collection, codeConv);
}

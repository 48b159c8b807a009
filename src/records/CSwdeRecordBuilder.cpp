// The record of one object: its header, the geometry its base type calls for, one line per configured
// attribute and one per relation, and "X;".
#include "records/CSwdeRecordBuilder.h"

#include "common/SwdeBytes.h"
#include "common/SwdeNumFormat.h"
#include "common/SwdeText.h"
#include "records/SwdeGeometry.h"
#include "swde20/SwdeKeywords.h"
#include "swde20/SwdeMessages.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace swde20 {

namespace {

// Register keys and message arguments hold at most 32 characters of a host value.
constexpr size_t kKeyChars = 32;

// The null value (1e30 and above) has no text. Neither has a value that is not finite: "nan" or "-inf"
// in a coordinate or an attribute would make the record unreadable, so they are written as empty too.
bool HasNumber(double value) {
    return std::isfinite(value) && !SwdeIsNoValue(value);
}

void AppendCoord(CSwdeRecordText& out, double value) {
    if (HasNumber(value))
        out.Added(SwdeFormatG15(value, out.Room(kSwdeNumBuf)));
}

void AppendHeader(const CSwdeObject& object, const CSwdeCompiledConversion& conv, CSwdeRecordText& out) {
    out.AppendParts(std::string_view(SwdeTokenWord(kBaseTypeTokens, kBaseTypeCount, conv.baseType)), ",,",
                    std::string_view(conv.appType), ",", SwdeField(object.ident), ",",
                    SwdeField(object.ident2), object.headerFlag ? ",11;\n" : ",12;\n");
}

// A point record is given by its one vertex; without one it has no geometry.
COrvError AppendPoint(const COrvArray<CSwdeVertex>& vertices, CSwdeRecordText& out) {
    if (vertices.GetSize() > 1)
        return ORV_ERR(
            COrvError(SwdeFormatMsg(kMsgPointVertices, {vertices.GetSize()}), nullptr, kErrGeneral, false));
    if (vertices.IsEmpty())
        return COrvError();
    const COrvPoint3& pos = vertices[0].pos;
    out.append("  P, G, ");
    AppendCoord(out, pos.x);
    out.append(",");
    AppendCoord(out, pos.y);
    out.append(",");
    AppendCoord(out, pos.z);
    out.append(";\n");
    return COrvError();
}

COrvError AppendGeometry(const CSwdeObject& object, int baseType, std::vector<CSwdeOutVertex>& prepared,
                         CSwdeRecordText& out) {
    prepared.clear();
    COrvError err;
    switch (baseType) {
    case kBaseRP:
        return ORV_ERR(AppendPoint(object.vertices, out));
    case kBaseRL:
        err = SwdeCheckLineVertices(object.vertices);
        if (err.GetCode() == 0)
            err = SwdeCheckVertexCoordinates(object.vertices);
        if (err.GetCode() != 0)
            return ORV_ERR(err);
        SwdePrepareLineGeometry(object.vertices, prepared);
        SwdeWriteLineGeometry(prepared, out);
        return COrvError();
    case kBaseRO:
        err = SwdeCheckVertexCoordinates(object.vertices);
        if (err.GetCode() == 0)
            err = SwdePrepareAreaGeometry(object.vertices, prepared);
        if (err.GetCode() == 0)
            err = SwdeCheckContourPoints(prepared);
        if (err.GetCode() != 0)
            return ORV_ERR(err);
        SwdeWriteAreaGeometry(prepared, out);
        return COrvError();
    default: // a descriptive record has no geometry
        return COrvError();
    }
}

// True when the field holds the name `name`, which has no zero byte. Names are a few bytes long and
// compared dozens of times per record, so they are compared without a call.
bool NameIs(const char (&field)[33], const std::string& name) {
    const size_t n = name.size();
    return n <= sizeof field && (n == sizeof field || field[n] == '\0') &&
           swde_bytes::SameSmall(field, name.data(), n);
}

int FirstNamed(const COrvArray<CSwdeAttr>& attrs, const std::string& name, int from) {
    for (int i = from; i < attrs.GetSize(); ++i) {
        if (NameIs(attrs[i].name, name))
            return i;
    }
    return -1;
}

// The object's attribute for each configured one in turn: the first of its name. Hosts mostly give
// attributes in the configuration's order, so each is looked for from where the one before was found.
// While every one was found there or is missing, the positions before hold the earlier configured names,
// which differ from its own (when the configured names are distinct), so none of them can be the first
// of its name.
class AttributeMatch {
public:
    explicit AttributeMatch(const CSwdeCompiledConversion& conv) : inOrder(conv.distinctNames) {}

    int Next(const COrvArray<CSwdeAttr>& attrs, const std::string& name) {
        const int at = FirstNamed(attrs, name, inOrder ? next : 0);
        if (inOrder && at >= 0) {
            inOrder = at == next; // found further on: the positions passed may hold later names
            next = at + 1;
        }
        return at;
    }

private:
    bool inOrder;
    int next = 0;
};

// Hosts keep dates as texts such as "2014-05-12" or "2014-05-12 10:20:30"; the format separates the
// date with dots and the time with a dash. The text is trimmed of blanks, tabs and line ends, then only
// the separator positions are touched.
bool IsTrimmedByte(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

void NormaliseDateText(std::string_view text, SwdeDateForm form, std::string& s) {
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
        if (form != SwdeDateForm::DateTime) {
            if (s.size() > 10)
                s.resize(10);
        } else if (s.size() > 10) {
            s[10] = '-';
        } else {
            s += "-00:00:00";
        }
    }
}

struct AttrContext {
    const CSwdeCompiledConversion& conv;
    const CSwdeCompiledConfig& config;
    CSwdeRecord& record;
    int index;
};

CSwdeRecordWarning& Warn(CSwdeRecord& record, CSwdeRecordWarning::Kind kind, int index, int dictNo = 0,
                         std::string_view item = {}) {
    CSwdeRecordWarning& warning = record.warnings.emplace_back();
    warning.kind = kind;
    warning.index = index;
    warning.dictNo = dictNo;
    warning.item.assign(item.data(), item.size());
    return warning;
}

// A number or a date as its line writes it, into `buf`, by the attribute's forms (its type's, the whole
// number method's); a type that holds neither gets an empty value with a warning.
std::string_view NumberOrDate(const CSwdeAttr& attr, const CSwdeCompiledAttr& conf, AttrContext& c,
                              char* buf) {
    if (attr.valueKind == kValueNumber) {
        if (!HasNumber(attr.number))
            return {};
        if (conf.number == SwdeNumberForm::Whole)
            return std::string_view(buf, SwdeFormatF0(attr.number, buf));
        if (conf.number == SwdeNumberForm::G15)
            return std::string_view(buf, SwdeFormatG15(attr.number, buf));
        Warn(c.record, CSwdeRecordWarning::Kind::NumberNotHeld, c.index);
        return {};
    }
    if (conf.date == SwdeDateForm::None) {
        Warn(c.record, CSwdeRecordWarning::Kind::DateNotHeld, c.index);
        return {};
    }
    return std::string_view(buf, SwdeFormatDate(attr.date, conf.date == SwdeDateForm::DateTime, buf));
}

// The value of a text: its dictionary's value, a normalised date or the text itself.
COrvError TextValue(const CSwdeAttr& attr, const CSwdeCompiledAttr& conf, AttrContext& c,
                    std::string_view& text) {
    const std::string_view field = SwdeField(attr.text);
    if (conf.rule == SwdeValueRule::Dictionary) {
        const CSwdeCompiledDict* dict = c.config.Dict(conf.method);
        if (!dict)
            return ORV_ERR(COrvError(
                SwdeFormatMsg(kMsgNoDictionary, {COrvString(c.conv.appType), COrvString(conf.name)}), "",
                kErrNoDictionary, false));
        // The key goes through the record's room for values: a host value longer than a string holds in
        // itself would take an allocation per record.
        c.record.value.assign(field.data(), field.size());
        auto entry = dict->byHostValue.find(c.record.value);
        if (entry == dict->byHostValue.end()) {
            Warn(c.record, CSwdeRecordWarning::Kind::NoDictValue, c.index, conf.method,
                 field.substr(0, std::min(field.size(), kKeyChars)));
            text = std::string_view();
            return COrvError();
        }
        text = entry->second;
    } else if (conf.rule == SwdeValueRule::DateText) {
        NormaliseDateText(field, conf.date, c.record.value);
        text = c.record.value;
    } else {
        text = field;
    }
    return COrvError();
}

// The value runs to the end of its line: a line end in it would split the record, and SWDE files hold no
// other control characters, so such a value refuses the record.
COrvError AppendAttrLine(const CSwdeAttr& attr, const CSwdeCompiledAttr& conf, AttrContext& c) {
    char buf[kSwdeNumBuf];
    std::string_view text;
    if (attr.valueKind == kValueNumber || attr.valueKind == kValueDate) {
        text = NumberOrDate(attr, conf, c, buf);
    } else if (attr.valueKind == kValueText) {
        COrvError err = TextValue(attr, conf, c, text);
        if (err.GetCode() != 0)
            return ORV_ERR(err);
        const size_t control = SwdeFindControlChar(text);
        if (control != std::string_view::npos) {
            const int code = static_cast<unsigned char>(text[control]);
            return ORV_ERR(COrvError(SwdeFormatMsg(kMsgControlCharInValue,
                                                   {COrvString(conf.name), code, COrvString(c.conv.appType)}),
                                     nullptr, kErrGeneral, false));
        }
    }
    c.record.text.AppendParts("  D, ", std::string_view(conf.name), ", D,", text, "\n");
    c.record.attrsUsed.push_back(c.index);
    return COrvError();
}

COrvError AppendAttributes(const CSwdeObject& object, const CSwdeCompiledConversion& conv,
                           const CSwdeCompiledConfig& config, CSwdeRecord& record) {
    AttributeMatch match(conv);
    for (size_t j = 0; j < conv.attrs.size(); ++j) {
        AttrContext c{conv, config, record, static_cast<int>(j)};
        const int at = match.Next(object.attrs, conv.attrs[j].name);
        if (at < 0) {
            Warn(record, CSwdeRecordWarning::Kind::MissingAttr, c.index);
            continue;
        }
        COrvError err = AppendAttrLine(object.attrs[at], conv.attrs[j], c);
        if (err.GetCode() != 0)
            return ORV_ERR(err);
    }
    return COrvError();
}

// Readers trim the fields of a line: an identifier of blanks and tabs is an empty one.
bool IsBlank(std::string_view text) {
    for (char c : text) {
        if (c != ' ' && c != '\t')
            return false;
    }
    return true;
}

// The WG line of a relation without a local identifier. A relation with no part of a global one either
// would be an empty reference no reader accepts: it gets no line, and the result is false.
bool AppendGlobalRel(const std::string& name, const CSwdeRel& rel, CSwdeRecordText& out) {
    const std::string_view first = SwdeField(rel.globalId1);
    const std::string_view second = SwdeField(rel.globalId2);
    if (IsBlank(first) && IsBlank(second))
        return false;
    out.AppendParts("  WG, ", std::string_view(name), ", ", first, ", ", second, ";\n");
    return true;
}

void AppendRelations(const CSwdeObject& object, const CSwdeCompiledConversion& conv, CSwdeRecord& record) {
    for (const CSwdeRel& rel : object.rels) {
        const std::string_view name = SwdeField(rel.name);
        const int r = conv.FindRel(name);
        if (r < 0) {
            Warn(record, CSwdeRecordWarning::Kind::MissingRel, -1, 0, name);
            continue;
        }
        const CSwdeCompiledRel& relConv = conv.rels[static_cast<size_t>(r)];
        if (!relConv.written)
            continue;
        const std::string_view localId = SwdeField(rel.localId);
        if (!IsBlank(localId)) {
            record.text.AppendParts("  WL, ", std::string_view(relConv.name), ", ", localId, ";\n");
        } else if (!AppendGlobalRel(relConv.name, rel, record.text)) {
            Warn(record, CSwdeRecordWarning::Kind::NoTarget, r, 0, SwdeField(object.ident)).item2 =
                SwdeField(object.ident2);
            continue;
        }
        record.relsUsed.push_back(r);
    }
}

} // namespace

void CSwdeRecord::Clear() {
    text.clear();
    attrsUsed.clear();
    relsUsed.clear();
    warnings.clear();
}

COrvError CSwdeRecordBuilder::Build(const CSwdeObject& object, const CSwdeCompiledConversion& conv,
                                    const CSwdeCompiledConfig& config, CSwdeRecord& record) {
    record.Clear();
    AppendHeader(object, conv, record.text);
    COrvError err = AppendGeometry(object, conv.baseType, record.prepared, record.text);
    if (err.GetCode() != 0)
        return ORV_ERR(err);
    err = AppendAttributes(object, conv, config, record);
    if (err.GetCode() != 0)
        return ORV_ERR(err);
    AppendRelations(object, conv, record);
    record.text.append("X;\n");
    return COrvError();
}

} // namespace swde20

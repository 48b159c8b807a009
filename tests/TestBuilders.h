// Shared by the test suites that feed the exporter by hand: text in the library's code page, and the
// conversions, dictionaries and objects a host would hand over.
#pragma once

#include "common/SwdeText.h"
#include "swde20/CFileSWDE20.h"
#include "swde20/legacy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace swdetest {

/// Windows-1250 bytes of a UTF-8 literal, as the library holds text.
inline std::string Cp1250(const char* utf8) {
    std::string out;
    EXPECT_TRUE(SwdeUtf8ToCp1250(utf8, out)) << utf8;
    return out;
}

/// A library text (Windows-1250) as UTF-8, for comparisons with literals.
inline std::string Utf8(const COrvString& text) {
    return SwdeCp1250ToUtf8(text.std());
}

inline CSwgAttrConv AttrConv(const char* name, int type, int method = 0) {
    CSwgAttrConv conv;
    conv.name = name;
    conv.type = type;
    conv.method = method;
    return conv;
}

inline CSwgRelConv RelConv(const std::string& name, int type) {
    CSwgRelConv conv;
    conv.name = name.c_str();
    conv.type = type;
    return conv;
}

inline CSwgCodeConv CodeConv(const char* appType, int baseType, const std::vector<CSwgAttrConv>& attrs = {},
                             const std::vector<CSwgRelConv>& rels = {}, const char* hostCode = "") {
    CSwgCodeConv conv;
    SwdeCopyField(conv.appType, appType);
    SwdeCopyField(conv.hostCode, hostCode);
    conv.baseType = baseType;
    for (const CSwgAttrConv& a : attrs)
        conv.attrs.Add(a);
    for (const CSwgRelConv& r : rels)
        conv.rels.Add(r);
    return conv;
}

/// Sorts the conversions by application type and host code, the order the configuration reader leaves
/// and the binary search of the lookup relies on.
inline void SortConversions(COrvArray<CSwgCodeConv>& objects) {
    std::vector<CSwgCodeConv>& table = objects.Vector();
    std::stable_sort(table.begin(), table.end(), [](const CSwgCodeConv& a, const CSwgCodeConv& b) {
        int order = SwdeCollate(a.appType, b.appType, 33);
        return order != 0 ? order < 0 : SwdeCollate(a.hostCode, b.hostCode, 9) < 0;
    });
}

/// One entry of a dictionary, its fields in the order of a configuration "V" key.
struct DictEntry {
    const char* swdeValue;
    const char* hostValue1;
    const char* hostValue2;
    const char* extra;
};

inline CDict MakeDict(int number, int method, const std::vector<DictEntry>& entries) {
    CDict dict;
    dict.number = number;
    dict.method = method;
    for (const DictEntry& e : entries) {
        CDictField field;
        field.swdeValue = e.swdeValue;
        field.hostValue1 = e.hostValue1;
        field.hostValue2 = e.hostValue2;
        field.extra = e.extra;
        dict.fields.Add(field);
    }
    return dict;
}

inline CSwdeAttr TextAttr(const char* name, const std::string& text) {
    CSwdeAttr attr;
    SwdeCopyField(attr.name, name);
    attr.valueKind = kValueText;
    SwdeCopyField(attr.text, text);
    return attr;
}

inline CSwdeAttr NumberAttr(const char* name, double number) {
    CSwdeAttr attr;
    SwdeCopyField(attr.name, name);
    attr.valueKind = kValueNumber;
    attr.number = number;
    return attr;
}

inline CSwdeRel Rel(const std::string& name, const char* localId, const char* globalId1 = "",
                    const char* globalId2 = "") {
    CSwdeRel rel;
    SwdeCopyField(rel.name, name);
    SwdeCopyField(rel.localId, localId);
    SwdeCopyField(rel.globalId1, globalId1);
    SwdeCopyField(rel.globalId2, globalId2);
    return rel;
}

/// A vertex; `flags` carries the contour and arc marks, `z` is left out unless given.
inline CSwdeVertex Vertex(double x, double y, int16_t flags = 0, const char* id = "",
                          double z = kSwdeNoValue) {
    CSwdeVertex v;
    v.pos.x = x;
    v.pos.y = y;
    v.pos.z = z;
    v.flags = flags;
    SwdeCopyField(v.pointId, id);
    return v;
}

inline CSwdeObject Object(const char* appCode, const char* ident, const char* ident2 = "") {
    CSwdeObject object;
    SwdeCopyField(object.appCode, appCode);
    SwdeCopyField(object.ident, ident);
    SwdeCopyField(object.ident2, ident2);
    return object;
}

} // namespace swdetest

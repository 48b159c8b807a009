// One JSON line parsed both ways the object parser has: through the one pass over the bytes for lines of
// the usual shape, and by the JSON kernel alone. The two must give the same for every line: the same
// answer, message, object to the last byte of every field and transliteration count. Shared by the
// table of lines and the fuzz target.
#pragma once

#include "JsonLinesReader.h"

#include <cstring>
#include <memory>
#include <string>
#include <string_view>

namespace swdetest {

/// What one way made of a line.
struct JsonWayResult {
    bool ok = false;
    std::string error;
    CSwdeObject object;
    int transliterated = 0;
};

/// Parses `line` (padded as a reader pads it) with `parser`, as it is set. The object starts out holding
/// a stale object, as a reader's object does from the line before.
inline void ParseJsonWay(CJsonObjectParser& parser, std::string_view line, JsonWayResult& result) {
    std::string padded(line);
    padded.append(CJsonObjectParser::kPadding, '\0');
    result.error = "(untouched)";
    std::strcpy(result.object.appCode, "STALE");
    result.object.vertices.Vector().emplace_back();
    result.ok = parser.ParsePadded(std::string_view(padded.data(), line.size()), result.object, result.error);
    result.transliterated = parser.Transliterated();
}

namespace both_ways {

template <typename T> bool SameBytes(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

inline std::string Index(const char* what, size_t i) {
    return std::string(what) + "[" + std::to_string(i) + "].";
}

} // namespace both_ways

/// The first thing in which two results differ, named ("vertices[2].x"), or empty when they are the same.
/// Texts are compared over their whole fields, numbers bit for bit.
inline std::string JsonWaysDiffer(const JsonWayResult& a, const JsonWayResult& b) {
    using both_ways::Index;
    using both_ways::SameBytes;
    if (a.ok != b.ok)
        return "result";
    if (a.error != b.error)
        return "error";
    if (a.transliterated != b.transliterated)
        return "transliterated";
    const CSwdeObject &x = a.object, &y = b.object;
    if (!SameBytes(x.appCode, y.appCode))
        return "appCode";
    if (!SameBytes(x.ident, y.ident))
        return "ident";
    if (!SameBytes(x.ident2, y.ident2))
        return "ident2";
    if (x.headerFlag != y.headerFlag)
        return "headerFlag";
    if (!SameBytes(x.hostData1, y.hostData1) || x.hostFlag1 != y.hostFlag1 ||
        !SameBytes(x.hostData2, y.hostData2) || x.hostFlag2 != y.hostFlag2)
        return "host data";
    if (x.vertices.GetSize() != y.vertices.GetSize())
        return "vertices count";
    for (int i = 0; i < x.vertices.GetSize(); ++i) {
        const CSwdeVertex &v = x.vertices[i], &w = y.vertices[i];
        const std::string at = Index("vertices", static_cast<size_t>(i));
        if (!SameBytes(v.pointId, w.pointId))
            return at + "pointId";
        if (!SameBytes(v.pos.x, w.pos.x))
            return at + "x";
        if (!SameBytes(v.pos.y, w.pos.y))
            return at + "y";
        if (!SameBytes(v.pos.z, w.pos.z))
            return at + "z";
        if (v.kind != w.kind)
            return at + "kind";
        if (v.flags != w.flags)
            return at + "flags";
    }
    if (x.attrs.GetSize() != y.attrs.GetSize())
        return "attrs count";
    for (int i = 0; i < x.attrs.GetSize(); ++i) {
        const CSwdeAttr &v = x.attrs[i], &w = y.attrs[i];
        const std::string at = Index("attrs", static_cast<size_t>(i));
        if (!SameBytes(v.name, w.name))
            return at + "name";
        if (v.valueKind != w.valueKind)
            return at + "valueKind";
        if (!SameBytes(v.text, w.text))
            return at + "text";
        if (!SameBytes(v.number, w.number))
            return at + "number";
        if (!SameBytes(v.date, w.date))
            return at + "date";
        if (v.hostData != w.hostData || v.hostFlag != w.hostFlag)
            return at + "host data";
    }
    if (x.rels.GetSize() != y.rels.GetSize())
        return "rels count";
    for (int i = 0; i < x.rels.GetSize(); ++i) {
        const CSwdeRel &v = x.rels[i], &w = y.rels[i];
        const std::string at = Index("rels", static_cast<size_t>(i));
        if (!SameBytes(v.name, w.name))
            return at + "name";
        if (!SameBytes(v.localId, w.localId))
            return at + "localId";
        if (!SameBytes(v.globalId1, w.globalId1))
            return at + "globalId1";
        if (!SameBytes(v.globalId2, w.globalId2))
            return at + "globalId2";
    }
    return std::string();
}

/// A parser for each way of one kernel, both transliterating or not.
struct JsonBothWays {
    explicit JsonBothWays(bool transliterate) : JsonBothWays(nullptr, transliterate) {}
    JsonBothWays(const struct CJsonKernel* kernel, bool transliterate)
        : plain(MakeParser(kernel)), kernelOnly(MakeParser(kernel)) {
        plain->SetPlainPass(true);
        kernelOnly->SetPlainPass(false);
        plain->SetTransliterate(transliterate);
        kernelOnly->SetTransliterate(transliterate);
    }

    /// Parses `line` both ways; the name of the first difference, or empty.
    std::string Compare(std::string_view line) {
        ParseJsonWay(*plain, line, withPass);
        ParseJsonWay(*kernelOnly, line, withoutPass);
        return JsonWaysDiffer(withPass, withoutPass);
    }

    std::unique_ptr<CJsonObjectParser> plain, kernelOnly;
    JsonWayResult withPass, withoutPass;

private:
    static std::unique_ptr<CJsonObjectParser> MakeParser(const struct CJsonKernel* kernel) {
        return kernel ? std::make_unique<CJsonObjectParser>(*kernel) : std::make_unique<CJsonObjectParser>();
    }
};

} // namespace swdetest

// JSON Lines writer of the generator. Numbers are written as the shortest text that reads back as the
// same double, so the tool sees exactly the values the in-memory driver exports.
#include "JsonLinesWriter.h"

#include "common/SwdeText.h"
#include "swde20/legacy.h"

#include <charconv>
#include <cstdio>

namespace swdesynth {

namespace {

// Escapes after the conversion to UTF-8. Bytes of a multi-byte character are 0x80 or above, so
// none of them can be taken for a quote or a backslash.
template <size_t N> void AppendString(std::string& out, const char (&field)[N]) {
    out += '"';
    for (char c : SwdeCp1250ToUtf8(SwdeField(field))) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    out += '"';
}

// Plain to_chars needs at most 24 characters for a double, so 32 are enough. It writes no end
// zero, hence the append by length up to result.ptr.
void AppendNumber(std::string& out, double value) {
    char buf[32];
    auto result = std::to_chars(buf, buf + sizeof buf, value);
    out.append(buf, result.ptr);
}

// Starts with a comma, so it can't write the first member of an object; callers write that one by
// hand.
template <size_t N> void AppendMember(std::string& out, const char* key, const char (&field)[N]) {
    out += ", \"";
    out += key;
    out += "\": ";
    AppendString(out, field);
}

void AppendVertex(std::string& out, const CSwdeVertex& v) {
    out += "{\"pointId\": ";
    AppendString(out, v.pointId);
    out += ", \"x\": ";
    AppendNumber(out, v.pos.x);
    out += ", \"y\": ";
    AppendNumber(out, v.pos.y);
    // A missing height leaves the key out, since the no-value marker would read back as a real
    // number. Kind and flags are left out in the same way when 0.
    if (!SwdeIsNoValue(v.pos.z)) {
        out += ", \"z\": ";
        AppendNumber(out, v.pos.z);
    }
    if (v.kind != 0)
        out += ", \"kind\": " + std::to_string(v.kind);
    if (v.flags != 0)
        out += ", \"flags\": " + std::to_string(v.flags);
    out += '}';
}

void AppendDate(std::string& out, const COrvDateTime& d) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "\"%04d-%02d-%02dT%02d:%02d:%02d\"", d.year, d.month, d.day, d.hour,
                  d.minute, d.second);
    out += buf;
}

void AppendAttr(std::string& out, const CSwdeAttr& a) {
    out += "{\"name\": ";
    AppendString(out, a.name);
    // The value's key depends on its kind: text, number or date. An attribute of another kind
    // keeps its name and the bare kind number, with no value.
    switch (a.valueKind) {
    case kValueText:
        AppendMember(out, "text", a.text);
        break;
    case kValueNumber:
        out += ", \"number\": ";
        AppendNumber(out, a.number);
        break;
    case kValueDate:
        out += ", \"date\": ";
        AppendDate(out, a.date);
        break;
    default:
        out += ", \"valueKind\": " + std::to_string(a.valueKind);
    }
    out += '}';
}

void AppendRel(std::string& out, const CSwdeRel& r) {
    out += "{\"name\": ";
    AppendString(out, r.name);
    // A filled local identifier decides the form. Without it both global identifiers are written,
    // even when they are empty.
    if (r.localId[0] != '\0') {
        AppendMember(out, "localId", r.localId);
    } else {
        AppendMember(out, "globalId1", r.globalId1);
        AppendMember(out, "globalId2", r.globalId2);
    }
    out += '}';
}

// An empty list writes nothing, not even its key, so a reader must take a missing key as an empty
// list. Otherwise `each` gets the output and one item at a time, and the commas are set here.
template <typename T, typename F>
void AppendList(std::string& out, const char* key, const COrvArray<T>& items, F each) {
    if (items.IsEmpty())
        return;
    out += ", \"";
    out += key;
    out += "\": [";
    for (int i = 0; i < items.GetSize(); ++i) {
        if (i > 0)
            out += ", ";
        each(out, items[i]);
    }
    out += ']';
}

} // namespace

// Appends without clearing `out`, so many objects can be gathered in one string. The first member
// goes through AppendString because AppendMember would put a comma after the brace.
void AppendJsonLine(const CSwdeObject& object, std::string& out) {
    out += "{\"appCode\": ";
    AppendString(out, object.appCode);
    AppendMember(out, "ident", object.ident);
    AppendMember(out, "ident2", object.ident2);
    out += object.headerFlag ? ", \"headerFlag\": true" : ", \"headerFlag\": false";
    AppendList(out, "vertices", object.vertices, AppendVertex);
    AppendList(out, "attrs", object.attrs, AppendAttr);
    AppendList(out, "rels", object.rels, AppendRel);
    out += "}\n";
}

} // namespace swdesynth

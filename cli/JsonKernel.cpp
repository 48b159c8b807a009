// The parsing of one JSON object into a host object, compiled once per JSON kernel: simdjson's
// On-Demand front end is the implementation chosen when it is compiled, so this file is built for the
// baseline processor and again for the instruction sets of the faster kernels (JsonKernels.h), and the
// reader picks the one the processor runs. Every member is visited, so the whole line is validated; the
// first problem ends the line with a message naming the member.
#include "JsonKernels.h"

#include "InputSource.h"
#include "JsonMembers.h"
#include "ToolText.h"
#include "common/SwdeBytes.h"
#include "common/SwdeText.h"
#include "swde20/legacy.h"

#include <simdjson.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <system_error>

// Built without a kernel's name, this is the baseline kernel.
#ifndef SWDE20_JSON_KERNEL_OPS
#define SWDE20_JSON_KERNEL_OPS kJsonKernelBaseline
#define SWDE20_JSON_KERNEL_NAME "baseline"
#endif
// A kernel built for other instruction sets keeps everything but its table to itself (see CMakeLists.txt).
#if defined(__GNUC__) && !defined(_WIN32)
#define SWDE20_JSON_KERNEL_EXPORT __attribute__((visibility("default")))
#else
#define SWDE20_JSON_KERNEL_EXPORT
#endif

namespace sj = simdjson::ondemand;
using simdjson::error_code;

namespace {

// Where a member sits, for messages: "ident", "vertices[2].x". Names are built only when they are needed.
struct Where {
    const char* array = nullptr;
    size_t index = 0;

    std::string Self() const { return std::string(array) + "[" + std::to_string(index) + "]"; }
    std::string Name(std::string_view key) const {
        return array ? Self() + "." + std::string(key) : std::string(key);
    }
};

/// True for the spelling of a JSON number: -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?
bool IsJsonNumber(std::string_view s) {
    size_t i = 0;
    auto digits = [&] {
        size_t start = i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9')
            ++i;
        return i - start;
    };
    if (i < s.size() && s[i] == '-')
        ++i;
    size_t whole = digits();
    if (whole == 0 || (whole > 1 && s[i - whole] == '0'))
        return false;
    if (i < s.size() && s[i] == '.') {
        ++i;
        if (digits() == 0)
            return false;
    }
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-'))
            ++i;
        if (digits() == 0)
            return false;
    }
    return i == s.size();
}

/// Distinct members of one JSON object, for the test against repeated members, and where the next member
/// is looked for first.
class MemberSet {
public:
    /// False when `bit` was seen before.
    bool Add(unsigned bit) {
        unsigned mask = 1u << bit;
        bool fresh = (seen & mask) == 0;
        seen |= mask;
        next = bit + 1;
        return fresh;
    }
    bool Has(unsigned bit) const { return (seen & (1u << bit)) != 0; }
    /// The name after the last one found: objects of one file mostly give their members in one order.
    unsigned Next(unsigned count) const { return next < count ? next : 0; }

private:
    unsigned seen = 0;
    unsigned next = 0;
};

/// Fills one host object from a parsed document; the first problem is kept in `error`.
class ObjectBuilder {
public:
    ObjectBuilder(std::string& error_, int* transliterated_)
        : error(error_), transliterated(transliterated_) {}

    bool Build(sj::document& doc, CSwdeObject& object);

private:
    bool Fail(std::string text) {
        error = std::move(text);
        return false;
    }
    bool Json(error_code code) {
        return Fail(std::string("malformed JSON (") + simdjson::error_message(code) + ")");
    }
    bool Type(sj::value& value, sj::json_type& type) {
        error_code code = value.type().get(type);
        return code ? Json(code) : true;
    }

    // Most strings are printable ASCII without escapes: they are copied from the line into the field once,
    // and the value is consumed without unescaping it.
    bool Text(sj::value& value, const Where& where, std::string_view key, char* field, size_t width,
              bool lineField = false) {
        const std::string_view token = value.raw_json_token();
        if (token.size() >= 2 && token[0] == '"' && token.back() == '"' &&
            ToolCopyPlainText(token.substr(1, token.size() - 2), field, width,
                              lineField ? ToolPlainText::JsonLineField : ToolPlainText::Json))
            return Consume(value);
        return OtherText(value, token, where, key, field, width, lineField);
    }
    [[gnu::noinline]] bool OtherText(sj::value& value, std::string_view token, const Where& where,
                                     std::string_view key, char* field, size_t width, bool lineField);
    bool TextOf(std::string_view utf8, const Where& where, std::string_view key, char* field, size_t width,
                bool lineField);
    bool LineField(sj::value& value, const Where& where, std::string_view key, char* field, size_t width) {
        return Text(value, where, key, field, width, true);
    }
    bool Consume(sj::value& value) {
        sj::raw_json_string unused;
        error_code code = value.get_raw_json_string().get(unused);
        return code ? Json(code) : true;
    }
    bool Bool(sj::value& value, const Where& where, std::string_view key, bool& out);
    bool Integer(sj::value& value, const Where& where, std::string_view key, int64_t lo, int64_t hi,
                 int64_t& out);
    bool NumberOrNull(sj::value& value, const Where& where, std::string_view key, double& out);
    bool Finite(const Where& where, std::string_view key, double number);
    bool Date(sj::value& value, const Where& where, std::string_view key, COrvDateTime& out);

    template <typename Element, typename Fill>
    bool Array(sj::value& value, const char* name, COrvArray<Element>& items, Fill fill);
    template <unsigned N>
    bool Member(sj::field& field, std::string_view& key, MemberSet& seen, const json_members::Names<N>& names,
                const Where& where, unsigned& index);
    [[gnu::noinline]] bool OtherMember(sj::field& field, std::string_view& key, MemberSet& seen,
                                       const std::string_view* names, unsigned count, const Where& where,
                                       unsigned& index);
    template <unsigned N, typename Take>
    bool Members(sj::object& members, const json_members::Names<N>& names, const Where& where,
                 MemberSet& seen, Take take);

    bool General(sj::field& field, std::string_view key, unsigned index, CSwdeObject& object);
    bool Vertex(sj::object& members, const Where& where, CSwdeVertex& vertex);
    bool Attr(sj::object& members, const Where& where, CSwdeAttr& attr);
    bool Rel(sj::object& members, const Where& where, CSwdeRel& rel);

    std::string& error;
    int* transliterated; // null: texts are not transliterated
};

// The spelling of a JSON string between its quotes, when `token` is a string's (closed by its quote, then
// blanks up to the next structural character) and holds no escape.
bool PlainString(std::string_view token, std::string_view& spelling) {
    if (token.empty() || token[0] != '"')
        return false;
    size_t close = token.size() - 1;
    while (close > 0 && token[close] != '"')
        --close;
    if (close == 0)
        return false;
    spelling = token.substr(1, close - 1);
    return spelling.find('\\') == std::string_view::npos;
}

// Any other string, and a value that is none: a string without escapes is still taken from the line.
bool ObjectBuilder::OtherText(sj::value& value, std::string_view token, const Where& where,
                              std::string_view key, char* field, size_t width, bool lineField) {
    std::string_view utf8;
    if (PlainString(token, utf8)) {
        if (!Consume(value))
            return false;
        return TextOf(utf8, where, key, field, width, lineField);
    }
    sj::json_type type{};
    if (!Type(value, type))
        return false;
    if (type != sj::json_type::string)
        return Fail(where.Name(key) + ": expected a string");
    if (error_code code = value.get_string().get(utf8))
        return Json(code);
    return TextOf(utf8, where, key, field, width, lineField);
}

// Identifiers and references are fields of the record's lines: no field separator in them.
bool ObjectBuilder::TextOf(std::string_view utf8, const Where& where, std::string_view key, char* field,
                           size_t width, bool lineField) {
    std::string problem;
    bool changed = false;
    if (!ToolTextToField(utf8, field, width, problem, transliterated ? &changed : nullptr))
        return Fail(where.Name(key) + ": " + problem);
    if (changed)
        ++*transliterated;
    if (lineField && !ToolCheckLineField(std::string_view(field, SwdeFieldLen(field, width)), problem))
        return Fail(where.Name(key) + ": " + problem);
    return true;
}

bool ObjectBuilder::Bool(sj::value& value, const Where& where, std::string_view key, bool& out) {
    sj::json_type type{};
    if (!Type(value, type))
        return false;
    if (type != sj::json_type::boolean)
        return Fail(where.Name(key) + ": expected true or false");
    error_code code = value.get_bool().get(out);
    return code ? Json(code) : true;
}

bool ObjectBuilder::Integer(sj::value& value, const Where& where, std::string_view key, int64_t lo,
                            int64_t hi, int64_t& out) {
    sj::json_type type{};
    if (!Type(value, type))
        return false;
    auto range = [lo, hi] { return " (" + std::to_string(lo) + " to " + std::to_string(hi) + ")"; };
    if (type != sj::json_type::number)
        return Fail(where.Name(key) + ": expected an integer" + range());
    // The token's spelling tells a fraction or exponent (not an integer) from digits too many for 64 bits.
    std::string_view token = value.raw_json_token();
    size_t digits = token.find_first_not_of("0123456789", !token.empty() && token[0] == '-' ? 1 : 0);
    bool integral = digits == std::string_view::npos ||
                    token.find_first_not_of(" \t\r\n", digits) == std::string_view::npos;
    if (!integral)
        return Fail(where.Name(key) + ": expected an integer" + range());
    if (value.get_int64().get(out))
        return Fail(where.Name(key) + ": integer out of range" + range());
    if (out < lo || out > hi)
        return Fail(where.Name(key) + ": integer " + std::to_string(out) + " out of range" + range());
    return true;
}

// The exporter reads a number from 1e30 up as no value: a larger one would vanish from the file.
bool ObjectBuilder::Finite(const Where& where, std::string_view key, double number) {
    if (std::fabs(number) < kSwdeNoValue)
        return true;
    char shown[32];
    std::snprintf(shown, sizeof shown, "%.15g", number);
    return Fail(where.Name(key) + ": number " + shown +
                " is too large (the SWDE file holds numbers below 1e30 in magnitude)");
}

// simdjson reads a number of more than 19 digits that begins "0." as its digits wrapped to 64 bits: such
// a long number is read again from its spelling, to the nearest double as every other number is.
double Reread(std::string_view token, double read) {
    size_t digits = 0, end = 0;
    for (; end < token.size() && token[end] != 'e' && token[end] != 'E'; ++end) {
        if (token[end] >= '0' && token[end] <= '9')
            ++digits;
        else if (token[end] != '-' && token[end] != '.')
            break;
    }
    double exact = 0;
    if (digits <= 19 || std::from_chars(token.data(), token.data() + token.size(), exact).ec != std::errc())
        return read;
    return exact;
}

bool ObjectBuilder::NumberOrNull(sj::value& value, const Where& where, std::string_view key, double& out) {
    // Most values are numbers: read as one first; a value that is not leaves the parser where it was.
    const std::string_view spelling = value.raw_json_token();
    if (!value.get_double().get(out))
        return Finite(where, key, out = Reread(spelling, out));
    sj::json_type type{};
    if (!Type(value, type))
        return false;
    if (type == sj::json_type::null) {
        bool isNull = false;
        error_code code = value.is_null().get(isNull);
        if (code || !isNull)
            return Json(code ? code : simdjson::N_ATOM_ERROR);
        out = kSwdeNoValue;
        return true;
    }
    if (type != sj::json_type::number)
        return Fail(where.Name(key) + ": expected a number or null");
    if (!value.get_double().get(out))
        return Finite(where, key, out = Reread(spelling, out));
    // The parser refuses a number too large for a double and a spelling JSON does not allow alike.
    std::string_view token = value.raw_json_token();
    token = token.substr(0, token.find_last_not_of(" \t\r\n") + 1);
    if (IsJsonNumber(token))
        return Fail(where.Name(key) + ": number out of range");
    return Fail(where.Name(key) + ": '" + ToolTextShown(token) + "' is not a JSON number");
}

bool ObjectBuilder::Date(sj::value& value, const Where& where, std::string_view key, COrvDateTime& out) {
    std::string_view text;
    if (PlainString(value.raw_json_token(), text) && ToolParseDate(text, false, out))
        return Consume(value);
    sj::json_type type{};
    if (!Type(value, type))
        return false;
    if (type != sj::json_type::string)
        return Fail(where.Name(key) + ": expected a date text");
    if (error_code code = value.get_string().get(text))
        return Json(code);
    if (!ToolParseDate(text, false, out))
        return Fail(where.Name(key) + ": '" + ToolTextShown(text) +
                    "' is not a valid date YYYY-MM-DD, optionally with 'T' or a blank and HH:MM:SS");
    return true;
}

// Takes the next member's key, finds it among `names` and rejects unknown and repeated members.
template <unsigned N>
bool ObjectBuilder::Member(sj::field& field, std::string_view& key, MemberSet& seen,
                           const json_members::Names<N>& names, const Where& where, unsigned& index) {
    // The names are distinct, so the order they are tried in changes nothing but the time.
    const unsigned at = names.Find(field.key().raw(), seen.Next(N));
    if (at < N && seen.Add(at)) {
        index = at;
        key = names.names[at];
        return true;
    }
    return OtherMember(field, key, seen, names.names, N, where, index);
}

// A key that matches no name by its spelling, or one given before: only such a key is unescaped, to find
// a name spelled with escapes and to be shown.
bool ObjectBuilder::OtherMember(sj::field& field, std::string_view& key, MemberSet& seen,
                                const std::string_view* names, unsigned count, const Where& where,
                                unsigned& index) {
    if (error_code code = field.unescaped_key().get(key))
        return Json(code);
    for (index = 0; index < count; ++index) {
        if (key == names[index])
            break;
    }
    bool known = index < count;
    if (known && seen.Add(index))
        return true;
    std::string owner = where.array ? where.Self() + ": " : std::string();
    std::string shown = ToolTextShown(key);
    if (!known)
        return Fail(owner + "unknown member '" + shown + "'");
    return Fail(owner + "member '" + shown + "' given twice");
}

template <typename Element, typename Fill>
bool ObjectBuilder::Array(sj::value& value, const char* name, COrvArray<Element>& items, Fill fill) {
    sj::json_type type{};
    if (!Type(value, type))
        return false;
    if (type != sj::json_type::array)
        return Fail(std::string(name) + ": expected an array of objects");
    sj::array elements;
    if (error_code code = value.get_array().get(elements))
        return Json(code);
    Where where{name, 0};
    for (auto element : elements) {
        sj::object members;
        error_code code = element.get_object().get(members);
        if (code == simdjson::INCORRECT_TYPE)
            return Fail(where.Self() + ": expected an object");
        if (code)
            return Json(code);
        Element& item = items.Vector().emplace_back();
        if (!(this->*fill)(members, where, item))
            return false;
        ++where.index;
    }
    return true;
}

// Each member of `members`, known by its index among `names` and given once, is handed to
// `take(field, key, index)`; an unknown or repeated member, or one `take` refuses, ends the walk.
template <unsigned N, typename Take>
bool ObjectBuilder::Members(sj::object& members, const json_members::Names<N>& names, const Where& where,
                            MemberSet& seen, Take take) {
    for (auto result : members) {
        sj::field field;
        if (error_code code = std::move(result).get(field))
            return Json(code);
        std::string_view key;
        unsigned index = 0;
        if (!Member(field, key, seen, names, where, index) || !take(field, key, index))
            return false;
    }
    return true;
}

bool ObjectBuilder::Vertex(sj::object& members, const Where& where, CSwdeVertex& vertex) {
    static constexpr json_members::Names kNames(json_members::kVertex);
    MemberSet seen;
    return Members(members, kNames, where, seen, [&](sj::field& field, std::string_view key, unsigned index) {
        sj::value& value = field.value();
        int64_t number = 0;
        bool ok = true;
        switch (index) {
        case 0:
            return Text(value, where, key, vertex.pointId, sizeof vertex.pointId);
        case 1:
            return NumberOrNull(value, where, key, vertex.pos.x);
        case 2:
            return NumberOrNull(value, where, key, vertex.pos.y);
        case 3:
            return NumberOrNull(value, where, key, vertex.pos.z);
        case 4:
            ok = Integer(value, where, key, INT16_MIN, INT16_MAX, number);
            vertex.kind = static_cast<int16_t>(number);
            return ok;
        default:
            // The flag word is a set of bits: any 16-bit pattern, given as an unsigned number.
            ok = Integer(value, where, key, 0, UINT16_MAX, number);
            vertex.flags = static_cast<int16_t>(static_cast<uint16_t>(number));
            return ok;
        }
    });
}

bool ObjectBuilder::Attr(sj::object& members, const Where& where, CSwdeAttr& attr) {
    static constexpr json_members::Names kNames(json_members::kAttr);
    static const int kKinds[] = {0, kValueText, kValueNumber, kValueDate};
    MemberSet seen;
    int64_t valueKind = 0;
    bool read =
        Members(members, kNames, where, seen, [&](sj::field& field, std::string_view key, unsigned index) {
            sj::value& value = field.value();
            return index == 0   ? Text(value, where, key, attr.name, sizeof attr.name)
                   : index == 1 ? Text(value, where, key, attr.text, sizeof attr.text)
                   : index == 2 ? NumberOrNull(value, where, key, attr.number)
                   : index == 3 ? Date(value, where, key, attr.date)
                                : Integer(value, where, key, INT32_MIN, INT32_MAX, valueKind);
        });
    if (!read)
        return false;
    unsigned values = 0, valueIndex = 0;
    for (unsigned i = 1; i <= 3; ++i) {
        if (seen.Has(i)) {
            ++values;
            valueIndex = i;
        }
    }
    if (values > 1)
        return Fail(where.Self() + ": an attribute holds only one of 'text', 'number' and 'date'");
    int implied = kKinds[valueIndex];
    if (seen.Has(4) && values == 1 && valueKind != implied)
        return Fail(where.Name("valueKind") + ": " + std::to_string(valueKind) + " contradicts the member '" +
                    std::string(json_members::kAttr[valueIndex]) + "' (kind " + std::to_string(implied) +
                    ")");
    attr.valueKind = seen.Has(4) ? static_cast<int32_t>(valueKind) : implied;
    return true;
}

bool ObjectBuilder::Rel(sj::object& members, const Where& where, CSwdeRel& rel) {
    static constexpr json_members::Names kNames(json_members::kRel);
    char* const fields[] = {rel.name, rel.localId, rel.globalId1, rel.globalId2};
    MemberSet seen;
    return Members(members, kNames, where, seen, [&](sj::field& field, std::string_view key, unsigned index) {
        // All four fields of a relation have the same width; the three references are written in its line.
        return index == 0 ? Text(field.value(), where, key, fields[index], sizeof rel.name)
                          : LineField(field.value(), where, key, fields[index], sizeof rel.name);
    });
}

bool ObjectBuilder::General(sj::field& field, std::string_view key, unsigned index, CSwdeObject& object) {
    sj::value& value = field.value();
    Where top;
    switch (index) {
    case 0:
        return Text(value, top, key, object.appCode, sizeof object.appCode);
    case 1:
        return LineField(value, top, key, object.ident, sizeof object.ident);
    case 2:
        return LineField(value, top, key, object.ident2, sizeof object.ident2);
    case 3:
        return Bool(value, top, key, object.headerFlag);
    case 4:
        return Array(value, "vertices", object.vertices, &ObjectBuilder::Vertex);
    case 5:
        return Array(value, "attrs", object.attrs, &ObjectBuilder::Attr);
    default:
        return Array(value, "rels", object.rels, &ObjectBuilder::Rel);
    }
}

bool ObjectBuilder::Build(sj::document& doc, CSwdeObject& object) {
    static constexpr json_members::Names kNames(json_members::kObject);
    sj::object members;
    error_code code = doc.get_object().get(members);
    if (code == simdjson::INCORRECT_TYPE)
        return Fail("expected a JSON object");
    if (code)
        return Json(code);
    MemberSet seen;
    bool read =
        Members(members, kNames, Where(), seen, [&](sj::field& field, std::string_view key, unsigned index) {
            return General(field, key, index, object);
        });
    if (!read)
        return false;
    // Past the last token the document reports that it has no location left. The caller names the
    // column of what follows.
    if (doc.current_location().error() != simdjson::OUT_OF_BOUNDS)
        return Fail("text after the object");
    if (!seen.Has(0))
        return Fail("appCode: member missing; every object needs its application code");
    return true;
}

// A parser of this kernel and what the last object took.
struct KernelParser {
    sj::parser parser;
};

void* MakeParser() {
    return new KernelParser();
}

void FreeParser(void* parser) {
    delete static_cast<KernelParser*>(parser);
}

void TrimParser(void* parser, size_t budget) {
    KernelParser& p = *static_cast<KernelParser*>(parser);
    if (p.parser.capacity() > budget)
        p.parser = sj::parser();
}

bool ParseObject(void* parser, std::string_view json, size_t padding, CSwdeObject& object, std::string& error,
                 int* transliterated) {
    ResetSwdeObject(object);
    sj::document doc;
    error_code code =
        static_cast<KernelParser*>(parser)
            ->parser.iterate(simdjson::padded_string_view(json.data(), json.size(), json.size() + padding))
            .get(doc);
    if (code) {
        error = std::string("malformed JSON (") + simdjson::error_message(code) + ")";
        return false;
    }
    ObjectBuilder builder(error, transliterated);
    return builder.Build(doc, object);
}

} // namespace

static_assert(kJsonPadding >= simdjson::SIMDJSON_PADDING, "the parser reads past the text");

SWDE20_JSON_KERNEL_EXPORT extern const CJsonKernel SWDE20_JSON_KERNEL_OPS;
const CJsonKernel SWDE20_JSON_KERNEL_OPS = {SWDE20_JSON_KERNEL_NAME,
                                            SIMDJSON_STRINGIFY(SIMDJSON_BUILTIN_IMPLEMENTATION),
                                            MakeParser,
                                            FreeParser,
                                            TrimParser,
                                            ParseObject};

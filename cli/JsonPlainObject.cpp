// The pass reads the line's bytes once, from its first to its last, and gives up at the first byte that is
// not of the usual shape. The text is followed by zeros, which no rule of the shape takes: every loop stops
// at them, and the end of the text is looked at only where the object ends and where a string is looked
// for its closing quote.
#include "JsonPlainObject.h"

#include "InputSource.h"
#include "JsonMembers.h"
#include "ToolText.h"
#include "common/SwdeBytes.h"
#include "common/SwdeText.h"
#include "swde20/legacy.h"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <system_error>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr json_members::Names kObjectNames(json_members::kObject);
constexpr json_members::Names kVertexNames(json_members::kVertex);
constexpr json_members::Names kAttrNames(json_members::kAttr);
constexpr json_members::Names kRelNames(json_members::kRel);

bool IsDigit(char c) {
    return static_cast<unsigned char>(c - '0') < 10;
}

/// Reads one object line; every method is false where the line leaves the usual shape.
class PlainReader {
public:
    PlainReader(std::string_view json, int* transliterated_)
        : p(json.data()), end(json.data() + json.size()), transliterated(transliterated_) {}

    bool Object(CSwdeObject& object);
    int Transliterated() const { return changed; }

private:
    void Blanks() {
        while (static_cast<unsigned char>(*p) <= ' ' && (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r'))
            ++p;
    }
    bool Skip(char c) {
        Blanks();
        if (*p != c)
            return false;
        ++p;
        return true;
    }
    const char* FindQuote(const char* from) const;
    // `c` and the blanks around it, mostly a single one after it.
    bool Separator(char c) {
        if (p[0] == c && p[1] == ' ' && static_cast<unsigned char>(p[2]) > ' ') {
            p += 2;
            return true;
        }
        if (!Skip(c))
            return false;
        Blanks();
        return true;
    }
    bool String(std::string_view& spelling);
    bool Text(char* field, size_t width, ToolPlainText kind);
#if defined(__SSE2__)
    bool ShortText(char* field, size_t width, ToolPlainText kind);
#endif
    [[gnu::noinline]] bool OtherText(std::string_view spelling, char* field, size_t width,
                                     ToolPlainText kind);
    [[gnu::always_inline]] int Digits(uint64_t& value);
    bool Number(double& out);
    bool NumberOrNull(double& out);
    bool Integer(int64_t lo, int64_t hi, int64_t& out);
    bool Bool(bool& out);
    bool Date(COrvDateTime& out);

    template <unsigned N, typename Take>
    bool Members(const json_members::Names<N>& names, unsigned& seen, Take take);
    template <typename Element, typename Fill> bool Array(COrvArray<Element>& items, Fill fill);
    bool General(unsigned index, CSwdeObject& object);
    bool Vertex(CSwdeVertex& vertex);
    bool Attr(CSwdeAttr& attr);
    bool Rel(CSwdeRel& rel);

    const char* p;
    const char* const end;
    int* const transliterated;
    int changed = 0;
};

// The first quote from `from` on before the end, eight bytes at a time (strings are short). A word's
// lowest byte flagged as a quote is one: the test's false flags lie above a true one.
const char* PlainReader::FindQuote(const char* from) const {
    constexpr uint64_t kOnes = 0x0101010101010101u, kHighs = 0x8080808080808080u;
    for (const char* at = from; at < end; at += 8) {
        const uint64_t x = swde20::swde_bytes::LoadWord(at) ^ (kOnes * '"');
        const uint64_t quotes = (x - kOnes) & ~x & kHighs;
        if (quotes != 0) {
            const char* quote = at + swde20::swde_bytes::TrailingZeros(quotes) / 8;
            return quote < end ? quote : nullptr;
        }
    }
    return nullptr;
}

// The spelling between the quotes of the string at `p`; an escaped quote ends it early, which the
// callers' test for '\\' finds.
bool PlainReader::String(std::string_view& spelling) {
    if (*p != '"')
        return false;
    const char* start = p + 1;
    const char* close = FindQuote(start);
    if (close == nullptr)
        return false;
    p = close;
    spelling = std::string_view(start, static_cast<size_t>(p - start));
    ++p;
    return true;
}

// A string's spelling a kernel takes as it stands: no escape, no control character (JSON has none
// unescaped) and well-formed UTF-8.
bool IsCleanString(std::string_view spelling) {
    bool ascii = true;
    for (char c : spelling) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 || b == '\\')
            return false;
        ascii = ascii && b < 0x80;
    }
    return ascii || SwdeIsUtf8(spelling);
}

#if defined(__SSE2__)
// The bytes of `b` that a plain text refuses, as a mask: control characters, bytes from 0x7F on, '\\' and,
// in a line field, ',' and ';'.
unsigned Refused(__m128i b, ToolPlainText kind) {
    // Compared as signed bytes, those from 0x80 up are below 0x20.
    __m128i bad =
        _mm_or_si128(_mm_cmplt_epi8(b, _mm_set1_epi8(0x20)), _mm_cmpgt_epi8(b, _mm_set1_epi8(0x7E)));
    bad = _mm_or_si128(bad, _mm_cmpeq_epi8(b, _mm_set1_epi8('\\')));
    if (kind == ToolPlainText::JsonLineField)
        bad = _mm_or_si128(
            bad, _mm_or_si128(_mm_cmpeq_epi8(b, _mm_set1_epi8(',')), _mm_cmpeq_epi8(b, _mm_set1_epi8(';'))));
    return static_cast<unsigned>(_mm_movemask_epi8(bad));
}

unsigned Quotes(__m128i b) {
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(b, _mm_set1_epi8('"'))));
}

// The first `n` bytes of `b`, the others zero.
__m128i Head(__m128i b, unsigned n) {
    const __m128i index = _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    return _mm_and_si128(b, _mm_cmpgt_epi8(_mm_set1_epi8(static_cast<char>(n)), index));
}

// Most strings are printable ASCII of fewer than 32 bytes: found, checked and copied with two loads of 16
// bytes. The 16 or 32 bytes stored into the field are the text and zeros, its terminator among them.
bool PlainReader::ShortText(char* field, size_t width, ToolPlainText kind) {
    const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 1));
    const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 17));
    const unsigned quotes = Quotes(low) | Quotes(high) << 16;
    if (quotes == 0)
        return false;
    const auto length = static_cast<unsigned>(swde20::swde_bytes::TrailingZeros(quotes));
    const unsigned refused = Refused(low, kind) | Refused(high, kind) << 16;
    if (width < 16 || length >= width || p + 1 + length >= end || (refused & ((1u << length) - 1)) != 0)
        return false;
    if (length < 16) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(field), Head(low, length));
    } else {
        if (width < 32)
            return false;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(field), low);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(field + 16), Head(high, length - 16));
    }
    p += length + 2;
    return true;
}
#endif

bool PlainReader::Text(char* field, size_t width, ToolPlainText kind) {
#if defined(__SSE2__)
    if (*p == '"' && ShortText(field, width, kind))
        return true;
#endif
    std::string_view spelling;
    if (!String(spelling))
        return false;
    return ToolCopyPlainText(spelling, field, width, kind) || OtherText(spelling, field, width, kind);
}

// Texts beyond printable ASCII take the kernel's full conversion.
bool PlainReader::OtherText(std::string_view spelling, char* field, size_t width, ToolPlainText kind) {
    if (!IsCleanString(spelling))
        return false;
    std::string problem;
    bool given = false;
    if (!ToolTextToField(spelling, field, width, problem, transliterated ? &given : nullptr))
        return false;
    changed += given ? 1 : 0;
    return kind != ToolPlainText::JsonLineField ||
           ToolCheckLineField(std::string_view(field, SwdeFieldLen(field, width)), problem);
}

// The run of digits at `p`, eight at a time, appended to `value` (which may wrap for runs of more than
// nineteen digits); the number of digits.
inline int PlainReader::Digits(uint64_t& value) {
    static const uint64_t kTens[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};
    constexpr uint64_t kZeros = 0x3030303030303030u, kSevens = 0x7F7F7F7F7F7F7F7Fu;
    constexpr uint64_t kNines = 0x7676767676767676u, kHighs = 0x8080808080808080u;
    for (int count = 0;;) {
        // Digits become 0 to 9; any other byte gets its high bit from one of the two tests.
        uint64_t x = swde20::swde_bytes::LoadWord(p) ^ kZeros;
        const uint64_t others = (((x & kSevens) + kNines) | x) & kHighs;
        const int n = others != 0 ? swde20::swde_bytes::TrailingZeros(others) / 8 : 8;
        if (n == 0)
            return count;
        // The first digit in the lowest byte: shifted to the top, the bytes below are leading zeros.
        x <<= 64 - 8 * n;
        x = x * 10 + (x >> 8);
        x = (((x & 0x000000FF000000FFu) * (100 + (1000000ull << 32))) +
             (((x >> 16) & 0x000000FF000000FFu) * (1 + (10000ull << 32)))) >>
            32;
        value = value * kTens[n] + x;
        count += n;
        p += n;
        if (n < 8)
            return count;
    }
}

// -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?, as a double rounded as the kernels round it (to the
// nearest). Up to 15 digits without an exponent the quotient of two exact doubles is that double.
bool PlainReader::Number(double& out) {
    static const double kTens[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                   1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    const char* const start = p;
    const bool negative = *p == '-';
    p += negative ? 1 : 0;
    uint64_t digits = 0;
    int count = 0, scale = 0;
    if (*p == '0')
        ++p;
    else if ((count = Digits(digits)) == 0)
        return false;
    if (*p == '.') {
        ++p;
        scale = -Digits(digits);
        if (scale == 0)
            return false;
        count -= scale;
    }
    const bool exponent = *p == 'e' || *p == 'E';
    if (exponent) {
        p += p[1] == '+' || p[1] == '-' ? 2 : 1;
        const char* const digitsFrom = p;
        while (IsDigit(*p))
            ++p;
        // Exponents of many digits are the kernel's to judge: it refuses those of twenty and more.
        if (p == digitsFrom || p - digitsFrom > 4)
            return false;
    }
    if (IsDigit(*p))
        return false; // a leading zero before more digits
#if FLT_EVAL_METHOD == 0
    if (!exponent && count <= 15) {
        const double magnitude = static_cast<double>(digits) / kTens[-scale];
        out = negative ? -magnitude : magnitude;
        return true;
    }
#endif
    const std::from_chars_result read = std::from_chars(start, p, out);
    return read.ec == std::errc() && read.ptr == p;
}

// Numbers from 1e30 up are left to the kernel, which refuses them.
bool PlainReader::NumberOrNull(double& out) {
    if (std::memcmp(p, "null", 4) == 0) {
        p += 4;
        out = kSwdeNoValue;
        return true;
    }
    return Number(out) && std::fabs(out) < kSwdeNoValue;
}

bool PlainReader::Integer(int64_t lo, int64_t hi, int64_t& out) {
    const bool negative = *p == '-';
    p += negative ? 1 : 0;
    if (!IsDigit(*p) || (*p == '0' && IsDigit(p[1])))
        return false;
    int64_t value = 0;
    for (int count = 0; IsDigit(*p); ++p, ++count) {
        if (count == 18)
            return false;
        value = value * 10 + (*p - '0');
    }
    if (*p == '.' || *p == 'e' || *p == 'E')
        return false;
    out = negative ? -value : value;
    return out >= lo && out <= hi;
}

bool PlainReader::Bool(bool& out) {
    if (std::memcmp(p, "true", 4) == 0) {
        p += 4;
        out = true;
        return true;
    }
    if (std::memcmp(p, "false", 5) == 0) {
        p += 5;
        out = false;
        return true;
    }
    return false;
}

bool PlainReader::Date(COrvDateTime& out) {
    std::string_view spelling;
    return String(spelling) && IsCleanString(spelling) && ToolParseDate(spelling, false, out);
}

// The members of an object whose '{' was taken, up to its '}': each key, found among `names` and not
// given before, is handed to `take(index)` with the parser at its value. Members mostly come in one order,
// so the name after the last one found is tried first.
template <unsigned N, typename Take>
bool PlainReader::Members(const json_members::Names<N>& names, unsigned& seen, Take take) {
    if (Skip('}'))
        return true;
    unsigned next = 0;
    for (;;) {
        Blanks();
        if (*p != '"')
            return false;
        const unsigned index = names.Find(p + 1, next);
        if (index == N || (seen & (1u << index)) != 0)
            return false;
        p += names.names[index].size() + 2;
        if (!Separator(':'))
            return false;
        seen |= 1u << index;
        next = index + 1 < N ? index + 1 : 0;
        if (!take(index))
            return false;
        if (Separator(','))
            continue;
        if (!Skip('}'))
            return false;
        return true;
    }
}

template <typename Element, typename Fill> bool PlainReader::Array(COrvArray<Element>& items, Fill fill) {
    if (*p != '[')
        return false;
    ++p;
    if (Skip(']'))
        return true;
    do {
        if (!Skip('{') || !(this->*fill)(items.Vector().emplace_back()))
            return false;
    } while (Separator(','));
    return Skip(']');
}

bool PlainReader::Vertex(CSwdeVertex& vertex) {
    unsigned seen = 0;
    return Members(kVertexNames, seen, [&](unsigned index) {
        int64_t number = 0;
        switch (index) {
        case 0:
            return Text(vertex.pointId, sizeof vertex.pointId, ToolPlainText::Json);
        case 1:
            return NumberOrNull(vertex.pos.x);
        case 2:
            return NumberOrNull(vertex.pos.y);
        case 3:
            return NumberOrNull(vertex.pos.z);
        case 4:
            if (!Integer(INT16_MIN, INT16_MAX, number))
                return false;
            vertex.kind = static_cast<int16_t>(number);
            return true;
        default:
            if (!Integer(0, UINT16_MAX, number))
                return false;
            vertex.flags = static_cast<int16_t>(static_cast<uint16_t>(number));
            return true;
        }
    });
}

bool PlainReader::Attr(CSwdeAttr& attr) {
    static const int kKinds[] = {0, kValueText, kValueNumber, kValueDate};
    unsigned seen = 0;
    int64_t valueKind = 0;
    const bool read = Members(kAttrNames, seen, [&](unsigned index) {
        return index == 0   ? Text(attr.name, sizeof attr.name, ToolPlainText::Json)
               : index == 1 ? Text(attr.text, sizeof attr.text, ToolPlainText::Json)
               : index == 2 ? NumberOrNull(attr.number)
               : index == 3 ? Date(attr.date)
                            : Integer(INT32_MIN, INT32_MAX, valueKind);
    });
    // At most one value, and a kind given with it that agrees with it.
    const unsigned values = seen & 0xEu;
    if (!read || (values & (values - 1)) != 0)
        return false;
    const int implied = kKinds[values == 0 ? 0 : values == 2 ? 1 : values == 4 ? 2 : 3];
    if ((seen & 0x10u) == 0) {
        attr.valueKind = implied;
        return true;
    }
    attr.valueKind = static_cast<int32_t>(valueKind);
    return values == 0 || valueKind == implied;
}

bool PlainReader::Rel(CSwdeRel& rel) {
    char* const fields[] = {rel.name, rel.localId, rel.globalId1, rel.globalId2};
    unsigned seen = 0;
    return Members(kRelNames, seen, [&](unsigned index) {
        return Text(fields[index], sizeof rel.name,
                    index == 0 ? ToolPlainText::Json : ToolPlainText::JsonLineField);
    });
}

bool PlainReader::General(unsigned index, CSwdeObject& object) {
    switch (index) {
    case 0:
        return Text(object.appCode, sizeof object.appCode, ToolPlainText::Json);
    case 1:
        return Text(object.ident, sizeof object.ident, ToolPlainText::JsonLineField);
    case 2:
        return Text(object.ident2, sizeof object.ident2, ToolPlainText::JsonLineField);
    case 3:
        return Bool(object.headerFlag);
    case 4:
        return Array(object.vertices, &PlainReader::Vertex);
    case 5:
        return Array(object.attrs, &PlainReader::Attr);
    default:
        return Array(object.rels, &PlainReader::Rel);
    }
}

bool PlainReader::Object(CSwdeObject& object) {
    unsigned seen = 0;
    if (!Skip('{') || !Members(kObjectNames, seen, [&](unsigned index) { return General(index, object); }))
        return false;
    Blanks();
    return p == end && (seen & 1u) != 0;
}

} // namespace

bool JsonParsePlainObject(std::string_view json, CSwdeObject& object, int* transliterated) {
    ResetSwdeObject(object);
    PlainReader reader(json, transliterated);
    if (!reader.Object(object))
        return false;
    if (transliterated)
        *transliterated += reader.Transliterated();
    return true;
}

// Code pages: the Windows-1250 table, the six-letter ISO-8859-2 conversion of the output channel, the
// UTF-8 conversions of the tools, case folding and collation.
#include "common/SwdeText.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace swde20 {

// Copies at most width - 1 bytes and always ends them with a zero, so an over-long text is cut
// without notice: width 4 and "abcde" leave "abc". Width 0 writes nothing, since not even the
// terminator has room. The cut counts bytes, so it can split a multi-byte UTF-8 character. Bytes
// of the field after the terminator keep their old content.
void SwdeCopyField(char* dst, size_t width, std::string_view src) {
    if (width == 0)
        return;
    size_t n = src.size() < width - 1 ? src.size() : width - 1;
    // An empty view may hold a null data pointer, which memcpy must not be given even for a length
    // of zero.
    if (n > 0)
        std::memcpy(dst, src.data(), n);
    dst[n] = '\0';
}

// Indexed by the byte minus 0x80. A zero marks a byte that has no character: decoding turns it
// into U+FFFD, and IsoKeeps refuses it.
constexpr uint16_t kCp1250ToUnicode[128] = {
    0x20AC, 0x0000, 0x201A, 0x0000, 0x201E, 0x2026, 0x2020, 0x2021, 0x0000, 0x2030, 0x0160, 0x2039, 0x015A,
    0x0164, 0x017D, 0x0179, 0x0000, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x0000, 0x2122,
    0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A, 0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6,
    0x00A7, 0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B, 0x00B0, 0x00B1, 0x02DB, 0x0142,
    0x00B4, 0x00B5, 0x00B6, 0x00B7, 0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C, 0x0154,
    0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7, 0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD,
    0x00CE, 0x010E, 0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7, 0x0158, 0x016E, 0x00DA,
    0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF, 0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7,
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F, 0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4,
    0x0151, 0x00F6, 0x00F7, 0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,
};

// Indexed by the byte minus 0x80. It has no zero slot, so its readers need no replacement
// character.
constexpr uint16_t kIso88592High[128] = {
    0x0080, 0x0081, 0x0082, 0x0083, 0x0084, 0x0085, 0x0086, 0x0087, 0x0088, 0x0089, 0x008A, 0x008B, 0x008C,
    0x008D, 0x008E, 0x008F, 0x0090, 0x0091, 0x0092, 0x0093, 0x0094, 0x0095, 0x0096, 0x0097, 0x0098, 0x0099,
    0x009A, 0x009B, 0x009C, 0x009D, 0x009E, 0x009F, 0x00A0, 0x0104, 0x02D8, 0x0141, 0x00A4, 0x013D, 0x015A,
    0x00A7, 0x00A8, 0x0160, 0x015E, 0x0164, 0x0179, 0x00AD, 0x017D, 0x017B, 0x00B0, 0x0105, 0x02DB, 0x0142,
    0x00B4, 0x013E, 0x015B, 0x02C7, 0x00B8, 0x0161, 0x015F, 0x0165, 0x017A, 0x02DD, 0x017E, 0x017C, 0x0154,
    0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7, 0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD,
    0x00CE, 0x010E, 0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7, 0x0158, 0x016E, 0x00DA,
    0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF, 0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7,
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F, 0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4,
    0x0151, 0x00F6, 0x00F7, 0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,
};

namespace {
// Starts as the identity and moves six letters only. Other bytes keep their value even where the
// two code pages differ: 0x8A (Š) stays 0x8A, which ISO-8859-2 reads as a control character.
// IsoKeeps finds such bytes.
constexpr std::array<unsigned char, 256> MakeIsoTable() {
    std::array<unsigned char, 256> t{};
    for (int i = 0; i < 256; ++i)
        t[static_cast<size_t>(i)] = static_cast<unsigned char>(i);
    t[0x8C] = 0xA6; // Ś
    t[0x8F] = 0xAC; // Ź
    t[0x9C] = 0xB6; // ś
    t[0x9F] = 0xBC; // ź
    t[0xA5] = 0xA1; // Ą
    t[0xB9] = 0xB1; // ą
    return t;
}
constexpr std::array<unsigned char, 256> kIsoTable = MakeIsoTable();

// Writes one to three bytes, which is enough because the callers pass 16-bit table values or
// U+FFFD. U+0141 becomes 0xC0 | 5 and 0x80 | 1, that is C5 81.
void AppendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Decodes one UTF-8 character at `i`; returns its length, or 0 when it is malformed.
size_t DecodeUtf8(std::string_view s, size_t i, uint32_t& cp) {
    auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char c = b(i);
    if (c < 0x80) {
        cp = c;
        return 1;
    }
    // The high bits of the lead byte give the length; a stray continuation byte or 0xF8 and above
    // gives 0. The size test that follows keeps the loop below from reading past the end of the
    // view.
    size_t len = (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
    if (len == 0 || i + len > s.size())
        return 0;
    // Keeps the payload bits of the lead byte: the mask is 0x1F, 0x0F or 0x07 for lengths 2, 3 and
    // 4.
    cp = c & (0x7Fu >> len);
    for (size_t k = 1; k < len; ++k) {
        if ((b(i + k) & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (b(i + k) & 0x3Fu);
    }
    // The smallest code point each length may carry. It refuses overlong spellings: C0 80 decodes
    // to 0 with length 2, below 0x80. Surrogates and values above U+10FFFF are refused too.
    static const uint32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return len;
}
} // namespace

// The same mapping as kIsoTable in a plain array, which cannot be initialised from a std::array;
// hence the 32 rows of eight elements.
const unsigned char kCp1250ToIso88592[256] = {
#define ROW(i)                                                                                               \
    kIsoTable[(i)], kIsoTable[(i) + 1], kIsoTable[(i) + 2], kIsoTable[(i) + 3], kIsoTable[(i) + 4],          \
        kIsoTable[(i) + 5], kIsoTable[(i) + 6], kIsoTable[(i) + 7]
    ROW(0),   ROW(8),   ROW(16),  ROW(24),  ROW(32),  ROW(40),  ROW(48),  ROW(56),
    ROW(64),  ROW(72),  ROW(80),  ROW(88),  ROW(96),  ROW(104), ROW(112), ROW(120),
    ROW(128), ROW(136), ROW(144), ROW(152), ROW(160), ROW(168), ROW(176), ROW(184),
    ROW(192), ROW(200), ROW(208), ROW(216), ROW(224), ROW(232), ROW(240), ROW(248),
#undef ROW
};

// Converts in place, one byte for one byte, so the length stays the same and embedded zeros do not
// stop it. The step cannot be undone: 0xA5 and 0xA1 both end as 0xA1.
void SwdeToIso88592(char* text, size_t length) {
    for (size_t k = 0; k < length; ++k)
        text[k] = static_cast<char>(kIsoTable[static_cast<unsigned char>(text[k])]);
}

// Stops at the first character that is malformed or absent from Windows-1250. `out` then holds the
// text converted so far, and `badOffset`, when given, the byte offset where that character starts;
// on success `badOffset` is left untouched.
bool SwdeUtf8ToCp1250(std::string_view utf8, std::string& out, size_t* badOffset) {
    out.clear();
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        uint32_t cp = 0;
        size_t len = DecodeUtf8(utf8, i, cp);
        char byte = 0;
        bool ok = len != 0;
        if (ok && cp < 0x80) {
            byte = static_cast<char>(cp);
        } else if (ok) {
            ok = false;
            // The slot found gives the byte: U+0141 is at k = 0x23, so it becomes 0xA3.
            for (int k = 0; k < 128; ++k) {
                if (kCp1250ToUnicode[k] == cp && cp != 0) {
                    byte = static_cast<char>(0x80 + k);
                    ok = true;
                    break;
                }
            }
        }
        if (!ok) {
            if (badOffset)
                *badOffset = i;
            return false;
        }
        out += byte;
        i += len;
    }
    return true;
}

bool SwdeIsUtf8(std::string_view text) {
    uint32_t cp = 0;
    for (size_t i = 0, len = 0; i < text.size(); i += len) {
        len = DecodeUtf8(text, i, cp);
        if (len == 0)
            return false;
    }
    return true;
}

// Gives U+FFFD for an offset at or past the end, for a malformed sequence and for an offset inside
// a character. The decoder may leave a partial value in `cp` when it fails, so its returned length
// decides.
uint32_t SwdeUtf8CharAt(std::string_view text, size_t offset) {
    uint32_t cp = 0;
    return offset < text.size() && DecodeUtf8(text, offset, cp) != 0 ? cp : 0xFFFD;
}

std::string SwdeCp1250ToUtf8(std::string_view cp1250) {
    std::string out;
    out.reserve(cp1250.size() + cp1250.size() / 4);
    for (char ch : cp1250) {
        auto c = static_cast<unsigned char>(ch);
        uint32_t cp = c < 0x80 ? c : kCp1250ToUnicode[c - 0x80];
        // A real zero byte stays a zero; only a zero read from the table becomes U+FFFD.
        AppendUtf8(out, cp == 0 && c != 0 ? 0xFFFD : cp);
    }
    return out;
}

std::string SwdeIso88592ToUtf8(std::string_view iso) {
    std::string out;
    out.reserve(iso.size() + iso.size() / 4);
    for (char ch : iso) {
        auto c = static_cast<unsigned char>(ch);
        AppendUtf8(out, c < 0x80 ? c : kIso88592High[c - 0x80]);
    }
    return out;
}

// Folds one Windows-1250 byte without using the locale. The letters below 0xE0 lie at irregular
// distances from their capitals, so they are listed one by one.
char SwdeUpperCp1250(char ch) {
    auto c = static_cast<unsigned char>(ch);
    if (c >= 'a' && c <= 'z')
        return static_cast<char>(c - 32);
    switch (c) {
    case 0x9A: // š
    case 0x9C: // ś
    case 0x9D: // ť
    case 0x9E: // ž
    case 0x9F: // ź
        return static_cast<char>(c - 0x10);
    case 0xB3: // ł
        return static_cast<char>(0xA3);
    case 0xB9: // ą
        return static_cast<char>(0xA5);
    case 0xBA: // ş
        return static_cast<char>(0xAA);
    case 0xBE: // ľ
        return static_cast<char>(0xBC);
    case 0xBF: // ż
        return static_cast<char>(0xAF);
    default:
        break;
    }
    // 0xF7 (÷) and 0xFF (˙) are not letters; subtracting 0x20 would turn them into × and ß.
    if (c >= 0xE0 && c != 0xF7 && c != 0xFF)
        return static_cast<char>(c - 0x20);
    return ch;
}

// Folds as SwdeCompareNoCase does, so two texts have equal keys exactly when that comparison
// returns 0.
std::string SwdeUpperKey(std::string_view text) {
    std::string key(text);
    for (char& c : key)
        c = SwdeUpperCp1250(c);
    return key;
}

// Case is folded with the Windows-1250 upper-casing, so "Ł" and "ł" are equal as "L" and "l" are.
int SwdeCompareNoCase(std::string_view a, std::string_view b) {
    size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i) {
        // Bytes are compared unsigned, since plain char may be signed. The order is that of the
        // code page, not the alphabet: Ą (0xA5) comes after Z.
        int ca = static_cast<unsigned char>(SwdeUpperCp1250(a[i]));
        int cb = static_cast<unsigned char>(SwdeUpperCp1250(b[i]));
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

// Null counts as empty. Both texts must be zero-terminated even when `maxChars` is shorter,
// because they are copied whole before the cut. The order follows the LC_COLLATE locale of the
// process, unlike SwdeCompareNoCase.
int SwdeCollate(const char* a, const char* b, size_t maxChars) {
    std::string sa(a ? a : "");
    std::string sb(b ? b : "");
    if (sa.size() > maxChars)
        sa.resize(maxChars);
    if (sb.size() > maxChars)
        sb.resize(maxChars);
    return std::strcoll(sa.c_str(), sb.c_str());
}

namespace {
// Tab is allowed here, though ControlBytes flags it.
bool IsControl(unsigned char c) {
    return (c < 0x20 && c != '\t') || c == 0x7F;
}

// The high bit of each byte of `w` below 0x20 or equal to DEL (and maybe of bytes after one).
uint64_t ControlBytes(uint64_t w) {
    constexpr uint64_t ones = 0x0101010101010101ull, highs = 0x8080808080808080ull;
    const uint64_t del = w ^ (ones * 0x7F);
    // Subtracting 0x20 sets the high bit of a smaller byte (0x1F gives 0xFF), and ~w drops bytes
    // that had it already. DEL becomes zero in `del` and is caught by subtracting 1. A borrow
    // starts only at a byte that is itself flagged, so a zero result is exact.
    return (((w - ones * 0x20) & ~w) | ((del - ones) & ~del)) & highs;
}
} // namespace

// Every value of every record is scanned, so eight bytes are tested at a time: a word with no byte
// below 0x20 and none equal to DEL holds no control character. The bytes after the last whole word are
// tested as the last eight; only a word that holds one is looked at byte by byte.
size_t SwdeFindControlChar(std::string_view text) {
    size_t k = 0;
    uint64_t w = 0;
    for (; k + 8 <= text.size(); k += 8) {
        std::memcpy(&w, text.data() + k, sizeof w);
        // The hit may be only a tab, so `k` stays at this word and the byte loop decides from here
        // to the end.
        if (ControlBytes(w) != 0)
            break;
    }
    // Reached only when the loop found nothing. The last word may overlap one already tested: of
    // 13 bytes, 0 to 7 come first, then 5 to 12. Texts under eight bytes go straight to the byte
    // loop.
    if (k + 8 > text.size() && text.size() >= 8) {
        std::memcpy(&w, text.data() + text.size() - 8, sizeof w);
        if (ControlBytes(w) == 0)
            return std::string_view::npos;
    }
    for (; k < text.size(); ++k) {
        if (IsControl(static_cast<unsigned char>(text[k])))
            return k;
    }
    return std::string_view::npos;
}

namespace {
// True when the byte still means the same character after conversion: 0xA5 is U+0104, becomes
// 0xA1, and ISO-8859-2 reads that as U+0104. The table maps high bytes to high bytes, so the index
// stays in range.
constexpr bool IsoKeeps(unsigned char c) {
    if (c < 0x80)
        return true;
    const uint16_t written = kCp1250ToUnicode[c - 0x80];
    return written != 0 && kIso88592High[kIsoTable[c] - 0x80] == written;
}

// Worked out at compile time, so testing a code costs one lookup per byte.
constexpr std::array<bool, 256> MakeCodeBytes() {
    std::array<bool, 256> table{};
    for (int c = 0; c < 256; ++c) {
        const bool separator = c == ' ' || c == '\t' || c == ',' || c == ';';
        const bool control = c < 0x20 || c == 0x7F;
        table[static_cast<size_t>(c)] = !separator && !control && IsoKeeps(static_cast<unsigned char>(c));
    }
    return table;
}

constexpr std::array<bool, 256> kCodeBytes = MakeCodeBytes();
} // namespace

bool SwdeIsoKeeps(char ch) {
    return IsoKeeps(static_cast<unsigned char>(ch));
}

// Takes Windows-1250 text, before conversion. An empty code is refused.
bool SwdeIsWritableCode(std::string_view code) {
    for (char ch : code) {
        if (!kCodeBytes[static_cast<unsigned char>(ch)])
            return false;
    }
    return !code.empty();
}

} // namespace swde20

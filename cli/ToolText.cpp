// UTF-8 to Windows-1250 for the fixed-width fields of the host records, and back for the terminal.
#include "ToolText.h"

#include "common/SwdeText.h"
#include "swde20/legacy.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#if !defined(_WIN32)
#include <iconv.h>
#include <locale.h>
#endif

namespace {

bool IsControl(unsigned char c) {
    return (c < 0x20 && c != '\t') || c == 0x7F;
}

// 1-based position of the character that starts at byte `offset`.
size_t CharPosition(std::string_view utf8, size_t offset) {
    size_t position = 1;
    for (size_t i = 0; i < offset && i < utf8.size(); ++i) {
        if ((static_cast<unsigned char>(utf8[i]) & 0xC0) != 0x80)
            ++position;
    }
    return position;
}

// Byte offset of the character at 0-based position `index`.
size_t ByteOfChar(std::string_view utf8, size_t index) {
    size_t seen = 0;
    for (size_t i = 0; i < utf8.size(); ++i) {
        if ((static_cast<unsigned char>(utf8[i]) & 0xC0) == 0x80)
            continue;
        if (seen++ == index)
            return i;
    }
    return utf8.size();
}

// The UTF-8 character at `offset` as shown in a message: the character itself and its code point.
std::string DescribeChar(std::string_view utf8, size_t offset) {
    auto lead = static_cast<unsigned char>(utf8[offset]);
    size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    if (offset + length > utf8.size())
        return "malformed UTF-8";
    unsigned long cp = length == 1 ? lead : lead & (0x7Fu >> length);
    for (size_t k = 1; k < length; ++k)
        cp = (cp << 6) | (static_cast<unsigned char>(utf8[offset + k]) & 0x3Fu);
    char code[16];
    std::snprintf(code, sizeof code, "U+%04lX", cp);
    return "'" + std::string(utf8.substr(offset, length)) + "' (" + code + ")";
}

std::string ControlProblem(unsigned char c, size_t position) {
    char code[16];
    std::snprintf(code, sizeof code, "U+%04X", c);
    std::string what = c == '\n' || c == '\r' ? std::string("a line end (") + code + ")"
                                              : std::string("the control character ") + code;
    return "text holds " + what + " at character " + std::to_string(position) +
           "; texts must be single lines without control characters";
}

int DaysInMonth(int year, int month) {
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

// Reads `count` digits at `pos` of `text`.
bool Digits(std::string_view text, size_t pos, size_t count, int& value) {
    value = 0;
    for (size_t i = pos; i < pos + count; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        value = value * 10 + (text[i] - '0');
    }
    return true;
}

// Windows-1250 bytes of the code points below U+0800, 0 for those it lacks (ASCII maps to itself).
struct Cp1250Below800 {
    unsigned char bytes[0x800] = {0};
    Cp1250Below800() {
        for (unsigned k = 0; k < 128; ++k) {
            bytes[k] = static_cast<unsigned char>(k);
            uint16_t cp = kCp1250ToUnicode[k];
            if (cp != 0 && cp < 0x800 && bytes[cp] == 0)
                bytes[cp] = static_cast<unsigned char>(0x80 + k);
        }
    }
};

// The common case of the conversion: ASCII and two-byte characters that Windows-1250 holds and the SWDE
// file shows as themselves, at most `limit` of them, written to `out` (room for utf8.size() bytes).
// Anything else (a control character, a longer or malformed sequence, a refused character, a text too
// long) gives npos and is left to the full conversion, which finds and describes the problem.
size_t FastConvert(std::string_view utf8, size_t limit, char* out) {
    static const Cp1250Below800 table;
    size_t n = 0;
    for (size_t i = 0; i < utf8.size(); ++n) {
        if (n == limit)
            return std::string_view::npos;
        auto c = static_cast<unsigned char>(utf8[i]);
        char byte = 0;
        if ((c >= 0x20 && c < 0x7F) || c == '\t') {
            byte = static_cast<char>(c);
            ++i;
        } else if (c >= 0xC2 && c <= 0xDF && i + 1 < utf8.size() &&
                   (static_cast<unsigned char>(utf8[i + 1]) & 0xC0) == 0x80) {
            unsigned cp = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(utf8[i + 1]) & 0x3Fu);
            byte = static_cast<char>(table.bytes[cp]);
            if (byte == 0 || !SwdeIsoKeeps(byte))
                return std::string_view::npos;
            i += 2;
        } else {
            return std::string_view::npos;
        }
        out[n] = byte;
    }
    return n;
}

// The high bit of each byte of the word `w` that is not printable ASCII (0x20 to 0x7E) and possibly of
// bytes after one: zero exactly when all of them are printable.
template <typename Word> Word Unprintable(Word w) {
    constexpr Word kOnes = static_cast<Word>(~Word{0}) / 0xFF;
    const Word below = (w - 0x20 * kOnes) & ~w; // a byte below 0x20 borrows into its high bit
    const Word above = (w + kOnes) | w;         // 0x7F and up reach or have their high bit
    return (below | above) & static_cast<Word>(0x80 * kOnes);
}

// Most texts are short and printable ASCII, which converts to itself: true, with the text copied to
// `out`, when all of it is; by words, the last one overlapping, storing only inside [out, out + size).
// The test of a word looks at every byte alike, so the machine's byte order does not matter.
template <typename Word> bool CopyAsciiWords(const char* p, size_t size, char* out) {
    Word w;
    for (size_t k = 0; k + sizeof w < size; k += sizeof w) {
        std::memcpy(&w, p + k, sizeof w);
        if (Unprintable(w) != 0)
            return false;
        std::memcpy(out + k, &w, sizeof w);
    }
    std::memcpy(&w, p + size - sizeof w, sizeof w);
    if (Unprintable(w) != 0)
        return false;
    std::memcpy(out + size - sizeof w, &w, sizeof w);
    return true;
}

bool CopyAsciiText(std::string_view text, char* out) {
    if (text.size() >= 8)
        return CopyAsciiWords<uint64_t>(text.data(), text.size(), out);
    if (text.size() >= 4)
        return CopyAsciiWords<uint32_t>(text.data(), text.size(), out);
    for (size_t k = 0; k < text.size(); ++k) {
        if (text[k] < 0x20 || text[k] > 0x7E)
            return false;
        out[k] = text[k];
    }
    return true;
}

// The full conversion, with its problems; `refused` tells a character that cannot be written from the
// other problems.
bool SlowToCp1250(std::string_view utf8, size_t width, std::string& out, std::string& problem,
                  bool* refused = nullptr) {
    for (size_t i = 0; i < utf8.size(); ++i) {
        auto c = static_cast<unsigned char>(utf8[i]);
        if (IsControl(c)) {
            problem = ControlProblem(c, CharPosition(utf8, i));
            return false;
        }
    }
    size_t bad = 0;
    if (refused)
        *refused = true;
    if (!SwdeUtf8ToCp1250(utf8, out, &bad)) {
        problem = "character " + DescribeChar(utf8, bad) + " at position " +
                  std::to_string(CharPosition(utf8, bad)) + " cannot be written in Windows-1250";
        return false;
    }
    // One Windows-1250 byte per character: the position of a byte is that of its character.
    for (size_t i = 0; i < out.size(); ++i) {
        if (!SwdeIsoKeeps(out[i])) {
            size_t offset = std::min(ByteOfChar(utf8, i), utf8.size() - 1);
            problem = "character " + DescribeChar(utf8, offset) + " at position " + std::to_string(i + 1) +
                      " cannot be written in an SWDE file, which is ISO-8859-2";
            return false;
        }
    }
    if (refused)
        *refused = false;
    if (width > 0 && out.size() > width - 1) {
        problem = "text of " + std::to_string(out.size()) +
                  " characters is longer than the field's limit of " + std::to_string(width - 1);
        return false;
    }
    return true;
}

#if defined(_WIN32)
// Windows has no iconv: no character has an ASCII form, and --transliterate changes nothing.
class CAsciiForms {
public:
    std::string Of(std::string_view) { return std::string(); }
};
#else
// glibc's iconv gives a character's ASCII form with //TRANSLIT, from the tables of the thread's locale:
// the C locale has almost none (š has no form there), C.UTF-8 has them all. Each thread keeps its own
// converter, which is not to be shared.
class CAsciiForms {
public:
    CAsciiForms() {
        locale = newlocale(LC_ALL_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
        converter = iconv_open("ASCII//TRANSLIT", "UTF-8");
    }
    ~CAsciiForms() {
        if (converter != kNoConverter)
            iconv_close(converter);
        if (locale)
            freelocale(locale);
    }
    CAsciiForms(const CAsciiForms&) = delete;
    CAsciiForms& operator=(const CAsciiForms&) = delete;

    /// The ASCII form of one UTF-8 character; empty when it has none (iconv writes '?' for those).
    std::string Of(std::string_view character) {
        if (converter == kNoConverter)
            return std::string();
        locale_t previous = locale ? uselocale(locale) : static_cast<locale_t>(nullptr);
        char buffer[32];
        char* in = const_cast<char*>(character.data());
        size_t inLeft = character.size(), outLeft = sizeof buffer;
        char* out = buffer;
        (void)iconv(converter, nullptr, nullptr, nullptr, nullptr);
        size_t done = iconv(converter, &in, &inLeft, &out, &outLeft);
        if (previous)
            (void)uselocale(previous);
        std::string form(buffer, static_cast<size_t>(out - buffer));
        if (done == static_cast<size_t>(-1) || inLeft != 0 || form.empty() ||
            form.find('?') != std::string::npos)
            return std::string();
        return form;
    }

private:
    static inline const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);
    locale_t locale = static_cast<locale_t>(nullptr);
    iconv_t converter = kNoConverter;
};
#endif

// `utf8` with every character the SWDE file cannot hold in its ASCII form; false when one has none (or
// the text is not UTF-8), and then the conversion's own problem stands.
bool AsciiForms(std::string_view utf8, std::string& out) {
    thread_local CAsciiForms forms;
    out.clear();
    std::string byte;
    for (size_t i = 0; i < utf8.size();) {
        auto lead = static_cast<unsigned char>(utf8[i]);
        size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
        if (length == 0 || i + length > utf8.size())
            return false;
        std::string_view character = utf8.substr(i, length);
        i += length;
        if (length == 1 || (SwdeUtf8ToCp1250(character, byte) && SwdeIsoKeeps(byte[0]))) {
            out += character;
            continue;
        }
        std::string form = forms.Of(character);
        if (form.empty())
            return false;
        out += form;
    }
    return true;
}

// The full conversion, and with `transliterated` its second try with the ASCII forms.
bool FullConvert(std::string_view utf8, size_t width, std::string& out, std::string& problem,
                 bool* transliterated) {
    bool refused = false;
    if (SlowToCp1250(utf8, width, out, problem, &refused))
        return true;
    std::string ascii, second;
    if (!transliterated || !refused || !AsciiForms(utf8, ascii))
        return false;
    if (!SlowToCp1250(ascii, width, out, second)) {
        problem = second + " (with its characters in ASCII)";
        return false;
    }
    problem.clear();
    *transliterated = true;
    return true;
}

} // namespace

bool ToolTextToField(std::string_view utf8, char* field, size_t width, std::string& problem,
                     bool* transliterated) {
    if (transliterated)
        *transliterated = false;
    if (width == 0) {
        std::string unused;
        return ToolTextToCp1250(utf8, 0, unused, problem, transliterated);
    }
    // A text that fits has at most width - 1 characters and the field holds them and the terminator.
    if (utf8.size() < width && CopyAsciiText(utf8, field)) {
        field[utf8.size()] = '\0';
        return true;
    }
    size_t n = FastConvert(utf8, width - 1, field);
    if (n != std::string_view::npos) {
        field[n] = '\0';
        return true;
    }
    std::string cp1250;
    if (!FullConvert(utf8, width, cp1250, problem, transliterated))
        return false;
    SwdeCopyField(field, width, cp1250);
    return true;
}

bool ToolCheckLineField(std::string_view cp1250, std::string& problem) {
    // A loop, not find_first_of: that searches the set for every byte of the text.
    size_t at = 0;
    while (at < cp1250.size() && cp1250[at] != ',' && cp1250[at] != ';')
        ++at;
    if (at == cp1250.size())
        return true;
    // One byte is one character in Windows-1250.
    problem = std::string("text holds '") + cp1250[at] + "' at character " + std::to_string(at + 1) +
              ", which would end its field of the record line; identifiers and references cannot hold ',' or "
              "';'";
    return false;
}

bool ToolTextToCp1250(std::string_view utf8, size_t width, std::string& out, std::string& problem,
                      bool* transliterated) {
    if (transliterated)
        *transliterated = false;
    out.resize(utf8.size());
    size_t n = FastConvert(utf8, width > 0 ? width - 1 : utf8.size(), out.empty() ? nullptr : &out[0]);
    if (n != std::string_view::npos) {
        out.resize(n);
        return true;
    }
    return FullConvert(utf8, width, out, problem, transliterated);
}

std::string ToolTextForReport(std::string_view utf8) {
    std::string out;
    std::string piece;
    size_t start = 0;
    // Convert character by character only where the whole text does not convert.
    while (start < utf8.size()) {
        size_t bad = utf8.size();
        std::string_view rest = utf8.substr(start);
        if (SwdeUtf8ToCp1250(rest, piece, &bad)) {
            out += piece;
            break;
        }
        (void)SwdeUtf8ToCp1250(rest.substr(0, bad), piece);
        out += piece;
        out += '?';
        // Skip the lead byte and any continuation bytes of the character that did not convert.
        size_t skip = start + bad + 1;
        while (skip < utf8.size() && (static_cast<unsigned char>(utf8[skip]) & 0xC0) == 0x80)
            ++skip;
        start = skip;
    }
    for (char& c : out) {
        auto b = static_cast<unsigned char>(c);
        if (IsControl(b) && b != '\n')
            c = ' ';
    }
    return out;
}

std::string ToolTextShown(std::string_view utf8, size_t maxChars) {
    std::string out;
    size_t chars = 0;
    for (size_t i = 0; i < utf8.size(); ++i) {
        auto c = static_cast<unsigned char>(utf8[i]);
        bool lead = (c & 0xC0) != 0x80;
        if (lead && chars++ == maxChars)
            return out + "...";
        out += IsControl(c) ? '?' : utf8[i];
    }
    return out;
}

std::string ToolTextForTerminal(std::string_view cp1250) {
    std::string utf8 = SwdeCp1250ToUtf8(cp1250);
    for (char& c : utf8) {
        if (c == '\n' || c == '\r')
            c = ' ';
    }
    return utf8;
}

bool ToolParseDate(std::string_view text, bool needTime, COrvDateTime& date) {
    if (text.size() != 19 && (needTime || text.size() != 10))
        return false;
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    if (!Digits(text, 0, 4, y) || text[4] != '-' || !Digits(text, 5, 2, mo) || text[7] != '-' ||
        !Digits(text, 8, 2, d))
        return false;
    if (text.size() == 19 &&
        ((text[10] != 'T' && text[10] != ' ') || !Digits(text, 11, 2, h) || text[13] != ':' ||
         !Digits(text, 14, 2, mi) || text[16] != ':' || !Digits(text, 17, 2, s)))
        return false;
    if (y < 1 || mo < 1 || mo > 12 || d < 1 || d > DaysInMonth(y, mo) || h > 23 || mi > 59 || s > 59)
        return false;
    date = SwdeDateTime(y, mo, d, h, mi, s);
    return true;
}

namespace {

// The civil time of seconds since 1970-01-01 00:00:00 UTC, computed rather than asked of gmtime, which
// Windows refuses after the year 3000 (days counted from 0000-03-01 in eras of 400 years).
COrvDateTime CivilTime(int64_t seconds) {
    const int64_t days = seconds / 86400 + 719468;
    const int64_t era = days / 146097, dayOfEra = days % 146097;
    const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const int64_t shifted = (5 * dayOfYear + 2) / 153; // months from March
    const int64_t month = shifted < 10 ? shifted + 3 : shifted - 9;
    const int64_t year = era * 400 + yearOfEra + (month <= 2 ? 1 : 0);
    const int64_t day = dayOfYear - (153 * shifted + 2) / 5 + 1;
    const int64_t second = seconds % 86400;
    return SwdeDateTime(static_cast<int>(year), static_cast<int>(month), static_cast<int>(day),
                        static_cast<int>(second / 3600), static_cast<int>(second / 60 % 60),
                        static_cast<int>(second % 60));
}

} // namespace

bool ToolParseEpoch(const char* text, COrvDateTime& when) {
    constexpr int64_t kLast = 253402300799; // 9999-12-31 23:59:59, the last time a 4-digit year holds
    int64_t seconds = 0;
    for (const char* p = text; *p; ++p) {
        if (*p < '0' || *p > '9' || seconds > kLast)
            return false;
        seconds = seconds * 10 + (*p - '0');
    }
    if (seconds > kLast)
        return false;
    when = CivilTime(seconds);
    return true;
}

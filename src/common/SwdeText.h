// Text helpers of the library: bounded copies into the fixed-width fields of the host's records, and
// the code pages (Windows-1250 inside the library, ISO-8859-2 in SWDE files, UTF-8 in tools).
#pragma once

#include "common/SwdeBytes.h"
#include "swde20/SwdeApi.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace swde20 {

/// Length of a zero-terminated text in a field of `width` bytes, never reading past the field (nor past
/// the terminating zero, so a shorter C string may be given).
inline size_t SwdeFieldLen(const char* field, size_t width) {
    const void* end = std::memchr(field, '\0', width);
    return end ? static_cast<size_t>(static_cast<const char*>(end) - field) : width;
}

/// The high bit of each zero byte of `w`, and possibly of bytes after one: the lowest set bit is exact.
inline uint64_t SwdeZeroBytes(uint64_t w) {
    return (w - 0x0101010101010101u) & ~w & 0x8080808080808080u;
}

/// The text of a fixed-width field, bounded by the field's width even without a terminating zero.
template <size_t N> inline std::string_view SwdeField(const char (&field)[N]) {
    if constexpr (N >= 16) {
        // Most fields hold a few bytes: the terminator is looked for in the first sixteen as two words,
        // which the field always has, before a call.
        const uint64_t head = SwdeZeroBytes(swde_bytes::LoadWord(field));
        if (head != 0)
            return std::string_view(field, static_cast<size_t>(swde_bytes::TrailingZeros(head) / 8));
        const uint64_t next = SwdeZeroBytes(swde_bytes::LoadWord(field + 8));
        if (next != 0)
            return std::string_view(field, 8 + static_cast<size_t>(swde_bytes::TrailingZeros(next) / 8));
    }
    return std::string_view(field, SwdeFieldLen(field, N));
}

/// Copies at most width - 1 bytes of `src` (may be null) into `dst` and always terminates it.
void SwdeCopyField(char* dst, size_t width, std::string_view src);
template <size_t N> inline void SwdeCopyField(char (&dst)[N], std::string_view src) {
    SwdeCopyField(dst, N, src);
}
inline std::string_view SwdeView(const char* text) {
    return text ? std::string_view(text) : std::string_view();
}

/// Position of the first control character of `text` other than tab (a byte below 0x20, or 0x7F), or npos.
/// SWDE files allow no other control characters, and a line end inside a value would split its line.
size_t SwdeFindControlChar(std::string_view text);
/// True when an SWDE file, read as ISO-8859-2, shows the Windows-1250 character `c` as itself once the
/// output channel has converted it: ASCII, the Polish letters and every byte from 0xC0 do; 41 bytes
/// (the euro sign, typographic quotes and dashes, the letters š ť ž ľ of both cases, some signs) do not.
bool SwdeIsoKeeps(char c);
/// True for a code that a line of an SWDE file can carry as a field: not empty, free of blanks, tabs,
/// ',' and ';' (which end fields) and of control characters, and made of characters SwdeIsoKeeps, so its
/// upper-case declaration in SP and ST matches its use in the records.
bool SwdeIsWritableCode(std::string_view code);

/// Unicode code points of the Windows-1250 bytes 0x80 to 0xFF (0 where the byte is undefined).
extern const uint16_t kCp1250ToUnicode[128];
/// Windows-1250 to ISO-8859-2: identity except the six letters whose codes differ.
extern const unsigned char kCp1250ToIso88592[256];

/// Converts Windows-1250 text to ISO-8859-2 in place (six letters change; a second pass changes nothing).
void SwdeToIso88592(char* text, size_t length);

/// Converts UTF-8 to Windows-1250. On failure returns false and sets `badOffset` to the byte offset of the
/// first character that is malformed or that Windows-1250 cannot hold.
bool SwdeUtf8ToCp1250(std::string_view utf8, std::string& out, size_t* badOffset = nullptr);
/// True when every byte sequence of `text` is a well-formed UTF-8 character (ASCII included).
bool SwdeIsUtf8(std::string_view text);
/// The code point of the UTF-8 character at `offset`, or U+FFFD when none is well formed there.
uint32_t SwdeUtf8CharAt(std::string_view text, size_t offset);
/// Converts Windows-1250 to UTF-8 (undefined bytes become U+FFFD).
std::string SwdeCp1250ToUtf8(std::string_view cp1250);
/// Converts ISO-8859-2 to UTF-8.
std::string SwdeIso88592ToUtf8(std::string_view iso);

/// Upper case of one Windows-1250 byte (ASCII and the Polish letters).
char SwdeUpperCp1250(char c);
/// The text upper-cased with SwdeUpperCp1250: two names are the same ignoring case exactly when their keys
/// are equal, and the section writers upper-case names so.
std::string SwdeUpperKey(std::string_view text);
/// Comparison ignoring case (ASCII and Polish letters of Windows-1250), as strcasecmp.
int SwdeCompareNoCase(std::string_view a, std::string_view b);
/// Collating comparison (strcoll of the current locale) over at most `maxChars` characters.
int SwdeCollate(const char* a, const char* b, size_t maxChars);

} // namespace swde20

// Text helpers of the library: bounded copies into the fixed-width fields of the host's records, and
// the code pages (Windows-1250 inside the library, ISO-8859-2 in SWDE files, UTF-8 in tools).
#pragma once

#include "common/SwdeBytes.h"
#include "swde20/SwdeApi.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace swde20 {

/// Length of a zero-terminated text in a field of `width` bytes, never reading past the field (nor past
/// the terminating zero, so a shorter C string may be given).
inline size_t SwdeFieldLen(const char* field, size_t width) {
    const void* end = std::memchr(field, '\0', width);
    return end ? static_cast<size_t>(static_cast<const char*>(end) - field) : width;
}

/// The text of a fixed-width field, bounded by the field's width even without a terminating zero. Names
/// and identifiers (fields of up to 64 bytes, read several times per record) are scanned in place sixteen
/// or eight bytes at a time, which reads the whole field but never past it; longer fields go by memchr.
template <size_t N> inline std::string_view SwdeField(const char (&field)[N]) {
    if (N > 64)
        return std::string_view(field, SwdeFieldLen(field, N));
#if defined(__SSE2__)
    if constexpr (N >= 16) {
        // Sixteen bytes at a time, the last block ending at the field's end (bytes looked at before are
        // shifted out of its mask).
        const __m128i blank = _mm_setzero_si128();
        size_t at = 0;
        for (; at + 16 <= N; at += 16) {
            const auto zero = static_cast<unsigned>(_mm_movemask_epi8(
                _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(field + at)), blank)));
            if (zero != 0)
                return std::string_view(field, at + static_cast<size_t>(__builtin_ctz(zero)));
        }
        if (at < N) {
            const auto last = static_cast<unsigned>(_mm_movemask_epi8(
                _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(field + N - 16)), blank)));
            const unsigned zero = last >> (16 - (N - at));
            if (zero != 0)
                return std::string_view(field, at + static_cast<size_t>(__builtin_ctz(zero)));
        }
        return std::string_view(field, N);
    }
#endif
    size_t i = 0;
    for (; i + 8 <= N; i += 8) {
        const uint64_t zero = swde_bytes::MatchMask(swde_bytes::LoadWord(field + i), 0);
        if (zero != 0)
            return std::string_view(field, i + static_cast<size_t>(swde_bytes::FirstMarked(zero)));
    }
    while (i < N && field[i] != '\0')
        ++i;
    return std::string_view(field, i);
}

/// Copies at most width - 1 bytes of `src` (may be null) into `dst` and always terminates it.
void SwdeCopyField(char* dst, size_t width, std::string_view src);
template <size_t N> inline void SwdeCopyField(char (&dst)[N], std::string_view src) {
    SwdeCopyField(dst, N, src);
}
inline std::string_view SwdeView(const char* text) {
    return text ? std::string_view(text) : std::string_view();
}

namespace swde_text {
/// The high bit of every byte of `w` below 0x20 or equal to DEL, and possibly of bytes after such a byte:
/// zero when the word holds no zero byte and no control character.
inline uint64_t ControlMask(uint64_t w) {
    const uint64_t below = (w - swde_bytes::kOnes * 0x20) & ~w & swde_bytes::kHighs;
    return below | swde_bytes::MatchMask(w, 0x7F);
}
inline bool IsControl(unsigned char c) {
    return (c < 0x20 && c != '\t') || c == 0x7F;
}
} // namespace swde_text

/// The text of a fixed-width field, as SwdeField gives it, and in `control` the position of its first
/// control character other than tab, as SwdeFindControlChar gives it (npos for none): one pass over the
/// field, sixteen or eight bytes at a time, for values that are written as they are.
template <size_t N> std::string_view SwdeFieldChecked(const char (&field)[N], size_t& control) {
    control = std::string_view::npos;
#if defined(__SSE2__)
    // Sixteen bytes at a time where the field is made of such blocks (the values' fields are): a value is a
    // few dozen bytes, and each word's masks cost nearly what a block's do.
    if constexpr (N % 16 == 0) {
        const __m128i blank = _mm_setzero_si128();
        const __m128i lastControl = _mm_set1_epi8(0x1F);
        const __m128i del = _mm_set1_epi8(0x7F);
        const __m128i tab = _mm_set1_epi8('\t');
        for (size_t at = 0; at < N; at += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(field + at));
            const auto zero = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, blank)));
            const __m128i low = _mm_cmpeq_epi8(_mm_max_epu8(v, lastControl), lastControl); // 0 to 0x1F
            auto flagged = static_cast<unsigned>(_mm_movemask_epi8(
                _mm_andnot_si128(_mm_cmpeq_epi8(v, tab), _mm_or_si128(low, _mm_cmpeq_epi8(v, del)))));
            if (zero != 0)
                flagged &= (zero & (0u - zero)) - 1; // the bytes before the first zero
            if (flagged != 0 && control == std::string_view::npos)
                control = at + static_cast<size_t>(__builtin_ctz(flagged));
            if (zero != 0)
                return std::string_view(field, at + static_cast<size_t>(__builtin_ctz(zero)));
        }
        return std::string_view(field, N);
    }
#endif
    size_t i = 0;
    auto byByte = [&](size_t from, size_t to) {
        for (size_t k = from; k < to; ++k) {
            const auto c = static_cast<unsigned char>(field[k]);
            if (c == 0)
                return k;
            if (control == std::string_view::npos && swde_text::IsControl(c))
                control = k;
        }
        return std::string_view::npos;
    };
    for (; i + 8 <= N; i += 8) {
        const uint64_t w = swde_bytes::LoadWord(field + i);
        const uint64_t flagged = swde_text::ControlMask(w);
        if (flagged == 0)
            continue;
        // The lowest flagged byte is always a true one, so nothing flagged before the word's first zero
        // byte means no control character before it.
        const uint64_t zero = swde_bytes::MatchMask(w, 0);
        const size_t at = zero != 0 ? static_cast<size_t>(swde_bytes::FirstMarked(zero)) : 8;
        const uint64_t before = at == 0 ? 0 : (at == 8 ? flagged : swde_bytes::LowBytes(flagged, at));
        if (before != 0)
            (void)byByte(i, i + at);
        if (zero != 0)
            return std::string_view(field, i + at);
    }
    const size_t end = byByte(i, N);
    return std::string_view(field, end != std::string_view::npos ? end : N);
}

/// Position of the first control character of `text` other than tab (a byte below 0x20, or 0x7F), or npos.
/// SWDE files allow no other control characters, and a line end inside a value would split its line.
size_t SwdeFindControlChar(std::string_view text);
/// True when an SWDE file, read as ISO-8859-2, shows the Windows-1250 character `c` as itself once the
/// output channel has converted it: ASCII, the Polish letters and every byte from 0xC0 do; 41 bytes
/// (the euro sign, typographic quotes and dashes, the letters š ť ž ľ of both cases, some signs) do not.
bool SwdeIsoKeeps(char c);
/// The bytes a code may hold, SwdeIsWritableCode's table (codes are checked for every record).
extern const std::array<bool, 256> kSwdeCodeBytes;
namespace swde_code {
// Nonzero when a byte of `w` may be one a code cannot hold: a blank, a control character or a byte from
// 0x7F (every such byte is marked; bytes from 0x80 that a code may hold are marked too), ',' or ';'.
inline uint64_t Suspect(uint64_t w) {
    using swde_bytes::kHighs;
    using swde_bytes::kOnes;
    const uint64_t belowBang = (w - kOnes * 0x21) & ~w & kHighs;
    const uint64_t aboveTilde = ((w + kOnes * (127 - 0x7E)) | w) & kHighs;
    return belowBang | aboveTilde | swde_bytes::MatchMask(w, ',') | swde_bytes::MatchMask(w, ';');
}

inline bool ByTable(std::string_view code) {
    for (char ch : code) {
        if (!kSwdeCodeBytes[static_cast<unsigned char>(ch)])
            return false;
    }
    return true;
}
} // namespace swde_code

/// True for a code that a line of an SWDE file can carry as a field: not empty, free of blanks, tabs,
/// ',' and ';' (which end fields) and of control characters, and made of characters SwdeIsoKeeps, so its
/// upper-case declaration in SP and ST matches its use in the records.
inline bool SwdeIsWritableCode(std::string_view code) {
    using swde_bytes::LoadHalf;
    const size_t n = code.size();
    const char* d = code.data();
    if (n == 0)
        return false;
    if (n < 4)
        return swde_code::ByTable(code);
    // Printable ASCII without separators is the rule for codes; the table decides the rest. The bytes are
    // read in overlapping pieces inside the code (their order does not matter here).
    uint64_t suspect = 0;
    if (n <= 8) {
        suspect = swde_code::Suspect(LoadHalf(d) | static_cast<uint64_t>(LoadHalf(d + n - 4)) << 32);
    } else {
        size_t i = 0;
        for (; i + 8 < n; i += 8)
            suspect |= swde_code::Suspect(swde_bytes::LoadWord(d + i));
        suspect |= swde_code::Suspect(swde_bytes::LoadWord(d + n - 8));
    }
    return suspect == 0 || swde_code::ByTable(code);
}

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

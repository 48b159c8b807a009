// Text rules of the swde-export tool: texts arrive in UTF-8 (input lines, command line) and enter the
// library as Windows-1250 bytes in fixed-width fields, so each one is checked for control characters,
// for characters Windows-1250 or the SWDE file (ISO-8859-2) cannot hold and for its field's width;
// nothing is cut silently.
#pragma once

#include "swde20/COrvTypes.h"
#include "swde20/legacy.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

/// Converts UTF-8 `utf8` to Windows-1250 for a field of `width` bytes (at most width - 1 characters; 0
/// means no limit). Characters that the SWDE file would not show as themselves (typographic quotes and
/// dashes, the euro sign, š ť ž ľ: see SwdeIsoKeeps) are refused like those Windows-1250 lacks. On
/// failure returns false and describes the problem in `problem`.
/// With `transliterated`, such characters are given their ASCII forms instead where they have one („ as
/// ",,", – as "-", … as "...", € as "EUR", š as "s"), and `*transliterated` tells whether any was.
bool ToolTextToCp1250(std::string_view utf8, size_t width, std::string& out, std::string& problem,
                      bool* transliterated = nullptr);

/// ToolTextToCp1250 straight into a fixed field of `width` bytes (width > 0), zero-terminated; the same
/// checks and problems. The field's content is undefined on failure.
bool ToolTextToField(std::string_view utf8, char* field, size_t width, std::string& problem,
                     bool* transliterated = nullptr);

/// What a plain copy refuses besides characters that are not printable ASCII.
enum class ToolPlainText {
    Any,          ///< nothing else
    Json,         ///< '\\': the text is a JSON string's spelling, which holds no escape to be plain
    JsonLineField ///< that, and ',' and ';' (see ToolCheckLineField)
};

namespace tool_text {

#if defined(__SSE2__)
// The bytes of `text` a plain copy refuses, sixteen at a time; the text may be read 16 bytes past its end.
inline bool IsPlain(std::string_view text, ToolPlainText kind) {
    const __m128i low = _mm_set1_epi8(0x20), high = _mm_set1_epi8(0x7E);
    for (size_t k = 0; k < text.size(); k += 16) {
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + k));
        // Compared as signed bytes, those from 0x80 up are below 0x20.
        __m128i bad = _mm_or_si128(_mm_cmplt_epi8(b, low), _mm_cmpgt_epi8(b, high));
        if (kind != ToolPlainText::Any)
            bad = _mm_or_si128(bad, _mm_cmpeq_epi8(b, _mm_set1_epi8('\\')));
        if (kind == ToolPlainText::JsonLineField)
            bad = _mm_or_si128(bad, _mm_or_si128(_mm_cmpeq_epi8(b, _mm_set1_epi8(',')),
                                                 _mm_cmpeq_epi8(b, _mm_set1_epi8(';'))));
        unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(bad));
        if (text.size() - k < 16)
            mask &= (1u << (text.size() - k)) - 1;
        if (mask != 0)
            return false;
    }
    return true;
}
#else
inline bool IsPlain(std::string_view text, ToolPlainText kind) {
    for (char c : text) {
        if (c < 0x20 || c > 0x7E || (kind != ToolPlainText::Any && c == '\\') ||
            (kind == ToolPlainText::JsonLineField && (c == ',' || c == ';')))
            return false;
    }
    return true;
}
#endif

// `size` bytes from `p` to `out`, by overlapping words rather than a call: the texts are short.
inline void CopyShort(const char* p, size_t size, char* out) {
    if (size >= 8) {
        uint64_t w;
        for (size_t k = 0; k + 8 < size; k += 8) {
            std::memcpy(&w, p + k, 8);
            std::memcpy(out + k, &w, 8);
        }
        std::memcpy(&w, p + size - 8, 8);
        std::memcpy(out + size - 8, &w, 8);
    } else if (size >= 4) {
        uint32_t a, b;
        std::memcpy(&a, p, 4);
        std::memcpy(&b, p + size - 4, 4);
        std::memcpy(out, &a, 4);
        std::memcpy(out + size - 4, &b, 4);
    } else {
        for (size_t k = 0; k < size; ++k)
            out[k] = p[k];
    }
}

} // namespace tool_text

/// The common case of ToolTextToField and ToolCheckLineField: true, with `text` copied into the field of
/// `width` bytes and zero-terminated, when it fits and is printable ASCII that `kind` lets through. False
/// tells nothing about the text (the field may be written to): the caller takes the full way. `text`
/// may be read up to 16 bytes past its end (it lies in a padded line). Inline, as the parsers of each
/// processor kind compile it for theirs.
inline bool ToolCopyPlainText(std::string_view text, char* field, size_t width, ToolPlainText kind) {
    if (text.size() >= width || !tool_text::IsPlain(text, kind))
        return false;
    tool_text::CopyShort(text.data(), text.size(), field);
    field[text.size()] = '\0';
    return true;
}

/// Checks a Windows-1250 text that becomes one field of a record line, such as an identifier or a
/// reference: ',' and ';' end the fields of such a line, so a text holding either cannot be written.
/// False with `problem` set.
bool ToolCheckLineField(std::string_view cp1250, std::string& problem);

/// Windows-1250 for texts that only inform (report lines built by the tool): characters Windows-1250
/// cannot hold become '?', control characters other than tab and line feed become blanks.
std::string ToolTextForReport(std::string_view utf8);

/// A UTF-8 text quoted in a message: cut to `maxChars` characters (marked by "..."), control
/// characters shown as '?'.
std::string ToolTextShown(std::string_view utf8, size_t maxChars = 40);

/// A library text (Windows-1250) as one line of UTF-8 for the terminal: line ends become blanks.
std::string ToolTextForTerminal(std::string_view cp1250);

/// Parses "YYYY-MM-DD", optionally followed by 'T' or a blank and "HH:MM:SS" (required when `needTime`),
/// with every field in its calendar range.
bool ToolParseDate(std::string_view text, bool needTime, COrvDateTime& date);

/// Parses a SOURCE_DATE_EPOCH value (decimal seconds since 1970-01-01 00:00:00 UTC, up to the end of
/// 9999) into the civil time in UTC.
bool ToolParseEpoch(const char* text, COrvDateTime& when);

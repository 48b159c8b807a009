// Text rules of the swde-export tool: texts arrive in UTF-8 (input lines, command line) and enter the
// library as Windows-1250 bytes in fixed-width fields, so each one is checked for control characters,
// for characters Windows-1250 or the SWDE file (ISO-8859-2) cannot hold and for its field's width;
// nothing is cut silently.
#pragma once

#include "swde20/COrvTypes.h"
#include "swde20/legacy.h"

#include <cstddef>
#include <string>
#include <string_view>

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

/// The common case of ToolTextToField and ToolCheckLineField: true, with `text` copied into the field of
/// `width` bytes and zero-terminated, when it fits and is printable ASCII that `kind` lets through. False
/// tells nothing about the text (the field may be written to): the caller takes the full way. `text`
/// may be read up to 16 bytes past its end (it lies in a padded line).
bool ToolCopyPlainText(std::string_view text, char* field, size_t width, ToolPlainText kind);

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

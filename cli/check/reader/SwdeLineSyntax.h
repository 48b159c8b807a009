// The pieces of one SWDE line that the reader's state machine works on: its keyword and fields, and the
// tests of numbers, codes and of a second line run into the first.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace swdesyntax {

inline bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}
inline bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
std::string_view Trim(std::string_view s);
bool IsDigits(std::string_view s);
/// A decimal number as "%.15lg" and similar writers print it; no "inf" or "nan".
bool IsNumber(std::string_view s);
bool IsInteger(std::string_view s);
/// The value of a text that IsNumber accepts.
double ToNumber(std::string_view s);
/// A code of an object type, attribute or relation: not empty, no blanks and no ';' in it.
bool IsCode(std::string_view s);

/// One line split for the state machine. Data lines ("D", "NS", "NU") run to the end of the line and are
/// not split into fields; every other line is split at its commas up to its first ';'.
struct ParsedLine {
    std::string_view text;
    std::string_view keyword;
    size_t keywordEnd = std::string_view::npos; // the ',' or ';' after the keyword
    bool semicolon = false;
    size_t semicolonAt = std::string_view::npos;
    std::vector<std::string_view> fields; // trimmed, fields[0] is the keyword
};

bool IsDataKeyword(std::string_view keyword);
/// Splits `text` into `pl`, reusing its storage.
void ParseLine(std::string_view text, ParsedLine& pl);
/// True when the line is exactly `count` fields followed by ';'.
bool HasShape(const ParsedLine& pl, size_t count);
/// Splits "KW, NAME, rest" of a data line; false when a comma is missing.
bool SplitData(const ParsedLine& pl, std::string_view& name, std::string_view& rest);

/// Where another line of the format begins inside this one, because a line end between them was lost:
/// in the text after the ';' of a line, or inside the value of a data line. npos when nowhere; then
/// `keyword` is left alone.
size_t FindMergedLine(const ParsedLine& pl, std::string_view& keyword);

} // namespace swdesyntax

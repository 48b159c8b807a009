// Values of an SWDE file as GIS fields take them: texts in UTF-8, and the numbers, dates and times that
// the attribute types declare, parsed as the format writes them.
#pragma once

#include <string>
#include <string_view>

/// Appends the ISO-8859-2 text `iso` to `utf8` in UTF-8. The bytes 0x80 to 0x9F, which are control
/// characters in ISO-8859-2, are taken as the Windows-1250 characters that some writers leave
/// unconverted (Ś, Š, Ź, typographic quotes and dashes).
void SwdeAppendUtf8(std::string_view iso, std::string& utf8);
std::string SwdeToUtf8(std::string_view iso);

/// What a field of an attribute type holds.
enum class SwdeFieldKind { Text, Real, Integer, Date, Time, DateTime };

/// The kind of an attribute type word of SP (kSwdeWordZN ... kSwdeWordSL, or kSwdeUnknownType): FL is a
/// real number, NO an integer, DN a date, HR a time, DH a date and time; every other type is text.
SwdeFieldKind SwdeKindOfType(int typeWord);

struct SwdeTimeValue {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

/// The parsers of typed values, each on a value trimmed of blanks. Dates are "YYYY.MM.DD" (also with '-'
/// or '/'), times "hh:mm:ss", date-times a date and a time joined by '-', a blank or 'T' (a date alone is
/// its midnight). False when the text is not such a value.
bool SwdeParseReal(std::string_view text, double& value);
bool SwdeParseInteger(std::string_view text, long long& value);
bool SwdeParseDate(std::string_view text, SwdeTimeValue& value);
bool SwdeParseTime(std::string_view text, SwdeTimeValue& value);
bool SwdeParseDateTime(std::string_view text, SwdeTimeValue& value);

/// True when `value` is empty (no value) or a value of `kind`.
bool SwdeValueFits(SwdeFieldKind kind, std::string_view value);

// Texts and typed values of SWDE attribute lines.
#include "SwdeValues.h"

#include "SwdeLineSyntax.h"
#include "SwdeReader.h"
#include "common/SwdeText.h"

#include <array>
#include <charconv>

namespace {

// UTF-8 of every byte from 0x80, made once from the library's tables.
const std::array<std::string, 128>& HighBytes() {
    // Built on the first call; the language makes this initialisation safe between threads. Bytes
    // 0x9C and 0xB6 both give ś, at index 28 from Windows-1250 and at index 54 from ISO-8859-2.
    static const std::array<std::string, 128> table = [] {
        std::array<std::string, 128> t;
        for (int c = 0x80; c < 0x100; ++c) {
            const std::string byte(1, static_cast<char>(c));
            t[static_cast<size_t>(c - 0x80)] =
                c < 0xA0 ? swde20::SwdeCp1250ToUtf8(byte) : swde20::SwdeIso88592ToUtf8(byte);
        }
        return t;
    }();
    return table;
}

// Reads exactly `count` digits from `at`, failing when the text is too short. `value` may be left
// partly built on failure.
bool Digits(std::string_view text, size_t at, size_t count, int& value) {
    if (at + count > text.size())
        return false;
    value = 0;
    for (size_t i = at; i < at + count; ++i) {
        if (!swdesyntax::IsDigit(text[i]))
            return false;
        value = value * 10 + (text[i] - '0');
    }
    return true;
}

// The length is tested first because `separator` indexes without a check. Longer text is let
// through for SwdeParseDateTime. Both separators must be the same, so "2024.05-01" fails; the day
// may be 1 to 31 whatever the month.
bool DatePart(std::string_view t, SwdeTimeValue& v) {
    auto separator = [&t](size_t at) { return t[at] == '.' || t[at] == '-' || t[at] == '/'; };
    return t.size() >= 10 && Digits(t, 0, 4, v.year) && separator(4) && Digits(t, 5, 2, v.month) &&
           separator(7) && t[7] == t[4] && Digits(t, 8, 2, v.day) && v.year >= 1 && v.month >= 1 &&
           v.month <= 12 && v.day >= 1 && v.day <= 31;
}

// Needs exactly eight characters, so "9:05:00" fails, as do "24:00:00" and a second of 60.
bool TimePart(std::string_view t, SwdeTimeValue& v) {
    return t.size() == 8 && Digits(t, 0, 2, v.hour) && t[2] == ':' && Digits(t, 3, 2, v.minute) &&
           t[5] == ':' && Digits(t, 6, 2, v.second) && v.hour <= 23 && v.minute <= 59 && v.second <= 59;
}

} // namespace

void SwdeAppendUtf8(std::string_view iso, std::string& utf8) {
    const auto& high = HighBytes();
    for (char ch : iso) {
        // Where `char` is signed, bytes from 0x80 are negative and would index outside the table
        // without this cast.
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x80)
            utf8 += ch;
        else
            utf8 += high[c - 0x80];
    }
}

std::string SwdeToUtf8(std::string_view iso) {
    std::string utf8;
    utf8.reserve(iso.size());
    SwdeAppendUtf8(iso, utf8);
    return utf8;
}

SwdeFieldKind SwdeKindOfType(int typeWord) {
    switch (typeWord) {
    case kSwdeWordFL:
        return SwdeFieldKind::Real;
    case kSwdeWordNO:
        return SwdeFieldKind::Integer;
    case kSwdeWordDN:
        return SwdeFieldKind::Date;
    case kSwdeWordHR:
        return SwdeFieldKind::Time;
    case kSwdeWordDH:
        return SwdeFieldKind::DateTime;
    default:
        return SwdeFieldKind::Text;
    }
}

bool SwdeParseReal(std::string_view text, double& value) {
    if (!swdesyntax::IsNumber(text))
        return false;
    value = swdesyntax::ToNumber(text);
    return true;
}

// Also false for a number too large for `long long`: "9223372036854775808" passes the check of its
// form but `from_chars` reports it out of range. Through SwdeValueFits such a value turns its
// attribute into text.
bool SwdeParseInteger(std::string_view text, long long& value) {
    if (!swdesyntax::IsInteger(text))
        return false;
    // `from_chars` does not accept a leading plus, so "+42" is parsed as "42".
    if (text[0] == '+')
        text.remove_prefix(1);
    auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

// DatePart accepts a longer text, so the exact length is required here.
bool SwdeParseDate(std::string_view text, SwdeTimeValue& value) {
    value = SwdeTimeValue{};
    return text.size() == 10 && DatePart(text, value);
}

bool SwdeParseTime(std::string_view text, SwdeTimeValue& value) {
    value = SwdeTimeValue{};
    return TimePart(text, value);
}

bool SwdeParseDateTime(std::string_view text, SwdeTimeValue& value) {
    value = SwdeTimeValue{};
    if (!DatePart(text, value))
        return false;
    // The time fields are still zero from the reset above, which is midnight.
    if (text.size() == 10)
        return true;
    // The text has at least eleven characters here, so index 10 exists. In "2024.05.01-12:30:00"
    // it is the second '-', and the time starts at 11; with nothing after the joint, TimePart
    // fails on the empty rest.
    const char joint = text[10];
    return (joint == '-' || joint == ' ' || joint == 'T') && TimePart(text.substr(11), value);
}

// Tries the parser of the kind and drops the parsed value. Blanks alone count as no value and fit
// every kind; text fits always, so a Text attribute never gets a misfit line.
bool SwdeValueFits(SwdeFieldKind kind, std::string_view value) {
    value = swdesyntax::Trim(value);
    if (value.empty())
        return true;
    double real = 0;
    long long integer = 0;
    SwdeTimeValue time;
    switch (kind) {
    case SwdeFieldKind::Real:
        return SwdeParseReal(value, real);
    case SwdeFieldKind::Integer:
        return SwdeParseInteger(value, integer);
    case SwdeFieldKind::Date:
        return SwdeParseDate(value, time);
    case SwdeFieldKind::Time:
        return SwdeParseTime(value, time);
    case SwdeFieldKind::DateTime:
        return SwdeParseDateTime(value, time);
    default:
        return true;
    }
}

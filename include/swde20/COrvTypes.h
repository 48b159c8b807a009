// Small value types of the common layer: points, date and time, identifiers and keyword tables.
#pragma once

#include "swde20/SwdeApi.h"

#include <cstdint>

namespace swde20 {

/// The one sentinel of the library: a double at or above it means "no value".
constexpr double kSwdeNoValue = 1e30;
inline bool SwdeIsNoValue(double v) {
    return v >= kSwdeNoValue;
}

struct COrvPoint2 {
    double x = kSwdeNoValue;
    double y = kSwdeNoValue;
};

struct COrvPoint3 {
    double x = kSwdeNoValue;
    double y = kSwdeNoValue;
    double z = kSwdeNoValue;
};

/// Calendar date and time of day; the four trailing bytes belong to the host and are not read.
struct COrvDateTime {
    int16_t year = 0;
    int16_t month = 0;
    int16_t day = 0;
    int16_t hour = 0;
    int16_t minute = 0;
    int16_t second = 0;
    uint8_t reserved[4] = {0, 0, 0, 0};
};

/// A date and time from its fields, each given in the range its field holds.
inline COrvDateTime SwdeDateTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
    COrvDateTime when;
    when.year = static_cast<int16_t>(year);
    when.month = static_cast<int16_t>(month);
    when.day = static_cast<int16_t>(day);
    when.hour = static_cast<int16_t>(hour);
    when.minute = static_cast<int16_t>(minute);
    when.second = static_cast<int16_t>(second);
    return when;
}

/// Two 32-bit words ordered as one unsigned 64-bit number with the second word high.
struct COrvId {
    uint32_t low = 0;
    uint32_t high = 0;
    uint64_t Value() const { return (static_cast<uint64_t>(high) << 32) | low; }
    friend bool operator==(const COrvId& a, const COrvId& b) { return a.low == b.low && a.high == b.high; }
    friend bool operator<(const COrvId& a, const COrvId& b) { return a.Value() < b.Value(); }
};

/// One entry of a keyword table: a word and its value.
struct SWDE20_API COrvToken {
    const char* text;
    int16_t value;

    /// Position of the entry whose text is `text` (case-sensitive) among the first `count`, or -1.
    static int16_t FindStr(const COrvToken* table, int count, const char* text);
    /// Position of the entry whose value is `value` among the first `count`, or -1.
    static int16_t FindVal(const COrvToken* table, int count, int value);
};

} // namespace swde20

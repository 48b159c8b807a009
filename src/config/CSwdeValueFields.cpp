// Field stepping and number scanning for configuration values.
#include "config/CSwdeValueFields.h"

#include <cctype>
#include <limits>

namespace swde20 {

bool CSwdeValueFields::Next(COrvString& field) {
    // `first` is true for the opening call alone. NextQuoted shares it, so the two can alternate
    // over one value, as ReadDictEntry does.
    bool found = text.StrTok(sep, field, first, true, '\0');
    first = false;
    return found;
}

bool CSwdeValueFields::NextQuoted(COrvString& field) {
    bool found = text.StrTokQuot(sep, field, first, true, '\0');
    first = false;
    return found;
}

bool CSwdeValueFields::Skip(int count) {
    COrvString ignored;
    // Fields passed before a failure stay consumed, and a count of 0 succeeds without reading.
    for (int i = 0; i < count; ++i) {
        if (!Next(ignored))
            return false;
    }
    return true;
}

void CSwdeValueFields::NextInto(std::initializer_list<COrvString*> targets) {
    COrvString field;
    for (COrvString* target : targets) {
        // A field that is present but empty does overwrite its target; a target is left alone just
        // when the value has ended.
        if (!Next(field))
            return;
        *target = field;
    }
}

namespace {

// Reads blanks, a sign and digits from `text`; `digits` counts the digits seen. The magnitude is held
// at one past the 32-bit range so that an overflow is seen without overflowing.
int64_t ScanLeading(const char* text, int& digits) {
    // The limit is 2147483649, so 2147483648 is still held exactly and "-2147483648" scans
    // correctly. The largest value multiplied is 2147483648, whose tenfold fits easily in 64 bits.
    const int64_t limit = int64_t{std::numeric_limits<int32_t>::max()} + 2;
    const char* p = text;
    // The cast matters because isspace is undefined for negative char values.
    while (std::isspace(static_cast<unsigned char>(*p)))
        ++p;
    bool negative = *p == '-';
    // One sign is taken at most, so "+-5" ends with no digits and a result of 0.
    if (*p == '-' || *p == '+')
        ++p;
    int64_t magnitude = 0;
    digits = 0;
    for (; *p >= '0' && *p <= '9'; ++p, ++digits) {
        if (magnitude < limit)
            magnitude = magnitude * 10 + (*p - '0');
    }
    return negative ? -magnitude : magnitude;
}

bool InInt32(int64_t value) {
    return value >= std::numeric_limits<int32_t>::min() && value <= std::numeric_limits<int32_t>::max();
}

} // namespace

bool SwdeScanInt(const COrvString& field, int32_t& value) {
    int digits = 0;
    int64_t scanned = ScanLeading(field.c_str(), digits);
    // The digit count tells an empty field from "0", as both scan to 0. On failure `value` is left
    // untouched.
    if (digits == 0 || !InInt32(scanned))
        return false;
    value = static_cast<int32_t>(scanned);
    return true;
}

int32_t SwdeLeadingInt(const COrvString& field) {
    int digits = 0;
    int64_t scanned = ScanLeading(field.c_str(), digits);
    // For "9999999999" the scan passes the limit, and the result is held at 2147483647.
    if (scanned > std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    if (scanned < std::numeric_limits<int32_t>::min())
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(scanned);
}

} // namespace swde20

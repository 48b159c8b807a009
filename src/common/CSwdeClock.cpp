// The run's clock: a fixed time or the local clock.
#include "swde20/CSwdeClock.h"

#include <cstdio>
#include <ctime>

namespace swde20 {

// Supplies the time as a fixed value when one is set, else from the local clock, and turns such a
// time into date and time texts.
COrvDateTime CSwdeClock::Now() const {
    if (isFixed)
        return fixed;
    std::time_t t = std::time(nullptr);
    std::tm parts{};
#if defined(_WIN32)
    // The two runtimes take these arguments in opposite order.
    localtime_s(&parts, &t);
#else
    localtime_r(&t, &parts);
#endif
    return FromTm(parts);
}

COrvDateTime CSwdeClock::FromTm(const std::tm& parts) {
    // std::tm counts years from 1900 and months from 0, so 124 and 0 become 2024 and 1.
    return SwdeDateTime(parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min,
                        parts.tm_sec);
}

COrvString CSwdeClock::DateText(const COrvDateTime& when) {
    COrvString text;
    text.Format("%04d-%02d-%02d", when.year, when.month, when.day);
    return text;
}

COrvString CSwdeClock::TimeText(const COrvDateTime& when) {
    COrvString text;
    text.Format("%02d:%02d:%02d", when.hour, when.minute, when.second);
    return text;
}

} // namespace swde20

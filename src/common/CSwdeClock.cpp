// The run's clock: a fixed time or the local clock.
#include "common/CSwdeClock.h"

#include <cstdio>
#include <ctime>

COrvDateTime CSwdeClock::Now() const {
    if (isFixed)
        return fixed;
    std::time_t t = std::time(nullptr);
    std::tm parts{};
#if defined(_WIN32)
    localtime_s(&parts, &t);
#else
    localtime_r(&t, &parts);
#endif
    COrvDateTime now;
    now.year = static_cast<int16_t>(parts.tm_year + 1900);
    now.month = static_cast<int16_t>(parts.tm_mon + 1);
    now.day = static_cast<int16_t>(parts.tm_mday);
    now.hour = static_cast<int16_t>(parts.tm_hour);
    now.minute = static_cast<int16_t>(parts.tm_min);
    now.second = static_cast<int16_t>(parts.tm_sec);
    return now;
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

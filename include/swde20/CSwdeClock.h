// CSwdeClock: the one clock of an export run (report banner, SN items "DN" and "HR"). It reads the local
// time unless a fixed time was set, which makes outputs reproducible.
#pragma once

#include "swde20/COrvString.h"
#include "swde20/COrvTypes.h"
#include "swde20/SwdeApi.h"

#include <ctime>

namespace swde20 {

class SWDE20_API CSwdeClock {
public:
    /// The current date and time: the fixed one when set, else the local clock.
    COrvDateTime Now() const;
    void SetFixed(const COrvDateTime& when) {
        fixed = when;
        isFixed = true;
    }
    void ClearFixed() { isFixed = false; }
    bool IsFixed() const { return isFixed; }

    /// The date and time of a broken-down time (local or UTC, as the caller made it).
    static COrvDateTime FromTm(const std::tm& parts);
    /// "YYYY-MM-DD" of a reading.
    static COrvString DateText(const COrvDateTime& when);
    /// "HH:MM:SS" of a reading.
    static COrvString TimeText(const COrvDateTime& when);

private:
    COrvDateTime fixed;
    bool isFixed = false;
};

} // namespace swde20

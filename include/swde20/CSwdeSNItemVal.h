// CSwdeSNItemVal: one item of the SN section supplied by the host; the library only reads these.
#pragma once

namespace swde20 {

/// An SN item of the host: its code, its value and, for "ZD" only, whether it is written.
struct CSwdeSNItemVal {
    char name[32] = {0};
    char value[261] = {0};
    bool enabled = false;
};

} // namespace swde20

// Number formatting of SWDE files. printf is the reference: every formatter here writes exactly what
// snprintf with "%.15lg" or "%.lf" writes.
#include "common/SwdeNumFormat.h"

#include <cstdio>

size_t SwdeFormatG15(double value, char* buf) {
    int n = std::snprintf(buf, kSwdeNumBuf, "%.15g", value);
    return n < 0 ? 0 : static_cast<size_t>(n);
}

size_t SwdeFormatF0(double value, char* buf) {
    int n = std::snprintf(buf, kSwdeNumBuf, "%.0f", value);
    return n < 0 ? 0 : static_cast<size_t>(n);
}

std::string SwdeFormatG15OrEmpty(double value) {
    if (value >= 1e30)
        return std::string();
    char buf[kSwdeNumBuf];
    return std::string(buf, SwdeFormatG15(value, buf));
}

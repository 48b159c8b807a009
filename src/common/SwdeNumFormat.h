// Number formatting of SWDE files: "%.15lg" and "%.lf" exactly as glibc's printf writes them in the
// "C" locale, but several times faster and independent of the C library and of LC_NUMERIC (the file
// format always takes '.' as the decimal point).
#pragma once

#include "swde20/COrvTypes.h"
#include "swde20/SwdeApi.h"

#include <cstddef>
#include <string>

namespace swde20 {

/// Room enough for any "%.15lg" or "%.lf" text of a double, with its terminating zero ("%.lf" of the
/// largest double has 309 digits).
constexpr size_t kSwdeNumBuf = 400;

/// Writes `value` as printf's "%.15lg" into `buf` (at least kSwdeNumBuf bytes), zero-terminated; returns
/// the length. Bytes of the buffer after the terminating zero may be overwritten. Not-a-number and
/// infinities are written "nan", "-nan", "inf" and "-inf" on every platform.
size_t SwdeFormatG15(double value, char* buf);
/// Writes `value` as printf's "%.lf" (no decimals, ties to even) into `buf` (at least kSwdeNumBuf bytes),
/// zero-terminated; returns the length.
size_t SwdeFormatF0(double value, char* buf);
/// "%.15lg" of `value`, or the empty text when it is the null value (at or above 1e30).
std::string SwdeFormatG15OrEmpty(double value);

/// Room enough for any text of SwdeFormatDate with its terminating zero.
constexpr size_t kSwdeDateBuf = 64;
/// Writes the date of `value` as printf's "%04hi.%02hi.%02hi", followed by "-%02hi:%02hi:%02hi" with
/// the time of day when `withTime` is set, into `buf` (at least kSwdeDateBuf bytes); returns the length.
size_t SwdeFormatDate(const COrvDateTime& value, bool withTime, char* buf);

} // namespace swde20

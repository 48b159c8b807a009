// Number formatting of SWDE files: "%.15lg" and "%.lf" exactly as printf writes them.
#pragma once

#include "common/SwdeApi.h"

#include <cstddef>
#include <string>

/// Room enough for any "%.15lg" or "%.lf" text of a double, with its terminating zero.
constexpr size_t kSwdeNumBuf = 400;

/// Writes `value` as printf's "%.15lg" into `buf` (at least kSwdeNumBuf bytes); returns the length.
SWDE20_API size_t SwdeFormatG15(double value, char* buf);
/// Writes `value` as printf's "%.lf" (no decimals) into `buf`; returns the length.
SWDE20_API size_t SwdeFormatF0(double value, char* buf);
/// "%.15lg" of `value`, or the empty text when it is the null value (at or above 1e30).
SWDE20_API std::string SwdeFormatG15OrEmpty(double value);

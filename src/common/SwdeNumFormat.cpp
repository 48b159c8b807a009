// Number formatting of SWDE files. glibc's printf is the reference: these formatters write what
// snprintf writes for "%.15lg" and "%.lf", built on std::to_chars instead of the much slower printf
// machinery (numbers are most of the bytes of an export). The tests compare both on millions of values.
#include "common/SwdeNumFormat.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int kG15Digits = 15;

// A non-negative decimal d1.d2...dn x 10^exponent without trailing zeros (zero is the one digit '0').
struct DecimalForm {
    char digits[24];
    int count = 0;
    int exponent = 0;
};

// Reads the scientific text of to_chars ("d.ddde+XX" or "de-XX") of a non-negative value.
DecimalForm ParseScientific(const char* text, const char* end) {
    DecimalForm d;
    const char* p = text;
    d.digits[d.count++] = *p++;
    if (*p == '.')
        for (++p; *p != 'e'; ++p)
            d.digits[d.count++] = *p;
    while (d.count > 1 && d.digits[d.count - 1] == '0')
        --d.count;
    ++p; // the 'e'
    const bool negative = *p++ == '-';
    int exponent = 0;
    for (; p < end; ++p)
        exponent = exponent * 10 + (*p - '0');
    d.exponent = negative ? -exponent : exponent;
    return d;
}

// The digits of a finite, non-negative `magnitude` rounded to 15 significant digits as printf rounds.
//
// Fast path: when the shortest text that reads back as the same double has at most 15 digits, it is
// also the value rounded to 15 digits. It lies within half an ulp of the value, and for a normal double
// an ulp is below a quarter of the spacing of 15-digit decimals of that magnitude (10^15 * 2^-52 < 0.23),
// so no other 15-digit decimal comes as close and no tie is possible (the reason DBL_DIG is 15).
// Subnormals carry fewer bits, so the argument fails for them (5e-324 prints as 4.94065645841247e-324);
// they and the values whose shortest text is longer take the exact rounding of to_chars with a
// precision, which breaks ties to even like glibc in the default rounding mode.
DecimalForm RoundTo15Digits(double magnitude) {
    char text[32];
    std::to_chars_result r =
        std::to_chars(text, text + sizeof text, magnitude, std::chars_format::scientific);
    const DecimalForm shortest = ParseScientific(text, r.ptr);
    if (shortest.count <= kG15Digits && std::fpclassify(magnitude) != FP_SUBNORMAL)
        return shortest;
    r = std::to_chars(text, text + sizeof text, magnitude, std::chars_format::scientific, kG15Digits - 1);
    return ParseScientific(text, r.ptr);
}

char* WriteDigits(char* p, const char* digits, int count) {
    std::memcpy(p, digits, static_cast<size_t>(count));
    return p + count;
}

char* WriteZeros(char* p, int count) {
    std::memset(p, '0', static_cast<size_t>(count));
    return p + count;
}

// printf's "%e" layout without trailing zeros: d[.ddd]e+XX with at least two exponent digits.
char* WriteExponentForm(char* p, const DecimalForm& d) {
    *p++ = d.digits[0];
    if (d.count > 1) {
        *p++ = '.';
        p = WriteDigits(p, d.digits + 1, d.count - 1);
    }
    *p++ = 'e';
    *p++ = d.exponent < 0 ? '-' : '+';
    const int exponent = std::abs(d.exponent);
    if (exponent < 10)
        *p++ = '0';
    return std::to_chars(p, p + 3, exponent).ptr;
}

// printf's "%f" layout without trailing zeros (and without the point when no decimal remains).
char* WriteFixedForm(char* p, const DecimalForm& d) {
    if (d.exponent < 0) {
        *p++ = '0';
        *p++ = '.';
        p = WriteZeros(p, -d.exponent - 1);
        return WriteDigits(p, d.digits, d.count);
    }
    const int intDigits = d.exponent + 1;
    if (d.count <= intDigits) {
        p = WriteDigits(p, d.digits, d.count);
        return WriteZeros(p, intDigits - d.count);
    }
    p = WriteDigits(p, d.digits, intDigits);
    *p++ = '.';
    return WriteDigits(p, d.digits + intDigits, d.count - intDigits);
}

// glibc's texts. Other C libraries spell them differently ("-nan(ind)"); a file should not depend on that.
size_t WriteNonFinite(double value, char* buf) {
    const char* text =
        std::isnan(value) ? (std::signbit(value) ? "-nan" : "nan") : (value < 0 ? "-inf" : "inf");
    const size_t length = std::strlen(text);
    std::memcpy(buf, text, length + 1);
    return length;
}

// printf rounds a tie to the even neighbour (in the default rounding mode, which the library keeps).
double RoundHalfEven(double magnitude) {
    double whole = std::floor(magnitude);
    const double fraction = magnitude - whole; // exact
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(whole, 2.0) != 0.0))
        whole += 1.0;
    return whole;
}

// Below this limit a rounded value fits an unsigned 64-bit integer.
constexpr double kF0IntegerLimit = 1e18;

} // namespace

size_t SwdeFormatG15(double value, char* buf) {
    if (!std::isfinite(value))
        return WriteNonFinite(value, buf);
    char* p = buf;
    if (std::signbit(value))
        *p++ = '-';
    const DecimalForm d = RoundTo15Digits(std::fabs(value));
    // "%g" takes the exponent form when the exponent of the rounded value is below -4 or not below the
    // precision.
    p = (d.exponent < -4 || d.exponent >= kG15Digits) ? WriteExponentForm(p, d) : WriteFixedForm(p, d);
    *p = '\0';
    return static_cast<size_t>(p - buf);
}

size_t SwdeFormatF0(double value, char* buf) {
    if (!std::isfinite(value))
        return WriteNonFinite(value, buf);
    char* const end = buf + kSwdeNumBuf - 1;
    char* p = buf;
    const double magnitude = std::fabs(value);
    if (magnitude < kF0IntegerLimit) {
        if (std::signbit(value)) // printf keeps the sign of a value that rounds to zero: "-0"
            *p++ = '-';
        p = std::to_chars(p, end, static_cast<uint64_t>(RoundHalfEven(magnitude))).ptr;
    } else {
        // A whole number (every double from 2^52 up is one) with up to 309 exact digits.
        p = std::to_chars(p, end, value, std::chars_format::fixed, 0).ptr;
    }
    *p = '\0';
    return static_cast<size_t>(p - buf);
}

std::string SwdeFormatG15OrEmpty(double value) {
    if (value >= 1e30)
        return std::string();
    char buf[kSwdeNumBuf];
    return std::string(buf, SwdeFormatG15(value, buf));
}

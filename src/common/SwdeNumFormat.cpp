// Number formatting of SWDE files. glibc's printf is the reference: these formatters write what
// snprintf writes for "%.15lg" and "%.lf", built on std::to_chars instead of the much slower printf
// machinery (numbers are most of the bytes of an export). The tests compare both on millions of values.
#include "common/SwdeNumFormat.h"

#include "common/SwdeBytes.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

#if defined(_MSC_VER) && !defined(__clang__)
#define SWDE20_NOINLINE __declspec(noinline)
#else
#define SWDE20_NOINLINE __attribute__((noinline))
#endif

namespace swde20 {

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

// Decades 10^-8 to 10^14 are rounded by scaling to a 15-digit integer with an exact power of ten
// (10^0 to 10^22); the values of an SWDE file (coordinates, lengths, areas) nearly all lie there.
constexpr int kScaledMinDecade = -8;
constexpr double kDecadeStart[] = {1e-8, 1e-7, 1e-6, 1e-5, 1e-4, 1e-3, 1e-2, 1e-1, 1e0,  1e1,  1e2,  1e3,
                                   1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
constexpr double kExactPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                  1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr uint64_t kSmallest15Digits = 100000000000000;
// The scaled path needs each product rounded once to a double, not kept wider (as x87 code may keep it).
constexpr bool kDoubleProductsRoundOnce = FLT_EVAL_METHOD == 0 || FLT_EVAL_METHOD == 1;

DecimalForm FromInteger(uint64_t digits, int exponent) {
    DecimalForm d;
    d.count = static_cast<int>(std::to_chars(d.digits, d.digits + sizeof d.digits, digits).ptr - d.digits);
    while (d.count > 1 && d.digits[d.count - 1] == '0')
        --d.count;
    d.exponent = exponent;
    return d;
}

// The decade of a magnitude in [kDecadeStart[0], kDecadeStart[last]): the last start not above it. The
// binary exponent times log10(2) (1233 / 4096) gives it or a neighbour; the starts themselves decide.
int DecadeOf(double magnitude) {
    uint64_t bits;
    std::memcpy(&bits, &magnitude, sizeof bits);
    const int binaryExponent = static_cast<int>((bits >> 52) & 0x7FF) - 1023;
    int index = ((binaryExponent * 1233) >> 12) - kScaledMinDecade;
    constexpr int kLast = static_cast<int>(std::size(kDecadeStart)) - 2;
    index = index < 0 ? 0 : (index > kLast ? kLast : index);
    while (index > 0 && magnitude < kDecadeStart[index])
        --index;
    while (index < kLast && magnitude >= kDecadeStart[index + 1])
        ++index;
    return kScaledMinDecade + index;
}

// Scaled path: printf's 15 digits are the exact product x * 10^(14 - decade) rounded to an integer. The
// product computed in doubles is rounded once, and rounding is monotonic; since every n + 1/2 below 2^52
// is a double, the computed product lies on the same side of each tie as the exact one, or on the tie
// itself. Unless it is a tie, rounding it gives printf's digits. When it is, the product's rounding error,
// which a fused multiply-add gives exactly, tells on which side of the tie the exact product lies (the
// product has 15 digits, so its ulp is 1/64 to 1/8: one value in 8 to 64 with all its digits, as
// reprojected coordinates have, meets such a tie). A true tie, and a carry into the next decade, are
// declined. (A decade starts at the double nearest to its power of ten; when that double lies just below the
// power, printf rounds it up to the power, as this path does.)
bool ScaledDigits(double magnitude, uint64_t& digits, int& decade) {
    constexpr int kStarts = static_cast<int>(std::size(kDecadeStart));
    if (!kDoubleProductsRoundOnce || !(magnitude >= kDecadeStart[0]) ||
        magnitude >= kDecadeStart[kStarts - 1])
        return false;
    decade = DecadeOf(magnitude);
    const double power = kExactPow10[kG15Digits - 1 - decade];
    const double scaled = magnitude * power;
    const auto whole = static_cast<uint64_t>(scaled);
    const double fraction = scaled - static_cast<double>(whole); // exact below 2^52
    if (fraction == 0.5) {
        const double error = std::fma(magnitude, power, -scaled);
        if (error == 0)
            return false;
        digits = error > 0 ? whole + 1 : whole;
    } else {
        digits = fraction > 0.5 ? whole + 1 : whole;
    }
    return digits >= kSmallest15Digits && digits < 10 * kSmallest15Digits;
}

// Shortest path: when the shortest text that reads back as the same double has at most 15 digits, it is
// also the value rounded to 15 digits. It lies within half an ulp of the value, and for a normal double
// an ulp is below a quarter of the spacing of 15-digit decimals of that magnitude (10^15 * 2^-52 < 0.23),
// so no other 15-digit decimal comes as close and no tie is possible (the reason DBL_DIG is 15).
// Subnormals carry fewer bits, so the argument fails for them (5e-324 prints as 4.94065645841247e-324).
bool ShortestDigits(double magnitude, DecimalForm& d) {
    char text[32];
    const std::to_chars_result r =
        std::to_chars(text, text + sizeof text, magnitude, std::chars_format::scientific);
    d = ParseScientific(text, r.ptr);
    return d.count <= kG15Digits && std::fpclassify(magnitude) != FP_SUBNORMAL;
}

// Exact path: to_chars with a precision rounds the exact binary value, ties to even, as glibc does in
// the default rounding mode.
DecimalForm ExactDigits(double magnitude) {
    char text[32];
    const std::to_chars_result r =
        std::to_chars(text, text + sizeof text, magnitude, std::chars_format::scientific, kG15Digits - 1);
    return ParseScientific(text, r.ptr);
}

// The digits of a finite, non-negative `magnitude` rounded to 15 significant digits as printf rounds
// them where the scaled path declined. Inside its decades the shortest text then has more than 15 digits
// in all but rare cases, so it is not tried there.
DecimalForm RoundUnscaled(double magnitude) {
    DecimalForm d;
    const bool scaledRange = magnitude >= kDecadeStart[0] && magnitude < std::end(kDecadeStart)[-1];
    if (!scaledRange && ShortestDigits(magnitude, d))
        return d;
    return ExactDigits(magnitude);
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

// The eight decimal digits of n (below 10^8), most significant first, as the bytes of a word (byte k is
// bits 8k to 8k + 7): the number is split into halves of four digits, each into pairs, each pair into
// digits, all lanes of the word at once. Each division by a constant is a multiplication and a shift that
// is exact for the lane's range (x / 100 for x below 43 699, x / 10 for x below 179); what a shift brings
// down from the lane above falls outside the mask.
constexpr uint64_t kZeroDigits = 0x3030303030303030ull; // '0' in every byte

uint64_t EightDigits(uint32_t n) {
    uint64_t v = (n / 10000) | (static_cast<uint64_t>(n % 10000) << 32);
    const uint64_t hundreds = ((v * 5243) >> 19) & 0x0000007F0000007Full;
    v = hundreds | ((v - hundreds * 100) << 16);
    const uint64_t tens = ((v * 103) >> 10) & 0x000F000F000F000Full;
    v = tens | ((v - tens * 10) << 8);
    return v | kZeroDigits;
}

// The digits of text[0..15) up to the last that is not '0' (the first never is): the last eight digits,
// then the first eight, are looked at as words.
int SignificantDigits(const char* text) {
    const uint64_t tail = swde_bytes::LoadWord(text + 7) ^ kZeroDigits; // digits 7 to 14
    if (tail != 0)
        return 7 + (63 - swde_bytes::LeadingZeros(tail)) / 8 + 1;
    const uint64_t head = swde_bytes::LoadWord(text) ^ kZeroDigits; // digits 0 to 7
    return (63 - swde_bytes::LeadingZeros(head)) / 8 + 1;
}

// printf's "%f" layout without trailing zeros of the scaled digits (10^14 <= digits < 10^15, the value
// digits x 10^(decade - 14), decade -4 to 14), straight from the integer: the form of nearly every
// coordinate, length and area. The fifteen digits are made at fixed places and copied in blocks of
// sixteen bytes, which the output buffer (kSwdeNumBuf) always has room for.
char* WriteScaledFixed(char* p, uint64_t digits, int decade) {
    // Seven digits and eight: the first word's leading digit is always '0', so the fifteen start at 1.
    char words[32] = {};
    swde_bytes::StoreWord(words, EightDigits(static_cast<uint32_t>(digits / 100000000)));
    swde_bytes::StoreWord(words + 8, EightDigits(static_cast<uint32_t>(digits % 100000000)));
    const char* const text = words + 1;
    const int count = SignificantDigits(text);
    if (decade < 0) {
        *p++ = '0';
        *p++ = '.';
        p = WriteZeros(p, -decade - 1);
        std::memcpy(p, text, 16);
        return p + count;
    }
    const int intDigits = decade + 1;
    std::memcpy(p, text, 16);
    if (count <= intDigits) {
        p += count;
        return WriteZeros(p, intDigits - count);
    }
    p += intDigits;
    *p++ = '.';
    std::memcpy(p, text + intDigits, 16);
    return p + (count - intDigits);
}

// The two digits of every number from 0 to 99, for fields copied two bytes at a time.
struct DigitPairs {
    char text[200];
    constexpr DigitPairs() : text() {
        for (size_t i = 0; i < 100; ++i) {
            text[2 * i] = static_cast<char>('0' + i / 10);
            text[2 * i + 1] = static_cast<char>('0' + i % 10);
        }
    }
};
constexpr DigitPairs kDigitPairs;

// Centimetre path: coordinates and lengths are mostly surveyed to the centimetre. When the value is the
// double nearest to n / 100 (division is correctly rounded, so comparing n / 100.0 with the value decides
// it), it lies within a ninth of the spacing of 15-digit decimals from n / 100 (an ulp is below 0.23 of
// that spacing), and n / 100 is such a decimal below 10^8: printf's fifteen digits are n / 100's, and the
// text is n / 100 without trailing zeros. Other values (NaN too) are declined.
inline bool CentimetresOf(double magnitude, int64_t& n) {
    if (!(magnitude >= 0.01 && magnitude < 1e8))
        return false;
    // The product is within 10^-5 of n when the value is such a double, so truncating it plus a half finds
    // n; the division then tells whether it is.
    // NOLINTNEXTLINE(bugprone-incorrect-roundings): the product is positive and the division checks n.
    n = static_cast<int64_t>(magnitude * 100.0 + 0.5);
    return static_cast<double>(n) / 100.0 == magnitude;
}

// n / 100 (n below 10^10, `magnitude` the double nearest to it) without trailing zeros. The whole part is
// the magnitude's: n / 100 lies between the same whole numbers as n / 100's nearest double, since doubles
// below 10^8 are far closer together than a hundredth. The eight digits of the whole part are stored as
// one word shifted past their leading zeros; the bytes after the text that the word's store fills are
// written over or lie beyond the text (the output buffer has kSwdeNumBuf bytes).
inline char* WriteCentimetreText(char* p, double magnitude, int64_t n) {
    const auto whole = static_cast<uint32_t>(magnitude);
    const auto cents = static_cast<uint32_t>(n - int64_t{100} * whole);
    const uint64_t digits = EightDigits(whole);
    // The leading zeros of the eight digits, which are bytes 0 to 7 from the first digit on.
    const uint64_t significant = digits ^ kZeroDigits;
    const int zeros = significant == 0 ? 7 : swde_bytes::TrailingZeros(significant) / 8;
    swde_bytes::StoreWord(p, digits >> (8 * zeros));
    p += 8 - zeros;
    if (cents != 0) {
        p[0] = '.';
        std::memcpy(p + 1, kDigitPairs.text + size_t{2} * cents, 2);
        p += p[2] != '0' ? 3 : 2;
    }
    return p;
}

// "%.15lg" of a finite, non-negative magnitude that the centimetre path declined. "%g" takes the exponent
// form when the exponent of the rounded value is below -4 or not below the precision.
char* WriteG15Magnitude(char* p, double magnitude) {
    uint64_t digits = 0;
    int decade = 0;
    if (ScaledDigits(magnitude, digits, decade))
        return decade >= -4 ? WriteScaledFixed(p, digits, decade)
                            : WriteExponentForm(p, FromInteger(digits, decade));
    const DecimalForm d = RoundUnscaled(magnitude);
    return (d.exponent < -4 || d.exponent >= kG15Digits) ? WriteExponentForm(p, d) : WriteFixedForm(p, d);
}

// glibc's texts. Other C libraries spell them differently ("-nan(ind)"); a file should not depend on that.
size_t WriteNonFinite(double value, char* buf) {
    const char* text =
        std::isnan(value) ? (std::signbit(value) ? "-nan" : "nan") : (value < 0 ? "-inf" : "inf");
    const size_t length = std::strlen(text);
    std::memcpy(buf, text, length + 1);
    return length;
}

// Rounds `magnitude` (below 2^63) to a whole number; printf breaks a tie to the even neighbour (in the
// default rounding mode, which the library keeps).
uint64_t RoundHalfEven(double magnitude) {
    const auto whole = static_cast<uint64_t>(magnitude);
    const double fraction = magnitude - static_cast<double>(whole); // exact
    return (fraction > 0.5 || (fraction == 0.5 && (whole & 1u) != 0)) ? whole + 1 : whole;
}

// Below this limit a rounded value fits an unsigned 64-bit integer.
constexpr double kF0IntegerLimit = 1e18;

// Every path but the centimetres', kept out of SwdeFormatG15 so that the centimetre path saves and
// restores no registers of the others.
SWDE20_NOINLINE size_t FormatG15Others(double value, char* buf) {
    if (!std::isfinite(value))
        return WriteNonFinite(value, buf);
    char* p = buf;
    if (std::signbit(value))
        *p++ = '-';
    p = WriteG15Magnitude(p, std::fabs(value));
    *p = '\0';
    return static_cast<size_t>(p - buf);
}

} // namespace

size_t SwdeFormatG15(double value, char* buf) {
    const double magnitude = std::fabs(value);
    int64_t n = 0;
    if (!CentimetresOf(magnitude, n))
        return FormatG15Others(value, buf);
    char* p = buf;
    if (std::signbit(value))
        *p++ = '-';
    p = WriteCentimetreText(p, magnitude, n);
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
        p = std::to_chars(p, end, RoundHalfEven(magnitude)).ptr;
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

namespace {
// Two digits of 0 to 99.
char* WriteTwoDigits(char* p, int value) {
    std::memcpy(p, kDigitPairs.text + 2 * static_cast<size_t>(value), 2);
    return p + 2;
}
} // namespace

// Dates of real data have four-digit years and two-digit fields; anything else (a negative or wider
// field) takes printf's own spelling.
size_t SwdeFormatDate(const COrvDateTime& value, bool withTime, char* buf) {
    const int16_t parts[] = {value.year, value.month, value.day, value.hour, value.minute, value.second};
    const int count = withTime ? 6 : 3;
    bool plain = value.year >= 0 && value.year <= 9999;
    for (int i = 1; i < count; ++i)
        plain = plain && parts[i] >= 0 && parts[i] <= 99;
    if (!plain) {
        const int n =
            withTime
                ? std::snprintf(buf, kSwdeDateBuf, "%04hi.%02hi.%02hi-%02hi:%02hi:%02hi", value.year,
                                value.month, value.day, value.hour, value.minute, value.second)
                : std::snprintf(buf, kSwdeDateBuf, "%04hi.%02hi.%02hi", value.year, value.month, value.day);
        return n < 0 ? 0 : static_cast<size_t>(n);
    }
    char* p = WriteTwoDigits(WriteTwoDigits(buf, value.year / 100), value.year % 100);
    *p++ = '.';
    p = WriteTwoDigits(p, value.month);
    *p++ = '.';
    p = WriteTwoDigits(p, value.day);
    if (withTime) {
        *p++ = '-';
        p = WriteTwoDigits(p, value.hour);
        *p++ = ':';
        p = WriteTwoDigits(p, value.minute);
        *p++ = ':';
        p = WriteTwoDigits(p, value.second);
    }
    *p = '\0';
    return static_cast<size_t>(p - buf);
}

} // namespace swde20

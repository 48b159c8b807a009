// The number formatters against snprintf: a table of edge values with their texts, and randomized
// comparisons over a few million values of the kinds that are hard to round or to lay out.
#include "common/SwdeNumFormat.h"
#include "swde20/legacy.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <limits>
#include <ostream>
#include <random>
#include <string>

namespace {

#if defined(__SANITIZE_ADDRESS__)
#define SWDE20_TEST_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SWDE20_TEST_SANITIZED 1
#endif
#endif

// Sanitizers slow snprintf and the formatters several times over; fewer values keep the run short.
#if defined(SWDE20_TEST_SANITIZED)
constexpr size_t kRandomScale = 2;
#else
constexpr size_t kRandomScale = 1;
#endif

std::string Printf(const char* pattern, double value) {
    char buf[kSwdeNumBuf];
    const int n = std::snprintf(buf, sizeof buf, pattern, value);
    return std::string(buf, n < 0 ? 0 : static_cast<size_t>(n));
}

std::string PrintfG15(double value) {
    return Printf("%.15lg", value);
}
std::string PrintfF0(double value) {
    return Printf("%.lf", value);
}

// The formatter's text; a missing terminating zero turns into a visible mismatch.
template <size_t (*Format)(double, char*)> std::string Ours(double value) {
    char buf[kSwdeNumBuf];
    std::memset(buf, 'x', sizeof buf);
    const size_t n = Format(value, buf);
    if (n >= sizeof buf || buf[n] != '\0')
        return "<not terminated>";
    return std::string(buf, n);
}

const auto OursG15 = Ours<SwdeFormatG15>;
const auto OursF0 = Ours<SwdeFormatF0>;

double FromBits(uint64_t bits) {
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

uint64_t ToBits(double value) {
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// Other C libraries spell not-a-number differently; the formatters write glibc's texts everywhere.
bool PrintfIsReference(double value) {
#if defined(__GLIBC__)
    (void)value;
    return true;
#else
    return std::isfinite(value);
#endif
}

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

struct EdgeCase {
    double value;
    const char* g15;
    const char* f0; // nullptr: too long to spell out, compared with printf only
};

const EdgeCase kEdgeCases[] = {
    {0.0, "0", "0"},
    {-0.0, "-0", "-0"},
    {5712345.67, "5712345.67", "5712346"},
    {-6543210.05, "-6543210.05", "-6543210"},
    {0.1, "0.1", "0"},
    {0.30000000000000004, "0.3", "0"},
    {1.0 / 3.0, "0.333333333333333", "0"},
    {2.0 / 3.0, "0.666666666666667", "1"},
    {0.5, "0.5", "0"},
    {1.5, "1.5", "2"},
    {2.5, "2.5", "2"},
    {-0.5, "-0.5", "-0"},
    {-0.4, "-0.4", "-0"},
    {0.49999999999999994, "0.5", "0"},
    {1234.5, "1234.5", "1234"},
    {1235.5, "1235.5", "1236"},
    // Fixed and exponent forms meet at 1e-5 and at 1e15; rounding can carry across either edge.
    {1e-5, "1e-05", "0"},
    {0.0001, "0.0001", "0"},
    {9.99999999999999e-05, "9.99999999999999e-05", "0"},
    {9.999999999999995e-5, "0.0001", "0"},
    {1.000000000000005e-5, "1e-05", "0"},
    {999999999999999.0, "999999999999999", "999999999999999"},
    {999999999999999.4, "999999999999999", "999999999999999"},
    {999999999999999.5, "1e+15", "1000000000000000"},
    {1e15, "1e+15", "1000000000000000"},
    {1e16, "1e+16", "10000000000000000"},
    {99999.99999999995, "100000", "100000"},
    // Exact ties at the 16th digit go to the even neighbour.
    {100000000000000.5, "100000000000000", "100000000000000"},
    {100000000000001.5, "100000000000002", "100000000000002"},
    {1234567890123455.0, "1.23456789012346e+15", "1234567890123455"},
    {4503599627370495.5, "4.5035996273705e+15", "4503599627370496"},
    {4503599627370496.5, "4.5035996273705e+15", "4503599627370496"},
    {123456789012345678.0, "1.23456789012346e+17", "123456789012345680"},
    {999999999999999872.0, "1e+18", "999999999999999872"},
    {1e18, "1e+18", "1000000000000000000"},
    {18446744073709551616.0, "1.84467440737096e+19", "18446744073709551616"},
    {1e21, "1e+21", "1000000000000000000000"},
    {1e100, "1e+100", nullptr},
    {1e300, "1e+300", nullptr},
    {DBL_MAX, "1.79769313486232e+308", nullptr},
    {-DBL_MAX, "-1.79769313486232e+308", nullptr},
    {DBL_MIN, "2.2250738585072e-308", "0"},
    {DBL_TRUE_MIN, "4.94065645841247e-324", "0"},
    {-DBL_TRUE_MIN, "-4.94065645841247e-324", "-0"},
    {1e-310, "9.99999999999997e-311", "0"},
    {kNaN, "nan", "nan"},
    {-kNaN, "-nan", "-nan"},
    {kInf, "inf", "inf"},
    {-kInf, "-inf", "-inf"},
};

TEST(NumFormat, EdgeValuesGiveTheirPrintfTexts) {
    for (const EdgeCase& c : kEdgeCases) {
        SCOPED_TRACE(PrintfG15(c.value));
        EXPECT_EQ(OursG15(c.value), c.g15);
        if (c.f0) {
            EXPECT_EQ(OursF0(c.value), c.f0);
        }
        if (PrintfIsReference(c.value)) {
            EXPECT_EQ(OursG15(c.value), PrintfG15(c.value));
            EXPECT_EQ(OursF0(c.value), PrintfF0(c.value));
        }
    }
}

TEST(NumFormat, LargestWholeNumbersFitTheBuffer) {
    EXPECT_EQ(OursF0(1e300).size(), 301u);
    EXPECT_EQ(OursF0(-DBL_MAX).size(), 310u);
    EXPECT_LT(OursF0(-DBL_MAX).size(), kSwdeNumBuf);
}

TEST(NumFormat, NullValueGivesEmptyText) {
    EXPECT_EQ(SwdeFormatG15OrEmpty(1e30), "");
    EXPECT_EQ(SwdeFormatG15OrEmpty(kInf), "");
    EXPECT_EQ(SwdeFormatG15OrEmpty(9.99999999999999e29), "9.99999999999999e+29");
    EXPECT_EQ(SwdeFormatG15OrEmpty(-1e30), "-1e+30");
    EXPECT_EQ(SwdeFormatG15OrEmpty(kNaN), "nan");
}

// ---- randomized comparison ----

using Rng = std::mt19937_64;

int UniformInt(Rng& rng, int lo, int hi) {
    return std::uniform_int_distribution<int>(lo, hi)(rng);
}
uint64_t UniformU64(Rng& rng, uint64_t lo, uint64_t hi) {
    return std::uniform_int_distribution<uint64_t>(lo, hi)(rng);
}
double RandomSign(Rng& rng, double value) {
    return (rng() & 1u) ? -value : value;
}

double Pow10(int exponent) {
    char text[16];
    std::snprintf(text, sizeof text, "1e%d", exponent);
    return std::strtod(text, nullptr); // correctly rounded, unlike pow()
}

// Any bit pattern: NaNs with payloads, infinities, subnormals and every exponent.
double RandomBitPattern(Rng& rng) {
    return FromBits(rng());
}

// Values with few digits, as coordinates and measured lengths are: 5712345.67, 0.125, 41, 3e-7.
double ShortDecimal(Rng& rng) {
    const uint64_t digits = UniformU64(rng, 0, 9999999999ull) >> UniformInt(rng, 0, 30);
    return RandomSign(rng, static_cast<double>(digits) / Pow10(UniformInt(rng, 0, 16)));
}

// Values surveyed to the centimetre, n / 100, and their neighbours a few ulps away (which are not).
double Centimetres(Rng& rng) {
    const uint64_t n = UniformU64(rng, 0, 20000000000ull) >> UniformInt(rng, 0, 34);
    const double value = static_cast<double>(n) / 100.0;
    const int64_t steps = (rng() & 1u) ? UniformInt(rng, -3, 3) : 0;
    return RandomSign(rng, FromBits(ToBits(value) + static_cast<uint64_t>(steps)));
}

// Exponents where printf switches between fixed and exponent form, weighted against all others.
int BoundaryOrAnyExponent(Rng& rng) {
    static const int kBoundaries[] = {-9, -8, -7, -6, -5, -4, -3, 0, 13, 14, 15, 16, 17, 18, 19, 22, 23};
    if (rng() & 1u)
        return kBoundaries[UniformInt(rng, 0, static_cast<int>(std::size(kBoundaries)) - 1)];
    return UniformInt(rng, -320, 307);
}

// A few ulps around powers of ten and around the texts whose 15-digit rounding carries into the next
// power, in every decade and above all at the 1e-5, 1e15 and 1e16 edges.
double NearPowerOfTen(Rng& rng) {
    static const char* const kMantissas[] = {"1",
                                             "9.99999999999999",
                                             "9.999999999999995",
                                             "9.9999999999999995",
                                             "1.00000000000001",
                                             "1.000000000000005"};
    char text[48];
    std::snprintf(text, sizeof text, "%se%d", kMantissas[UniformInt(rng, 0, 5)], BoundaryOrAnyExponent(rng));
    const double anchor = std::strtod(text, nullptr);
    const int64_t steps = UniformInt(rng, -64, 64);
    return RandomSign(rng, FromBits(ToBits(anchor) + static_cast<uint64_t>(steps)));
}

// Doubles whose exact decimal expansion has 16 significant digits ending in 5 (an exact tie when
// rounding to 15 digits), half of them moved by a few ulps to a near-tie. Such doubles are n / 2^k with
// k decimals, from about 1e-7 up to 16-digit integers, and 16-digit integers ending in 5 times 10.
double TieAt16Digits(Rng& rng) {
    const int k = UniformInt(rng, -1, 22);
    double tie;
    if (k <= 0) {
        const uint64_t top = k == 0 ? 900719925474098 : 180143985094819; // the result stays below 2^53
        tie = static_cast<double>(UniformU64(rng, 100000000000000, top) * 10 + 5) * (k == 0 ? 1 : 10);
    } else {
        // n / 2^k has 16 significant digits when it lies in [10^(15-k), 10^(16-k)).
        const auto low = static_cast<uint64_t>(std::ceil(std::ldexp(Pow10(15 - k), k)));
        const auto high = static_cast<uint64_t>(std::ldexp(Pow10(16 - k), k)) - 1;
        tie = std::ldexp(static_cast<double>(UniformU64(rng, low / 2, (high - 1) / 2) * 2 + 1), -k);
    }
    const int64_t steps = (rng() & 1u) ? UniformInt(rng, -4, 4) : 0;
    return RandomSign(rng, FromBits(ToBits(tie) + static_cast<uint64_t>(steps)));
}

// Results of arithmetic (radii, areas, lengths): full 17-digit precision, magnitudes 1e-20 to 1e20.
double ComputedValue(Rng& rng) {
    const double mantissa = std::uniform_real_distribution<double>(1.0, 10.0)(rng);
    return RandomSign(rng, mantissa * Pow10(UniformInt(rng, -20, 20)));
}

// Ties and near-ties of rounding to a whole number: n + 0.5 and its neighbours, below 2^52 (from there on
// every double is whole).
double NearHalfInteger(Rng& rng) {
    const uint64_t whole = rng() >> UniformInt(rng, 12, 63);
    const double tie = static_cast<double>(whole) + 0.5;
    const int64_t steps = UniformInt(rng, -2, 2);
    return RandomSign(rng, FromBits(ToBits(tie) + static_cast<uint64_t>(steps)));
}

// Whole numbers around the formatter's switch to exact long digits at 1e18, and beyond.
double LargeWholeNumber(Rng& rng) {
    return RandomSign(rng, std::ldexp(static_cast<double>(rng() >> 11), UniformInt(rng, 0, 80)));
}

struct RandomKind {
    const char* name;
    double (*generate)(Rng&);
    size_t count;
    bool g15;
    bool f0;
};

void PrintTo(const RandomKind& kind, std::ostream* os) {
    *os << kind.name;
}

std::string KindName(const testing::TestParamInfo<RandomKind>& param) {
    return param.param.name;
}

class NumFormatRandom : public testing::TestWithParam<RandomKind> {};

// Compares one formatter with printf over `count` values; reports the first few differences.
template <typename Ours, typename Reference>
void CompareMany(const RandomKind& kind, Rng& rng, const char* what, Ours ours, Reference reference) {
    size_t mismatches = 0;
    for (size_t i = 0; i < kind.count / kRandomScale; ++i) {
        const double value = kind.generate(rng);
        if (!PrintfIsReference(value))
            continue;
        const std::string expected = reference(value);
        const std::string actual = ours(value);
        if (actual != expected && ++mismatches <= 10)
            ADD_FAILURE() << what << " of bits 0x" << std::hex << ToBits(value) << ": printf \"" << expected
                          << "\", ours \"" << actual << "\"";
    }
    EXPECT_EQ(mismatches, 0u) << what;
}

TEST_P(NumFormatRandom, MatchesPrintf) {
    const RandomKind& kind = GetParam();
    Rng rng(20150307);
    if (kind.g15)
        CompareMany(kind, rng, "%.15lg", OursG15, PrintfG15);
    if (kind.f0)
        CompareMany(kind, rng, "%.lf", OursF0, PrintfF0);
}

INSTANTIATE_TEST_SUITE_P(Kinds, NumFormatRandom,
                         testing::Values(RandomKind{"BitPatterns", RandomBitPattern, 1000000, true, false},
                                         RandomKind{"BitPatternsF0", RandomBitPattern, 100000, false, true},
                                         RandomKind{"ShortDecimals", ShortDecimal, 1000000, true, true},
                                         RandomKind{"Centimetres", Centimetres, 1000000, true, true},
                                         RandomKind{"NearPowersOfTen", NearPowerOfTen, 500000, true, true},
                                         RandomKind{"TiesAt16Digits", TieAt16Digits, 500000, true, true},
                                         RandomKind{"ComputedValues", ComputedValue, 500000, true, true},
                                         RandomKind{"NearHalfIntegers", NearHalfInteger, 300000, false, true},
                                         RandomKind{"LargeWholeNumbers", LargeWholeNumber, 200000, true,
                                                    true}),
                         KindName);

} // namespace

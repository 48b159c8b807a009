// The cost of one number of an SWDE file: printf's "%.15lg" and "%.lf" against std::to_chars and our
// formatters, on the kinds of values an export writes (coordinates with two decimals, computed radii
// and areas).
#include "common/SwdeNumFormat.h"
#include "swde20/legacy.h"

#include <benchmark/benchmark.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

namespace {

// The values index the table in Values(), so their order must match the order of the sets there.
enum class Kind { X, Y, Radius, Area };

// Power of two, so the loop wraps with a mask; large enough not to repeat the branch pattern.
constexpr size_t kValueCount = 1 << 16;

// Draws a whole number of hundredths, both ends included, and divides once, so the result is the
// double nearest to a two-decimal number: 571234567 gives 5712345.67.
double Coordinate(std::mt19937_64& rng, double lo, double hi) {
    const auto cents = std::uniform_int_distribution<long long>(static_cast<long long>(lo * 100),
                                                                static_cast<long long>(hi * 100))(rng);
    return static_cast<double>(cents) / 100.0;
}

// A quadrilateral parcel of surveyed points (two decimals), as the geometry writer sees one.
struct Parcel {
    double x[4];
    double y[4];
};

// Puts one corner in each quadrant around the centre, in order round it, so the outline does not
// cross itself.
Parcel RandomParcel(std::mt19937_64& rng) {
    Parcel p{};
    const double cx = Coordinate(rng, 5.4e6, 6.1e6);
    const double cy = Coordinate(rng, 6.4e6, 6.6e6);
    std::uniform_real_distribution<double> offset(5.0, 120.0);
    const double sx[4] = {-1, 1, 1, -1};
    const double sy[4] = {-1, -1, 1, 1};
    for (int i = 0; i < 4; ++i) {
        // Adding a random offset brings in more decimals, so the sum is rounded back to
        // hundredths, as a surveyed point has them.
        p.x[i] = std::round((cx + sx[i] * offset(rng)) * 100.0) / 100.0;
        p.y[i] = std::round((cy + sy[i] * offset(rng)) * 100.0) / 100.0;
    }
    return p;
}

// The cross products add up to twice the signed area, and the absolute value makes the direction
// of the outline irrelevant. The square (0,0), (10,0), (10,10), (0,10) gives 0 + 100 + 100 + 0 =
// 200, so 100.
double ShoelaceArea(const Parcel& p) {
    double twice = 0;
    for (int i = 0; i < 4; ++i)
        twice += p.x[i] * p.y[(i + 1) % 4] - p.x[(i + 1) % 4] * p.y[i];
    return std::fabs(twice) / 2.0;
}

// Radius of the circle through three vertices, as an arc's radius is computed.
double CircumRadius(const Parcel& p) {
    const double a = std::hypot(p.x[1] - p.x[0], p.y[1] - p.y[0]);
    const double b = std::hypot(p.x[2] - p.x[1], p.y[2] - p.y[1]);
    const double c = std::hypot(p.x[2] - p.x[0], p.y[2] - p.y[0]);
    const double cross = (p.x[1] - p.x[0]) * (p.y[2] - p.y[0]) - (p.y[1] - p.y[0]) * (p.x[2] - p.x[0]);
    // The radius is abc / 4K, and the cross product is already twice the triangle's area K, hence
    // the factor 2. For (0,0), (3,0), (3,4) the sides are 3, 4, 5 and the cross product 12, so 60
    // / 24 = 2.5.
    return a * b * c / (2.0 * std::fabs(cross));
}

// The seed is fixed and a whole parcel is drawn whatever the kind, so entry i of every set comes
// from the same parcel and each formatter gets the same numbers.
std::vector<double> MakeValues(Kind kind) {
    std::mt19937_64 rng(20150307);
    std::vector<double> values(kValueCount);
    for (double& v : values) {
        const Parcel p = RandomParcel(rng);
        switch (kind) {
        case Kind::X:
            v = p.x[0];
            break;
        case Kind::Y:
            v = p.y[0];
            break;
        case Kind::Radius:
            v = CircumRadius(p);
            break;
        case Kind::Area:
            v = ShoelaceArea(p);
            break;
        }
    }
    return values;
}

// All four sets are built on the first call and kept until the program ends, so the returned
// reference stays valid.
const std::vector<double>& Values(Kind kind) {
    static const std::vector<double> sets[] = {MakeValues(Kind::X), MakeValues(Kind::Y),
                                               MakeValues(Kind::Radius), MakeValues(Kind::Area)};
    return sets[static_cast<int>(kind)];
}

using Formatter = size_t (*)(double, char*);

size_t SnprintfG15(double value, char* buf) {
    return static_cast<size_t>(std::snprintf(buf, kSwdeNumBuf, "%.15lg", value));
}

// to_chars writes no terminator, so one byte of the buffer is held back for it.
size_t ToCharsG15(double value, char* buf) {
    char* end = std::to_chars(buf, buf + kSwdeNumBuf - 1, value, std::chars_format::general, 15).ptr;
    *end = '\0';
    return static_cast<size_t>(end - buf);
}

// A period without digits means precision 0, so 1234.5678 is printed as 1235.
size_t SnprintfF0(double value, char* buf) {
    return static_cast<size_t>(std::snprintf(buf, kSwdeNumBuf, "%.lf", value));
}

void FormatValues(benchmark::State& state, Formatter format, Kind kind) {
    // Fetched before the loop, so that building the sets is not timed.
    const std::vector<double>& values = Values(kind);
    char buf[kSwdeNumBuf];
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(format(values[i], buf));
        benchmark::ClobberMemory();
        i = (i + 1) & (kValueCount - 1);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}

} // namespace

BENCHMARK_CAPTURE(FormatValues, G15_X_snprintf, SnprintfG15, Kind::X);
BENCHMARK_CAPTURE(FormatValues, G15_X_to_chars, ToCharsG15, Kind::X);
BENCHMARK_CAPTURE(FormatValues, G15_X_SwdeFormatG15, SwdeFormatG15, Kind::X);
BENCHMARK_CAPTURE(FormatValues, G15_Y_snprintf, SnprintfG15, Kind::Y);
BENCHMARK_CAPTURE(FormatValues, G15_Y_to_chars, ToCharsG15, Kind::Y);
BENCHMARK_CAPTURE(FormatValues, G15_Y_SwdeFormatG15, SwdeFormatG15, Kind::Y);
BENCHMARK_CAPTURE(FormatValues, G15_Radius_snprintf, SnprintfG15, Kind::Radius);
BENCHMARK_CAPTURE(FormatValues, G15_Radius_to_chars, ToCharsG15, Kind::Radius);
BENCHMARK_CAPTURE(FormatValues, G15_Radius_SwdeFormatG15, SwdeFormatG15, Kind::Radius);
BENCHMARK_CAPTURE(FormatValues, G15_Area_snprintf, SnprintfG15, Kind::Area);
BENCHMARK_CAPTURE(FormatValues, G15_Area_to_chars, ToCharsG15, Kind::Area);
BENCHMARK_CAPTURE(FormatValues, G15_Area_SwdeFormatG15, SwdeFormatG15, Kind::Area);
BENCHMARK_CAPTURE(FormatValues, F0_Area_snprintf, SnprintfF0, Kind::Area);
BENCHMARK_CAPTURE(FormatValues, F0_Area_SwdeFormatF0, SwdeFormatF0, Kind::Area);

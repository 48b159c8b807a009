// Arcs given by their ends and a signed radius: the circle, the middle point, the joining of two halves
// and the extent, against circles worked out by hand. Coordinates are the file's (x the northing).
#include "SwdeArcs.h"
#include "GdalTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using swdetest::CaseName;

namespace {

constexpr double kR = 3.5355339059327378; // 5 / sqrt(2)

struct ArcCase {
    const char* name;
    SwdeArcSpan arc;
    SwdeXy centre;
    SwdeXy middle;
    double sweep;
};
void PrintTo(const ArcCase& c, std::ostream* os) {
    *os << c.name;
}

// The quarter circle of the area writer's example, from (0, 10) to (5, 15) about (5, 10), turning left on
// the map (a negative radius: the angle falls); the other sign, or the major arc, takes the circle about
// (0, 15), both the major arc of the other sign the first circle again.
const ArcCase kArcs[] = {
    {"MinorNegative", {{0, 10}, {5, 15}, -5, false}, {5, 10}, {5 - kR, 10 + kR}, -M_PI / 2},
    {"MinorPositive", {{0, 10}, {5, 15}, 5, false}, {0, 15}, {kR, 15 - kR}, M_PI / 2},
    {"MajorNegative", {{0, 10}, {5, 15}, -5, true}, {0, 15}, {-kR, 15 + kR}, -3 * M_PI / 2},
    {"MajorPositive", {{0, 10}, {5, 15}, 5, true}, {5, 10}, {5 + kR, 10 - kR}, 3 * M_PI / 2},
    {"HalfCircle", {{0, 0}, {0, 10}, -5, true}, {0, 5}, {-5, 5}, -M_PI},
    // A radius shorter than half the chord is taken as that half.
    {"RadiusTooShort", {{0, 0}, {0, 10}, 2, false}, {0, 5}, {5, 5}, M_PI},
};

class ArcOf : public ::testing::TestWithParam<ArcCase> {};

TEST_P(ArcOf, CentreSweepAndMiddleFollowTheRadiusItsSignAndSize) {
    const ArcCase& c = GetParam();
    SwdeArcCircle circle;
    ASSERT_TRUE(SwdeArcCircleOf(c.arc, circle));
    EXPECT_NEAR(circle.centre.x, c.centre.x, 1e-9);
    EXPECT_NEAR(circle.centre.y, c.centre.y, 1e-9);
    EXPECT_NEAR(circle.sweep, c.sweep, 1e-12);
    SwdeXy middle = SwdeArcMiddle(c.arc);
    EXPECT_NEAR(middle.x, c.middle.x, 1e-9);
    EXPECT_NEAR(middle.y, c.middle.y, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Arcs, ArcOf, ::testing::ValuesIn(kArcs), CaseName<ArcCase>);

TEST(Arcs, WithoutACircleTheMiddleIsTheChordsMiddle) {
    SwdeArcCircle circle;
    for (const SwdeArcSpan& arc :
         {SwdeArcSpan{{1, 1}, {1, 1}, 5, false}, SwdeArcSpan{{0, 0}, {4, 0}, 0, false}}) {
        EXPECT_FALSE(SwdeArcCircleOf(arc, circle));
        SwdeXy middle = SwdeArcMiddle(arc);
        EXPECT_DOUBLE_EQ(middle.x, (arc.from.x + arc.to.x) / 2);
        EXPECT_DOUBLE_EQ(middle.y, (arc.from.y + arc.to.y) / 2);
    }
}

struct JoinCase {
    const char* name;
    SwdeArcSpan first, second;
    bool join;
};
void PrintTo(const JoinCase& c, std::ostream* os) {
    *os << c.name;
}

// Halves of the arc (0, 10), (5, 15), (10, 10) about (5, 10), as the writer splits it, and pairs that are
// not one arc: another circle, another sense, a full turn.
const JoinCase kJoins[] = {
    {"HalvesOfOneArc", {{0, 10}, {5, 15}, -5, false}, {{5, 15}, {10, 10}, -5, false}, true},
    {"MajorAndMinorHalf", {{0, 10}, {10, 10}, -5, true}, {{10, 10}, {5, 5}, -5, false}, true},
    {"OtherSense", {{0, 10}, {5, 15}, -5, false}, {{5, 15}, {10, 20}, 5, false}, false},
    {"OtherCircle", {{0, 10}, {5, 15}, -5, false}, {{5, 15}, {10, 20}, -5, false}, false},
    {"OtherRadius", {{0, 10}, {5, 15}, -5, false}, {{5, 15}, {10, 10}, -6, false}, false},
    {"TwoHalfCircles", {{0, 0}, {0, 10}, -5, true}, {{0, 10}, {0, 0}, -5, true}, false},
};

class ArcsJoin : public ::testing::TestWithParam<JoinCase> {};

TEST_P(ArcsJoin, OnlyTheHalvesOfOneArcThroughThreePointsJoin) {
    EXPECT_EQ(SwdeArcsJoin(GetParam().first, GetParam().second), GetParam().join);
}

INSTANTIATE_TEST_SUITE_P(Arcs, ArcsJoin, ::testing::ValuesIn(kJoins), CaseName<JoinCase>);

TEST(Arcs, TheExtentTakesInTheBulgeOfTheArc) {
    double bounds[4] = {INFINITY, INFINITY, -INFINITY, -INFINITY};
    // The half circle from (0, 0) to (0, 10) about (0, 5), through (5, 5): x reaches 5.
    SwdeArcExtend({{0, 0}, {0, 10}, 5, true}, bounds);
    EXPECT_DOUBLE_EQ(bounds[0], 0);
    EXPECT_DOUBLE_EQ(bounds[1], 0);
    EXPECT_NEAR(bounds[2], 5, 1e-12);
    EXPECT_DOUBLE_EQ(bounds[3], 10);
}

} // namespace

// Arc geometry of the common layer: the circle through three points, the turning sense and the
// direction angle.
#include "common/GMArc.h"
#include "swde20/legacy.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace {

COrvPoint2 P(double x, double y) {
    COrvPoint2 p;
    p.x = x;
    p.y = y;
    return p;
}

TEST(GMArcTest, CircleThroughThreePoints) {
    COrvPoint2 centre;
    double radius = 0, start = 0, end = 0;
    ASSERT_NE(GMArc3Point2CenRadAng(P(0, 0), P(5, 5), P(10, 0), centre, radius, &start, &end, 1), 0);
    EXPECT_EQ(centre.x, 5);
    EXPECT_EQ(centre.y, 0);
    EXPECT_EQ(radius, 5);
    EXPECT_EQ(start, kGMPi);
    EXPECT_EQ(end, 0);
}

// Registry coordinates are in the millions; the circle of a small arc must keep its precision there.
TEST(GMArcTest, CircleAtRegistryCoordinates) {
    const double cx = 5712345.25, cy = 6543210.5, r = 12.5;
    auto on = [&](double angle) { return P(cx + r * std::cos(angle), cy + r * std::sin(angle)); };
    COrvPoint2 centre;
    double radius = 0;
    ASSERT_NE(GMArc3Point2CenRadAng(on(0.3), on(0.5), on(0.9), centre, radius, nullptr, nullptr, 1), 0);
    EXPECT_NEAR(centre.x, cx, 1e-6);
    EXPECT_NEAR(centre.y, cy, 1e-6);
    EXPECT_NEAR(radius, r, 1e-6);
}

TEST(GMArcTest, NearlyStraightArcStillHasACircle) {
    COrvPoint2 centre;
    double radius = 0;
    ASSERT_NE(GMArc3Point2CenRadAng(P(0, 0), P(1000, 1e-3), P(2000, 0), centre, radius, nullptr, nullptr, 1),
              0);
    EXPECT_NEAR(radius, (1000.0 * 1000.0 + 1e-6) / 2e-3, 1.0);
}

struct NoCircleCase {
    const char* name;
    COrvPoint2 a, m, e;
    int mode;
};

TEST(GMArcTest, NoCircleLeavesCentreAndRadiusAlone) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const std::vector<NoCircleCase> cases = {
        {"collinear", P(0, 0), P(1, 1), P(2, 2), 1},
        {"collinear, middle outside", P(0, 0), P(3, 0), P(1, 0), 1},
        {"first and middle coincide", P(1, 2), P(1, 2), P(5, 7), 1},
        {"middle and end coincide", P(1, 2), P(5, 7), P(5, 7), 1},
        {"first and end coincide", P(1, 2), P(5, 7), P(1, 2), 1},
        {"all coincide", P(1, 2), P(1, 2), P(1, 2), 1},
        {"not a number", P(0, 0), P(nan, 5), P(10, 0), 1},
        {"infinite", P(0, 0), P(5, inf), P(10, 0), 1},
        {"unknown mode", P(0, 0), P(5, 5), P(10, 0), 0},
    };
    for (const NoCircleCase& c : cases) {
        COrvPoint2 centre = P(-1, -2);
        double radius = -3;
        EXPECT_EQ(GMArc3Point2CenRadAng(c.a, c.m, c.e, centre, radius, nullptr, nullptr, c.mode), 0)
            << c.name;
        EXPECT_EQ(centre.x, -1) << c.name;
        EXPECT_EQ(centre.y, -2) << c.name;
        EXPECT_EQ(radius, -3) << c.name;
    }
}

TEST(GMArcTest, DirectionIsTheCrossProductOfTheTwoSteps) {
    EXPECT_EQ(GMArcDirection(P(0, 10), P(5, 15), P(10, 10)), -50); // clockwise in x, y
    EXPECT_EQ(GMArcDirection(P(10, 10), P(5, 15), P(0, 10)), 50);
    EXPECT_EQ(GMArcDirection(P(0, 0), P(1, 1), P(3, 3)), 0);
}

TEST(GMArcTest, VectorAngleLiesInOneTurn) {
    const COrvPoint2 c = P(5712345, 6543210);
    EXPECT_EQ(GMVectAngle(c, P(c.x + 1, c.y)), 0);
    EXPECT_EQ(GMVectAngle(c, P(c.x, c.y + 1)), kGMPi / 2);
    EXPECT_EQ(GMVectAngle(c, P(c.x - 1, c.y)), kGMPi);
    EXPECT_EQ(GMVectAngle(c, P(c.x, c.y - 1)), 3 * kGMPi / 2);
    EXPECT_EQ(GMVectAngle(c, c), 0);
    // Just below the +x axis the angle is a hair under a full turn, which rounds to 2 pi: that is 0.
    EXPECT_EQ(GMVectAngle(P(0, 0), P(1, -1e-300)), 0);
    const double justBelow = GMVectAngle(P(0, 0), P(1, -1e-9));
    EXPECT_LT(justBelow, kGMTwoPi);
    EXPECT_GT(justBelow, kGMTwoPi - 1e-8);
}

// A positive direction and growing angles are the same sense: walking from a in the sense of growing
// angles, a counter-clockwise arc meets its middle point before its end point.
TEST(GMArcTest, PositiveDirectionMeansGrowingAngles) {
    std::mt19937 random(7);
    std::uniform_real_distribution<double> coordinate(-100.0, 100.0);
    for (int round = 0; round < 1000; ++round) {
        COrvPoint2 a = P(coordinate(random), coordinate(random));
        COrvPoint2 m = P(coordinate(random), coordinate(random));
        COrvPoint2 e = P(coordinate(random), coordinate(random));
        COrvPoint2 centre;
        double radius = 0;
        if (!GMArc3Point2CenRadAng(a, m, e, centre, radius, nullptr, nullptr, 1))
            continue;
        const double d = GMArcDirection(a, m, e);
        if (std::fabs(d) < 1e-3)
            continue;
        auto turn = [&](const COrvPoint2& p) {
            double t = GMVectAngle(centre, p) - GMVectAngle(centre, a);
            return t < 0 ? t + kGMTwoPi : t;
        };
        EXPECT_EQ(d > 0, turn(m) < turn(e)) << round;
        EXPECT_NEAR(std::hypot(m.x - centre.x, m.y - centre.y), radius, 1e-9 * (1 + radius));
        EXPECT_NEAR(std::hypot(e.x - centre.x, e.y - centre.y), radius, 1e-9 * (1 + radius));
    }
}

} // namespace

// Arc geometry of the common layer.
#include "common/GMArc.h"

#include <cmath>

namespace swde20 {

namespace {
// Below this sine of the angle between the two chords from `a` the circle is taken as a line: its radius
// would exceed the chords by a factor of about 1e12, far beyond what a registry arc means.
constexpr double kCollinearSine = 1e-12;

bool IsFinite(const COrvPoint2& p) {
    return std::isfinite(p.x) && std::isfinite(p.y);
}
} // namespace

int GMArc3Point2CenRadAng(const COrvPoint2& a, const COrvPoint2& m, const COrvPoint2& e, COrvPoint2& centre,
                          double& radius, double* startAngle, double* endAngle, int mode) {
    if (mode != 1 || !IsFinite(a) || !IsFinite(m) || !IsFinite(e))
        return 0;
    // Work relative to `a`: registry coordinates are in the millions, their differences are small, and
    // the squares of the differences keep the precision that squares of the coordinates would lose.
    const double bx = m.x - a.x, by = m.y - a.y;
    const double cx = e.x - a.x, cy = e.y - a.y;
    const double b2 = bx * bx + by * by;
    const double c2 = cx * cx + cy * cy;
    const double cross = bx * cy - by * cx;
    // Coincident points make a chord zero, so the test below also rejects them; NaN fails the comparison.
    if (!(std::fabs(cross) > kCollinearSine * std::sqrt(b2) * std::sqrt(c2)))
        return 0;
    const double ux = (cy * b2 - by * c2) / (2 * cross);
    const double uy = (bx * c2 - cx * b2) / (2 * cross);
    const double r = std::hypot(ux, uy);
    if (!std::isfinite(r))
        return 0;
    centre.x = a.x + ux;
    centre.y = a.y + uy;
    radius = r;
    if (startAngle)
        *startAngle = GMVectAngle(centre, a);
    if (endAngle)
        *endAngle = GMVectAngle(centre, e);
    return 1;
}

double GMArcDirection(const COrvPoint2& a, const COrvPoint2& m, const COrvPoint2& e) {
    return (m.x - a.x) * (e.y - m.y) - (m.y - a.y) * (e.x - m.x);
}

double GMVectAngle(const COrvPoint2& centre, const COrvPoint2& p) {
    double angle = std::atan2(p.y - centre.y, p.x - centre.x);
    if (angle < 0)
        angle += kGMTwoPi;
    // A tiny negative angle plus 2 pi rounds to 2 pi itself, which is the same direction as 0.
    return angle >= kGMTwoPi ? 0.0 : angle;
}

} // namespace swde20

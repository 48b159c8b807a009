// The geometry of an arc given by its ends and a signed radius. The centre lies on the perpendicular
// bisector of the ends, on the side the turn and the size of the arc tell.
#include "SwdeArcs.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 6.283185307179586;

// How far the centres of two halves of one arc may lie apart: both come from one radius, printed with 15
// digits, so they agree to far less than this unless the arc is nearly straight.
constexpr double kSameCentre = 1e-6;

double Wrapped(double angle) {
    angle = std::fmod(angle, kTwoPi);
    return angle < 0 ? angle + kTwoPi : angle;
}

SwdeXy OnCircle(const SwdeArcCircle& c, double angle) {
    return {c.centre.x + c.radius * std::cos(angle), c.centre.y + c.radius * std::sin(angle)};
}

} // namespace

bool SwdeArcCircleOf(const SwdeArcSpan& arc, SwdeArcCircle& circle) {
    const double dx = arc.to.x - arc.from.x, dy = arc.to.y - arc.from.y;
    const double chord = std::hypot(dx, dy);
    double radius = std::fabs(arc.radius);
    if (!(chord > 0) || !(radius > 0) || !std::isfinite(chord) || !std::isfinite(radius))
        return false;
    const double half = chord / 2;
    radius = std::max(radius, half);
    const double offset = std::sqrt(std::max(radius * radius - half * half, 0.0));
    // A positive radius makes the angle grow: the centre lies left of the chord (in x, y) for an arc of
    // less than half a turn, right of it for a larger one.
    const double turn = arc.radius > 0 ? 1.0 : -1.0;
    const double side = arc.major ? -turn : turn;
    const double nx = -dy / chord, ny = dx / chord;
    circle.centre = {(arc.from.x + arc.to.x) / 2 + side * offset * nx,
                     (arc.from.y + arc.to.y) / 2 + side * offset * ny};
    circle.radius = radius;
    circle.start = std::atan2(arc.from.y - circle.centre.y, arc.from.x - circle.centre.x);
    const double minor = 2 * std::asin(std::min(1.0, half / radius));
    circle.sweep = turn * (arc.major ? kTwoPi - minor : minor);
    return true;
}

SwdeXy SwdeArcMiddle(const SwdeArcSpan& arc) {
    SwdeArcCircle circle;
    if (!SwdeArcCircleOf(arc, circle))
        return {(arc.from.x + arc.to.x) / 2, (arc.from.y + arc.to.y) / 2};
    return OnCircle(circle, circle.start + circle.sweep / 2);
}

bool SwdeArcsJoin(const SwdeArcSpan& first, const SwdeArcSpan& second) {
    SwdeArcCircle a, b;
    if (!SwdeArcCircleOf(first, a) || !SwdeArcCircleOf(second, b))
        return false;
    if ((first.radius > 0) != (second.radius > 0))
        return false;
    const double tolerance = kSameCentre * std::max(1.0, a.radius);
    if (std::fabs(a.radius - b.radius) > tolerance ||
        std::hypot(a.centre.x - b.centre.x, a.centre.y - b.centre.y) > tolerance)
        return false;
    return std::fabs(a.sweep) + std::fabs(b.sweep) < kTwoPi - 1e-9;
}

void SwdeArcExtend(const SwdeArcSpan& arc, double bounds[4]) {
    auto add = [bounds](const SwdeXy& p) {
        bounds[0] = std::min(bounds[0], p.x);
        bounds[1] = std::min(bounds[1], p.y);
        bounds[2] = std::max(bounds[2], p.x);
        bounds[3] = std::max(bounds[3], p.y);
    };
    add(arc.from);
    add(arc.to);
    SwdeArcCircle circle;
    if (!SwdeArcCircleOf(arc, circle))
        return;
    for (int quarter = 0; quarter < 4; ++quarter) {
        const double angle = quarter * kPi / 2;
        const double along =
            circle.sweep >= 0 ? Wrapped(angle - circle.start) : Wrapped(circle.start - angle);
        // The ends are in already, exactly; the extremes between them are computed.
        if (along > 1e-12 && along < std::fabs(circle.sweep) - 1e-12)
            add(OnCircle(circle, angle));
    }
}

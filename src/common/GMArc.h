// Arc geometry on 2-D points: the circle through three points, the turning sense of three points and the
// direction angle of a vector. Angles are in radians, counted counter-clockwise in the x, y plane, so a
// positive turning sense and growing angles denote the same sense of turning.
#pragma once

#include "swde20/COrvTypes.h"
#include "swde20/SwdeApi.h"

namespace swde20 {

/// The double nearest to pi, and twice it (both exact as written).
constexpr double kGMPi = 3.141592653589793;
constexpr double kGMTwoPi = 6.283185307179586;

/// The circle through `a`, `m` and `e`. Returns non-zero and fills `centre` and `radius` when it exists;
/// returns 0 and leaves them unchanged when two points coincide, the three are collinear (within a
/// relative 1e-12 of the chords' product, where the circle would be numerically a line) or a coordinate
/// is not finite. When given, `startAngle` and `endAngle` receive the direction angles of `a` and `e`
/// from the centre. `mode` 1 is the only mode: angles in radians; any other value returns 0.
int GMArc3Point2CenRadAng(const COrvPoint2& a, const COrvPoint2& m, const COrvPoint2& e, COrvPoint2& centre,
                          double& radius, double* startAngle, double* endAngle, int mode);

/// The turning sense of the path a -> m -> e: the cross product (m - a) x (e - m). Positive when it
/// turns counter-clockwise in the x, y plane, negative when clockwise, zero when straight.
double GMArcDirection(const COrvPoint2& a, const COrvPoint2& m, const COrvPoint2& e);

/// The direction angle of the vector from `centre` to `p`, in [0, 2 pi); 0 along +x, growing towards +y.
double GMVectAngle(const COrvPoint2& centre, const COrvPoint2& p);

} // namespace swde20

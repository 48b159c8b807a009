// Arcs of SWDE geometry as curve geometries take them. A file gives an arc between two points by its
// signed radius and by whether it turns less or more than half a turn ("OAM" or "OAD"); a circular
// string gives it by a third point on it. Coordinates here are the file's: x the northing, y the easting.
#pragma once

struct SwdeXy {
    double x = 0, y = 0;
};

/// One arc line of a file: from `from` to `to` on a circle of |radius|, turning right (clockwise as seen
/// on the map) when `radius` is positive, by half a turn or more when `major`.
struct SwdeArcSpan {
    SwdeXy from, to;
    double radius = 0;
    bool major = false;
};

/// The circle an arc runs on and how far: `sweep` has the sign of the arc's radius, positive when the
/// angle from the centre, atan2(y, x) in the file's coordinates, grows.
struct SwdeArcCircle {
    SwdeXy centre;
    double radius = 0;
    double start = 0;
    double sweep = 0;
};

/// The circle of `arc`. False when the arc has no circle (a zero radius, or both ends at one place).
/// A radius shorter than half the distance of the ends, which no circle has, is taken as that half: the
/// arc is then a half circle, as near as a circle comes to the radius given.
bool SwdeArcCircleOf(const SwdeArcSpan& arc, SwdeArcCircle& circle);

/// The point halfway along the arc; the middle of the straight segment when the arc has no circle.
SwdeXy SwdeArcMiddle(const SwdeArcSpan& arc);

/// True when `second`, which starts where `first` ends, runs on the same circle in the same sense and
/// both together turn less than a full turn: the two halves into which a writer split one arc through
/// three points.
bool SwdeArcsJoin(const SwdeArcSpan& first, const SwdeArcSpan& second);

/// Bounds (min x, min y, max x, max y) grown by the arc: its ends and the extremes of its circle that it
/// passes.
void SwdeArcExtend(const SwdeArcSpan& arc, double bounds[4]);

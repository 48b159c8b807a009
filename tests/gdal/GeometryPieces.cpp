// Pieces of geometries, worked out here independently of the driver: circles through three points in
// coordinates taken from the arc's first point, so that the large PL-2000 coordinates lose no digits.
#include "GeometryPieces.h"

#include <ogr_geometry.h>

#include <cmath>
#include <cstdio>

namespace swdetest {

namespace {

// Turns an OGR geometry or a list of host vertices into lists of pieces and compares two such
// lists. Both routes build their pieces with Straight and Arc and then pass each line through
// Joined, so a curve split in other places can end as the same piece. ComparePieces pairs lines
// and pieces by position without sorting, so the order of rings and their starting points count
// too. The functions share no state beyond the two constants.
constexpr double kTwoPi = 6.283185307179586;
// A height at or above this marks a vertex without a height; PointOf tests for it.
constexpr double kNoValue = 1e30;

struct Pt {
    double x = 0, y = 0, z = 0;
    bool hasZ = false;
};

// Whether the piece has heights is taken from its first end alone.
GeometryPiece Straight(const Pt& a, const Pt& b) {
    GeometryPiece p;
    p.ax = a.x, p.ay = a.y, p.az = a.z, p.bx = b.x, p.by = b.y, p.bz = b.z;
    p.hasZ = a.hasZ;
    return p;
}

// Brings an angle into (0, 2π]: -π/2 becomes 3π/2, and 0 becomes a full turn, never an empty
// sweep. fmod keeps the sign of its argument, so one addition is enough.
double Wrapped(double angle) {
    angle = std::fmod(angle, kTwoPi);
    return angle <= 0 ? angle + kTwoPi : angle;
}

// Needs the first end, centre, radius and sweep, and must run again whenever the sweep changes. A
// start angle of 0 with a sweep of π puts the middle straight above the centre.
void SetMiddle(GeometryPiece& p) {
    const double start = std::atan2(p.ay - p.cy, p.ax - p.cx);
    p.mx = p.cx + p.radius * std::cos(start + p.sweep / 2);
    p.my = p.cy + p.radius * std::sin(start + p.sweep / 2);
}

// The arc from a through m to e; a straight segment when the three points are on one line.
GeometryPiece Arc(const Pt& a, const Pt& m, const Pt& e) {
    // Returned as it stands for collinear points, so both ends and the heights are set before the
    // circle is sought.
    GeometryPiece p = Straight(a, e);
    const double mx = m.x - a.x, my = m.y - a.y, ex = e.x - a.x, ey = e.y - a.y;
    double cx = 0, cy = 0, sign = 1;
    // With equal ends the chord has no direction, so m is taken as the opposite end of a diameter:
    // m 10 east of a gives a centre 5 east and a radius of 5.
    if (ex == 0 && ey == 0) { // a full circle, taken counter-clockwise as curve geometries take it
        cx = mx / 2, cy = my / 2;
    } else {
        // Twice the cross product of a-m and a-e; it is near zero for points on one line and would
        // be the divisor below.
        const double d = 2 * (mx * ey - my * ex);
        if (std::fabs(d) < 1e-12)
            return p;
        // Centre relative to a. For (10,0), (15,5), (10,10): d = 100, cx = 0, cy = 5, so the
        // centre is (10,5) and the radius 5.
        cx = (ey * (mx * mx + my * my) - my * (ex * ex + ey * ey)) / d;
        cy = (mx * (ex * ex + ey * ey) - ex * (mx * mx + my * my)) / d;
        // A left turn at m means counter-clockwise.
        sign = (mx * (ey - my) - my * (ex - mx)) > 0 ? 1 : -1;
    }
    p.arc = true;
    p.cx = a.x + cx, p.cy = a.y + cy;
    p.radius = std::hypot(cx, cy);
    const double start = std::atan2(-cy, -cx), end = std::atan2(ey - cy, ex - cx);
    // The clockwise case measures the angle the other way round and negates it, so the sign of the
    // sweep carries the direction.
    p.sweep = (ex == 0 && ey == 0) ? kTwoPi : sign > 0 ? Wrapped(end - start) : -Wrapped(start - end);
    // The given m is replaced by the point at half the sweep, so arcs drawn through different
    // points of one circle still compare equal.
    SetMiddle(p);
    return p;
}

// Arcs running in opposite directions on one circle do not match, since adding their sweeps would
// cancel them. That the arcs touch is left to the caller, which passes neighbours.
bool SameCircle(const GeometryPiece& a, const GeometryPiece& b) {
    return a.arc && b.arc && std::hypot(a.cx - b.cx, a.cy - b.cy) < 1e-6 &&
           std::fabs(a.radius - b.radius) < 1e-6 && (a.sweep > 0) == (b.sweep > 0);
}

// Joins consecutive arcs of one circle; leaves out straight segments of no length.
std::vector<GeometryPiece> Joined(const std::vector<GeometryPiece>& pieces) {
    std::vector<GeometryPiece> out;
    for (const GeometryPiece& p : pieces) {
        // A lone piece of no length stays, because that is how a point is held. A full circle also
        // ends where it starts, but it is an arc and stays too.
        if (!p.arc && p.ax == p.bx && p.ay == p.by && pieces.size() > 1)
            continue;
        if (!out.empty() && SameCircle(out.back(), p)) {
            out.back().bx = p.bx, out.back().by = p.by, out.back().bz = p.bz;
            // Two quarter turns of π/2 become one arc of π, whose middle has moved to the old
            // joint; hence the new SetMiddle.
            out.back().sweep += p.sweep;
            SetMiddle(out.back());
            continue;
        }
        out.push_back(p);
    }
    return out;
}

Pt PointAt(const OGRSimpleCurve& curve, int i) {
    const bool z = curve.Is3D() != 0;
    return {curve.getX(i), curve.getY(i), z ? curve.getZ(i) : 0, z};
}

void AddCurve(const OGRCurve& curve, bool straight, std::vector<GeometryPiece>& line) {
    const OGRwkbGeometryType type = wkbFlatten(curve.getGeometryType());
    if (type == wkbCompoundCurve) {
        // The members of a compound curve go into the same line, so joining can work across their
        // borders.
        const OGRCompoundCurve& compound = *curve.toCompoundCurve();
        for (int i = 0; i < compound.getNumCurves(); ++i)
            AddCurve(*compound.getCurve(i), straight, line);
        return;
    }
    const OGRSimpleCurve& simple = *curve.toSimpleCurve();
    const bool arcs = type == wkbCircularString && !straight;
    // Neighbouring arcs share an end point: five points give the arcs 0-1-2 and 2-3-4, or four
    // segments when `straight` is set.
    const int step = arcs ? 2 : 1;
    for (int i = 0; i + step < simple.getNumPoints(); i += step) {
        if (arcs)
            line.push_back(Arc(PointAt(simple, i), PointAt(simple, i + 1), PointAt(simple, i + 2)));
        else
            line.push_back(Straight(PointAt(simple, i), PointAt(simple, i + 1)));
    }
}

void AddGeometry(const OGRGeometry& g, bool straight, GeometryPieces& out) {
    const OGRwkbGeometryType type = wkbFlatten(g.getGeometryType());
    if (type == wkbPoint) {
        const OGRPoint& p = *g.toPoint();
        Pt at{p.getX(), p.getY(), p.Is3D() ? p.getZ() : 0, p.Is3D() != 0};
        out.push_back({Straight(at, at)});
    } else if (OGR_GT_IsCurve(type)) {
        out.emplace_back();
        AddCurve(*g.toCurve(), straight, out.back());
    } else if (OGR_GT_IsSurface(type)) {
        const OGRCurvePolygon& polygon = *g.toCurvePolygon();
        // Index 0 is the exterior ring, so interior ring i - 1 belongs to index i.
        for (int i = 0; i <= polygon.getNumInteriorRings(); ++i) {
            out.emplace_back();
            AddCurve(i == 0 ? *polygon.getExteriorRingCurve() : *polygon.getInteriorRingCurve(i - 1),
                     straight, out.back());
        }
    } else if (OGR_GT_IsSubClassOf(type, wkbGeometryCollection)) {
        // Parts are flattened into one list in their order; which polygon a ring came from is not
        // kept.
        const OGRGeometryCollection& parts = *g.toGeometryCollection();
        for (int i = 0; i < parts.getNumGeometries(); ++i)
            AddGeometry(*parts.getGeometryRef(i), straight, out);
    }
}

// Swaps the axes: the host's x is the northing, while pieces hold the easting first.
Pt PointOf(const CSwdeVertex& v) {
    const bool z = v.pos.z < kNoValue;
    return {v.pos.y, v.pos.x, z ? v.pos.z : 0, z};
}

// A point id on the last vertex decides alone, whatever the coordinates; without one, all three
// coordinates must be exactly equal.
bool Repeats(const CSwdeVertex& last, const CSwdeVertex& first) {
    if (last.pointId[0] != '\0')
        return std::string(last.pointId) == first.pointId;
    return last.pos.x == first.pos.x && last.pos.y == first.pos.y && last.pos.z == first.pos.z;
}

std::vector<GeometryPiece> ContourPieces(const std::vector<CSwdeVertex>& v) {
    std::vector<GeometryPiece> line;
    const size_t n = v.size();
    for (size_t i = 0; i < n;) {
        // The marked vertex starts the arc, the next is its middle and the one after its end,
        // wrapping to the first: of four vertices, a mark on index 2 takes 2, 3 and 0. A mark on
        // the last vertex has no middle after it and gives a straight segment.
        const bool arc = (v[i].flags & kVertexArcStart) && i + 1 < n;
        if (arc) {
            line.push_back(Arc(PointOf(v[i]), PointOf(v[i + 1]), PointOf(v[(i + 2) % n])));
            i += 2;
        } else {
            line.push_back(Straight(PointOf(v[i]), PointOf(v[(i + 1) % n])));
            ++i;
        }
    }
    return line;
}

std::string Shown(double x, double y) {
    char text[64];
    std::snprintf(text, sizeof text, "(%.9f %.9f)", x, y);
    return text;
}

std::string ComparePiece(const GeometryPiece& e, const GeometryPiece& a) {
    auto off = [](double x1, double y1, double x2, double y2, double tolerance) {
        return std::hypot(x1 - x2, y1 - y2) > tolerance;
    };
    // The kind comes first, as the circle's values stay zero in a straight piece.
    if (e.arc != a.arc)
        return std::string(e.arc ? "an arc" : "a straight segment") + " from " + Shown(e.ax, e.ay) +
               " read as " + (a.arc ? "an arc" : "a straight segment");
    if (off(e.ax, e.ay, a.ax, a.ay, 1e-9) || off(e.bx, e.by, a.bx, a.by, 1e-9))
        return "segment " + Shown(e.ax, e.ay) + "-" + Shown(e.bx, e.by) + " read as " + Shown(a.ax, a.ay) +
               "-" + Shown(a.bx, a.by);
    // Heights count only when the expected piece has them; one missing in the actual piece is
    // compared as 0.
    if (e.hasZ && (std::fabs(e.az - a.az) > 1e-9 || std::fabs(e.bz - a.bz) > 1e-9))
        return "heights at " + Shown(e.ax, e.ay) + " differ";
    if (e.arc && (off(e.cx, e.cy, a.cx, a.cy, 1e-6) || std::fabs(e.radius - a.radius) > 1e-6 ||
                  std::fabs(e.sweep - a.sweep) > 1e-9 || off(e.mx, e.my, a.mx, a.my, 1e-6)))
        return "arc from " + Shown(e.ax, e.ay) + " through " + Shown(e.mx, e.my) + " read through " +
               Shown(a.mx, a.my) + " (sweep " + std::to_string(e.sweep) + " read as " +
               std::to_string(a.sweep) + ")";
    return std::string();
}

} // namespace

GeometryPieces PiecesOf(const OGRGeometry& geometry, bool straight) {
    GeometryPieces out;
    AddGeometry(geometry, straight, out);
    for (auto& line : out)
        line = Joined(line);
    return out;
}

GeometryPieces PiecesOfVertices(const COrvArray<CSwdeVertex>& vertices, bool area) {
    std::vector<std::vector<CSwdeVertex>> contours;
    for (const CSwdeVertex& v : vertices) {
        const bool starts = area && (v.flags & (kVertexOuterContour | kVertexInnerContour));
        // The first vertex opens a contour even without a mark; no vertices at all give an empty
        // result.
        if (contours.empty() || starts)
            contours.emplace_back();
        contours.back().push_back(v);
    }
    GeometryPieces out;
    for (auto& contour : contours) {
        // ContourPieces closes the ring itself, so a repeated first vertex would add a piece. A
        // single vertex would match itself and is kept.
        if (area && contour.size() > 1 && Repeats(contour.back(), contour.front()))
            contour.pop_back();
        // A line ignores both contour and arc marks.
        if (!area) {
            std::vector<GeometryPiece> line;
            for (size_t i = 0; i + 1 < contour.size(); ++i)
                line.push_back(Straight(PointOf(contour[i]), PointOf(contour[i + 1])));
            if (contour.size() == 1)
                line.push_back(Straight(PointOf(contour[0]), PointOf(contour[0])));
            out.push_back(Joined(line));
        } else {
            out.push_back(Joined(ContourPieces(contour)));
        }
    }
    return out;
}

std::string ComparePieces(const GeometryPieces& expected, const GeometryPieces& actual) {
    // Equal counts are checked before any indexing; the messages count rings and pieces from 1.
    if (expected.size() != actual.size())
        return std::to_string(expected.size()) + " lines or rings read as " + std::to_string(actual.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        if (expected[i].size() != actual[i].size())
            return "ring " + std::to_string(i + 1) + ": " + std::to_string(expected[i].size()) +
                   " pieces read as " + std::to_string(actual[i].size());
        for (size_t k = 0; k < expected[i].size(); ++k) {
            std::string problem = ComparePiece(expected[i][k], actual[i][k]);
            if (!problem.empty())
                return "ring " + std::to_string(i + 1) + ", piece " + std::to_string(k + 1) + ": " + problem;
        }
    }
    return std::string();
}

} // namespace swdetest

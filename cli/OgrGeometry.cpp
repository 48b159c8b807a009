// OGR geometries to host vertices. Curves are walked part by part: a compound curve's parts share their
// end points, so each later part gives its first point's mark to the point already written.
#include "OgrGeometry.h"

#include "swde20/COrvTypes.h"
#include "swde20/legacy.h"

#include <ogr_geometry.h>

#include <cmath>
#include <cstdio>
#include <vector>

namespace {

// Coordinates in the source's own order; the swap of axes is left to VertexWriter::Add. Without Z,
// z holds kSwdeNoValue.
struct Point {
    double x, y, z;
};

// A point with its arc mark, held back from the output because joining the next part of a compound
// curve can still add to the flags.
struct MarkedPoint {
    Point p;
    int16_t flags;
};

/// Collects the vertices of one geometry and the first problem met.
class VertexWriter {
public:
    // The list and the problem text are held by reference, so both must outlive the writer.
    VertexWriter(bool swapXy_, bool hasZ_, COrvArray<CSwdeVertex>& out_, std::string& problem_)
        : swapXy(swapXy_), hasZ(hasZ_), out(out_), problem(problem_) {}

    bool HasZ() const { return hasZ; }
    // The result is false in every case, so a caller can report and leave in one return statement.
    bool Fail(std::string text) {
        problem = "geometry: " + std::move(text);
        return false;
    }
    bool Add(const Point& p, int16_t flags);

private:
    bool Usable(double value, const char* axis);

    bool swapXy, hasZ;
    COrvArray<CSwdeVertex>& out;
    std::string& problem;
};

// The exporter reads 1e30 and above as "no value", and neither a NaN nor an infinity is a position.
bool VertexWriter::Usable(double value, const char* axis) {
    // The magnitude is tested, so -1e30 is refused as well as 1e30.
    if (std::isfinite(value) && std::fabs(value) < kSwdeNoValue)
        return true;
    char shown[32];
    std::snprintf(shown, sizeof shown, "%.15g", value);
    // The number is one-based and counts output vertices, those already in the list included: with
    // four written, the refused one is vertex 5.
    return Fail("vertex " + std::to_string(out.GetSize() + 1) + " has the " + axis + " coordinate " + shown +
                "; coordinates must be finite and below 1e30");
}

// All checks come before the append, so a refused vertex leaves no half-filled entry; the vertices
// added before it stay in the list.
bool VertexWriter::Add(const Point& p, int16_t flags) {
    if (!Usable(p.x, "first") || !Usable(p.y, "second") || (hasZ && !Usable(p.z, "height")))
        return false;
    CSwdeVertex& vertex = out[out.Add(CSwdeVertex())];
    // With the swap, a source point (500000, 5800000) is stored as x = 5800000, y = 500000.
    vertex.pos.x = swapXy ? p.y : p.x;
    vertex.pos.y = swapXy ? p.x : p.y;
    vertex.pos.z = hasZ ? p.z : kSwdeNoValue;
    vertex.flags = flags;
    return true;
}

Point PointOf(const OGRSimpleCurve& curve, int i, bool hasZ) {
    return Point{curve.getX(i), curve.getY(i), hasZ ? curve.getZ(i) : kSwdeNoValue};
}

void LinePoints(const OGRSimpleCurve& curve, bool hasZ, std::vector<MarkedPoint>& points) {
    for (int i = 0; i < curve.getNumPoints(); ++i)
        points.push_back({PointOf(curve, i, hasZ), 0});
}

// A full circle is an arc that returns to its start, its middle point opposite the start. No circle
// passes through an arc's three points then, so the circle becomes two half circles, each through the
// point a quarter turn on. It runs counter-clockwise, as curve geometries take such a circle.
void AddFullCircle(const Point& a, const Point& m, std::vector<MarkedPoint>& points) {
    // Example: a = (0,0) and m = (2,0) give centre (1,0), radius 1 and start angle pi. The quarter
    // points are then (1,-1) and (1,1), and the list gains (0,0), (1,-1), (2,0), (1,1). The
    // closing (0,0) is not added here: it comes from ArcPoints, as the next arc's start or the
    // last point.
    const double pi = 3.141592653589793;
    double cx = (a.x + m.x) / 2, cy = (a.y + m.y) / 2;
    double radius = std::hypot(a.x - cx, a.y - cy);
    double start = std::atan2(a.y - cy, a.x - cx);
    // Both quarter points take the height midway between a and m. A height of a that is no usable
    // number is passed on unchanged, so "no value" stays "no value" and a NaN still reaches the
    // check in VertexWriter::Add.
    double z = std::isfinite(a.z) && a.z < kSwdeNoValue ? (a.z + m.z) / 2 : a.z;
    auto onCircle = [&](double turn) {
        return Point{cx + radius * std::cos(start + turn), cy + radius * std::sin(start + turn), z};
    };
    points.push_back({a, kVertexArcStart});
    points.push_back({onCircle(pi / 2), 0});
    points.push_back({m, kVertexArcStart});
    points.push_back({onCircle(3 * pi / 2), 0});
}

// Neighbouring arcs share a point, so each arc adds just its start and middle, and the last point
// follows after the loop. Five points make two arcs, 0-1-2 and 2-3-4, with arc marks on points 0
// and 2.
bool ArcPoints(const OGRSimpleCurve& curve, bool hasZ, std::vector<MarkedPoint>& points, VertexWriter& w) {
    int n = curve.getNumPoints();
    if (n == 0)
        return true;
    if (n < 3 || n % 2 == 0)
        return w.Fail("a CIRCULARSTRING of " + std::to_string(n) +
                      " points is not a chain of three-point arcs");
    for (int i = 0; i + 2 < n; i += 2) {
        Point a = PointOf(curve, i, hasZ), m = PointOf(curve, i + 1, hasZ), e = PointOf(curve, i + 2, hasZ);
        // The comparison is exact and ignores height. If all three points coincide there is no
        // circle to split, and the ordinary branch takes them.
        bool returns = a.x == e.x && a.y == e.y;
        if (returns && (a.x != m.x || a.y != m.y)) {
            AddFullCircle(a, m, points);
        } else {
            points.push_back({a, kVertexArcStart});
            points.push_back({m, 0});
        }
    }
    points.push_back({PointOf(curve, n - 1, hasZ), 0});
    return true;
}

bool CurvePoints(const OGRCurve& curve, std::vector<MarkedPoint>& points, VertexWriter& w) {
    // Flattening drops the Z and M variants of the type code, so one case serves them all.
    switch (wkbFlatten(curve.getGeometryType())) {
    case wkbLineString:
        LinePoints(*curve.toSimpleCurve(), w.HasZ(), points);
        return true;
    case wkbCircularString:
        return ArcPoints(*curve.toSimpleCurve(), w.HasZ(), points, w);
    case wkbCompoundCurve: {
        const OGRCompoundCurve& compound = *curve.toCompoundCurve();
        for (int i = 0; i < compound.getNumCurves(); ++i) {
            // Each part is gathered on its own first, since its first point may have to be merged
            // rather than appended; the call recurses for the part's own type.
            std::vector<MarkedPoint> part;
            if (!CurvePoints(*compound.getCurve(i), part, w))
                return false;
            if (part.empty())
                continue;
            size_t first = 0;
            if (!points.empty()) {
                // For a line (0,0)-(10,0) followed by an arc from (10,0), the written (10,0)
                // receives the arc-start mark and the arc's copy is dropped. Without the merge the
                // point would appear twice, or the arc would lose its mark.
                points.back().flags = static_cast<int16_t>(points.back().flags | part[0].flags);
                first = 1;
            }
            points.insert(points.end(), part.begin() + static_cast<std::ptrdiff_t>(first), part.end());
        }
        return true;
    }
    default:
        return w.Fail(std::string("a ") + curve.getGeometryName() + " cannot be written");
    }
}

// Points are written only once the whole curve is gathered, when their marks are final. The
// contour mark is combined with the first point's flags, so a ring that begins with an arc carries
// both. An empty curve writes nothing and succeeds.
bool AddCurve(const OGRCurve& curve, int16_t contourMark, VertexWriter& w) {
    std::vector<MarkedPoint> points;
    if (!CurvePoints(curve, points, w))
        return false;
    for (size_t i = 0; i < points.size(); ++i) {
        int16_t flags = i == 0 ? static_cast<int16_t>(points[i].flags | contourMark) : points[i].flags;
        if (!w.Add(points[i].p, flags))
            return false;
    }
    return true;
}

// The exterior goes first, so that the holes follow the contour they belong to.
bool AddSurface(const OGRCurvePolygon& polygon, VertexWriter& w) {
    const OGRCurve* exterior = polygon.getExteriorRingCurve();
    if (exterior && !AddCurve(*exterior, kVertexOuterContour, w))
        return false;
    for (int i = 0; i < polygon.getNumInteriorRings(); ++i) {
        if (!AddCurve(*polygon.getInteriorRingCurve(i), kVertexInnerContour, w))
            return false;
    }
    return true;
}

// Declared ahead because the multi-part functions below call it for their parts, and it calls
// them.
bool Add(const OGRGeometry& geometry, VertexWriter& w);

// Point and line records hold one point and one line: of a multi-point or multi-line only one
// non-empty part can be written.
bool AddSinglePart(const OGRGeometryCollection& multi, VertexWriter& w) {
    // Empty parts are not counted: a multi-point of one empty and one real point is written as
    // that point.
    const OGRGeometry* part = nullptr;
    int parts = 0;
    for (int i = 0; i < multi.getNumGeometries(); ++i) {
        if (!multi.getGeometryRef(i)->IsEmpty()) {
            part = multi.getGeometryRef(i);
            ++parts;
        }
    }
    if (parts > 1)
        return w.Fail(std::string("a ") + multi.getGeometryName() + " of " + std::to_string(parts) +
                      " parts cannot be written as one object (a point or line record holds one part; "
                      "only polygons may have several)");
    return !part || Add(*part, w);
}

// Every polygon starts with its own outer-contour mark, which keeps them apart in the one list:
// two polygons, the first with a hole, give outer, inner, outer.
bool AddParts(const OGRGeometryCollection& multi, VertexWriter& w) {
    for (int i = 0; i < multi.getNumGeometries(); ++i) {
        if (!Add(*multi.getGeometryRef(i), w))
            return false;
    }
    return true;
}

// An empty geometry adds no vertices and is no failure; the caller has to judge whether its object
// may lack them.
bool Add(const OGRGeometry& geometry, VertexWriter& w) {
    if (geometry.IsEmpty())
        return true;
    switch (wkbFlatten(geometry.getGeometryType())) {
    case wkbPoint: {
        const OGRPoint& p = *geometry.toPoint();
        return w.Add(Point{p.getX(), p.getY(), w.HasZ() ? p.getZ() : kSwdeNoValue}, 0);
    }
    case wkbLineString:
    case wkbCircularString:
    case wkbCompoundCurve:
        return AddCurve(*geometry.toCurve(), kVertexOuterContour, w);
    case wkbPolygon:
    case wkbCurvePolygon:
    case wkbTriangle:
        return AddSurface(*geometry.toCurvePolygon(), w);
    case wkbMultiPolygon:
    case wkbMultiSurface:
        return AddParts(*geometry.toGeometryCollection(), w);
    case wkbMultiPoint:
    case wkbMultiLineString:
    case wkbMultiCurve:
        return AddSinglePart(*geometry.toGeometryCollection(), w);
    default:
        return w.Fail(std::string("a ") + geometry.getGeometryName() +
                      " cannot be written as one object: points, lines, polygons and multi-polygons can "
                      "(with curves)");
    }
}

} // namespace

bool OgrGeometryToVertices(const OGRGeometry& geometry, bool swapXy, COrvArray<CSwdeVertex>& vertices,
                           std::string& problem) {
    // Whether heights are written is decided once, from the whole geometry, and holds for all its
    // parts. The list is not cleared first, and after a failure it may hold the vertices written
    // up to that point.
    VertexWriter writer(swapXy, geometry.Is3D() != 0, vertices, problem);
    return Add(geometry, writer);
}

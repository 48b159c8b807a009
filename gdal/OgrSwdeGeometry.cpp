// Records to OGR geometries. A line or contour is walked segment by segment; an arc line joins its point
// to the next, and two arc lines on one circle are the halves of one arc through three points, the point
// between them its middle, as a writer of such arcs splits them. A lone arc line gets its middle point
// from its radius.
#include "OgrSwdeGeometry.h"

#include "SwdeArcs.h"

#include <ogr_geometry.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

SwdeXy Xy(const SwdePoint& p) {
    return {p.x, p.y};
}

SwdeArcSpan Span(const SwdeVertex& from, const SwdeVertex& to) {
    return {Xy(from.point), Xy(to.point), from.radius, from.arc == SwdeArc::Major};
}

bool Usable(const SwdePoint& p) {
    return std::isfinite(p.x) && std::isfinite(p.y);
}

void Extend(const SwdePoint& p, double bounds[4]) {
    bounds[0] = std::min(bounds[0], p.x);
    bounds[1] = std::min(bounds[1], p.y);
    bounds[2] = std::max(bounds[2], p.x);
    bounds[3] = std::max(bounds[3], p.y);
}

void SummariseGroup(const SwdeGroup& group, bool closed, SwdeShapeSummary& s) {
    const size_t n = group.vertices.size();
    for (size_t i = 0; i < n; ++i) {
        const SwdeVertex& v = group.vertices[i];
        s.z = s.z || v.point.hasZ;
        Extend(v.point, s.bounds);
        if (v.arc != SwdeArc::None && (closed || i + 1 < n)) {
            s.arcs = true;
            SwdeArcExtend(Span(v, group.vertices[(i + 1) % n]), s.bounds);
        }
    }
}

/// The contours that are areas of their own: the outer ones, or every one of a record that has none.
size_t AreaCount(const SwdeRecord& record) {
    size_t outer = 0;
    for (const SwdeGroup& group : record.groups)
        outer += group.kind == SwdeGroupKind::Inner ? 0 : 1;
    return outer > 0 ? outer : record.groups.size();
}

/// Builds one line or ring from its segments: straight runs as line strings, arcs as circular strings,
/// joined in a compound curve when there are several parts or the layer takes curves.
class CCurveMaker {
public:
    CCurveMaker(bool curves_, bool threeD_) : curves(curves_), threeD(threeD_) {}

    void Straight(const SwdePoint& a, const SwdePoint& b) { Part(false, a).Add(b); }
    void Arc(const SwdePoint& a, const SwdePoint& m, const SwdePoint& e) {
        Part(true, a);
        parts.back().Add(m);
        parts.back().Add(e);
    }
    /// The curve: a linear ring or line string when it has no arcs and the layer takes no curves.
    std::unique_ptr<OGRCurve> Finish(bool ring, bool compound);

private:
    struct Piece {
        bool arc;
        std::vector<SwdePoint> points;
        void Add(const SwdePoint& p) { points.push_back(p); }
    };
    Piece& Part(bool arc, const SwdePoint& start) {
        if (parts.empty() || parts.back().arc != arc)
            parts.push_back({arc, {start}});
        return parts.back();
    }
    void Fill(OGRSimpleCurve& curve, const std::vector<SwdePoint>& points) const;

    bool curves, threeD;
    std::vector<Piece> parts;
};

void CCurveMaker::Fill(OGRSimpleCurve& curve, const std::vector<SwdePoint>& points) const {
    curve.setNumPoints(static_cast<int>(points.size()), FALSE);
    for (size_t i = 0; i < points.size(); ++i) {
        const SwdePoint& p = points[i];
        const int at = static_cast<int>(i);
        // Easting first, as GIS software keeps coordinates.
        if (threeD)
            curve.setPoint(at, p.y, p.x, p.hasZ ? p.z : std::nan(""));
        else
            curve.setPoint(at, p.y, p.x);
    }
}

std::unique_ptr<OGRCurve> CCurveMaker::Finish(bool ring, bool compound) {
    auto make = [this](const Piece& piece, bool asRing) -> std::unique_ptr<OGRSimpleCurve> {
        std::unique_ptr<OGRSimpleCurve> curve;
        if (piece.arc)
            curve = std::make_unique<OGRCircularString>();
        else if (asRing)
            curve = std::make_unique<OGRLinearRing>();
        else
            curve = std::make_unique<OGRLineString>();
        Fill(*curve, piece.points);
        return curve;
    };
    if (parts.empty())
        return nullptr;
    if (parts.size() == 1 && !compound && (!parts[0].arc || curves))
        return make(parts[0], ring && !curves);
    auto result = std::make_unique<OGRCompoundCurve>();
    for (const Piece& piece : parts)
        (void)result->addCurveDirectly(make(piece, false).release());
    return result;
}

/// Walks the segments of a group into `maker`; a contour's last segment runs back to its first point.
void WalkGroup(const SwdeGroup& group, bool closed, CCurveMaker& maker) {
    const std::vector<SwdeVertex>& v = group.vertices;
    const size_t n = v.size();
    const size_t segments = n == 0 ? 0 : closed ? n : n - 1;
    if (n == 1 && !closed)
        maker.Straight(v[0].point, v[0].point);
    for (size_t i = 0; i < segments;) {
        const SwdeVertex& a = v[i];
        const SwdeVertex& b = v[(i + 1) % n];
        if (a.arc == SwdeArc::None) {
            maker.Straight(a.point, b.point);
            ++i;
            continue;
        }
        if (i + 1 < segments && b.arc != SwdeArc::None) {
            const SwdeVertex& c = v[(i + 2) % n];
            if (SwdeArcsJoin(Span(a, b), Span(b, c))) {
                maker.Arc(a.point, b.point, c.point);
                i += 2;
                continue;
            }
        }
        SwdePoint middle = b.point;
        const SwdeXy m = SwdeArcMiddle(Span(a, b));
        middle.x = m.x;
        middle.y = m.y;
        middle.hasZ = a.point.hasZ && b.point.hasZ;
        middle.z = middle.hasZ ? (a.point.z + b.point.z) / 2 : 0;
        maker.Arc(a.point, middle, b.point);
        ++i;
    }
}

bool HasZ(const SwdeRecord& record) {
    for (const SwdeGroup& group : record.groups) {
        for (const SwdeVertex& v : group.vertices) {
            if (v.point.hasZ)
                return true;
        }
    }
    return false;
}

struct Shape {
    bool curves, multi, threeD;
};

std::unique_ptr<OGRCurve> GroupCurve(const SwdeGroup& group, bool closed, const Shape& shape) {
    CCurveMaker maker(shape.curves, shape.threeD);
    WalkGroup(group, closed, maker);
    return maker.Finish(closed, shape.curves && !closed);
}

// Even-odd test of a point against a ring drawn with straight segments.
bool InRing(const OGRLineString& ring, double x, double y) {
    bool inside = false;
    const int n = ring.getNumPoints();
    for (int i = 0, j = n - 1; i < n; j = i++) {
        const double xi = ring.getX(i), yi = ring.getY(i), xj = ring.getX(j), yj = ring.getY(j);
        if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi)
            inside = !inside;
    }
    return inside;
}

struct Area {
    std::unique_ptr<OGRCurve> exterior;
    std::vector<std::unique_ptr<OGRCurve>> holes;
    std::unique_ptr<OGRLineString> drawn; // the exterior with its arcs as short segments
    double size = 0;
};

/// The outer contour an inner one lies in: of those holding its first point the smallest (an island in
/// a hole of a larger area holds its own holes), else the first.
size_t OwnerOf(const OGRCurve& inner, std::vector<Area>& areas) {
    if (areas.size() == 1)
        return 0;
    OGRPoint start;
    inner.StartPoint(&start);
    size_t best = 0;
    bool found = false;
    for (size_t i = 0; i < areas.size(); ++i) {
        Area& area = areas[i];
        if (!area.drawn) {
            area.drawn.reset(area.exterior->CurveToLine());
            area.size = std::fabs(area.exterior->get_Area());
        }
        if (InRing(*area.drawn, start.getX(), start.getY()) && (!found || area.size < areas[best].size)) {
            best = i;
            found = true;
        }
    }
    return best;
}

std::unique_ptr<OGRGeometry> Surface(Area& area, const Shape& shape) {
    std::unique_ptr<OGRCurvePolygon> polygon;
    if (shape.curves)
        polygon = std::make_unique<OGRCurvePolygon>();
    else
        polygon = std::make_unique<OGRPolygon>();
    auto add = [&polygon](std::unique_ptr<OGRCurve>& ring) {
        // A curve polygon refuses rings too short to close; such a contour has no area to show.
        if (ring && polygon->addRingDirectly(ring.get()) == OGRERR_NONE)
            (void)ring.release();
    };
    add(area.exterior);
    for (auto& hole : area.holes)
        add(hole);
    return polygon;
}

std::unique_ptr<OGRGeometry> AreaGeometry(const SwdeRecord& record, const Shape& shape) {
    // A record without outer contours has its contours as areas of their own (see AreaCount).
    const bool anyOuter = std::any_of(record.groups.begin(), record.groups.end(),
                                      [](const SwdeGroup& g) { return g.kind != SwdeGroupKind::Inner; });
    std::vector<Area> areas;
    std::vector<std::unique_ptr<OGRCurve>> inners;
    for (const SwdeGroup& group : record.groups) {
        std::unique_ptr<OGRCurve> curve = GroupCurve(group, true, shape);
        if (!curve)
            continue;
        if (group.kind == SwdeGroupKind::Inner && anyOuter)
            inners.push_back(std::move(curve));
        else
            areas.push_back(Area{std::move(curve), {}, nullptr, 0});
    }
    if (areas.empty())
        return nullptr;
    for (auto& inner : inners) {
        size_t owner = OwnerOf(*inner, areas);
        areas[owner].holes.push_back(std::move(inner));
    }
    if (!shape.multi)
        return Surface(areas[0], shape);
    std::unique_ptr<OGRGeometryCollection> multi;
    if (shape.curves)
        multi = std::make_unique<OGRMultiSurface>();
    else
        multi = std::make_unique<OGRMultiPolygon>();
    for (Area& area : areas)
        (void)multi->addGeometryDirectly(Surface(area, shape).release());
    return multi;
}

std::unique_ptr<OGRGeometry> LineGeometry(const SwdeRecord& record, const Shape& shape) {
    std::vector<std::unique_ptr<OGRCurve>> lines;
    for (const SwdeGroup& group : record.groups) {
        if (auto line = GroupCurve(group, false, shape))
            lines.push_back(std::move(line));
    }
    if (lines.empty())
        return nullptr;
    if (!shape.multi)
        return std::move(lines[0]);
    std::unique_ptr<OGRGeometryCollection> multi;
    if (shape.curves)
        multi = std::make_unique<OGRMultiCurve>();
    else
        multi = std::make_unique<OGRMultiLineString>();
    for (auto& line : lines)
        (void)multi->addGeometryDirectly(line.release());
    return multi;
}

} // namespace

void SwdeSummariseShape(const SwdeRecord& record, SwdeShapeSummary& summary) {
    if (record.base == SwdeBase::RD)
        return;
    if (record.base == SwdeBase::RP) {
        if (record.hasPoint && Usable(record.point)) {
            summary.z = summary.z || record.point.hasZ;
            Extend(record.point, summary.bounds);
        }
        return;
    }
    const bool area = record.base == SwdeBase::RO;
    summary.multi = summary.multi || (area ? AreaCount(record) : record.groups.size()) > 1;
    for (const SwdeGroup& group : record.groups)
        SummariseGroup(group, area, summary);
}

OGRwkbGeometryType SwdeLayerGeometryType(SwdeBase base, const SwdeShapeSummary& s) {
    OGRwkbGeometryType type = wkbNone;
    switch (base) {
    case SwdeBase::RD:
        return wkbNone;
    case SwdeBase::RP:
        type = wkbPoint;
        break;
    case SwdeBase::RL:
        type = s.arcs ? (s.multi ? wkbMultiCurve : wkbCompoundCurve)
                      : (s.multi ? wkbMultiLineString : wkbLineString);
        break;
    case SwdeBase::RO:
        type =
            s.arcs ? (s.multi ? wkbMultiSurface : wkbCurvePolygon) : (s.multi ? wkbMultiPolygon : wkbPolygon);
        break;
    }
    return s.z ? OGR_GT_SetZ(type) : type;
}

std::unique_ptr<OGRGeometry> SwdeRecordGeometry(const SwdeRecord& record, OGRwkbGeometryType layerType) {
    const OGRwkbGeometryType flat = wkbFlatten(layerType);
    Shape shape{OGR_GT_IsNonLinear(flat) != 0, OGR_GT_IsSubClassOf(flat, wkbGeometryCollection) != 0,
                HasZ(record)};
    switch (record.base) {
    case SwdeBase::RP:
        if (!record.hasPoint || !Usable(record.point))
            return nullptr;
        if (record.point.hasZ)
            return std::make_unique<OGRPoint>(record.point.y, record.point.x, record.point.z);
        return std::make_unique<OGRPoint>(record.point.y, record.point.x);
    case SwdeBase::RL:
        return LineGeometry(record, shape);
    case SwdeBase::RO:
        return AreaGeometry(record, shape);
    default:
        return nullptr;
    }
}

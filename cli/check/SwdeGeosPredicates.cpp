// The GEOS side of the shape checks. Every contour becomes a polygon of its own; outer contours are
// compared only where their envelopes meet (found by a sweep over their sorted envelopes), so a record
// of many contours costs about what its contours cost one by one.
#include "SwdeGeosPredicates.h"

#include "SwdeFindings.h"
#include "SwdeShapeCheck.h"

#include <geos_c.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

void IgnoreMessage(const char*, void*) {}

bool EnvelopeHolds(const SwdeRing& outer, const SwdeRing& inner, double margin) {
    return inner.minX >= outer.minX - margin && inner.maxX <= outer.maxX + margin &&
           inner.minY >= outer.minY - margin && inner.maxY <= outer.maxY + margin;
}

double Perimeter(GEOSContextHandle_t ctx, const GEOSGeometry* g) {
    double length = 0;
    (void)GEOSLength_r(ctx, g, &length);
    return length;
}

} // namespace

bool SwdeCheckHasShapeChecks() {
    return true;
}

struct CSwdeGeosPredicates::Impl {
    GEOSContextHandle_t ctx = GEOS_init_r();
    std::vector<GEOSGeometry*> polygons;
    std::vector<size_t> outers;

    ~Impl() { GEOS_finish_r(ctx); }
    GEOSGeometry* Polygon(const SwdeRing& ring);
    bool CheckSimple(const SwdeRing& ring, GEOSGeometry* polygon, CSwdeFindings& findings);
    double Area(GEOSGeometry* g);
    bool Covered(GEOSGeometry* outer, GEOSGeometry* inner);
    bool Overlap(GEOSGeometry* a, GEOSGeometry* b);
    void CheckInner(const SwdeRing* rings, size_t inner, CSwdeFindings& findings);
    void CheckOverlaps(const SwdeRing* rings, CSwdeFindings& findings);
    void Clear();
};

CSwdeGeosPredicates::CSwdeGeosPredicates() : impl(new Impl) {
    GEOSContext_setNoticeMessageHandler_r(impl->ctx, IgnoreMessage, nullptr);
    GEOSContext_setErrorMessageHandler_r(impl->ctx, IgnoreMessage, nullptr);
}

CSwdeGeosPredicates::~CSwdeGeosPredicates() {
    impl->Clear();
    delete impl;
}

GEOSGeometry* CSwdeGeosPredicates::Impl::Polygon(const SwdeRing& ring) {
    auto points = static_cast<unsigned int>(ring.xy.size() / 2);
    GEOSCoordSequence* seq = GEOSCoordSeq_copyFromBuffer_r(ctx, ring.xy.data(), points, 0, 0);
    GEOSGeometry* shell = seq ? GEOSGeom_createLinearRing_r(ctx, seq) : nullptr;
    return shell ? GEOSGeom_createPolygon_r(ctx, shell, nullptr, 0) : nullptr;
}

/// Reports a contour that intersects itself; true when it does not.
bool CSwdeGeosPredicates::Impl::CheckSimple(const SwdeRing& ring, GEOSGeometry* polygon,
                                            CSwdeFindings& findings) {
    char* reason = nullptr;
    GEOSGeometry* location = nullptr;
    char valid = GEOSisValidDetail_r(ctx, polygon, 0, &reason, &location);
    if (valid == 0) { // with three distinct points and no repeats, only a crossing or touching ring is left
        double x = ring.xy[0], y = ring.xy[1];
        if (location) {
            (void)GEOSGeomGetX_r(ctx, location, &x);
            (void)GEOSGeomGetY_r(ctx, location, &y);
        }
        findings.Report(SwdeCheckCode::SelfIntersection, ring.line, {SwdeCoordText(x), SwdeCoordText(y)});
    }
    if (reason)
        GEOSFree_r(ctx, reason);
    if (location)
        GEOSGeom_destroy_r(ctx, location);
    return valid == 1;
}

double CSwdeGeosPredicates::Impl::Area(GEOSGeometry* g) {
    double area = 0;
    if (g) {
        (void)GEOSArea_r(ctx, g, &area);
        GEOSGeom_destroy_r(ctx, g);
    }
    return area;
}

/// Whether `inner` lies inside `outer`, but for a sliver no wider than the arc tolerance: points of an
/// arc lie on its circle, and the pieces of another arc over the same circle lie inside it.
bool CSwdeGeosPredicates::Impl::Covered(GEOSGeometry* outer, GEOSGeometry* inner) {
    if (GEOSCovers_r(ctx, outer, inner) == 1)
        return true;
    return Area(GEOSDifference_r(ctx, inner, outer)) <= kSwdeArcTolerance * Perimeter(ctx, inner);
}

/// Whether the insides of `a` and `b` meet, in more than a sliver no wider than the arc tolerance.
bool CSwdeGeosPredicates::Impl::Overlap(GEOSGeometry* a, GEOSGeometry* b) {
    if (GEOSRelatePattern_r(ctx, a, b, "T********") != 1)
        return false;
    double sliver = kSwdeArcTolerance * std::min(Perimeter(ctx, a), Perimeter(ctx, b));
    return Area(GEOSIntersection_r(ctx, a, b)) > sliver;
}

void CSwdeGeosPredicates::Impl::CheckInner(const SwdeRing* rings, size_t inner, CSwdeFindings& findings) {
    for (size_t o : outers)
        if (EnvelopeHolds(rings[o], rings[inner], kSwdeArcTolerance) && Covered(polygons[o], polygons[inner]))
            return;
    findings.Report(SwdeCheckCode::InnerOutside, rings[inner].line);
}

void CSwdeGeosPredicates::Impl::CheckOverlaps(const SwdeRing* rings, CSwdeFindings& findings) {
    std::sort(outers.begin(), outers.end(),
              [&](size_t a, size_t b) { return rings[a].minX < rings[b].minX; });
    for (size_t i = 0; i < outers.size(); ++i) {
        const SwdeRing& a = rings[outers[i]];
        for (size_t j = i + 1; j < outers.size() && rings[outers[j]].minX <= a.maxX; ++j) {
            const SwdeRing& b = rings[outers[j]];
            if (b.minY > a.maxY || b.maxY < a.minY || !Overlap(polygons[outers[i]], polygons[outers[j]]))
                continue;
            const SwdeRing& later = a.line > b.line ? a : b;
            findings.Report(SwdeCheckCode::OuterOverlap, later.line,
                            {std::to_string(a.line > b.line ? b.line : a.line)});
        }
    }
}

void CSwdeGeosPredicates::Impl::Clear() {
    for (GEOSGeometry* g : polygons)
        if (g)
            GEOSGeom_destroy_r(ctx, g);
    polygons.clear();
    outers.clear();
}

void CSwdeGeosPredicates::CheckContours(const SwdeRing* rings, size_t count, CSwdeFindings& findings) {
    Impl& m = *impl;
    std::vector<bool> simple(count);
    bool outersSimple = true;
    for (size_t i = 0; i < count; ++i) {
        m.polygons.push_back(m.Polygon(rings[i]));
        simple[i] = m.polygons[i] && m.CheckSimple(rings[i], m.polygons[i], findings);
        if (simple[i] && rings[i].outer)
            m.outers.push_back(i);
        outersSimple = outersSimple && (simple[i] || !rings[i].outer);
    }
    // An outer contour that crosses itself has no inside to compare with; its own finding says enough.
    if (count > 1 && outersSimple) {
        for (size_t i = 0; i < count; ++i)
            if (simple[i] && !rings[i].outer)
                m.CheckInner(rings, i, findings);
        m.CheckOverlaps(rings, findings);
    }
    m.Clear();
}

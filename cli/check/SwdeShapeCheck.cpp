// The shape checks of one record: points compared with their neighbours and with the zone's range, arcs
// replaced by points on their circles, and the contours handed to GEOS for the predicates it answers.
#include "SwdeShapeCheck.h"

#include "SwdeFindings.h"
#include "SwdeGeosPredicates.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

constexpr double kPi = 3.141592653589793;

/// The PL-2000 zone (5 to 8) that a "UX" value names: "2000/18" by its central meridian, or "2000/6".
int ZoneOfUx(std::string_view ux) {
    if (ux.substr(0, 4) != "2000" || ux.size() < 6)
        return 0;
    std::string_view rest = ux.substr(5);
    if (ux[4] != '/' && ux[4] != ':' && ux[4] != '-' && ux[4] != ' ')
        return 0;
    if (rest == "15" || rest == "18" || rest == "21" || rest == "24")
        return ((rest[0] - '0') * 10 + (rest[1] - '0')) / 3;
    if (rest.size() == 1 && rest[0] >= '5' && rest[0] <= '8')
        return rest[0] - '0';
    return 0;
}

/// The zone that an "OS" value such as "układ 2000 strefa 6" names, or 0.
int ZoneOfOs(std::string_view os) {
    size_t at = os.find("strefa ");
    if (os.find("2000") == std::string_view::npos || at == std::string_view::npos || at + 7 >= os.size())
        return 0;
    char digit = os[at + 7];
    bool alone = at + 8 == os.size() || os[at + 8] == ' ';
    return digit >= '5' && digit <= '8' && alone ? digit - '0' : 0;
}

bool SameXY(const SwdePoint& a, const SwdePoint& b) {
    return a.x == b.x && a.y == b.y;
}

void Append(std::vector<double>& xy, double x, double y) {
    size_t n = xy.size();
    if (n >= 2 && xy[n - 2] == x && xy[n - 1] == y)
        return;
    xy.push_back(x);
    xy.push_back(y);
}

/// True when the points of `xy` (pairs) take at least three distinct places.
bool HasThreeDistinct(const std::vector<double>& xy) {
    size_t n = xy.size() / 2, second = n;
    for (size_t i = 1; i < n && second == n; ++i)
        if (xy[2 * i] != xy[0] || xy[2 * i + 1] != xy[1])
            second = i;
    for (size_t i = second + 1; i < n; ++i) {
        bool first = xy[2 * i] == xy[0] && xy[2 * i + 1] == xy[1];
        bool other = xy[2 * i] == xy[2 * second] && xy[2 * i + 1] == xy[2 * second + 1];
        if (!first && !other)
            return true;
    }
    return false;
}

size_t CountDistinct(const std::vector<double>& xy) {
    std::vector<std::pair<double, double>> points;
    for (size_t i = 0; i + 1 < xy.size(); i += 2)
        points.emplace_back(xy[i], xy[i + 1]);
    std::sort(points.begin(), points.end());
    return static_cast<size_t>(std::unique(points.begin(), points.end()) - points.begin());
}

} // namespace

std::string SwdeCoordText(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.15g", v);
    return buf;
}

void SwdeAppendArc(const SwdePoint& a, const SwdePoint& b, const SwdeVertex& vertex,
                   std::vector<double>& xy) {
    double dx = b.x - a.x, dy = b.y - a.y, chord = std::hypot(dx, dy);
    double radius = std::fabs(vertex.radius);
    if (chord == 0 || radius == 0 || !std::isfinite(radius))
        return;
    double half = chord / 2;
    radius = std::max(radius, half); // a radius too short for its chord: the half circle over it
    double h = std::sqrt(std::max(0.0, radius * radius - half * half));
    // In x, y (northing, easting) a positive radius turns counterclockwise, with the centre of a small
    // arc to the left of the chord and that of a large arc to its right.
    double dir = vertex.radius > 0 ? 1 : -1;
    double side = vertex.arc == SwdeArc::Major ? -dir : dir;
    double cx = a.x + dx / 2 - side * h * dy / chord, cy = a.y + dy / 2 + side * h * dx / chord;
    double start = std::atan2(a.y - cy, a.x - cx), end = std::atan2(b.y - cy, b.x - cx);
    double sweep = dir > 0 ? end - start : start - end;
    while (sweep <= 0)
        sweep += 2 * kPi;
    while (sweep > 2 * kPi)
        sweep -= 2 * kPi;
    double maxStep = radius > kSwdeArcTolerance ? 2 * std::acos(1 - kSwdeArcTolerance / radius) : kPi;
    double pieces = std::ceil(std::max(sweep / maxStep, sweep / (kPi / 4)));
    int n = static_cast<int>(std::min(pieces, static_cast<double>(kSwdeMaxArcPieces)));
    for (int k = 1; k < n; ++k) {
        double angle = start + dir * sweep * k / n;
        Append(xy, cx + radius * std::cos(angle), cy + radius * std::sin(angle));
    }
}

CSwdeShapeCheck::CSwdeShapeCheck(CSwdeFindings& f)
    : findings(f), geos(std::make_unique<CSwdeGeosPredicates>()) {}

CSwdeShapeCheck::~CSwdeShapeCheck() = default;

void CSwdeShapeCheck::SnItem(std::string_view name, std::string_view value) {
    int zone = 0;
    if (name == "UX")
        zone = ZoneOfUx(value);
    else if (name == "OS" && !rangeFromUx)
        zone = ZoneOfOs(value);
    if (zone == 0)
        return;
    rangeFromUx = rangeFromUx || name == "UX";
    range = Range{true, zone, 5.3e6, 6.2e6, zone * 1e6, (zone + 1) * 1e6};
}

void CSwdeShapeCheck::CheckRange(const SwdePoint& p, bool& reported) {
    if (!range.known || reported || std::isnan(p.x) || std::isnan(p.y))
        return;
    if (p.x >= range.minX && p.x <= range.maxX && p.y >= range.minY && p.y < range.maxY)
        return;
    reported = true; // one point a record tells enough
    findings.Report(SwdeCheckCode::OutOfRange, p.line,
                    {SwdeCoordText(p.x), SwdeCoordText(p.y), "PL-2000 zone " + std::to_string(range.zone),
                     "northing 5300000 to 6200000, easting " + SwdeCoordText(range.minY) + " to " +
                         SwdeCoordText(range.maxY)});
}

void CSwdeShapeCheck::CheckRepeats(const SwdeGroup& group) {
    const auto& v = group.vertices;
    for (size_t i = 1; i < v.size(); ++i)
        if (SameXY(v[i].point, v[i - 1].point))
            findings.Report(SwdeCheckCode::RepeatedVertex, v[i].point.line,
                            {SwdeCoordText(v[i].point.x), SwdeCoordText(v[i].point.y)});
    // "PZ;" closes a contour back to its first point, so a last point on it is a repetition too.
    if (group.kind != SwdeGroupKind::Line && v.size() > 1 && SameXY(v.back().point, v.front().point))
        findings.Report(SwdeCheckCode::RepeatedVertex, v.back().point.line,
                        {SwdeCoordText(v.back().point.x), SwdeCoordText(v.back().point.y)});
}

/// The closed ring of a contour; false when it has fewer than three distinct points (reported).
bool CSwdeShapeCheck::BuildRing(const SwdeGroup& group, SwdeRing& ring) {
    ring.xy.clear();
    ring.line = group.line;
    ring.outer = group.kind != SwdeGroupKind::Inner;
    const auto& v = group.vertices;
    for (size_t i = 0; i < v.size(); ++i) {
        Append(ring.xy, v[i].point.x, v[i].point.y);
        if (v[i].arc != SwdeArc::None)
            SwdeAppendArc(v[i].point, v[(i + 1) % v.size()].point, v[i], ring.xy);
    }
    if (!HasThreeDistinct(ring.xy)) {
        findings.Report(SwdeCheckCode::FewDistinctPoints, group.line,
                        {std::to_string(CountDistinct(ring.xy))});
        return false;
    }
    if (ring.xy[0] != ring.xy[ring.xy.size() - 2] || ring.xy[1] != ring.xy.back()) {
        ring.xy.push_back(ring.xy[0]);
        ring.xy.push_back(ring.xy[1]);
    }
    ring.minX = ring.maxX = ring.xy[0];
    ring.minY = ring.maxY = ring.xy[1];
    for (size_t i = 2; i < ring.xy.size(); i += 2) {
        ring.minX = std::min(ring.minX, ring.xy[i]);
        ring.maxX = std::max(ring.maxX, ring.xy[i]);
        ring.minY = std::min(ring.minY, ring.xy[i + 1]);
        ring.maxY = std::max(ring.maxY, ring.xy[i + 1]);
    }
    return true;
}

void CSwdeShapeCheck::Record(const SwdeRecord& rec) {
    bool outOfRange = false;
    if (rec.hasPoint)
        CheckRange(rec.point, outOfRange);
    size_t used = 0;
    for (const SwdeGroup& group : rec.groups) {
        for (const SwdeVertex& v : group.vertices)
            CheckRange(v.point, outOfRange);
        CheckRepeats(group);
        if (group.kind == SwdeGroupKind::Line)
            continue;
        if (rings.size() <= used)
            rings.emplace_back();
        if (BuildRing(group, rings[used]))
            ++used;
    }
    if (used > 0)
        geos->CheckContours(rings.data(), used, findings);
}

// CSwdeShapeCheck: the geometry of each record on its own: repeated points, coordinates outside the
// declared PL-2000 zone, contours of fewer than three distinct points, and, through GEOS where the build
// has it, contours that intersect themselves, holes outside their record's outer contours and outer
// contours that overlap. Arcs take part as arcs: each is replaced by points on its circle, no farther
// than kSwdeArcTolerance from it.
#pragma once

#include "reader/SwdeReader.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CSwdeFindings;
class CSwdeGeosPredicates;

/// How far the straight pieces that stand for an arc may lie from it, in metres.
constexpr double kSwdeArcTolerance = 0.001;
/// At most this many pieces for one arc (only an arc of a radius beyond ten kilometres needs more).
constexpr int kSwdeMaxArcPieces = 4096;

/// A contour as the shape checks see it: closed, arcs replaced by points on them, no point repeated.
struct SwdeRing {
    std::vector<double> xy; // x, y of every point, the first point again at the end
    size_t line = 0;        // of its "GL;"
    bool outer = true;
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
};

/// A coordinate as writers of the format print it ("%.15g").
std::string SwdeCoordText(double value);

/// Appends the points strictly between `a` and `b` of the arc from `a` to `b` that `vertex` (at a)
/// describes: its radius with sign and whether it is less than half a turn.
void SwdeAppendArc(const SwdePoint& a, const SwdePoint& b, const SwdeVertex& vertex, std::vector<double>& xy);

class CSwdeShapeCheck {
public:
    explicit CSwdeShapeCheck(CSwdeFindings& findings);
    ~CSwdeShapeCheck();

    /// An "NS" item of SN: "UX" (and "OS") tell the coordinate system.
    void SnItem(std::string_view name, std::string_view value);
    void Record(const SwdeRecord& rec);

private:
    struct Range {
        bool known = false;
        int zone = 0;
        double minX = 0, maxX = 0, minY = 0, maxY = 0;
    };

    void CheckRange(const SwdePoint& p, bool& reported);
    void CheckRepeats(const SwdeGroup& group);
    bool BuildRing(const SwdeGroup& group, SwdeRing& ring);

    CSwdeFindings& findings;
    Range range;
    bool rangeFromUx = false;
    std::vector<SwdeRing> rings;
    std::unique_ptr<CSwdeGeosPredicates> geos; // answers nothing in a build without GEOS
};

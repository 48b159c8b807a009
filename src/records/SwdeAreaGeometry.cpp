// Area geometry of RO records: contours marked on the host's vertex list, three-point arcs turned into
// signed radii with a small-or-large-arc type, and the contours written as "GL;" ... "PZ;" "GX;" groups.
#include "records/SwdeGeometry.h"

#include "common/GMArc.h"
#include "common/SwdeText.h"
#include "records/SwdeGeometryText.h"
#include "swde20/SwdeMessages.h"

#include <cstring>
#include <string>

namespace swde20 {

namespace {
constexpr int16_t kContourMarks = kVertexOuterContour | kVertexInnerContour;

bool HasMark(const CSwdeVertex& vertex, int16_t mark) {
    return (vertex.flags & mark) != 0;
}

uint32_t OutFlags(const CSwdeVertex& vertex) {
    return (HasMark(vertex, kVertexOuterContour) ? kOutBeginsOuter : 0) |
           (HasMark(vertex, kVertexInnerContour) ? kOutBeginsInner : 0);
}

CSwdeOutVertex Straight(const CSwdeVertex& vertex) {
    return CSwdeOutVertex(vertex, kSegStraight, 0, OutFlags(vertex));
}

COrvPoint2 Xy(const CSwdeVertex& vertex) {
    COrvPoint2 p;
    p.x = vertex.pos.x;
    p.y = vertex.pos.y;
    return p;
}

bool SamePosition(const COrvPoint3& a, const COrvPoint3& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

// The host may close the list by repeating its first vertex: a last vertex at the first one's position,
// with the first one's identifier or none, repeats it. With that identifier elsewhere it is a point the
// list holds twice in two places, which no repetition explains.
enum class Closing { None, Repeats, Contradicts };
Closing ClosingOf(const CSwdeVertex& last, const CSwdeVertex& first) {
    const bool sameId = SwdeField(last.pointId) == SwdeField(first.pointId);
    if (last.pointId[0] != '\0' && !sameId)
        return Closing::None;
    if (SamePosition(last.pos, first.pos))
        return Closing::Repeats;
    return last.pointId[0] != '\0' ? Closing::Contradicts : Closing::None;
}

COrvError ContradictingClosingError(int position, const CSwdeVertex& last, const CSwdeVertex& first) {
    return COrvError(
        SwdeFormatMsg(kMsgClosingPointMoved, {position, std::string(SwdeField(last.pointId)).c_str(),
                                              last.pos.x, last.pos.y, first.pos.x, first.pos.y}),
        nullptr, kErrGeneral, false);
}

// The contour around the walk's position: from the nearest contour mark at or before it (or the list's
// first vertex) to the vertex before the next mark (or the last vertex). The walk only moves forward,
// and never past the vertex after the contour's last, so each vertex is scanned once.
class ContourCursor {
public:
    ContourCursor(const COrvArray<CSwdeVertex>& vertices_, int count_) : vertices(vertices_), count(count_) {
        last = ScanLast(0);
    }
    void MoveTo(int t) {
        if (t > last) {
            first = last + 1;
            last = ScanLast(first);
        }
    }
    int first = 0;
    int last = 0;

private:
    int ScanLast(int from) const {
        int i = from + 1;
        while (i < count && !HasMark(vertices[i], kContourMarks))
            ++i;
        return i - 1;
    }
    const COrvArray<CSwdeVertex>& vertices;
    int count;
};

// The sweep of one half of an arc from angle `start` to `end` in the sense `direction`. Equal angles
// make a full turn; the 2 pi goes to `end` in the positive sense, which a following half then starts from.
double Sweep(double& start, double& end, double direction) {
    if (start == end) {
        if (direction > 0)
            end += kGMTwoPi;
        else
            start += kGMTwoPi;
    }
    if (direction >= 0)
        return end < start ? end - start + kGMTwoPi : end - start;
    return end > start ? start - end + kGMTwoPi : start - end;
}

int32_t SegTypeOf(double sweep) {
    return sweep < kGMPi ? kSegSmallArc : kSegLargeArc;
}

COrvError LastPointArcError(int position, const CSwdeVertex& vertex) {
    return COrvError(SwdeFormatMsg(kMsgLastPointArc, {position, vertex.pos.x, vertex.pos.y}), nullptr,
                     kErrGeneral, false);
}

// Appends the arc that starts at `t` and returns the position where the walk goes on. The arc stays in
// its contour: when its middle point ends the contour, it closes back to the contour's first vertex.
int AppendArc(const COrvArray<CSwdeVertex>& vertices, int t, const ContourCursor& contour,
              std::vector<CSwdeOutVertex>& prepared) {
    const CSwdeVertex& a = vertices[t];
    const CSwdeVertex& m = vertices[t + 1];
    const CSwdeVertex& e = vertices[t + 1 == contour.last ? contour.first : t + 2];
    COrvPoint2 centre;
    double radius = 0;
    if (!GMArc3Point2CenRadAng(Xy(a), Xy(m), Xy(e), centre, radius, nullptr, nullptr, 1)) {
        prepared.push_back(Straight(a));
        return t + 1;
    }
    const double direction = GMArcDirection(Xy(a), Xy(m), Xy(e));
    const double signedRadius = direction > 0 ? radius : -radius;
    double start = GMVectAngle(centre, Xy(a));
    double middle = GMVectAngle(centre, Xy(m));
    prepared.push_back(
        CSwdeOutVertex(a, SegTypeOf(Sweep(start, middle, direction)), signedRadius, OutFlags(a)));
    // A middle point that starts an arc of its own keeps only the first half; its own arc follows.
    if (HasMark(m, kVertexArcStart))
        return t + 1;
    double end = GMVectAngle(centre, Xy(e));
    prepared.push_back(
        CSwdeOutVertex(m, SegTypeOf(Sweep(middle, end, direction)), signedRadius, OutFlags(m)));
    return t + 2;
}
} // namespace

COrvError SwdePrepareAreaGeometry(const COrvArray<CSwdeVertex>& vertices,
                                  std::vector<CSwdeOutVertex>& prepared) {
    int n = vertices.GetSize();
    if (n == 0)
        return COrvError();
    if (n > 1) {
        const Closing closing = ClosingOf(vertices[n - 1], vertices[0]);
        if (closing == Closing::Contradicts)
            return ORV_ERR(ContradictingClosingError(n, vertices[n - 1], vertices[0]));
        if (closing == Closing::Repeats)
            --n;
    }
    const size_t firstOut = prepared.size();
    prepared.reserve(firstOut + static_cast<size_t>(n));
    ContourCursor contour(vertices, n);
    for (int t = 0; t < n;) {
        contour.MoveTo(t);
        const CSwdeVertex& vertex = vertices[t];
        if (!HasMark(vertex, kVertexArcStart)) {
            // Made in its place: most vertices are straight, and a temporary would be copied once more.
            prepared.emplace_back(vertex, kSegStraight, 0.0, OutFlags(vertex));
            ++t;
        } else if (t == contour.last) {
            // An arc needs two more points of its contour.
            return ORV_ERR(LastPointArcError(t + 1, vertex));
        } else {
            t = AppendArc(vertices, t, contour, prepared);
        }
    }
    // Every contour of the format opens with "GL;" and its kind; a list whose first vertex carries no mark
    // would put point lines outside any contour, so its first contour is taken as an outer one.
    if ((prepared[firstOut].flags & (kOutBeginsOuter | kOutBeginsInner)) == 0)
        prepared[firstOut].flags |= kOutBeginsOuter;
    return COrvError();
}

namespace {
bool RepeatsVertex(const CSwdeOutVertex& vertex, const CSwdeOutVertex& first) {
    return std::strcmp(vertex.pointId, first.pointId) == 0 && vertex.pos.x == first.pos.x &&
           vertex.pos.y == first.pos.y && vertex.pos.z == first.pos.z;
}

constexpr uint32_t kOutBeginsContour = kOutBeginsOuter | kOutBeginsInner;
} // namespace

// A contour needs three points to enclose anything; its closing repetition, which the writer leaves out,
// does not count.
COrvError SwdeCheckContourPoints(const std::vector<CSwdeOutVertex>& prepared) {
    const auto n = static_cast<int>(prepared.size());
    int contour = 0;
    for (int first = 0, next = 0; first < n; first = next) {
        for (next = first + 1; next < n && !(prepared[static_cast<size_t>(next)].flags & kOutBeginsContour);)
            ++next;
        ++contour;
        const int points = next - first -
                           (next - first > 1 && RepeatsVertex(prepared[static_cast<size_t>(next - 1)],
                                                              prepared[static_cast<size_t>(first)]));
        if (points < 3)
            return ORV_ERR(
                COrvError(SwdeFormatMsg(kMsgContourPoints, {contour, points}), nullptr, kErrGeneral, false));
    }
    return COrvError();
}

void SwdeWriteAreaGeometry(const std::vector<CSwdeOutVertex>& prepared, CSwdeRecordText& out) {
    const size_t n = prepared.size();
    // Before the first contour mark the contour's first vertex is a default one, which no real vertex
    // repeats.
    CSwdeOutVertex first;
    for (size_t i = 0; i < n; ++i) {
        const CSwdeOutVertex& vertex = prepared[i];
        if (vertex.flags & kOutBeginsContour) {
            out.append((vertex.flags & kOutBeginsOuter) ? "  GL;\n  K,+;\n" : "  GL;\n  K,-;\n");
            first = vertex;
        }
        const bool endsContour = i == n - 1 || (prepared[i + 1].flags & kOutBeginsContour);
        // "PZ;" closes the contour back to its first point, so a repetition of it is not written.
        SwdeAppendVertexLines(vertex, !(endsContour && RepeatsVertex(vertex, first)), out);
        if (endsContour)
            out.append("  PZ;\n  GX;\n");
    }
}

} // namespace swde20

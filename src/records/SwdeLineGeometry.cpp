// Line geometry of RL records, and the checks of the vertices every line and area record makes: every
// point is written by its coordinates, a line as one "GL;" ... "GX;" group of straight segments.
#include "records/SwdeGeometry.h"

#include "records/SwdeGeometryText.h"
#include "swde20/SwdeMessages.h"

#include <cmath>

namespace swde20 {

COrvError SwdeCheckLineVertices(const COrvArray<CSwdeVertex>& vertices) {
    const int n = vertices.GetSize();
    if (n == 1)
        return ORV_ERR(COrvError(SwdeFormatMsg(kMsgLineVertices, {n}), nullptr, kErrGeneral, false));
    // Contour marks after the first vertex would join several parts by a segment that is in none of them.
    for (int i = 1; i < n; ++i) {
        if (vertices[i].flags & (kVertexOuterContour | kVertexInnerContour))
            return ORV_ERR(COrvError(SwdeFormatMsg(kMsgLineParts, {i + 1}), nullptr, kErrGeneral, false));
    }
    return COrvError();
}

// Points of lines and areas need both coordinates: "nan" or "inf" would make the point line unreadable,
// and an empty field is no point.
COrvError SwdeCheckVertexCoordinates(const COrvArray<CSwdeVertex>& vertices) {
    for (int i = 0; i < vertices.GetSize(); ++i) {
        const COrvPoint3& pos = vertices[i].pos;
        if (!std::isfinite(pos.x) || !std::isfinite(pos.y))
            return ORV_ERR(COrvError(SwdeFormatMsg(kMsgBadCoordinates, {i + 1, pos.x, pos.y}), nullptr,
                                     kErrGeneral, false));
    }
    return COrvError();
}

// Arc and contour marks mean nothing on a line: every segment is straight.
void SwdePrepareLineGeometry(const COrvArray<CSwdeVertex>& vertices, std::vector<CSwdeOutVertex>& prepared) {
    prepared.reserve(prepared.size() + static_cast<size_t>(vertices.GetSize()));
    for (int i = 0; i < vertices.GetSize(); ++i)
        prepared.emplace_back(vertices[i], kSegStraight, 0.0, i == 0 ? kOutBeginsOuter : 0u);
}

void SwdeWriteLineGeometry(const std::vector<CSwdeOutVertex>& prepared, CSwdeRecordText& out) {
    const size_t n = prepared.size();
    for (size_t i = 0; i < n; ++i) {
        const CSwdeOutVertex& vertex = prepared[i];
        if (vertex.flags & kOutBeginsOuter)
            out.append("  GL;\n");
        SwdeAppendVertexLines(vertex, true, out);
        if (i == n - 1 || (prepared[i + 1].flags & kOutBeginsOuter))
            out.append("  GX;\n");
    }
}

} // namespace swde20

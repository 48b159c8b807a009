// The text of the geometry lines that carry numbers: the point line and the arc line. They are the
// hottest lines of an export, so they are built with SwdeFormatG15, which writes exactly what "%.15lg"
// writes, instead of going through printf.
#pragma once

#include "records/LayerRecords.h"

#include "common/SwdeNumFormat.h"
#include "records/CSwdeOutVertex.h"
#include "records/CSwdeRecordText.h"

#include <cstddef>

namespace swde20 {

/// Room for a point line or an arc line with its terminating zero.
constexpr size_t kSwdeGeomLineBuf = 3 * kSwdeNumBuf + 16;

/// "  P, G,x,y,z;\n" with an empty z when it is the null value; returns the length.
size_t SwdeFormatPointLine(const CSwdeOutVertex& vertex, char* buf);
/// "  OAM, r;\n" or "  OAD, r;\n" for an arc vertex; 0 (nothing) for a straight one.
size_t SwdeFormatArcLine(const CSwdeOutVertex& vertex, char* buf);
/// Appends the vertex's point line (when `withPoint`) and, for an arc vertex, its arc line, formatted in
/// place: point lines are the most numerous lines of a file.
inline void SwdeAppendVertexLines(const CSwdeOutVertex& vertex, bool withPoint, CSwdeRecordText& out) {
    if (withPoint)
        out.Added(SwdeFormatPointLine(vertex, out.Room(kSwdeGeomLineBuf)));
    if (vertex.segType != kSegStraight)
        out.Added(SwdeFormatArcLine(vertex, out.Room(kSwdeGeomLineBuf)));
}

} // namespace swde20

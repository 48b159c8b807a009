// The geometry of line and area records: the host's vertex list prepared into output vertices (an area's
// closing repetition dropped, three-point arcs turned into signed radii), checked against what a record
// of its base type can carry, and written as the record's geometry lines.
#pragma once

#include "records/LayerRecords.h"

#include "records/CSwdeOutVertex.h"
#include "records/CSwdeRecordText.h"
#include "swde20/COrvArray.h"
#include "swde20/COrvError.h"
#include "swde20/CSwdeObject.h"

#include <vector>

namespace swde20 {

/// Fails unless the vertices can be one line: none, or two or more without a contour mark after the first.
COrvError SwdeCheckLineVertices(const COrvArray<CSwdeVertex>& vertices);
/// Fails for an x or y that is not a finite number: such a point line could not be read.
COrvError SwdeCheckVertexCoordinates(const COrvArray<CSwdeVertex>& vertices);

/// Appends one straight output vertex per input vertex; the first begins the line.
void SwdePrepareLineGeometry(const COrvArray<CSwdeVertex>& vertices, std::vector<CSwdeOutVertex>& prepared);
/// "  GL;", the point lines and "  GX;" of a line.
void SwdeWriteLineGeometry(const std::vector<CSwdeOutVertex>& prepared, CSwdeRecordText& out);

/// Prepares an area's contours: drops the list's closing repetition of its first vertex, and turns each
/// arc into its first point (and middle point) with the arc's signed radius and size. Fails for an arc
/// starting at a contour's last vertex (3024) and for a last vertex that has the first vertex's point id
/// at other coordinates (3050).
COrvError SwdePrepareAreaGeometry(const COrvArray<CSwdeVertex>& vertices,
                                  std::vector<CSwdeOutVertex>& prepared);
/// Fails for a contour of fewer than three points, its closing repetition not counted (3049).
COrvError SwdeCheckContourPoints(const std::vector<CSwdeOutVertex>& prepared);
/// "  GL;", the contour's kind, its point and arc lines, "  PZ;" and "  GX;" of each contour.
void SwdeWriteAreaGeometry(const std::vector<CSwdeOutVertex>& prepared, CSwdeRecordText& out);

} // namespace swde20

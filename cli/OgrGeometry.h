// The geometry of a GIS feature as the vertex list of a host object: points, lines, polygons with their
// holes, circular arcs and the multi-part forms of these, with the marks of contours and arcs that the
// exporter's area writer reads.
#pragma once

#include "swde20/CSwdeObject.h"
#include "swde20/legacy.h"

#include <string>

class OGRGeometry;

/// Appends the vertices of `geometry` to `vertices`. A polygon's exterior ring begins with the
/// outer-contour mark and each interior ring with the inner-contour mark; a line string begins with the
/// outer-contour mark too, so that a closed line given for an area is one contour (line records ignore
/// marks); each three-point arc of a curve has the arc-start mark on its first point. Rings keep their
/// closing point, on which an arc may end; the exporter leaves it out when it writes the contour. Z
/// becomes the height. With `swapXy` the source's second coordinate (the northing of easting-first
/// sources) becomes x. Returns false and describes the problem for geometries that cannot be written.
bool OgrGeometryToVertices(const OGRGeometry& geometry, bool swapXy, COrvArray<CSwdeVertex>& vertices,
                           std::string& problem);

// Geometries as lists of pieces for the round trip: each line or ring a list of straight segments and
// arcs (centre, radius, signed sweep, middle point), consecutive arcs on one circle joined into one, so
// that a source and its reading compare whatever way they split their curves. Coordinates as OGR keeps
// them: the easting first.
#pragma once

#include "swde20/CSwdeObject.h"
#include "swde20/legacy.h"

#include <string>
#include <vector>

class OGRGeometry;

namespace swdetest {

struct GeometryPiece {
    bool arc = false;
    double ax = 0, ay = 0, az = 0, bx = 0, by = 0, bz = 0;
    bool hasZ = false;
    double cx = 0, cy = 0, radius = 0, sweep = 0, mx = 0, my = 0;
};
/// The lines or rings of a geometry, in its order; a point is a line of one piece from it to itself.
using GeometryPieces = std::vector<std::vector<GeometryPiece>>;

/// The pieces of an OGR geometry; with `straight` arcs become the segments between their points, as a
/// line record holds them.
GeometryPieces PiecesOf(const OGRGeometry& geometry, bool straight = false);

/// The pieces of a host object's vertices (x the northing) as the exporter reads them: contours from
/// their marks with the closing repetition of a first vertex left out, arcs through three points; a line
/// when `area` is false.
GeometryPieces PiecesOfVertices(const COrvArray<CSwdeVertex>& vertices, bool area);

/// Empty when `actual` matches `expected`: every end within 1e-9 m, every arc on the same circle with the
/// same sweep and its middle within 1e-6 m; else what differs first.
std::string ComparePieces(const GeometryPieces& expected, const GeometryPieces& actual);

} // namespace swdetest

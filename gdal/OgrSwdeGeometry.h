// The geometry of SWDE records as OGR geometries: a point record's point, a line record's lines and an
// area record's contours, outer ones ("K,+;") with the inner ones ("K,-;") they hold, arcs as circular
// strings. OGR coordinates put the easting first, as GIS software does; the file puts the northing first.
#pragma once

#include "SwdeReader.h"

#include <ogr_core.h>

#include <limits>
#include <memory>

class OGRGeometry;

/// What the records of one object type hold, gathered in the first pass over a file: it gives the
/// layer its geometry type and its extent without building a geometry.
struct SwdeShapeSummary {
    bool arcs = false;  ///< some line or contour has an arc
    bool multi = false; ///< some record has several lines, or several outer contours
    bool z = false;     ///< some point has a height
    /// Min x, min y, max x, max y in the file's coordinates (x the northing); empty while min > max.
    double bounds[4] = {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity(),
                        -std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
    bool Empty() const { return bounds[0] > bounds[2]; }
};

/// Adds what `record` holds to `summary`.
void SwdeSummariseShape(const SwdeRecord& record, SwdeShapeSummary& summary);

/// The geometry type of a layer of records of `base` that hold what `summary` says: none for descriptive
/// records, a point, a line string or a polygon; multi-part, curved and with Z where some record needs it.
OGRwkbGeometryType SwdeLayerGeometryType(SwdeBase base, const SwdeShapeSummary& summary);

/// The geometry of `record` in the form of a layer of `layerType` (multi-part and curved where the layer
/// is, so that every feature of a layer has its type; Z where the record has heights). Null when the
/// record has none.
std::unique_ptr<OGRGeometry> SwdeRecordGeometry(const SwdeRecord& record, OGRwkbGeometryType layerType);

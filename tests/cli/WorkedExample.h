// The worked example of docs/gis-sources.md: a precinct as QGIS saves it in a GeoPackage (layers with
// Polish names and fields, EPSG:2177, a table without geometry and QGIS's style table), which its mapping
// tests/data/cli/gis/worked/mapping.toml turns into SWDE objects. The PostGIS test loads the same
// GeoPackage into a schema with ogr2ogr, as a user would.
#pragma once

#include "GisSources.h"

#include <vector>

namespace swdetest {

/// The layers of precinct.gpkg.
std::vector<GisLayer> WorkedExampleLayers();

} // namespace swdetest

// The GIS test data set of swde-export's end-to-end tests: parcels with holes, multipolygons and curve
// polygons, boundary points with Z, lines, addresses without geometry and buildings named by a field;
// null fields, dates, Polish letters and relations of both kinds, in EPSG:2177 with the easting first.
// The GDAL driver's round trip reads back the file swde-export writes from it.
#pragma once

#include "GisSources.h"

#include <vector>

namespace swdetest {

/// The global identifiers of the register that the data set's G_ fields hold.
extern const char* const kGisTestCode;

GisLayer Parcels();
GisLayer Points();
GisLayer Lines();
GisLayer Addresses();
GisLayer Buildings();
/// Every layer, in the order of layers.gpkg.
std::vector<GisLayer> AllLayers();

} // namespace swdetest

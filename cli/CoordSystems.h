// The coordinate systems of Polish registry data by the code the SN section gives them ("UX"): the
// zones of the 2000 system, the 1992 system and the zones of the 1965 system, tied to their EPSG codes,
// so that GIS sources in another system can be reprojected to the one a file declares.
#pragma once

#include <string>
#include <string_view>

/// "EPSG:<code>" of the system whose SN code is `code` (Windows-1250, as the configuration holds it),
/// or an empty text for a system without one (a local system).
std::string SwdeEpsgOfSystem(std::string_view code);

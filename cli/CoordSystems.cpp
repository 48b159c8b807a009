#include "CoordSystems.h"

namespace {

struct KnownSystem {
    const char* code;
    int epsg;
};

// The 2000 system's zones 5 to 8 are named after their central meridians (15, 18, 21 and 24 degrees).
const KnownSystem kSystems[] = {
    {"2000/15", 2176}, {"2000/18", 2177}, {"2000/21", 2178}, {"2000/24", 2179},
    {"1992", 2180},    {"1992/19", 2180}, {"1965/1", 3120},  {"1965/2", 2172},
    {"1965/3", 2173},  {"1965/4", 2174},  {"1965/5", 2175},
};

} // namespace

std::string SwdeEpsgOfSystem(std::string_view code) {
    for (const KnownSystem& system : kSystems) {
        if (code == system.code)
            return "EPSG:" + std::to_string(system.epsg);
    }
    return std::string();
}

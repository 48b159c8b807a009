// Writes the worked example's GeoPackage: make_worked_example OUT.gpkg (for the PostGIS test, which loads
// it into a database with ogr2ogr).
#include "WorkedExample.h"

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_worked_example OUT.gpkg\n");
        return 2;
    }
    std::string problem = swdetest::WriteGisSource(argv[1], "GPKG", swdetest::WorkedExampleLayers());
    if (!problem.empty()) {
        std::fprintf(stderr, "make_worked_example: %s\n", problem.c_str());
        return 1;
    }
    return 0;
}

// The GeoPackage form of the synthetic objects, written through GDAL: one layer per object type, named
// like its SWDE code (G5DZE ...), with a field per attribute and per relation named like the code, and
// geometry in PL-2000 zone 6 (EPSG:2177) with the easting as x, as GIS sources keep it. Contours with an
// arc become curve polygons. This is the one place that decides how the objects look in a GeoPackage,
// so it can follow the tool's reading of GIS sources as that is settled.
#pragma once

#include "export/CSwdeObject.h"

#include <memory>
#include <string>

namespace swdesynth {

class CGpkgWriter {
public:
    CGpkgWriter();
    ~CGpkgWriter();
    CGpkgWriter(const CGpkgWriter&) = delete;
    CGpkgWriter& operator=(const CGpkgWriter&) = delete;

    /// Creates the GeoPackage (replacing a file of that name) with the layers of every object type.
    bool Open(const std::string& path, std::string& error);
    /// Adds the object (texts in Windows-1250) to the layer of its type.
    bool Add(const CSwdeObject& object, std::string& error);
    /// Commits and closes the file.
    bool Close(std::string& error);

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace swdesynth

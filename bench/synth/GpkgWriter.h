// The GeoPackage form of the synthetic objects, written through GDAL as swde-export reads GIS sources:
// one layer per object type, named like its SWDE code (G5DZE ...), fields ident, ident2 and headerFlag, a
// field per attribute named like its code (absent attributes null), relations in fields L_<code> (local
// identifiers) and G_<code> (pairs of global ones), and geometry in PL-2000 zone 6 (EPSG:2177) with the
// easting as x; contours with an arc become compound curves of a curve polygon. This is the one place
// that decides how the objects look in a GeoPackage.
#pragma once

#include "swde20/CSwdeObject.h"
#include "swde20/legacy.h"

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

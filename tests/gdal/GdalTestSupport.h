// Helpers of the driver's tests: GDAL with the driver registered, SWDE files from readable bodies, the
// CPLErrors of a call collected, and geometries as WKT with a fixed number of decimals.
#pragma once

#include <cpl_error.h>
#include <gdal_priv.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

class OGRGeometry;

namespace swdetest {

/// Names parameterised cases after their `name` member.
template <typename Case> std::string CaseName(const ::testing::TestParamInfo<Case>& param) {
    return param.param.name;
}

/// Registers GDAL's drivers and the SWDE driver, once.
void RegisterGdalWithSwde();

/// A complete SWDE file (ISO-8859-2, LF, its checksum line) from a UTF-8 body that runs from the header
/// line to the SO section's "SX;".
std::string SwdeFileOf(const std::string& utf8Body);

/// A body of the header, an SN section with UX 2000/18, the SP section `sp`, the ST section `st` and
/// the SO section `so` (each without its own "SP;" ... "SX;" lines).
std::string SwdeBody(const std::string& sp, const std::string& st, const std::string& so);

/// The CPLErrors raised while it lives.
class ErrorCapture {
public:
    ErrorCapture();
    ~ErrorCapture();
    ErrorCapture(const ErrorCapture&) = delete;
    ErrorCapture& operator=(const ErrorCapture&) = delete;
    struct Entry {
        CPLErr level;
        std::string text;
    };
    std::vector<Entry> entries;
    /// The texts of the entries of `level`, one per line.
    std::string Texts(CPLErr level) const;
};

/// Opens `path` with the SWDE driver only.
GDALDatasetUniquePtr OpenSwde(const std::string& path, const std::vector<std::string>& openOptions = {});

/// Converts `source` into `target` as ogr2ogr does with `args` (its options, without the file names).
/// True when the conversion and the closing of the target raised no CE_Failure; `errors` (may be null)
/// receives the CPLErrors of both.
bool Translate(const std::string& target, const std::string& source, const std::vector<std::string>& args,
               std::string* errors = nullptr);

/// Runs `command` with the shell; its exit status, or -1.
int RunCommand(const std::string& command);

/// WKT of a geometry with coordinates rounded to `decimals`, without trailing zeros.
std::string Wkt(const OGRGeometry* geometry, int decimals = 6);

} // namespace swdetest

// The check the export fuzz targets make on every SWDE file they produce: it must pass the independent
// checker, with the right checksum and one record per object the exporter counted.
#pragma once

#include "SwdeChecker.h"

#include <cstddef>
#include <fstream>
#include <iterator>
#include <string>

namespace fuzzfiles {

/// Empty when the file at `path` is a valid SWDE file holding `exportedCount` records; otherwise the
/// checker's report, followed by the file itself when `showFile` is set.
inline std::string ExportedFileProblem(const std::string& path, int exportedCount, bool showFile) {
    std::ifstream in(path, std::ios::binary);
    CSwdeChecker checker(20);
    if (!in || !SwdeCheckStream(in, checker))
        return "the SWDE file cannot be read";
    bool checksumRight = checker.HasChecksum() && checker.StatedChecksum() == checker.ComputedChecksum();
    if (checker.IsValid() && checksumRight && checker.RecordCount() == static_cast<size_t>(exportedCount))
        return std::string();
    std::string problem = SwdeCheckReport(checker, {"fuzz.swd", false}) + "\n" +
                          std::to_string(checker.RecordCount()) + " records, " +
                          std::to_string(exportedCount) + " exported\n";
    if (showFile) {
        std::ifstream again(path, std::ios::binary);
        problem += "--- file:\n" + std::string(std::istreambuf_iterator<char>(again), {}) + "\n";
    }
    return problem + "the SWDE file does not pass the checker";
}

} // namespace fuzzfiles

// The check the export fuzz targets make on every SWDE file they produce: it must pass the independent
// checker, with the right checksum and one record per object the exporter counted.
#pragma once

#include "SwdeCheckReport.h"
#include "SwdeChecker.h"

#include <cstddef>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

namespace fuzzfiles {

/// Empty when the file at `path` is a valid SWDE file holding `exportedCount` records; otherwise the
/// checker's findings and summary, followed by the file itself when `showFile` is set. `checks` says
/// what beyond the format is judged: a target whose objects come from arbitrary input leaves out what
/// only the input decides (identifiers, relation targets, shapes).
inline std::string ExportedFileProblem(const std::string& path, int exportedCount, bool showFile,
                                       SwdeCheckOptions checks = {}) {
    std::FILE* in = std::fopen(path.c_str(), "rb");
    if (!in)
        return "the SWDE file cannot be read";
    std::string findings;
    size_t shown = 0;
    CSwdeChecker checker(
        [&](const SwdeFinding& f) {
            if (shown++ < 20)
                findings += "fuzz.swd:" + std::to_string(f.line) + ": " + f.code + ": " + f.text + "\n";
        },
        checks);
    bool readOk = checker.Check(CSwdeLineSource::FromFile(in));
    std::fclose(in);
    if (!readOk)
        return "the SWDE file cannot be read";
    bool checksumRight = checker.HasChecksum() && checker.StatedChecksum() == checker.ComputedChecksum();
    if (checker.IsValid() && checksumRight && checker.RecordCount() == static_cast<size_t>(exportedCount))
        return std::string();
    std::string problem = findings + SwdeCheckSummary(checker, "fuzz.swd") + "\n" +
                          std::to_string(checker.RecordCount()) + " records, " +
                          std::to_string(exportedCount) + " exported\n";
    if (showFile) {
        std::ifstream again(path, std::ios::binary);
        problem += "--- file:\n" + std::string(std::istreambuf_iterator<char>(again), {}) + "\n";
    }
    return problem + "the SWDE file does not pass the checker";
}

} // namespace fuzzfiles

// The fixture of the tool's runs over GIS sources: a scratch directory with a configuration and its
// identification number file, sources written there with GDAL, and the tool run over them.
#pragma once

#include "GisSources.h"
#include "TestSupport.h"
#include "ToolProcess.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace swdetest {

inline bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

/// Names parameterised cases after their `name` member.
template <typename Case> std::string CaseName(const ::testing::TestParamInfo<Case>& param) {
    return param.param.name;
}

class GisRun : public ::testing::Test {
protected:
    /// `config`: the configuration under tests/data, copied in as swde.ini.
    explicit GisRun(const char* config = "cli/gis/swde.ini") {
        WriteFile(dir.File("swde.ini"), ReadFile(DataPath(config)));
        WriteFile(dir.File("swde-id.ini"), ReadFile(DataPath("cli/swde-id.ini")));
    }

    void Write(const std::string& name, const std::vector<GisLayer>& layers, const char* driver = "GPKG") {
        ASSERT_EQ(WriteGisSource(dir.File(name), driver, layers), "");
    }
    /// Runs the tool over `input` with the base arguments and `extra`.
    ToolResult Run(const std::string& input, std::vector<std::string> extra = {}) {
        std::vector<std::string> args = {"-c",          "swde.ini", "-o",          "out.swd",
                                         "--coord-sys", "2000-6",   "--timestamp", "2015-03-07T09:05:03"};
        args.insert(args.end(), extra.begin(), extra.end());
        args.push_back(input);
        return RunTool(dir.Path(), args);
    }
    std::string Output() const { return ReadFile(dir.File("out.swd")); }
    std::string Report() const { return ReadFile(dir.File("out.swd.log")); }
    /// The SO section of the output, with LF line ends.
    std::string Records() const {
        std::string out = ToLf(Output());
        size_t start = out.find("\nSO;\n"), end = out.find("\nSX;\n", start);
        return start == std::string::npos || end == std::string::npos
                   ? out
                   : out.substr(start + 5, end - start - 4);
    }
    /// Compares the output with a golden file; SWDE20_UPDATE_GOLDEN rewrites it.
    void ExpectGolden(const std::string& name) {
        std::string expected = ReadFile(DataPath(name)), actual = Output();
        if (expected != actual && std::getenv("SWDE20_UPDATE_GOLDEN")) {
            WriteFile(DataPath(name), actual);
            return;
        }
        EXPECT_EQ(expected, actual) << Diff(expected, actual);
    }

    ScratchDir dir;
};

} // namespace swdetest

// swde-export run as a process by a careless or hostile user: input values the SWDE file cannot carry.
// Each case says what the run must end with.
#include "RobustSupport.h"
#include "ToolProcess.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace swdetest;
using robust::Contains;

namespace {

template <typename Case> std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
    return info.param.name;
}

const char* const kObjects =
    R"({"appCode": "G5ADR", "ident": "ADR.1", "attrs": [{"name": "G5TAR", "number": 1}, {"name": "G5MSC", "text": "Łódź"}, {"name": "G5ULC", "text": "Piotrkowska"}, {"name": "G5NRA", "text": "104"}]})"
    "\n"
    R"({"appCode": "G5PZG", "ident": "PZG.1", "vertices": [{"x": 5712100.5, "y": 6543100.25, "z": 187.5}], "attrs": [{"name": "G5NRP", "text": "1412.101"}]})"
    "\n";

/// A scratch directory holding the robustness tests' configuration, identification file and objects.
class ToolRun : public ::testing::Test {
protected:
    ToolRun() {
        WriteFile(dir.File("swde.ini"), robust::RobustConfig());
        WriteFile(dir.File("swde-id.ini"), ReadFile(DataPath("robust/swde-id.ini")));
        WriteFile(dir.File("objects.jsonl"), kObjects);
    }
    static std::vector<std::string> Base() {
        return {"-c", "swde.ini", "--coord-sys", "2000-6", "--timestamp", "2015-03-07T09:05:03"};
    }
    /// The base arguments, then `args`.
    static std::vector<std::string> With(const std::vector<std::string>& args) {
        std::vector<std::string> all = Base();
        all.insert(all.end(), args.begin(), args.end());
        return all;
    }
    ToolResult Run(const std::vector<std::string>& args, const std::vector<std::string>& env = {}) {
        return RunTool(dir.Path(), With(args), "", env);
    }
    ScratchDir dir;
};

void ExpectValidSwde(const std::string& file, size_t records = 2) {
    robust::CheckVerdict verdict = robust::CheckSwde(file);
    EXPECT_TRUE(verdict.valid && verdict.checksumRight) << verdict.report;
    EXPECT_EQ(verdict.records, records) << verdict.report;
}

// ---------------------------------------------------------------------------------------------------
// Input values the SWDE file cannot carry: refused with the member or the reason named, never written
// as something else.

struct ValueCase {
    const char* name;
    std::string line; ///< the third input line, after two valid objects
    int status;
    const char* err;
    const char* report; ///< part of the report (UTF-8); may be empty
    size_t records = 2; ///< in the SWDE file
};

void PrintTo(const ValueCase& c, std::ostream* os) {
    *os << c.name;
}

class ToolValues : public ToolRun, public ::testing::WithParamInterface<ValueCase> {};

TEST_P(ToolValues, AreRefusedOrReportedClearly) {
    const ValueCase& c = GetParam();
    WriteFile(dir.File("in.jsonl"), std::string(kObjects) + c.line + "\n");
    ToolResult result = Run({"-o", "out.swd", "--skip-failures", "in.jsonl"});
    EXPECT_EQ(result.status, c.status) << result.err;
    EXPECT_TRUE(Contains(result.err, c.err)) << result.err;
    EXPECT_TRUE(Contains(ReadFile(dir.File("out.swd.log")), robust::Cp1250(c.report)));
    ExpectValidSwde(ReadFile(dir.File("out.swd")), c.records);
}

const std::string kPoint = R"({"appCode": "G5PZG", "ident": "PZG.2", "vertices": [)";
const std::string kLine = R"({"appCode": "G5LGR", "ident": "LGR.1", "vertices": [)";
const std::string kArea =
    R"({"appCode": "G5DZE", "ident": "DZ.1", "attrs": [{"name": "JEW", "text": "141201_1"}, {"name": "OBR", "text": "0001"}, {"name": "NR", "text": "1"}], "vertices": [)";

INSTANTIATE_TEST_SUITE_P(
    Json, ToolValues,
    ::testing::Values(
        ValueCase{"text_after_the_object", R"({"appCode": "G5ADR", "ident": "ADR.2"} ])", 3,
                  "in.jsonl:3: text after the object at column 40 (line skipped)",
                  "in.jsonl:3: text after the object at column 40"},
        ValueCase{
            "coordinate_beyond_the_format", kPoint + R"({"x": 1e300, "y": 6543100}]})", 3,
            "in.jsonl:3: vertices[0].x: number 1e+300 is too large (the SWDE file holds numbers below 1e30",
            "vertices[0].x: number 1e+300 is too large"},
        ValueCase{"number_beyond_the_format",
                  R"({"appCode": "G5ADR", "ident": "ADR.2", "attrs": [{"name": "G5TAR", "number": -1e300}]})",
                  3, "in.jsonl:3: attrs[0].number: number -1e+300 is too large", ""}),
    CaseName<ValueCase>);

// The vertices a record's base type takes (RP one, RL one line of two or more, RO contours of three or
// more points): any other geometry rejects its object, named with the reason in English on the terminal
// and the exporter's message in the report.
INSTANTIATE_TEST_SUITE_P(
    Vertices, ToolValues,
    ::testing::Values(
        ValueCase{
            "point_with_two_vertices",
            kPoint + R"({"x": 5712100, "y": 6543100}, {"x": 5712101, "y": 6543100}]})", 3,
            "in.jsonl:3: object G5PZG PZG.2 rejected: a point record (RP) holds one vertex, the object has 2",
            "Rekord punktowy (RP) może mieć tylko jeden punkt geometrii (punktów obiektu: 2)!"},
        ValueCase{
            "line_of_one_vertex", kLine + R"({"x": 5712100, "y": 6543100}]})", 3,
            "object G5LGR LGR.1 rejected: a line record (RL) needs two vertices or more, the object has 1",
            "Rekord liniowy (RL) wymaga co najmniej dwóch punktów"},
        ValueCase{"line_of_two_parts",
                  kLine + R"({"x": 5712100, "y": 6543100, "flags": 256}, {"x": 5712110, "y": 6543100}, )"
                          R"({"x": 5712120, "y": 6543100, "flags": 256}, {"x": 5712130, "y": 6543100}]})",
                  3, "a line record (RL) is one line, but vertex 3 starts another part",
                  "a punkt 3 obiektu zaczyna kolejną część!"},
        ValueCase{"point_given_to_an_area", kArea + R"({"x": 5712100, "y": 6543100}]})", 3,
                  "object G5DZE DZ.1 rejected: contour 1 has 1 points, a contour needs three or more",
                  "Kontur 1 obiektu wymaga co najmniej trzech punktów (punktów konturu: 1)!"},
        ValueCase{
            "closing_vertex_moved",
            kArea +
                R"({"pointId": "1", "x": 5712100, "y": 6543100, "flags": 256}, {"pointId": "2", "x": 5712100, "y": 6543110}, )"
                R"({"pointId": "3", "x": 5712110, "y": 6543110}, {"pointId": "1", "x": 5712110, "y": 6543100}]})",
            3,
            "the last vertex (4) has the first vertex's point id '1' but other coordinates (X=5712110, "
            "Y=6543100 instead of X=5712100, Y=6543100), so it is no closing repetition",
            "Ostatni punkt (4) ma identyfikator '1' pierwszego punktu"},
        ValueCase{
            "numbers_for_fraction_and_logical_attributes",
            R"({"appCode": "G5ALL", "ident": "ALL.1", "attrs": [{"name": "G5AUL", "number": 0.5}, {"name": "G5ALN", "number": 1}]})",
            0, "warning: G5ALL: a value the type of the attribute G5AUL cannot hold (written empty)",
            "Atrybut 'G5ALN' typu LN nie może przyjąć wartości liczbowej", 3}),
    CaseName<ValueCase>);

} // namespace

// The tool over GIS sources with a mapping and with coordinate systems: the worked example of
// docs/gis-sources.md, what a mapping can say, every mistake of the mapping or the options that ends the
// run before anything is written, and how layers in other coordinate systems are written.
#include "GisFixture.h"
#include "WorkedExample.h"

#include <ogr_spatialref.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <vector>

using namespace swdetest;

namespace {

// Runs the tool over small GIS sources and checks its exit status, standard error, report and
// output file. A case first writes its sources and any mapping into the fixture's scratch
// directory, then runs the tool, and reads the output and report afterwards, as these are files
// the run leaves behind. Single scenarios are plain fixture tests, while the mistakes and the
// coordinate systems are two tables of cases, each fed through one test body. Expected reprojected
// points come from GDAL at run time, so no rounded constants are kept here.
class WorkedExample : public GisRun {
protected:
    // A fatal assertion inside Write returns from Write alone, so the constructor still goes on to
    // the mapping. GoogleTest then skips the test body, because the constructor recorded a fatal
    // failure.
    WorkedExample() : GisRun("cli/gis/worked/swde.ini") {
        Write("precinct.gpkg", WorkedExampleLayers());
        WriteFile(dir.File("mapping.toml"), ReadFile(DataPath("cli/gis/worked/mapping.toml")));
    }
};

TEST_F(WorkedExample, ExportsEveryLayerAndTheFilePassesTheCheck) {
    ToolResult r = Run("precinct.gpkg", {"--map", "mapping.toml"});
    // Fatal, because without a successful run there is no output worth comparing or checking; the
    // tool's own messages explain the failure.
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(
        Contains(r.err, "10 objects read, 10 exported, 0 rejected, 0 input features skipped, 0 warnings"))
        << r.err;
    // The whole file is compared, header included, which works because Run fixes the timestamp.
    // With the update variable set, a difference rewrites the golden file and the test passes.
    ExpectGolden("cli/gis/worked/precinct.swd");
#ifdef SWDE_CHECK_TOOL
    // The paths stand in single quotes so that the shell keeps a path with spaces as one word.
    // Both output streams go to check.txt, which then serves as the failure message.
    std::string command = std::string("'") + SWDE_CHECK_TOOL + "' '" + dir.File("out.swd") + "' > '" +
                          dir.File("check.txt") + "' 2>&1";
    // std::system returns a wait status, not the exit code, so it is taken apart with the macros
    // of sys/wait.h. A checker ended by a signal fails WIFEXITED and is not mistaken for a clean
    // exit.
    int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << ReadFile(dir.File("check.txt"));
    // The text is checked besides the status, so that a warning fails the test whatever exit
    // status goes with it.
    EXPECT_TRUE(Contains(ReadFile(dir.File("check.txt")), "valid, 0 errors, 0 warnings"))
        << ReadFile(dir.File("check.txt"));
#endif
}

// Without the mapping the layers are named after no code (so nothing is exported), and QGIS's style
// table is not one of them.
TEST_F(WorkedExample, WithoutTheMappingTheStyleTableIsNoLayer) {
    ToolResult r = Run("precinct.gpkg", {"--skip-failures"});
    // Status 1 differs from the 2 of a run that ends before writing: here a report exists, and the
    // next checks read it.
    EXPECT_EQ(r.status, 1) << r.err;
    // The counts must add up: 0 exported and 8 rejected make the 8 read. The same source gives 10
    // objects and no skipped feature when the mapping is used.
    EXPECT_TRUE(Contains(r.err, "8 objects read, 0 exported, 8 rejected, 2 input features skipped")) << r.err;
    // Report returns the file's bytes unchanged, so the expected line ends in CR LF.
    EXPECT_TRUE(Contains(Report(), "precinct.gpkg: layer 'adresy', feature 2: object adresy\r\n"))
        << Report();
    // Both texts are searched, since the style table could be named in either, as a layer read or
    // as one skipped.
    EXPECT_FALSE(Contains(r.err + Report(), "layer_styles")) << r.err;
}

// What a mapping can say: a layer read for two codes and two layers for one, constants, fields named in
// another case, a query, the second identifier and the header flag; only the mapped fields are read.
TEST_F(GisRun, AMappingChoosesFieldsConstantsAndLayers) {
    // The values of Zrodlo, 1 and 2, let two where clauses split Punkty between two codes. The
    // field uwagi is mapped nowhere, and its typographic quotes do not exist in ISO 8859-2, the
    // encoding the expected bytes below follow. The layer adresy is not mapped either and must add
    // nothing.
    Write(
        "src.gpkg",
        {{"Punkty",
          wkbPoint,
          {{"NR", OFTString}, {"Zrodlo", OFTInteger}, {"stary", OFTInteger}, {"uwagi", OFTString}},
          {{{"101", "1", "0", "„nowy”"}, "POINT (6543100 5712100)"},
           {{"102", "2", "1", nullptr}, "POINT (6543180 5712100)"}},
          "EPSG:2177"},
         {"inne_punkty", wkbPoint, {{"nr", OFTString}}, {{{"201"}, "POINT (6543200 5712100)"}}, "EPSG:2177"},
         {"adresy", wkbNone, {{"id", OFTString}, {"ulica", OFTString}}, {{{"A.1", "Długa"}}}}});
    // Names differ in case from the source on purpose: punkty for Punkty, nr for NR, zrodlo for
    // Zrodlo. A value that starts with "=" is a constant, so "=2" is written as 2, while a value
    // without it names a field. The query returns nr twice, once as numer, so that the identifier
    // and the attribute come from different columns of the result.
    WriteFile(dir.File("map.toml"), R"([[layer]]
source = "punkty"
code = "G5PZG"
ident = "nr"
ident2 = "Zrodlo"
header_flag = "stary"
where = "zrodlo = 1"
[layer.attributes]
G5NRP = "NR"
G5ZRD = "zrodlo"
G5STB = "=2"
[layer.global_relations]
G5RKRG = ["=PL.PZGiK.1061", "=P.1061.2015.42"]

[[layer]]
sql = "SELECT nr, nr AS numer, geom FROM inne_punkty"
code = "G5PZG"
ident = "nr"
[layer.attributes]
G5NRP = "numer"

[[layer]]
source = "Punkty"
code = "G5ADR"
ident = "NR"
where = "zrodlo = 2"
[layer.attributes]
G5MSC = "=Łódź"
)");
    ToolResult r = Run("src.gpkg", {"--map", "map.toml"});
    ASSERT_EQ(r.status, 0) << r.err;
    // Records follow the order of the mapping's tables: 101, 201, then 102. Record 101 has 1 after
    // its identifier, from ident2 reading Zrodlo; the others leave that place empty. Its stary of
    // 0 gives the same 12 at the end of the header as the records without header_flag. POINT
    // (6543100 5712100) appears as 5712100,6543100, northing first. Record 102 has no P line
    // although its layer holds points. The literal is split after \xF3 because the following d
    // would be read as a further hex digit.
    EXPECT_EQ(Records(),
              "\nRP,,G5PZG,101,1,12;\n  P, G, 5712100,6543100,;\n  D, G5NRP, D,101\n  D, G5ZRD, D,1\n"
              "  D, G5STB, D,2\n  WG, G5RKRG, PL.PZGiK.1061, P.1061.2015.42;\nX;\n"
              "RP,,G5PZG,201,,12;\n  P, G, 5712100,6543200,;\n  D, G5NRP, D,201\nX;\n"
              "RD,,G5ADR,102,,12;\n  D, G5MSC, D,\xA3\xF3"
              "d\xBC\nX;\n\n")
        << Records();
    // One object from each table of the mapping: feature 101, the row of the query, and feature
    // 102.
    EXPECT_TRUE(Contains(r.err, "3 objects read, 3 exported")) << r.err;
}

// The mistakes of a mapping or of the options that the source reveals: each ends the run with status 2
// before anything is written, the report included, and names the mapping's line, the layer and the name.
struct MistakeCase {
    // Becomes part of the test's name through CaseName, so it must be unique in the suite and hold
    // just letters, digits and underscores.
    const char* name;
    const char* mapping; // written to map.toml and given with --map; null: none
    // Options of the case, placed after --map if there is a mapping and before the source.
    std::vector<std::string> args;
    // A part of standard error, not the whole of it. Where the rest is left open, the text stops
    // at the colon before it.
    std::string message;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// type. Without it a failing case would be shown as the raw bytes of the struct.
void PrintTo(const MistakeCase& c, std::ostream* os) {
    *os << c.name;
}

// Uses the fixture's default configuration, copied in as swde.ini, which is the name the expected
// messages quote.
class GisMistake : public GisRun, public ::testing::WithParamInterface<MistakeCase> {};

TEST_P(GisMistake, EndsTheRunBeforeAnythingIsWritten) {
    const MistakeCase& c = GetParam();
    // One source serves the whole table. Its layers share ident but differ in their second field,
    // G5NRP or G5MSC, so an option that applies to both layers can fit the first and fail on the
    // second, as "G5NRP = '1'" does.
    Write("src.gpkg",
          {{"G5PZG",
            wkbPoint,
            {{"ident", OFTString}, {"G5NRP", OFTString}},
            {{{"PZG.1", "1"}, "POINT (6543100 5712100)"}},
            "EPSG:2177"},
           {"G5ADR", wkbNone, {{"ident", OFTString}, {"G5MSC", OFTString}}, {{{"ADR.1", "Łódź"}}}}});
    std::vector<std::string> args = c.args;
    // Without a mapping neither the file nor --map is given, and the case tests the options alone.
    if (c.mapping) {
        WriteFile(dir.File("map.toml"), c.mapping);
        args.insert(args.begin(), {"--map", "map.toml"});
    }
    ToolResult r = Run("src.gpkg", args);
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_TRUE(Contains(r.err, c.message)) << r.err;
    // Each case has a fixture of its own, so a file found here was written by this run. The report
    // is checked separately because it is a second file that could be opened on its own.
    EXPECT_FALSE(FileExists(dir.File("out.swd")));
    EXPECT_FALSE(FileExists(dir.File("out.swd.log"))) << Report();
}

// Names a layer and a code that exist, so that what ends the run is the --layer option given
// beside it.
const char* const kPoints = "[[layer]]\nsource = \"G5PZG\"\ncode = \"G5PZG\"\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, GisMistake,
    ::testing::Values(
        MistakeCase{"unknown_key",
                    "[[layer]]\nsource = \"G5PZG\"\nkod = \"G5PZG\"\n",
                    {},
                    "swde-export: --map: map.toml:3: unknown key 'kod'"},
        MistakeCase{"missing_layer",
                    "[[layer]]\nsource = \"punkty\"\ncode = \"G5PZG\"\n",
                    {},
                    "map.toml:1: src.gpkg has no layer 'punkty' (its layers: 'G5PZG', 'G5ADR')"},
        MistakeCase{
            "missing_field",
            "[[layer]]\nsource = \"G5ADR\"\ncode = \"G5ADR\"\n[layer.attributes]\nG5MSC = \"miasto\"\n",
            {},
            "map.toml:5: layer 'G5ADR': attribute G5MSC: the layer has no field 'miasto' (its fields: ident, "
            "G5MSC)"},
        MistakeCase{
            "missing_ident_field",
            "[[layer]]\nsource = \"G5ADR\"\ncode = \"G5ADR\"\nident = \"id\"\n",
            {},
            "map.toml:4: layer 'G5ADR': ident: the layer has no field 'id' (its fields: ident, G5MSC)"},
        MistakeCase{
            "unknown_code",
            "[[layer]]\nsource = \"G5ADR\"\ncode = \"G5XYZ\"\n",
            {},
            "map.toml:3: layer 'G5ADR': the configuration swde.ini has no object of the code 'G5XYZ'"},
        MistakeCase{
            "attribute_the_object_lacks",
            "[[layer]]\nsource = \"G5ADR\"\ncode = \"G5ADR\"\n[layer.attributes]\nG5NRP = \"ident\"\n",
            {},
            "map.toml:5: layer 'G5ADR': G5ADR of the configuration swde.ini has no attribute 'G5NRP'"},
        MistakeCase{
            "relation_the_object_lacks",
            "[[layer]]\nsource = \"G5ADR\"\ncode = \"G5ADR\"\n[layer.relations]\nG5RDZE = \"ident\"\n",
            {},
            "map.toml:5: layer 'G5ADR': G5ADR of the configuration swde.ini has no relation 'G5RDZE'"},
        MistakeCase{"where_on_a_missing_field",
                    "[[layer]]\nsource = \"G5ADR\"\ncode = \"G5ADR\"\nwhere = \"miasto = 'Łódź'\"\n",
                    {},
                    "map.toml:4: src.gpkg: layer 'G5ADR': where 'miasto = 'Łódź'': "},
        MistakeCase{"bad_query",
                    "[[layer]]\nsql = \"SELECT * FROM punkty\"\ncode = \"G5PZG\"\n",
                    {},
                    "map.toml:1: layer of sql (line 1): sql: In ExecuteSQL(): sqlite3_prepare_v2(SELECT * "
                    "FROM punkty): no such "
                    "table: punkty; nothing written"},
        MistakeCase{"bad_srs",
                    "[[layer]]\nsource = \"G5PZG\"\ncode = \"G5PZG\"\nsrs = \"EPSG:0\"\n",
                    {},
                    "srs of map.toml:4 'EPSG:0': "},
        MistakeCase{"layer_option_beside_the_mapping",
                    kPoints,
                    {"--layer", "G5PZG"},
                    "--layer: the mapping map.toml names the layers and their fields"},
        MistakeCase{"unknown_layer",
                    nullptr,
                    {"--layer", "G5DZE"},
                    "src.gpkg has no layer 'G5DZE' (its layers: 'G5PZG', 'G5ADR')"},
        MistakeCase{"bad_attribute_filter",
                    nullptr,
                    {"--where", "ident = "},
                    "src.gpkg: layer 'G5PZG': --where 'ident = ': "},
        MistakeCase{"where_on_a_field_one_layer_lacks",
                    nullptr,
                    {"--where", "G5NRP = '1'"},
                    "src.gpkg: layer 'G5ADR': --where 'G5NRP = '1'': "},
        MistakeCase{"named_field_a_layer_lacks",
                    nullptr,
                    {"--ident-field", "G5NRP"},
                    "src.gpkg: layer 'G5ADR' has no field 'G5NRP' (--ident-field; its fields: ident, G5MSC)"},
        MistakeCase{"target_srs_contradicting_the_system",
                    nullptr,
                    {"--t-srs", "EPSG:2180"},
                    "--t-srs 'EPSG:2180' contradicts --coord-sys 2000-6, whose system is EPSG:2177 ("},
        MistakeCase{"bad_source_srs", nullptr, {"--s-srs", "EPSG:99999"}, "--s-srs 'EPSG:99999': "}),
    CaseName<MistakeCase>);

// Coordinates from another system are reprojected to the one --coord-sys names, and the run says so; a
// layer without a system is taken as being in it, with a warning; the mapping or --s-srs name the system.
struct SystemCase {
    const char* name;
    const char* srs; // of the layer
    // In the order of WKT, x first: longitude or easting, then latitude or northing. The output
    // has them the other way round.
    double x, y;     // of its point
    std::vector<std::string> args;
    const char* mapping;           // null: none
    // The first part must follow "swde-export: " directly and must contain the word "layer",
    // because the test cuts it there to search the report; substr would throw if the word were
    // absent.
    std::vector<std::string> note; // parts of its line on standard error, in this order
    // When false, the point is expected with the numbers of x and y unchanged.
    bool reprojected;              // the point is written where EPSG:4326's 19.456 51.759 lies in zone 6
    // The --strict case ends with 3 because of its warning, yet its records are still written and
    // checked.
    int status;
};

void PrintTo(const SystemCase& c, std::ostream* os) {
    *os << c.name;
}

// A class of its own, since GoogleTest ties the parameter type to the fixture and this table's
// cases have another type than the mistakes.
class GisSystem : public GisRun, public ::testing::WithParamInterface<SystemCase> {};

// 19.456 E 51.759 N in EPSG:2177, as GDAL computes it, northing first.
std::string ZoneSixPoint() {
    OGRSpatialReference from, to;
    from.importFromEPSG(4326);
    to.importFromEPSG(2177);
    // By the definitions of EPSG, 4326 puts latitude first and 2177 northing first, and GDAL 3
    // follows them by default. The traditional order makes x the longitude and the easting in
    // both, so 19.456 is not taken as a latitude.
    from.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    to.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    double easting = 19.456, northing = 51.759;
    OGRCoordinateTransformation* transform = OGRCreateCoordinateTransformation(&from, &to);
    // Transforms in place: the two variables hold degrees before the call and metres after it. The
    // text returned on failure matches no record, so the calling test fails.
    if (!transform || !transform->Transform(1, &easting, &northing))
        return "no transformation";
    OGRCoordinateTransformation::DestroyCT(transform);
    char line[96];
    // Fifteen significant digits match what the tool writes for a coordinate. The prefix before
    // the northing is 8 characters long, and the precision test below relies on that offset.
    std::snprintf(line, sizeof line, "  P, G, %.15g,%.15g,;", northing, easting);
    return line;
}

// The line of `report` before the one that holds `text`, without its line end.
std::string LineBefore(const std::string& report, const std::string& text) {
    // `start` is the line feed that ends the wanted line. For "a\r\nb note\r\n" and "note", the
    // text is at 5, the line feed at 2, and no earlier one exists, so the line runs from 0 to 2
    // and loses its CR to give "a".
    const size_t at = report.find(text);
    const size_t start = at == std::string::npos ? at : report.rfind('\n', at);
    // A line feed at 0 has nothing before it, and start - 1 would wrap round. The text in
    // parentheses differs from both an empty line and the caption, so a missing message cannot
    // pass as a blank line.
    if (start == std::string::npos || start == 0)
        return "(no line before " + text + ")";
    const size_t before = report.rfind('\n', start - 1);
    std::string line = report.substr(before == std::string::npos ? 0 : before + 1,
                                     start - (before == std::string::npos ? 0 : before + 1));
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line;
}

TEST_P(GisSystem, WritesTheSystemOfTheFile) {
    const SystemCase& c = GetParam();
    char wkt[64];
    std::snprintf(wkt, sizeof wkt, "POINT (%.15g %.15g)", c.x, c.y);
    // A null srs makes a layer that declares no system, which the cases of --s-srs, of --strict
    // and of the default system need.
    Write("src.gpkg", {{"G5PZG", wkbPoint, {{"ident", OFTString}}, {{{"PZG.1"}, wkt}}, c.srs}});
    std::vector<std::string> args = c.args;
    if (c.mapping) {
        WriteFile(dir.File("map.toml"), c.mapping);
        args.insert(args.begin(), {"--map", "map.toml"});
    }
    ToolResult r = Run("src.gpkg", args);
    EXPECT_EQ(r.status, c.status) << r.err;
    // Parts are looked for in order, each from where the one before it was found, which leaves the
    // system names between them open. Once a part is missing, the position stays npos and the
    // later parts fail too.
    size_t at = r.err.find("swde-export: " + c.note.front());
    for (const std::string& part : c.note) {
        at = at == std::string::npos ? at : r.err.find(part, at);
        EXPECT_NE(at, std::string::npos) << part << "\n" << r.err;
    }
    // The report has the message without the "warning: " prefix, so the text is cut to begin at
    // "layer": "warning: layer 'G5PZG' declares" becomes "layer 'G5PZG' declares".
    const std::string noted = c.note.front().substr(c.note.front().find("layer"));
    EXPECT_TRUE(Contains(Report(), noted)) << Report();
    // A warning under the report's caption of warnings, a note as a line of text of its own.
    const bool warning = c.note.front().rfind("warning: ", 0) == 0;
    // A blank line is expected before a note. The caption is in the report's ISO 8859-2 bytes, and
    // its literal is split after \xBF because the next letter, e, is a hex digit.
    EXPECT_EQ(LineBefore(Report(), noted), warning ? "Ostrze\xBF"
                                                     "enie:"
                                                   : "")
        << Report();
    std::string records = Records();
    if (c.reprojected) {
        EXPECT_TRUE(Contains(records, ZoneSixPoint())) << ZoneSixPoint() << "\n" << records;
    } else {
        char line[96];
        // With x = 6543100 and y = 5712100 this is "  P, G, 5712100,6543100,;": swapped, but not
        // converted.
        std::snprintf(line, sizeof line, "  P, G, %.15g,%.15g,;", c.y, c.x);
        EXPECT_TRUE(Contains(records, line)) << line << "\n" << records;
    }
}

// Its srs stands on the fifth line, which the expected note cites as map.toml:5. The case's layer
// declares EPSG:2180 while its point is in degrees, so the right result shows that the mapping
// outranks the declaration.
const char* const kPzgMap =
    "[[layer]]\nsource = \"G5PZG\"\ncode = \"G5PZG\"\nident = \"ident\"\nsrs = \"EPSG:4326\"\n";

// Systems are named by their code and their name in PROJ's database, which differs between its versions.
INSTANTIATE_TEST_SUITE_P(
    Cases, GisSystem,
    ::testing::Values(SystemCase{"degrees_are_reprojected",
                                 "EPSG:4326",
                                 19.456,
                                 51.759,
                                 {},
                                 nullptr,
                                 {"layer 'G5PZG': reprojected from EPSG:4326 (WGS 84) to EPSG:2177 (",
                                  ") (--coord-sys 2000-6)\n"},
                                 true,
                                 0},
                      SystemCase{"target_srs_of_the_same_system",
                                 "EPSG:4326",
                                 19.456,
                                 51.759,
                                 {"--t-srs", "EPSG:2177"},
                                 nullptr,
                                 {"layer 'G5PZG': reprojected from EPSG:4326 (WGS 84) to EPSG:2177 (",
                                  ") (--t-srs EPSG:2177)\n"},
                                 true,
                                 0},
                      SystemCase{
                          "no_system_is_taken_as_the_files",
                          nullptr,
                          6543100,
                          5712100,
                          {},
                          nullptr,
                          {"warning: layer 'G5PZG' declares no coordinate system: it is taken as EPSG:2177 (",
                           ") of --coord-sys 2000-6 (--s-srs, or srs in the mapping, names its system)\n"},
                          false,
                          0},
                      SystemCase{"no_system_under_strict",
                                 nullptr,
                                 6543100,
                                 5712100,
                                 {"--strict"},
                                 nullptr,
                                 {"warning: layer 'G5PZG' declares no coordinate system"},
                                 false,
                                 3},
                      SystemCase{"source_srs_names_it",
                                 nullptr,
                                 19.456,
                                 51.759,
                                 {"--s-srs", "EPSG:4326"},
                                 nullptr,
                                 {"layer 'G5PZG': reprojected from EPSG:4326 (WGS 84) to EPSG:2177 ("},
                                 true,
                                 0},
                      SystemCase{"mapping_srs_corrects_it",
                                 "EPSG:2180",
                                 19.456,
                                 51.759,
                                 {},
                                 kPzgMap,
                                 {"layer 'G5PZG' declares EPSG:2180 (",
                                  "); it is taken as EPSG:4326 (WGS 84) (srs of map.toml:5)\n",
                                  "layer 'G5PZG': reprojected from EPSG:4326 (WGS 84) to EPSG:2177 ("},
                                 true,
                                 0}),
    CaseName<SystemCase>);

// A system the table of SN codes does not know is a local one: coordinates are written as they are.
TEST_F(GisRun, ALocalSystemTakesCoordinatesAsTheyAre) {
    // The section is added to the end of the copied configuration, and the leading CR LF puts it
    // on a line of its own even if the copy ends without one. The literal is split after \xB3
    // because the following a would count as a hex digit.
    WriteFile(dir.File("swde.ini"), ReadFile(dir.File("swde.ini")) +
                                        "\r\n[COORDINATE SYSTEM]\r\nV=LOKALNY,uk\xB3"
                                        "ad lokalny,lokalny\r\n");
    Write("src.gpkg",
          {{"G5PZG", wkbPoint, {{"ident", OFTString}}, {{{"PZG.1"}, "POINT (19.456 51.759)"}}, "EPSG:4326"}});
    // The arguments are listed in full because Run already passes --coord-sys 2000-6, which this
    // case must replace.
    std::vector<std::string> args = {"-c", "swde.ini", "-o", "out.swd", "--coord-sys", "lokalny", "src.gpkg"};
    ToolResult r = RunTool(dir.Path(), args);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(Contains(r.err,
                         "layer 'G5PZG' is in EPSG:4326 (WGS 84), but the system of --coord-sys lokalny has "
                         "no EPSG code: its coordinates are written as they are"))
        << r.err;
    // Degrees stay degrees; the two numbers merely change places, as they do for any point.
    EXPECT_TRUE(Contains(Records(), "  P, G, 51.759,19.456,;")) << Records();
}

// Reprojected coordinates carry every digit the format writes; --precision keeps the centimetres.
TEST_F(GisRun, PrecisionRoundsReprojectedCoordinates) {
    Write("src.gpkg",
          {{"G5PZG", wkbPoint, {{"ident", OFTString}}, {{{"PZG.1"}, "POINT (19.456 51.759)"}}, "EPSG:4326"}});
    ASSERT_EQ(Run("src.gpkg", {"--precision", "2"}).status, 0);
    std::string expected = ZoneSixPoint();
    // Skips the 8 characters of "  P, G, " and reads up to the comma. The search for that comma
    // starts at 8 too, as the prefix has commas of its own.
    double northing = std::atof(expected.c_str() + 8);
    double easting = std::atof(expected.c_str() + expected.find(',', 8) + 1);
    char line[96];
    // Rounds to hundredths as the option should: 5712100.127 becomes 571210012.7, then 571210013,
    // then 5712100.13. The same %.15g then prints no digits beyond those two.
    std::snprintf(line, sizeof line, "  P, G, %.15g,%.15g,;", std::round(northing * 100) / 100,
                  std::round(easting * 100) / 100);
    EXPECT_TRUE(Contains(Records(), line)) << line << "\n" << Records();
}

} // namespace

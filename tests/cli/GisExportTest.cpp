// End-to-end runs of swde-export over GIS sources that the tests write with GDAL itself: the records of
// a GeoPackage against the expected SWDE file and against the same data as JSON Lines, other formats,
// the options of the GIS reader, and the sources the mapping cannot express.
#include "GisFixture.h"
#include "GisTestLayers.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <vector>

using namespace swdetest;

namespace {

using GisExport = GisRun;

// The same expected file serves the JSON Lines test below and the run without the GIS module at
// the end, so a change to it changes what all three demand. The counts in the summary are checked
// apart from the records: an object lost or a feature skipped shows there first.
TEST_F(GisExport, GeoPackageGivesTheExpectedRecords) {
    Write("layers.gpkg", AllLayers());
    ToolResult r = Run("layers.gpkg");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(Contains(r.err, "11 objects read, 11 exported, 0 rejected, 0 input features skipped"))
        << r.err;
    ExpectGolden("cli/gis/layers.swd");
}

TEST_F(GisExport, TheSameDataAsJsonLinesGiveTheSameFile) {
    WriteFile(dir.File("layers.jsonl"), ReadFile(DataPath("cli/gis/layers.jsonl")));
    ToolResult r = Run("layers.jsonl");
    ASSERT_EQ(r.status, 0) << r.err;
    ExpectGolden("cli/gis/layers.swd");
}

// A Shapefile keeps its encoding in its .cpg file and allows field names of 10 characters, which the
// relation fields of the common codes fit; a CSV file holds its geometry as WKT, longer than an attribute.
TEST_F(GisExport, ShapefileAndCsvSourcesAreReadWithTheirEncodingAndGeometry) {
    // An L_ field holds a list separated by spaces and gives one WL record per entry: "ADR.1
    // ADR.2" becomes two. A G_ field gives a single WG record with the parts of its value
    // separated by commas.
    GisLayer parcels{
        "G5DZE",
        wkbPolygon,
        {{"ident", OFTString}, {"G5NOS", OFTString}, {"L_G5RADR", OFTString}, {"G_G5RKRG", OFTString}},
        {{{"DZ.1", "Łódź", "ADR.1 ADR.2", kGisTestCode},
          "POLYGON ((6543100 5712100,6543100 5712160,6543180 5712160,6543100 5712100))"}}};
    parcels.creationOptions = {"ENCODING=CP1250"};
    Write("shp", {parcels}, "ESRI Shapefile");
    // Proves that the source really is in the encoding asked for, or the test would say nothing
    // about recoding. The literal is split before the "d" because it is a hex digit and would be
    // taken into the escape \xF3.
    ASSERT_TRUE(Contains(ReadFile(dir.File("shp/G5DZE.dbf")), "\xA3\xF3"
                                                              "d\x9F"))
        << "written in Windows-1250";
    ToolResult r = Run("shp/G5DZE.shp");
    ASSERT_EQ(r.status, 0) << r.err;
    // The letter ź is 0x9F in the .dbf file but 0xBC in the record, so bytes copied over
    // unconverted would fail here. The source's third vertex, 6543180 5712160, comes out with its
    // coordinates swapped, and PZ follows at once: the vertex that closes the WKT ring is not
    // written as a point of its own.
    EXPECT_TRUE(Contains(Records(), "  P, G,5712160,6543180,;\n  PZ;\n  GX;\n  D, G5NOS, D,\xA3\xF3"
                                    "d\xBC\n  WL, G5RADR, ADR.1;\n  WL, G5RADR, ADR.2;\n"
                                    "  WG, G5RKRG, PL.PZGiK.1061, P.1061.2015.42;\nX;"))
        << Records();

    // Forty vertices of 16 characters each, comma included, make 640 characters of WKT before the
    // closing vertex. The second coordinate alternates between 5712100 and 5712101, so each vertex
    // differs from its neighbours in both coordinates.
    std::string ring;
    for (int i = 0; i < 40; ++i)
        ring += std::to_string(6543100 + i) + " " + std::to_string(5712100 + (i % 2)) + ",";
    // The geometry is quoted because its commas would otherwise split it into columns. The last
    // vertex repeats the first, as a WKT ring must be closed.
    WriteFile(dir.File("G5DZE.csv"), "WKT,ident,L_G5RADR,G_G5RKRG\n\"POLYGON ((" + ring +
                                         "6543100 5712100))\",DZ.9,ADR.1,PL.1 P.2\n");
    r = Run("G5DZE.csv");
    ASSERT_EQ(r.status, 0) << r.err;
    std::string records = Records();
    EXPECT_TRUE(Contains(
        records, "RO,,G5DZE,DZ.9,,12;\n  GL;\n  K,+;\n  P, G,5712100,6543100,;\n  P, G,5712101,6543101,;"))
        << records;
    // The G_ value "PL.1 P.2" is split at its space into the two parts of one WG record.
    EXPECT_TRUE(Contains(records, "  WL, G5RADR, ADR.1;\n  WG, G5RKRG, PL.1, P.2;\n")) << records;
}

// The formats of one layer each give the records a GeoPackage gives. A FlatGeobuf file with a spatial
// index holds its features in the index's order, so the file is written without one.
TEST_F(GisExport, GeoJsonAndFlatGeobufGiveWhatAGeoPackageGives) {
    // The GeoPackage's output is the reference here instead of a stored file, so the test demands
    // equality between formats and not any particular content. It is kept in a string before the
    // loop runs the tool again.
    Write("pzg.gpkg", {Points()});
    ASSERT_EQ(Run("pzg.gpkg").status, 0);
    std::string expected = Output();
    GisLayer points = Points();
    // SPATIAL_INDEX is an option of the FlatGeobuf driver, so the changed copy goes to that driver
    // alone and GeoJSON gets a plain Points().
    points.creationOptions = {"SPATIAL_INDEX=NO"};
    for (auto [name, driver] :
         {std::pair{"G5PZG.geojson", "GeoJSON"}, std::pair{"G5PZG.fgb", "FlatGeobuf"}}) {
        // Both names are deduced as const char*, so the driver is made a std::string first; a bare
        // == would compare pointers.
        Write(name, {std::string(driver) == "FlatGeobuf" ? points : Points()}, driver);
        ToolResult r = Run(name);
        ASSERT_EQ(r.status, 0) << name << "\n" << r.err;
        EXPECT_EQ(Output(), expected) << name << "\n" << Diff(expected, Output());
    }
}

struct OptionCase {
    // Names the case in the test's name and, through PrintTo, in failure messages.
    const char* name;
    std::vector<std::string> args;
    std::vector<std::string> present; // parts of the SO section, in this order
    // Looked for in the whole section, whatever the position of the parts in present.
    std::vector<std::string> absent;
};

// GoogleTest finds this overload through the parameter's namespace and prints the name with it;
// without it a failure would show the raw bytes of the struct. The other parameter types below
// have one for the same reason.
void PrintTo(const OptionCase& c, std::ostream* os) {
    *os << c.name;
}

// Joining the plain fixture with WithParamInterface gives parameterised tests the same helpers as
// the TEST_F tests.
class GisExportOption : public GisExport, public ::testing::WithParamInterface<OptionCase> {};

TEST_P(GisExportOption, ShapesWhatIsRead) {
    const OptionCase& c = GetParam();
    Write("layers.gpkg", AllLayers());
    ToolResult r = Run("layers.gpkg", c.args);
    ASSERT_EQ(r.status, 0) << r.err;
    std::string records = Records();
    // Each search starts where the last match ended, which is what checks the order: ADR.2 found
    // only before ADR.1 would fail. A missing part leaves the position as it is, so the parts
    // after it are still checked and reported.
    size_t at = 0;
    for (const std::string& part : c.present) {
        size_t found = records.find(part, at);
        EXPECT_NE(found, std::string::npos) << part << "\n" << records;
        at = found == std::string::npos ? at : found + part.size();
    }
    for (const std::string& part : c.absent)
        EXPECT_FALSE(Contains(records, part)) << part << "\n" << records;
}

// Without --layer the --where filter applies across layers: its one condition picks DZ.3 from one
// and PZG.2 from another, and the layers where nothing matches add no records. The renamed
// identifier must not come back as an attribute, hence the absent "D, G5IDB". The case of ignored
// fields gives a whole object up to its X; as one string, so nothing can slip in between the
// records.
INSTANTIATE_TEST_SUITE_P(
    Options, GisExportOption,
    ::testing::Values(
        OptionCase{"layers_in_the_order_given",
                   {"--layer", "G5ADR", "--layer", "G5PZG"},
                   {"RD,,G5ADR,ADR.1", "RD,,G5ADR,ADR.2", "RP,,G5PZG,PZG.1"},
                   {"G5DZE", "G5LIN", "G5BUD"}},
        OptionCase{"where_filters_the_features",
                   {"--where", "ident IN ('DZ.3', 'PZG.2')"},
                   {"RO,,G5DZE,DZ.3", "RP,,G5PZG,PZG.2"},
                   {"DZ.1", "PZG.1", "G5ADR", "G5BUD"}},
        OptionCase{"no_swap_keeps_the_source_order",
                   {"--no-swap-xy", "--layer", "G5PZG"},
                   {"  P, G, 6543100,5712100,187.25;"},
                   {"5712100,6543100"}},
        OptionCase{"renamed_ident_field",
                   {"--ident-field", "G5IDB", "--layer", "budynki"},
                   {"RO,,G5BUD,106101_1.0003.12_BUD,,12;"},
                   {"D, G5IDB"}},
        OptionCase{
            "ignored_fields",
            {"--ignore-field", "G5NRP", "--ignore-field", "G_G5RKRG", "--layer", "G5PZG"},
            {"RP,,G5PZG,PZG.1,,12;\n  P, G, 5712100,6543100,187.25;\n  D, G5ZRD, D,1\n  D, G5STB, D,1\n"
             "  D, G5DTW, D,2015.03.02-08:00:00\nX;"},
            {"G5NRP", "WG,"}}),
    CaseName<OptionCase>);

// Each source the mapping cannot express: the run ends naming the layer and the feature, or with
// --skip-failures the feature is reported and skipped and the others are written.
struct FailureCase {
    const char* name;
    // Three features with the identifiers A.1 to A.3, of which only the second cannot be
    // expressed. The good ones on both sides show that skipping neither loses what came before nor
    // stops what comes after.
    GisLayer layer;
    const char* message; // after "src.gpkg: layer '<name>', feature 2: "
};

void PrintTo(const FailureCase& c, std::ostream* os) {
    *os << c.name;
}

class GisExportFailure : public GisExport, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(GisExportFailure, NamesTheLayerAndTheFeature) {
    const FailureCase& c = GetParam();
    Write("src.gpkg", {c.layer});
    std::string expected = "src.gpkg: layer '" + c.layer.name + "', feature 2: " + c.message;
    // Without --skip-failures one bad feature fails the whole run, although A.1 before it could be
    // written.
    ToolResult r = Run("src.gpkg");
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_TRUE(Contains(r.err, "swde-export: error: " + expected)) << r.err;
    EXPECT_TRUE(Contains(r.err, "; no SWDE file written (--skip-failures skips such features)")) << r.err;
    // The report is compared by the first 60 characters only. For layer G5PZG the source, layer
    // and feature take 36 of them, which leaves 24 for the start of the message; a longer layer
    // name leaves fewer.
    EXPECT_TRUE(Contains(Report(), expected.substr(0, 60))) << Report();
    // Has to come before the second run, which does write records.
    EXPECT_FALSE(FileExists(dir.File("out.swd")));
    r = Run("src.gpkg", {"--skip-failures"});
    // Status 3 means that output was written but something was left out; rejected objects give the
    // same status in a later test.
    EXPECT_EQ(r.status, 3) << r.err;
    EXPECT_TRUE(Contains(r.err, "swde-export: " + expected)) << r.err;
    EXPECT_TRUE(Contains(r.err, " (feature skipped)\n")) << r.err;
    // A skipped feature does not count as an object read: of three features two are read and one
    // is skipped, and none is rejected.
    EXPECT_TRUE(Contains(r.err, "2 objects read, 2 exported, 0 rejected, 1 input feature skipped")) << r.err;
    EXPECT_TRUE(Contains(Records(), ",A.1,,12;") && Contains(Records(), ",A.3,,12;")) << Records();
}

// Builds the layer for a failure case: the good value in A.1 and A.3, the bad one in A.2, with
// geometries to match. Cases about attributes leave both WKT arguments null and use wkbNone.
GisLayer OneBad(const char* name, OGRwkbGeometryType type, GisField field, const char* good, const char* bad,
                const char* goodWkt = nullptr, const char* badWkt = nullptr) {
    return {name,
            type,
            {{"ident", OFTString}, field},
            {{{"A.1", good}, goodWkt}, {{"A.2", bad}, badWkt}, {{"A.3", good}, goodWkt}}};
}

// Layers that mix geometry types are declared wkbUnknown, which lets one layer hold both a point
// and a collection. 9007199254740993 is 2^53 + 1, the first whole number a double cannot hold; it
// would be rounded to 9007199254740992. In the binary case the good value is null, so a binary
// field does no harm until a feature has a value in it. The last layer's name is no object code,
// so each feature must bring its own in appCode.
INSTANTIATE_TEST_SUITE_P(
    Cases, GisExportFailure,
    ::testing::Values(
        FailureCase{"geometry_collection",
                    OneBad("G5PZG", wkbUnknown, {"G5NRP", OFTString}, "1", "2", "POINT (1 2)",
                           "GEOMETRYCOLLECTION (POINT (1 2),POINT (3 4))"),
                    "geometry: a GEOMETRYCOLLECTION cannot be written as one object"},
        FailureCase{"multi_part_line",
                    OneBad("G5LIN", wkbUnknown, {"G5NAZ", OFTString}, "1", "2", "LINESTRING (1 2,3 4)",
                           "MULTILINESTRING ((1 2,3 4),(5 6,7 8))"),
                    "geometry: a MULTILINESTRING of 2 parts cannot be written as one object"},
        FailureCase{"text_outside_windows_1250",
                    OneBad("G5ADR", wkbNone, {"G5MSC", OFTString}, "Łódź", "Київ"),
                    "field 'G5MSC': character 'К' (U+041A) at position 1 cannot be written in Windows-1250"},
        FailureCase{"integer_too_large",
                    OneBad("G5PZG", wkbNone, {"G5ZRD", OFTInteger64}, "1", "9007199254740993"),
                    "field 'G5ZRD': the integer 9007199254740993 is too large to be written exactly"},
        FailureCase{
            "binary_field", OneBad("G5PZG", wkbNone, {"G5NRP", OFTBinary}, nullptr, "0102"),
            "field 'G5NRP' of type Binary cannot be written as an attribute (--ignore-field G5NRP leaves it "
            "out)"},
        FailureCase{"null_code_field",
                    {"punkty_graniczne",
                     wkbNone,
                     {{"ident", OFTString}, {"appCode", OFTString}},
                     {{{"A.1", "G5PZG"}}, {{"A.2", nullptr}}, {{"A.3", "G5PZG"}}}},
                    "field 'appCode' is null; every object needs its code"}),
    CaseName<FailureCase>);

// Only what is exported is read: a field no conversion writes may hold any text; a relation the object's
// conversion lacks is warned of, as for any object, and texts are transliterated on request.
TEST_F(GisExport, OnlyExportedFieldsAreReadAndTransliteratedOnRequest) {
    // The Cyrillic text stands in a field that is not exported and in a relation the object lacks.
    // Were either one converted, the run without --transliterate would have more than G5MSC to
    // complain of, and the count of transliterated texts would not be 1.
    Write("src.gpkg",
          {{"G5ADR",
            wkbNone,
            {{"ident", OFTString}, {"G5MSC", OFTString}, {"uwagi", OFTString}, {"L_G5RXYZ", OFTString}},
            {{{"ADR.1", "„Łódź”", "Київ", "Київ"}}}}});
    ToolResult r = Run("src.gpkg", {"--transliterate"});
    ASSERT_EQ(r.status, 0) << r.err;
    // The opening quotation mark „ becomes two commas, so three commas follow the D: the separator
    // and those two. The closing mark becomes a plain ". Polish letters keep their own bytes,
    // since only characters that cannot be written are replaced.
    EXPECT_TRUE(Contains(Records(), "  D, G5MSC, D,,,\xA3\xF3"
                                    "d\xBC\"\n"))
        << Records();
    EXPECT_TRUE(Contains(r.err,
                         "swde-export: warning: G5ADR: relation G5RXYZ is not one of the object's in the "
                         "configuration (left out)\n"))
        << r.err;
    // Texts are counted, not characters: both quotation marks of the one value make 1.
    EXPECT_TRUE(Contains(r.err, "swde-export: 1 text transliterated to ASCII (--transliterate)\n")) << r.err;
    // The same source without the option must fail at the first character of that value, which
    // shows that the success above came from the option. Positions count from 1.
    r = Run("src.gpkg");
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_TRUE(Contains(r.err, "field 'G5MSC': character '„' (U+201E) at position 1 cannot be written"))
        << r.err;
}

// Rejection differs from the failures above: the feature can be read, but its object is refused,
// so no option is needed for the run to go on. "Brak informacji" is Polish for "no information".
// One feature is checked in the error output and the other in the report, each with its own
// number, and the addresses of the next layer are still written.
TEST_F(GisExport, RejectedObjectsAreReportedWithTheirLayerAndFeature) {
    Write("src.gpkg", {{"G5XYZ", wkbNone, {{"ident", OFTString}}, {{{"X.1"}}, {{"X.2"}}}}, Addresses()});
    ToolResult r = Run("src.gpkg");
    EXPECT_EQ(r.status, 3) << r.err;
    EXPECT_TRUE(
        Contains(r.err, "src.gpkg: layer 'G5XYZ', feature 2: object G5XYZ X.2 rejected: Brak informacji"))
        << r.err;
    EXPECT_TRUE(Contains(Report(), "src.gpkg: layer 'G5XYZ', feature 1: object G5XYZ X.1")) << Report();
    EXPECT_TRUE(Contains(Records(), "RD,,G5ADR,ADR.2")) << Records();
}

struct OpenCase {
    const char* name;
    // The last entry is the input and those before it are options; the test splits them, so the
    // list must not be empty.
    std::vector<std::string> args;
    const char* message;
};

void PrintTo(const OpenCase& c, std::ostream* os) {
    *os << c.name;
}

class GisExportOpen : public GisExport, public ::testing::WithParamInterface<OpenCase> {};

// Problems of the source as a whole end the run before any object is read.
TEST_P(GisExportOpen, EndsTheRunBeforeAnyObject) {
    Write("src.gpkg", {{"G5PZG", wkbPoint, {}, {{{}, "POINT (1 2)"}}, "EPSG:2177"}, Addresses()});
    // Sixty-four bell characters, which carry no signature of a GIS format.
    WriteFile(dir.File("noise.dat"), std::string(64, '\x07'));
    ToolResult r = Run(GetParam().args.back(),
                       std::vector<std::string>(GetParam().args.begin(), GetParam().args.end() - 1));
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_TRUE(Contains(r.err, std::string("swde-export: error: ") + GetParam().message)) << r.err;
    EXPECT_TRUE(Contains(r.err, "no SWDE file written")) << r.err;
    EXPECT_TRUE(Contains(r.err, "0 objects read")) << r.err;
    EXPECT_FALSE(FileExists(dir.File("out.swd")));
}

// PG: is the prefix of GDAL's PostgreSQL driver. A host that starts with a slash is a directory of
// local sockets, so the connection fails without any network traffic.
INSTANTIATE_TEST_SUITE_P(
    Cases, GisExportOpen,
    ::testing::Values(OpenCase{"not_a_gis_source", {"noise.dat"}, "cannot open noise.dat as a GIS source:"},
                      OpenCase{
                          "connection_without_a_server",
                          {"PG:dbname=ewid host=/nonexistent/socket user=ewid"},
                          "cannot open PG:dbname=ewid host=/nonexistent/socket user=ewid as a GIS source"}),
    CaseName<OpenCase>);

// The password is quoted and contains a space, so the mask has to reach the closing quote; one
// that stopped at the space would leave the second word visible before user=. The report is
// searched as well as the error output.
TEST_F(GisExport, ConnectionPasswordsAreNeverShown) {
    ToolResult r = Run("PG:dbname=ewid host=/nonexistent/socket password='tajne hasło' user=ewid");
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_TRUE(Contains(r.err, "PG:dbname=ewid host=/nonexistent/socket password=*** user=ewid")) << r.err;
    EXPECT_FALSE(Contains(r.err + Report(), "tajne")) << r.err;
}

// Objects without warnings, which would break the bar with their lines.
TEST_F(GisExport, ProgressIsShownAsGdalsToolsShowIt) {
    Write("layers.gpkg", AllLayers());
    ToolResult r = Run("layers.gpkg", {"--progress", "--layer", "G5ADR"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(Contains(r.err, "0...10...20...30...40...50...60...70...80...90...100 - done.\n")) << r.err;
    // With -q the error output must be entirely empty, so quiet wins over --progress.
    r = Run("layers.gpkg", {"--progress", "-q"});
    EXPECT_EQ(r.err, "");
    WriteFile(dir.File("layers.jsonl"),
              "{\"appCode\": \"G5ADR\", \"ident\": \"ADR.1\", \"attrs\": [{\"name\": "
              "\"G5MSC\", \"text\": \"Łódź\"}, {\"name\": \"G5ULC\", \"text\": \"Długa\"}, "
              "{\"name\": \"G5NRA\", \"text\": \"7\"}]}\n");
    r = Run("layers.jsonl", {"--progress"});
    EXPECT_TRUE(Contains(r.err, "0...10...20...30...40...50...60...70...80...90...100 - done.\n"))
        << "a JSON Lines file knows its size too\n"
        << r.err;
}

struct FormatCase {
    const char* name;
    std::vector<std::string> args;
    // 0 for a complete run, 1 when the source cannot be opened, 2 when the options are wrong or
    // contradict the input.
    int status;
    const char* message;
};

void PrintTo(const FormatCase& c, std::ostream* os) {
    *os << c.name;
}

class GisExportFormat : public GisExport, public ::testing::WithParamInterface<FormatCase> {};

// JSON Lines stay the format of .jsonl, .ndjson and standard input; --input-format overrides the guess.
TEST_P(GisExportFormat, FollowsTheNameOrTheOption) {
    const FormatCase& c = GetParam();
    const std::string json = "{\"appCode\": \"G5ADR\", \"ident\": \"ADR.1\"}\n";
    // All three files hold the same line, so only the name or the option can decide how it is
    // read. The capitals in NDJSON check that the case of the extension does not matter.
    for (const char* name : {"in.jsonl", "in.NDJSON", "in.txt"})
        WriteFile(dir.File(name), json);
    Write("src.gpkg", {Addresses()});
    ToolResult r = Run(c.args.back(), std::vector<std::string>(c.args.begin(), c.args.end() - 1));
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_TRUE(Contains(r.err, c.message)) << r.err;
}

// The summary tells which reader ran: it speaks of "input lines" for JSON Lines and of "input
// features" for GIS sources. An option GDAL does not know is passed on as a note and leaves the
// status at 0, while an --oo without a value is refused by the tool itself with status 2.
INSTANTIATE_TEST_SUITE_P(
    Cases, GisExportFormat,
    ::testing::Values(
        FormatCase{"jsonl_by_name", {"in.jsonl"}, 0, "1 object read, 1 exported, 0 rejected, 0 input lines"},
        FormatCase{"ndjson_by_name", {"in.NDJSON"}, 0, "0 input lines skipped"},
        FormatCase{"other_names_are_gis_sources", {"in.txt"}, 1, "cannot open in.txt as a GIS source"},
        FormatCase{
            "option_overrides_the_name", {"--input-format", "jsonl", "in.txt"}, 0, "0 input lines skipped"},
        FormatCase{"option_reads_jsonl_names_as_gis",
                   {"--input-format", "gis", "in.jsonl"},
                   1,
                   "cannot open in.jsonl as a GIS source"},
        FormatCase{"gis_option_for_json_lines",
                   {"--layer", "G5ADR", "in.jsonl"},
                   2,
                   "--layer: applies to GIS sources, but INPUT is read as JSON Lines"},
        FormatCase{"standard_input_is_json_lines_only",
                   {"--input-format", "gis", "-"},
                   2,
                   "standard input is read as JSON Lines only"},
        FormatCase{"open_option_needs_a_value",
                   {"--oo", "LIST_ALL_TABLES", "src.gpkg"},
                   2,
                   "--oo 'LIST_ALL_TABLES': expected NAME=VALUE"},
        FormatCase{"unknown_target_srs", {"--t-srs", "EPSG:99999", "src.gpkg"}, 2, "--t-srs 'EPSG:99999': "},
        FormatCase{
            "open_options_reach_the_driver", {"--oo", "LIST_ALL_TABLES=NO", "src.gpkg"}, 0, "2 objects read"},
        FormatCase{"warnings_of_gdal_are_notes",
                   {"--oo", "NO_SUCH_OPTION=1", "src.gpkg"},
                   0,
                   "swde-export: GDAL: driver GPKG does not support open option NO_SUCH_OPTION\n"}),
    CaseName<FormatCase>);

} // namespace

namespace {

// A copy of the tool without its GIS module still reads JSON Lines, and a GIS source ends the run with
// the reason rather than a loader's failure at the start.
TEST_F(GisExport, WithoutItsGisModuleTheToolStillReadsJsonLines) {
    namespace fs = std::filesystem;
    fs::path tool = SWDE_EXPORT_TOOL;
    // The module is looked for beside the tool. If it is not there, the reader is part of the
    // executable and there is nothing to take away, so the test is skipped.
    if (!fs::exists(tool.parent_path() / "swde-export-gis.so"))
        GTEST_SKIP() << "the GIS reader is linked into this swde-export";
    fs::create_directory(dir.File("alone"));
    // Only the executable is copied, into a directory of its own, so that no module lies beside
    // it.
    fs::copy_file(tool, dir.File("alone/swde-export"));
    Write("layers.gpkg", AllLayers());
    WriteFile(dir.File("layers.jsonl"), ReadFile(DataPath("cli/gis/layers.jsonl")));
    // Runs the copy through the shell from the test's directory, which is why the configuration,
    // input and output have relative names. The timestamp is fixed because the output is compared
    // with a stored file, which the current time would make differ on each run.
    auto run = [&](const char* input) {
        std::string command = "cd '" + dir.Path() +
                              "' && alone/swde-export -c swde.ini -o out.swd --coord-sys " +
                              "2000-6 --timestamp 2015-03-07T09:05:03 " + input + " 2> err.txt";
        int status = std::system(command.c_str());
        // std::system returns a wait status, not an exit code. A run ended by a signal gives -1,
        // which matches neither expected status.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    EXPECT_EQ(run("layers.jsonl"), 0) << ReadFile(dir.File("err.txt"));
    ExpectGolden("cli/gis/layers.swd");
    // Status 1 with the tool's own message shows that the program started and noticed the missing
    // module itself. err.txt is written anew by each run, so it is read only after this one.
    EXPECT_EQ(run("layers.gpkg"), 1);
    std::string err = ReadFile(dir.File("err.txt"));
    EXPECT_TRUE(
        Contains(err, "swde-export: error: the GIS reader of this swde-export is missing (looked for "))
        << err;
    EXPECT_TRUE(Contains(err, "; no SWDE file written")) << err;
}

} // namespace

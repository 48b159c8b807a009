// Writing SWDE files through the driver as ogr2ogr does (GDAL's own conversion, in the test program):
// the files swde-export writes from the same GIS data, the mistakes of the options and layers, rejected
// features, and a file written only when it is complete.
#include "GdalTestSupport.h"
#include "GisTestLayers.h"
#include "TestSupport.h"
#include "WorkedExample.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace swdetest;

namespace {

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// The file with the records of its SO section in sorted order (the checksum line left out).
std::string SortedRecords(const std::string& file) {
    size_t start = file.find("\r\nSO;\r\n"), end = file.rfind("SX;");
    if (start == std::string::npos || end == std::string::npos || end < start)
        return file;
    std::vector<std::string> records;
    for (size_t at = start + 8; at < end;) {
        size_t close = file.find("\r\nX;\r\n", at);
        if (close == std::string::npos || close > end)
            break;
        records.push_back(file.substr(at, close + 7 - at));
        at = close + 7;
    }
    std::sort(records.begin(), records.end());
    std::string out = file.substr(0, start + 8);
    for (const std::string& record : records)
        out += record;
    return out;
}

class SwdeWrite : public ::testing::Test {
protected:
    SwdeWrite() {
        RegisterGdalWithSwde();
        WriteFile(dir.File("swde.ini"), ReadFile(DataPath("cli/gis/swde.ini")));
        WriteFile(dir.File("swde-id.ini"), ReadFile(DataPath("cli/swde-id.ini")));
    }
    void Source(const std::vector<GisLayer>& layers, const char* name = "src.gpkg") {
        ASSERT_EQ(WriteGisSource(dir.File(name), "GPKG", layers), "");
    }
    /// ogr2ogr -f SWDE out.swd src.gpkg with `extra` and the base options (an option's first value holds).
    bool Write(std::vector<std::string> extra = {}, const char* source = "src.gpkg") {
        std::vector<std::string> args = {"-f", "SWDE"};
        args.insert(args.end(), extra.begin(), extra.end());
        for (std::string option : {"CONFIG=" + dir.File("swde.ini"), std::string("COORD_SYS=2000-6"),
                                   std::string("TIMESTAMP=2015-03-07T09:05:03")})
            args.insert(args.end(), {"-dsco", option});
        return Translate(dir.File("out.swd"), dir.File(source), args, &errors);
    }
    std::string Output() const { return ReadFile(dir.File("out.swd")); }

    ScratchDir dir;
    std::string errors;
};

// The records, the sections and their order: what swde-export writes from the same GeoPackage.
TEST_F(SwdeWrite, AGeoPackageGivesTheFileSwdeExportWritesFromIt) {
    Source(AllLayers());
    ASSERT_TRUE(Write()) << errors;
    std::string expected = ReadFile(DataPath("cli/gis/layers.swd"));
    EXPECT_EQ(Output(), expected) << Diff(expected, Output());
    EXPECT_TRUE(Contains(ReadFile(dir.File("out.swd.log")), "2015-03-07")) << "the report has its banner";
}

// Without TIMESTAMP, SOURCE_DATE_EPOCH fixes the clock as it does for swde-export (reproducible builds);
// a value that is not a number of seconds is refused before anything is written.
TEST_F(SwdeWrite, SourceDateEpochFixesTheClockWithoutTimestamp) {
    Source({Points()});
    const std::vector<std::string> args = {
        "-f", "SWDE", "-dsco", "CONFIG=" + dir.File("swde.ini"), "-dsco", "COORD_SYS=2000-6"};
    CPLSetConfigOption("SOURCE_DATE_EPOCH", "1425719103");
    const bool written = Translate(dir.File("out.swd"), dir.File("src.gpkg"), args, &errors);
    CPLSetConfigOption("SOURCE_DATE_EPOCH", "yesterday");
    const bool refused = !Translate(dir.File("other.swd"), dir.File("src.gpkg"), args, &errors);
    CPLSetConfigOption("SOURCE_DATE_EPOCH", nullptr);
    ASSERT_TRUE(written) << errors;
    EXPECT_TRUE(Contains(Output(), "NS, DN, 2015-03-07\r\n")) << Output();
    EXPECT_TRUE(Contains(Output(), "NU, HR, 09:05:03\r\n")) << Output();
    EXPECT_TRUE(refused);
    EXPECT_TRUE(Contains(errors, "SOURCE_DATE_EPOCH 'yesterday'")) << errors;
}

// The mapping reads one source layer for two codes: swde-export writes the objects of each [[layer]]
// table in turn, the driver those of each feature.
TEST_F(SwdeWrite, TheWorkedExampleGoesThroughItsMapping) {
    WriteFile(dir.File("swde.ini"), ReadFile(DataPath("cli/gis/worked/swde.ini")));
    WriteFile(dir.File("mapping.toml"), ReadFile(DataPath("cli/gis/worked/mapping.toml")));
    Source(WorkedExampleLayers());
    ASSERT_TRUE(Write({"-dsco", "MAP=" + dir.File("mapping.toml")})) << errors;
    std::string expected = SortedRecords(ReadFile(DataPath("cli/gis/worked/precinct.swd")));
    EXPECT_EQ(SortedRecords(Output()), expected) << Diff(expected, SortedRecords(Output()));
}

struct MistakeCase {
    const char* name;
    std::vector<std::string> options;
    const char* message;
};
void PrintTo(const MistakeCase& c, std::ostream* os) {
    *os << c.name;
}

const MistakeCase kMistakes[] = {
    {"NoCoordinateSystem",
     {"-dsco", "COORD_SYS="},
     "the creation options CONFIG (the INI configuration) and COORD_SYS"},
    {"UnknownCoordinateSystem", {"-dsco", "COORD_SYS=2000-9"}, "has no coordinate system named '2000-9'"},
    {"BadTimestamp",
     {"-dsco", "TIMESTAMP=2015-03-07"},
     "TIMESTAMP '2015-03-07': expected YYYY-MM-DDTHH:MM:SS"},
    {"BadLineEnds", {"-dsco", "EOL=CR"}, "EOL 'CR': expected CRLF or LF"},
    {"MissingMapping", {"-dsco", "MAP=nowhere.toml"}, "nowhere.toml"},
    {"DescriptiveTypeWithGeometry",
     {"-nln", "G5ADR"},
     "object type G5ADR is of base type RD, which cannot hold a 3D Point (ogr2ogr -nlt NONE"},
    {"PointsForAreas",
     {"-nln", "G5DZE"},
     "object type G5DZE is of base type RO, which cannot hold a 3D Point"},
};

class SwdeWriteMistake : public SwdeWrite, public ::testing::WithParamInterface<MistakeCase> {};

TEST_P(SwdeWriteMistake, IsACplErrorAndWritesNothing) {
    Source({Points()});
    WriteFile(dir.File("out.swd"), "an older file");
    EXPECT_FALSE(Write(GetParam().options));
    EXPECT_TRUE(Contains(errors, GetParam().message)) << errors;
    EXPECT_EQ(Output(), "an older file");
}

INSTANTIATE_TEST_SUITE_P(Options, SwdeWriteMistake, ::testing::ValuesIn(kMistakes), CaseName<MistakeCase>);

// A text the file cannot hold (a typographic quote) rejects its feature, named by its layer and id; the
// other features are written.
TEST_F(SwdeWrite, ARejectedFeatureIsACplErrorNamingIt) {
    GisLayer lines = Lines();
    lines.features[1].values[1] = "„Ścieżka”";
    Source({lines});
    EXPECT_FALSE(Write({"-skipfailures"}));
    EXPECT_TRUE(Contains(errors, "layer 'G5LIN', feature 2: field 'G5NAZ'")) << errors;
    EXPECT_TRUE(Contains(Output(), "LIN.1")) << Output();
    EXPECT_FALSE(Contains(Output(), "LIN.2")) << Output();

    ASSERT_TRUE(Write({"-dsco", "TRANSLITERATE=YES"})) << errors;
    EXPECT_TRUE(Contains(Output(), "D, G5NAZ, D,,,\xA6"
                                   "cie\xBF"
                                   "ka\""))
        << Output();
}

// The file is written under a temporary name and moved into place when it is complete: an export that
// gives no object leaves the older file as it was.
TEST_F(SwdeWrite, AnExportWithoutAnyObjectLeavesTheOlderFile) {
    GisLayer lines = Lines();
    for (GisFeature& feature : lines.features)
        feature.values[1] = "„”";
    Source({lines});
    WriteFile(dir.File("out.swd"), "an older file");
    EXPECT_FALSE(Write({"-skipfailures"}));
    EXPECT_TRUE(Contains(errors, "no object was exported (2 rejected); no SWDE file written")) << errors;
    EXPECT_EQ(Output(), "an older file");
}

// swde-export reads no layer the mapping leaves out and no QGIS style table; the driver writes none of
// their features and says so.
TEST_F(SwdeWrite, LayersTheMappingLeavesOutAreNotWritten) {
    WriteFile(dir.File("mapping.toml"),
              "[[layer]]\nsource = \"G5PZG\"\ncode = \"G5PZG\"\nident = \"ident\"\n");
    Source({Points(), Lines()});
    ASSERT_TRUE(Write({"-dsco", "MAP=" + dir.File("mapping.toml")})) << errors;
    EXPECT_TRUE(Contains(errors, "layer 'G5LIN' is not in the mapping")) << errors;
    EXPECT_TRUE(Contains(Output(), "RP,,G5PZG,PZG.1,,12;")) << Output();
    EXPECT_FALSE(Contains(Output(), "G5LIN")) << Output();
}

} // namespace

// Coordinates carried to all their digits by a reprojection are written rounded to PRECISION decimals.
TEST_F(SwdeWrite, PrecisionRoundsTheCoordinatesWritten) {
    GisLayer points = Points();
    points.features[0].wkt = "POINT Z (6543100.004999 5712100.125001 187.25)";
    Source({points});
    ASSERT_TRUE(Write()) << errors;
    EXPECT_TRUE(Contains(Output(), "P, G, 5712100.125001,6543100.004999,187.25;")) << Output();
    ASSERT_TRUE(Write({"-dsco", "PRECISION=2"})) << errors;
    EXPECT_TRUE(Contains(Output(), "P, G, 5712100.13,6543100,187.25;")) << Output();
}

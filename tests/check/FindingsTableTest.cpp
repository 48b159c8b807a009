// The checks a registry office applies on receipt, one small file each: the records of a case go into
// a file whose header sections declare everything they use, in PL-2000 zone 6, and the check must give
// exactly the case's findings, with their codes and lines. Arcs are judged as arcs: the cases whose
// chords alone would give another answer say so.
#include "CheckFixture.h"
#include "SwdeChecker.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

// Ends with the SO section still open; the tests add the records and the closing SX. A code used
// by a record must be declared here, or the check would have more to report than the case expects.
const char* const kHead = "SWDE.w.2.00.(C) GUGiK 2000;\n"
                          "\n"
                          "SN;\n"
                          "  NS, UX, 2000/18\n"
                          "  NS, OS, układ 2000 strefa 6\n"
                          "SX;\n"
                          "\n"
                          "SP;\n"
                          "  B, G5IDD, ZN,;\n"
                          "  W, G5RDZE;\n"
                          "  W, G5RKRG;\n"
                          "SX;\n"
                          "\n"
                          "ST;\n"
                          "TD, G5DZE, RO;\n"
                          "  TP, G5IDD;\n"
                          "  WR, G5RKRG;\n"
                          "X;\n"
                          "TD, G5KLU, RD;\n"
                          "  WR, G5RDZE;\n"
                          "X;\n"
                          "TD, G5PZG, RP;\n"
                          "X;\n"
                          "SX;\n"
                          "\n"
                          "SO;\n";
constexpr size_t kFirstRecordLine = 27;

/// A point of a contour in metres from the corner 5712100, 6543100, and the arc line after it, if any.
struct Pt {
    // x is the northing and y the easting, the order in which Contour writes them.
    double x, y;
    // Describes the piece from this point to the next, or from the last point back to the first.
    // With "OAM, -10" from (0, 10) to (10, 10) the centre lies sqrt(100 - 25) = 8.66 below the
    // chord, so the arc peaks at y = 10 - 8.66 + 10 = 11.34. There it meets the edge from (5, 11)
    // to (5, 12), which the chord at y = 10 misses.
    const char* arc = nullptr;
};

std::string Coord(double base, double offset) {
    std::ostringstream out;
    // The default of 6 significant digits would turn 5712100.5 into 5.7121e+06 and lose the
    // offset.
    out.precision(15);
    out << base + offset;
    return out.str();
}

// Expected line numbers rest on this layout: GL, K, one line a point, one more for an arc, PZ and
// GX. A square takes 8 lines, so in a Parcel its GL is at +1, its third point at +5 and a second
// contour at +9. With the two arc lines and five points of kArched, the second contour moves to
// +12.
std::string Contour(const char* kind, const std::vector<Pt>& points) {
    std::string out = std::string("  GL;\n  K,") + kind + ";\n";
    for (const Pt& p : points) {
        out += "  P, G," + Coord(5712100, p.x) + "," + Coord(6543100, p.y) + ",;\n";
        if (p.arc)
            out += std::string("  ") + p.arc + ";\n";
    }
    return out + "  PZ;\n  GX;\n";
}

// rels must be whole lines with their own line ends, since they go in unchanged between the
// contours and the closing X. After one square the first of them is at +9, and the next record
// starts at +10 when there are none.
std::string Parcel(const char* ident, const std::string& contours, const std::string& rels = "") {
    return std::string("RO,,G5DZE,") + ident + ",,12;\n" + contours + rels + "X;\n";
}

// The first point is not repeated at the end, as PZ closes the contour; a repeated one gives the
// repeated-vertex warning.
const std::vector<Pt> kSquare = {{0, 0}, {0, 10}, {10, 10}, {10, 0}};
// The same square whose upper edge bulges out as an arc through (5, 15): its centre is (5, 10).
const std::vector<Pt> kArched = {{0, 0}, {0, 10, "OAM, -5"}, {5, 15, "OAM, -5"}, {10, 10}, {10, 0}};

struct FindingCase {
    // Becomes part of the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    const char* name;
    std::string records;
    std::string expected; // "+N severity code: text" a line, N counted from the first record's line
};

// GoogleTest finds this by the namespace of FindingCase; without it a failure would show the raw
// bytes of the struct.
void PrintTo(const FindingCase& c, std::ostream* os) {
    *os << c.name;
}

// clang-format off
const FindingCase kCases[] = {
    {"Valid", Parcel("DZ.1", Contour("+", kSquare)), ""},
    // Errors.
    {"DuplicateIdentifiers", Parcel("DZ.1", Contour("+", kSquare)) + Parcel("DZ.1", Contour("+", kSquare)),
     "+10 error duplicate-identifier: record of object type G5DZE repeats the identifiers \"DZ.1\", \"\" of line 27\n"},
    {"LocalRelationWithoutTarget",
     Parcel("DZ.1", Contour("+", kSquare)) + "RD,,G5KLU,KLU.1,,12;\n  WL, G5RDZE, DZ.9;\nX;\n",
     "+11 error missing-target: relation G5RDZE points at \"DZ.9\", the identifier of no record in the file\n"},
    {"GlobalRelationWithEmptyPart", Parcel("DZ.1", Contour("+", kSquare), "  WG, G5RKRG, PL.PZGiK.994, ;\n"),
     "+9 error empty-global-reference: global relation G5RKRG has an empty second part\n"},
    {"ContourOfTwoDistinctPoints", Parcel("DZ.1", Contour("+", {{0, 0}, {0, 10}, {0, 0}, {0, 10}})),
     "+1 error few-distinct-points: contour has only 2 distinct point(s)\n"},
    {"BowTie", Parcel("DZ.1", Contour("+", {{0, 0}, {10, 10}, {10, 0}, {0, 10}})),
     "+1 error self-intersection: contour intersects itself at 5712105, 6543105\n"},
    {"InnerContourOutside", Parcel("DZ.1", Contour("+", kSquare) + Contour("-", {{20, 2}, {20, 4}, {22, 4}, {22, 2}})),
     "+9 error inner-outside: inner contour (K,-) is not inside an outer contour of its record\n"},
    {"OuterContoursOverlap", Parcel("DZ.1", Contour("+", kSquare) + Contour("+", {{5, 5}, {5, 15}, {15, 15}, {15, 5}})),
     "+9 error outer-overlap: outer contour overlaps the outer contour of line 28\n"},
    // Warnings.
    {"RepeatedPoint", Parcel("DZ.1", Contour("+", {{0, 0}, {0, 10}, {0, 10}, {10, 10}, {10, 0}})),
     "+5 warning repeated-vertex: point 5712100, 6543110 repeats the point before it\n"},
    {"PointRepeatingTheFirst", Parcel("DZ.1", Contour("+", {{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}})),
     "+7 warning repeated-vertex: point 5712100, 6543100 repeats the point before it\n"},
    {"EmptyIdentifier", Parcel("", Contour("+", kSquare)),
     "+0 warning empty-identifier: record of object type G5DZE has no identifier\n"},
    {"PointOutsideTheZone", "RP,,G5PZG,P.1,,12;\n  P, G, 5712100,7543100,;\nX;\n",
     "+1 warning out-of-range: point 5712100, 7543100 lies outside PL-2000 zone 6 (northing 5300000 to 6200000, "
     "easting 6000000 to 7000000)\n"},
    // Arcs as arcs.
    {"CircleOfTwoPoints", Parcel("DZ.1", Contour("+", {{0, 0, "OAD, -5"}, {0, 10, "OAD, -5"}})), ""},
    {"ArcCrossingAnEdgeItsChordMisses",
     Parcel("DZ.1", Contour("+", {{0, 0}, {0, 10, "OAM, -10"}, {10, 10}, {10, 11}, {5, 11}, {5, 12}, {-1, 12}, {-1, 0}})),
     "+1 error self-intersection: contour intersects itself at 5712105, 6543111.33974596\n"},
    {"InnerContourInsideTheArcOnly",
     Parcel("DZ.1", Contour("+", kArched) + Contour("-", {{1, 2}, {1, 11.5}, {8, 11.5}, {8, 2}})), ""},
    {"OuterContourInsideTheArcOnly",
     Parcel("DZ.1", Contour("+", kArched) + Contour("+", {{0.5, 11.5}, {-2, 11.5}, {-2, 14}, {0.5, 14}})),
     "+12 error outer-overlap: outer contour overlaps the outer contour of line 28\n"},
};
// clang-format on

class FindingsTableTest : public ::testing::TestWithParam<FindingCase> {};

TEST_P(FindingsTableTest, GivesExactlyItsFindings) {
    const FindingCase& c = GetParam();
    // Only cases that expect a shape finding depend on GEOS. Those expecting none, such as
    // InnerContourInsideTheArcOnly, run in either build, and so does few-distinct-points.
    bool shapes = c.expected.find("-intersection") != std::string::npos ||
                  c.expected.find("inner-outside") != std::string::npos ||
                  c.expected.find("outer-overlap") != std::string::npos;
    if (shapes && !SwdeCheckHasShapeChecks())
        GTEST_SKIP() << "this build has no GEOS";
    // BuildFile adds a matching checksum, so the findings come from the records and not from a
    // broken last line.
    std::string file = checkfixture::BuildFile(kHead + c.records + "\nSX;\n\n");
    std::string found;
    CSwdeChecker checker([&found](const SwdeFinding& f) {
        found += "+" + std::to_string(f.line - kFirstRecordLine) + (f.error ? " error " : " warning ") +
                 f.code + ": " + f.text + "\n";
    });
    std::istringstream in(file);
    // True means that the stream was read, not that the file is valid; the cases with errors must
    // pass here too.
    ASSERT_TRUE(SwdeCheckStream(in, checker));
    // Comparing the whole text also fixes the order and number of the findings, so an extra one
    // fails the case.
    EXPECT_EQ(found, c.expected);
    // Warnings alone leave a file valid, as in EmptyIdentifier.
    EXPECT_EQ(checker.IsValid(), c.expected.find(" error ") == std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Checks, FindingsTableTest, ::testing::ValuesIn(kCases),
                         [](const auto& p) { return std::string(p.param.name); });

// All cases share one file here, so DZ.1 is repeated many times over and would give a flood of
// duplicates if identifiers were checked.
TEST(FindingsTable, SyntaxOnlyLeavesIdentifiersAndShapesAlone) {
    std::string records;
    for (const FindingCase& c : kCases)
        records += c.records;
    std::string file = checkfixture::BuildFile(kHead + records + "\nSX;\n\n");
    SwdeCheckOptions syntaxOnly;
    syntaxOnly.identifiers = syntaxOnly.geometry = false;
    std::vector<std::string> codes;
    CSwdeChecker checker([&codes](const SwdeFinding& f) { codes.push_back(f.code); }, syntaxOnly);
    std::istringstream in(file);
    ASSERT_TRUE(SwdeCheckStream(in, checker));
    // Exactly one finding is left, from the EmptyIdentifier case, which neither option switches
    // off. The repeated points, the point outside the zone and the empty global reference must
    // stay silent as well.
    EXPECT_EQ(codes, std::vector<std::string>{"empty-identifier"});
}

} // namespace

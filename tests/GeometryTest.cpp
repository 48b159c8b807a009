// Line and area geometry: the prepared vertices and the geometry lines of RL and RO records.
#include "TestSupport.h"

#include "records/SwdeGeometry.h"
#include "records/SwdeGeometryText.h"
#include "swde20/legacy.h"

#include "swde20/SwdeMessages.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace {

// Checks the two stages that turn an object's vertices into geometry lines: preparation, which
// copies the vertices and settles contour flags, segment types and arc radii, and writing, which
// makes text of the prepared list. Line and Area run both stages in that order, mostly on tables
// of short vertex lists with the exact text expected. Line preparation pays no heed to arc and
// contour marks, while area preparation can fail, and then nothing is written. Other tests look at
// prepared fields, hand the writer a list of their own, hold arcs against triangle geometry or run
// a very long contour.
constexpr int16_t O = kVertexOuterContour;
constexpr int16_t I = kVertexInnerContour;
constexpr int16_t A = kVertexArcStart;

struct V {
    const char* id;
    double x, y;
    int16_t flags = 0;
    // A height of 1e30 or more comes out as an empty third field, so a vertex listed without z has
    // no height.
    double z = 1e30;
};

COrvArray<CSwdeVertex> Vertices(const std::vector<V>& list) {
    COrvArray<CSwdeVertex> out;
    for (const V& v : list) {
        CSwdeVertex vertex;
        SwdeCopyField(vertex.pointId, v.id);
        vertex.pos.x = v.x;
        vertex.pos.y = v.y;
        vertex.pos.z = v.z;
        vertex.flags = v.flags;
        out.Add(vertex);
    }
    return out;
}

// Names the instances of a table after the case's `name`.
struct CaseName {
    // gtest puts this after the suite's name, so a case name must consist of letters, digits and
    // underscores and be unique within its table; Line and Contours may both have a
    // NoVerticesWriteNothing.
    template <typename Case> std::string operator()(const ::testing::TestParamInfo<Case>& param) const {
        return param.param.name;
    }
};

// Counts occurrences that do not overlap, wherever they stand, so `line` may be just the beginning
// of a line or a bare line end. It must not be empty: the search would then stay at the same place
// without end.
size_t CountLines(const std::string& text, const std::string& line) {
    size_t count = 0;
    for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + line.size()))
        ++count;
    return count;
}

using Prepared = std::vector<CSwdeOutVertex>;

std::string Text(const CSwdeRecordText& text) {
    return text.str();
}

class GeometryTest : public ::testing::Test {
protected:
    std::string Line(const std::vector<V>& list) {
        COrvArray<CSwdeVertex> vertices = Vertices(list);
        Prepared prepared;
        SwdePrepareLineGeometry(vertices, prepared);
        CSwdeRecordText out;
        SwdeWriteLineGeometry(prepared, out);
        return Text(out);
    }

    // The area's geometry lines; as the record builder does, nothing is written when the preparation fails.
    std::string Area(const std::vector<V>& list, COrvError* prepError = nullptr) {
        COrvArray<CSwdeVertex> vertices = Vertices(list);
        Prepared prepared;
        COrvError err = SwdePrepareAreaGeometry(vertices, prepared);
        // A caller that passes prepError takes over the check; for the others a failed preparation
        // fails the test. EXPECT is used because gtest's ASSERT needs a function that returns
        // void.
        if (prepError) {
            *prepError = err;
        } else {
            EXPECT_EQ(err.GetCode(), 0) << err.GetMessage().c_str();
        }
        CSwdeRecordText out;
        if (err.GetCode() == 0)
            SwdeWriteAreaGeometry(prepared, out);
        return Text(out);
    }
};

// --- Line geometry -------------------------------------------------------------------------------------

TEST_F(GeometryTest, LineOfThreeVerticesIsOneGroupOfPointLines) {
    EXPECT_EQ(Line({{"1", 5712345.5, 6543210.25}, {"2", 5712350, 6543215}, {"3", 5712360.125, 6543220}}),
              "  GL;\n"
              "  P, G,5712345.5,6543210.25,;\n"
              "  P, G,5712350,6543215,;\n"
              "  P, G,5712360.125,6543220,;\n"
              "  GX;\n");
}

TEST_F(GeometryTest, LineVertexWithHeightWritesItAsThirdCoordinate) {
    EXPECT_EQ(Line({{"1", 5712345.5, 6543210.25, 0, 101.5}, {"2", 5712350, 6543215}}),
              "  GL;\n"
              "  P, G,5712345.5,6543210.25,101.5;\n"
              "  P, G,5712350,6543215,;\n"
              "  GX;\n");
}

struct LineCase {
    const char* name;
    std::vector<V> vertices;
    const char* expected;
};
// gtest finds this overload by the argument's type and prints the case name in its messages;
// without it the parameter would appear as raw bytes.
void PrintTo(const LineCase& c, std::ostream* os) {
    *os << c.name;
}

class LineCases : public GeometryTest, public ::testing::WithParamInterface<LineCase> {};

TEST_P(LineCases, WritesExactLines) {
    EXPECT_EQ(Line(GetParam().vertices), GetParam().expected);
}

// Repeated vertices stay in a line, where an area leaves out a repetition that closes a contour,
// and a mark in the middle of the list begins no new group. 1e30 counts as absent for the height
// alone: as x or y it is written as a number.
INSTANTIATE_TEST_SUITE_P(
    Line, LineCases,
    ::testing::Values(LineCase{"NoVerticesWriteNothing", {}, ""},
                      LineCase{"OneVertex", {{"1", 1, 2}}, "  GL;\n  P, G,1,2,;\n  GX;\n"},
                      LineCase{"ArcAndContourMarksAreIgnored",
                               {{"1", 0, 0, O | A}, {"2", 0, 10, A}, {"3", 5, 15, I}, {"4", 10, 10}},
                               "  GL;\n  P, G,0,0,;\n  P, G,0,10,;\n  P, G,5,15,;\n  P, G,10,10,;\n  GX;\n"},
                      LineCase{"RepeatedVerticesAreAllWritten",
                               {{"1", 1, 2}, {"1", 1, 2}, {"2", 1, 2}, {"1", 1, 2}},
                               "  GL;\n  P, G,1,2,;\n  P, G,1,2,;\n  P, G,1,2,;\n  P, G,1,2,;\n  GX;\n"},
                      LineCase{"NullCoordinatesAreWrittenAsNumbers",
                               {{"", 1e30, 1e30}},
                               "  GL;\n  P, G,1e+30,1e+30,;\n  GX;\n"}),
    CaseName());

// The prepared flags are set anew, not copied: the first vertex gets kOutBeginsOuter although its
// own mark is an arc start, and the second gets 0 although it is marked as an outer contour. Id,
// kind and position are carried over.
TEST_F(GeometryTest, LinePreparationCopiesVerticesAndMarksOnlyTheFirst) {
    std::string longId(40, 'q');
    COrvArray<CSwdeVertex> vertices = Vertices({{"P1", 1, 2, A, 3}, {"P2", 4, 5, O}});
    vertices[0].kind = 7;
    // An id of 40 characters is cut to 32 when it is stored, and preparation has to keep those 32.
    SwdeCopyField(vertices[1].pointId, longId);
    Prepared prepared;
    SwdePrepareLineGeometry(vertices, prepared);
    ASSERT_EQ(prepared.size(), static_cast<size_t>(2));
    EXPECT_STREQ(prepared[0].pointId, "P1");
    EXPECT_EQ(prepared[0].kind, 7);
    EXPECT_EQ(prepared[0].pos.z, 3);
    EXPECT_EQ(prepared[0].flags, kOutBeginsOuter);
    EXPECT_EQ(prepared[0].segType, kSegStraight);
    EXPECT_EQ(prepared[1].flags, 0u);
    EXPECT_EQ(prepared[1].segType, kSegStraight);
    EXPECT_EQ(std::string(prepared[1].pointId), longId.substr(0, 32));
}

struct PointCase {
    double x, y, z;
    const char* expected;
};

TEST_F(GeometryTest, PointLineFormatsLikePrintfG15) {
    // Fifteen significant digits hide the rounding error of 0.1 + 0.2 and cut 5712345.678901234 to
    // 5712345.67890123. The exponent form begins at 1e15 and below 1e-4, so 1e-5 becomes 1e-05,
    // and the sign of a negative zero stays. The heights try the limit from both sides: 1e30 and
    // 1e31 leave the field empty, 9.99999999999999e29 is written.
    const std::vector<PointCase> cases = {
        {0.1 + 0.2, -0.0, 1e30, "  P, G,0.3,-0,;\n"},
        {1e15, 123456789012345678.0, 1e31, "  P, G,1e+15,1.23456789012346e+17,;\n"},
        {5712345.678901234, 1e-5, 0, "  P, G,5712345.67890123,1e-05,0;\n"},
        {-12.5, 100, 9.99999999999999e29, "  P, G,-12.5,100,9.99999999999999e+29;\n"},
    };
    for (const PointCase& c : cases) {
        CSwdeOutVertex vertex;
        vertex.pos.x = c.x;
        vertex.pos.y = c.y;
        vertex.pos.z = c.z;
        CSwdeRecordText out;
        SwdeAppendVertexLines(vertex, true, out);
        EXPECT_EQ(Text(out), c.expected);
    }
}

// --- Area geometry -------------------------------------------------------------------------------------

TEST_F(GeometryTest, AreaExampleContourWithArc) {
    // The mark on vertex 2 makes an arc of vertices 2, 3 and 4. An arc line follows the point line
    // at which its half begins, so it stands after 2 and after 3 but not after 4. The last vertex
    // repeats the first; PZ closes the contour in its place.
    EXPECT_EQ(Area({{"1", 0, 0, O}, {"2", 0, 10, A}, {"3", 5, 15}, {"4", 10, 10}, {"5", 10, 0}, {"1", 0, 0}}),
              "  GL;\n"
              "  K,+;\n"
              "  P, G,0,0,;\n"
              "  P, G,0,10,;\n"
              "  OAM, -5;\n"
              "  P, G,5,15,;\n"
              "  OAM, -5;\n"
              "  P, G,10,10,;\n"
              "  P, G,10,0,;\n"
              "  PZ;\n"
              "  GX;\n");
}

struct AreaCase {
    const char* name;
    std::vector<V> vertices;
    const char* expected;
};
void PrintTo(const AreaCase& c, std::ostream* os) {
    *os << c.name;
}

class AreaCases : public GeometryTest, public ::testing::WithParamInterface<AreaCase> {};

TEST_P(AreaCases, WritesExactLines) {
    std::string actual = Area(GetParam().vertices);
    EXPECT_EQ(actual, GetParam().expected) << swdetest::Diff(GetParam().expected, actual);
}

// Macros rather than constants, so that the compiler joins them with the string literals beside
// them. SQUARE_10 holds three point lines without the frame around them, INNER_2 a whole inner
// contour with its frame.
#define SQUARE_10 "  P, G,0,0,;\n  P, G,0,10,;\n  P, G,10,10,;\n"
#define INNER_2 "  GL;\n  K,-;\n  P, G,2,2,;\n  P, G,2,4,;\n  P, G,4,4,;\n  PZ;\n  GX;\n"

// Most arcs lie on the circle of centre (5, 0) and radius 5, where the points (0, 0), (10, 0), (5, 5),
// (5, -5), (9, 3), (9, -3), (2, 4) and (1, -3) have whole coordinates and the circle is computed exactly.
INSTANTIATE_TEST_SUITE_P(
    Contours, AreaCases,
    ::testing::Values(
        AreaCase{"NoVerticesWriteNothing", {}, ""},
        AreaCase{"OuterAndInnerContours",
                 {{"1", 0, 0, O}, {"2", 0, 10}, {"3", 10, 10}, {"5", 2, 2, I}, {"6", 2, 4}, {"7", 4, 4}},
                 "  GL;\n  K,+;\n" SQUARE_10 "  PZ;\n  GX;\n" INNER_2},
        AreaCase{"EachContourClosedByItsFirstVertexLeavesTheRepetitionsOut",
                 {{"1", 0, 0, O},
                  {"2", 0, 10},
                  {"3", 10, 10},
                  {"1", 0, 0},
                  {"5", 2, 2, I},
                  {"6", 2, 4},
                  {"7", 4, 4},
                  {"5", 2, 2},
                  {"8", 20, 0, O},
                  {"9", 20, 5},
                  {"10", 25, 5},
                  {"8", 20, 0}},
                 "  GL;\n  K,+;\n" SQUARE_10 "  PZ;\n  GX;\n" INNER_2
                 "  GL;\n  K,+;\n  P, G,20,0,;\n  P, G,20,5,;\n  P, G,25,5,;\n  PZ;\n  GX;\n"},
        AreaCase{"BothMarksOnOneVertexMakeAnOuterContour",
                 {{"1", 0, 0, O | I}, {"2", 0, 10}, {"3", 10, 10}},
                 "  GL;\n  K,+;\n" SQUARE_10 "  PZ;\n  GX;\n"},
        AreaCase{"UnmarkedFirstVertexBeginsAnOuterContour",
                 {{"1", 0, 0}, {"2", 0, 10}, {"3", 10, 10}, {"5", 2, 2, I}, {"6", 2, 4}, {"7", 4, 4}},
                 "  GL;\n  K,+;\n" SQUARE_10 "  PZ;\n  GX;\n" INNER_2},
        AreaCase{"OneVertexContourWritesNoPointLine",
                 {{"1", 0, 0, O},
                  {"2", 0, 10},
                  {"3", 10, 10},
                  {"4", 5, 5, I},
                  {"5", 2, 2, I},
                  {"6", 2, 4},
                  {"7", 4, 4}},
                 "  GL;\n  K,+;\n" SQUARE_10 "  PZ;\n  GX;\n  GL;\n  K,-;\n  PZ;\n  GX;\n" INNER_2},
        AreaCase{"OneVertexList", {{"1", 5, 5, I}}, "  GL;\n  K,-;\n  PZ;\n  GX;\n"},
        AreaCase{"ClosingVertexWithoutIdIsDroppedByCoordinates",
                 {{"1", 0, 0, O}, {"2", 0, 10}, {"3", 10, 10}, {"", 0, 0}},
                 "  GL;\n  K,+;\n" SQUARE_10 "  PZ;\n  GX;\n"},
        AreaCase{"ClosingVertexWithOtherIdStays",
                 {{"1", 0, 0, O}, {"2", 0, 10}, {"3", 10, 10}, {"9", 0, 0}},
                 "  GL;\n  K,+;\n" SQUARE_10 "  P, G,0,0,;\n  PZ;\n  GX;\n"},
        AreaCase{"ClosingVertexWithSameIdAndCoordinatesIsDropped",
                 {{"1", 0, 0, O}, {"2", 0, 10}, {"3", 10, 10}, {"1", 0, 0}},
                 "  GL;\n  K,+;\n" SQUARE_10 "  PZ;\n  GX;\n"},
        AreaCase{"ClosingVertexWithoutIdAndOtherHeightStays",
                 {{"1", 0, 0, O}, {"2", 0, 10}, {"3", 10, 10}, {"", 0, 0, 0, 7}},
                 "  GL;\n  K,+;\n" SQUARE_10 "  P, G,0,0,7;\n  PZ;\n  GX;\n"}),
    CaseName());

// The sign gives the sense, negative for clockwise. Each half has its own type: OAM below half a
// turn, OAD from exactly half a turn on. From (0, 0) to (10, 0) is half the circle, so OAD; on to
// (5, -5) is a quarter, so OAM. A middle point that starts an arc itself takes the new arc's
// radius: after (5, 15) it is that of (5, 15), (10, 10), (10, 0), with sides √50, 10 and √250, or
// 11.18. An arc marked on the last vertex but one ends at its contour's first vertex.
INSTANTIATE_TEST_SUITE_P(
    Arcs, AreaCases,
    ::testing::Values(
        AreaCase{"QuarterHalvesClockwise",
                 {{"1", 5, -5, O}, {"2", 0, 0, A}, {"3", 5, 5}, {"4", 10, 0}},
                 "  GL;\n  K,+;\n  P, G,5,-5,;\n  P, G,0,0,;\n  OAM, -5;\n  P, G,5,5,;\n  OAM, -5;\n"
                 "  P, G,10,0,;\n  PZ;\n  GX;\n"},
        AreaCase{"QuarterHalvesCounterClockwise",
                 {{"1", 5, -5, O}, {"2", 10, 0, A}, {"3", 5, 5}, {"4", 0, 0}},
                 "  GL;\n  K,+;\n  P, G,5,-5,;\n  P, G,10,0,;\n  OAM, 5;\n  P, G,5,5,;\n  OAM, 5;\n"
                 "  P, G,0,0,;\n  PZ;\n  GX;\n"},
        AreaCase{"ExactlyHalfATurnClockwise",
                 {{"1", 0, 0, O | A}, {"2", 10, 0}, {"3", 5, -5}},
                 "  GL;\n  K,+;\n  P, G,0,0,;\n  OAD, -5;\n  P, G,10,0,;\n  OAM, -5;\n  P, G,5,-5,;\n"
                 "  PZ;\n  GX;\n"},
        AreaCase{"ExactlyHalfATurnCounterClockwise",
                 {{"1", 0, 0, O | A}, {"2", 10, 0}, {"3", 5, 5}},
                 "  GL;\n  K,+;\n  P, G,0,0,;\n  OAD, 5;\n  P, G,10,0,;\n  OAM, 5;\n  P, G,5,5,;\n"
                 "  PZ;\n  GX;\n"},
        AreaCase{"MoreThanHalfATurnCounterClockwise",
                 {{"1", 0, 0, O | A}, {"2", 9, 3}, {"3", 5, 5}},
                 "  GL;\n  K,+;\n  P, G,0,0,;\n  OAD, 5;\n  P, G,9,3,;\n  OAM, 5;\n  P, G,5,5,;\n"
                 "  PZ;\n  GX;\n"},
        AreaCase{"MoreThanHalfATurnClockwise",
                 {{"1", 0, 0, O | A}, {"2", 9, -3}, {"3", 5, -5}},
                 "  GL;\n  K,+;\n  P, G,0,0,;\n  OAD, -5;\n  P, G,9,-3,;\n  OAM, -5;\n  P, G,5,-5,;\n"
                 "  PZ;\n  GX;\n"},
        AreaCase{"SecondHalfOfMoreThanHalfATurn",
                 {{"1", 0, 0, O | A}, {"2", 2, 4}, {"3", 1, -3}},
                 "  GL;\n  K,+;\n  P, G,0,0,;\n  OAM, -5;\n  P, G,2,4,;\n  OAD, -5;\n  P, G,1,-3,;\n"
                 "  PZ;\n  GX;\n"},
        AreaCase{"CollinearArcPointsAreStraight",
                 {{"1", 0, 0, O}, {"2", 0, 10, A}, {"3", 0, 15}, {"4", 0, 20}, {"5", 10, 20}},
                 "  GL;\n  K,+;\n  P, G,0,0,;\n  P, G,0,10,;\n  P, G,0,15,;\n  P, G,0,20,;\n  P, G,10,20,;\n"
                 "  PZ;\n  GX;\n"},
        AreaCase{"CoincidentArcPointsAreStraight",
                 {{"1", 0, 0, O},
                  {"2", 0, 10, A},
                  {"3", 0, 10},
                  {"4", 5, 15},
                  {"5", 10, 0, A},
                  {"6", 5, 5},
                  {"7", 10, 0}},
                 "  GL;\n  K,+;\n  P, G,0,0,;\n  P, G,0,10,;\n  P, G,0,10,;\n  P, G,5,15,;\n  P, G,10,0,;\n"
                 "  P, G,5,5,;\n  P, G,10,0,;\n  PZ;\n  GX;\n"},
        AreaCase{"MiddlePointStartingTheNextArcKeepsTheFirstHalfOnly",
                 {{"1", 0, 0, O}, {"2", 0, 10, A}, {"3", 5, 15, A}, {"4", 10, 10}, {"5", 10, 0}},
                 "  GL;\n  K,+;\n  P, G,0,0,;\n  P, G,0,10,;\n  OAM, -5;\n  P, G,5,15,;\n"
                 "  OAM, -11.1803398874989;\n  P, G,10,10,;\n  OAM, -11.1803398874989;\n  P, G,10,0,;\n"
                 "  PZ;\n  GX;\n"},
        AreaCase{"ClosingArcEndsAtTheFirstVertex",
                 {{"1", 0, 0, O}, {"2", 5, -5}, {"3", 10, 0, A}, {"4", 5, 5}, {"1", 0, 0}},
                 "  GL;\n  K,+;\n  P, G,0,0,;\n  P, G,5,-5,;\n  P, G,10,0,;\n  OAM, 5;\n  P, G,5,5,;\n"
                 "  OAM, 5;\n  PZ;\n  GX;\n"},
        AreaCase{"ClosingArcWithoutCircleLeavesBothVerticesStraight",
                 {{"1", 0, 0, O}, {"2", 10, 0}, {"3", 10, 10, A}, {"4", 5, 5}},
                 "  GL;\n  K,+;\n  P, G,0,0,;\n  P, G,10,0,;\n  P, G,10,10,;\n  P, G,5,5,;\n  PZ;\n  GX;\n"},
        // The middle point is the contour's first vertex again, so the arc would end where it passes:
        // no circle, and the repetition is left out as usual. The next contour takes no part in the arc.
        AreaCase{"MiddlePointRepeatingTheContoursFirstVertex",
                 {{"1", 0, 0, O},
                  {"2", 0, 10},
                  {"3", 10, 10, A},
                  {"1", 0, 0},
                  {"5", 2, 1, I},
                  {"6", 2, 4},
                  {"7", 4, 4}},
                 "  GL;\n  K,+;\n" SQUARE_10 "  PZ;\n  GX;\n"
                 "  GL;\n  K,-;\n  P, G,2,1,;\n  P, G,2,4,;\n  P, G,4,4,;\n  PZ;\n  GX;\n"},
        AreaCase{"ClosingArcsOfOuterAndInnerContourEndAtTheirOwnFirstVertex",
                 {{"1", 0, 0, O},
                  {"2", 5, -5},
                  {"3", 10, 0, A},
                  {"4", 5, 5},
                  {"5", 4, 0, I},
                  {"6", 5, 1},
                  {"7", 6, 0, A},
                  {"8", 5, -1}},
                 "  GL;\n  K,+;\n  P, G,0,0,;\n  P, G,5,-5,;\n  P, G,10,0,;\n  OAM, 5;\n  P, G,5,5,;\n"
                 "  OAM, 5;\n  PZ;\n  GX;\n"
                 "  GL;\n  K,-;\n  P, G,4,0,;\n  P, G,5,1,;\n  P, G,6,0,;\n  OAM, -1;\n  P, G,5,-1,;\n"
                 "  OAM, -1;\n  PZ;\n  GX;\n"},
        AreaCase{"ArcsOfContoursClosedByRepetitionEndAtTheRepetition",
                 {{"1", 0, 0, O},
                  {"2", 5, -5},
                  {"3", 10, 0, A},
                  {"4", 5, 5},
                  {"1", 0, 0},
                  {"5", 4, 0, I},
                  {"6", 5, 1},
                  {"7", 6, 0, A},
                  {"8", 5, -1},
                  {"5", 4, 0}},
                 "  GL;\n  K,+;\n  P, G,0,0,;\n  P, G,5,-5,;\n  P, G,10,0,;\n  OAM, 5;\n  P, G,5,5,;\n"
                 "  OAM, 5;\n  PZ;\n  GX;\n"
                 "  GL;\n  K,-;\n  P, G,4,0,;\n  P, G,5,1,;\n  P, G,6,0,;\n  OAM, -1;\n  P, G,5,-1,;\n"
                 "  OAM, -1;\n  PZ;\n  GX;\n"}),
    CaseName());

struct LastArcCase {
    const char* name;
    std::vector<V> vertices;
    // Counted from 1 through the whole list, not within the contour: the inner contour's case
    // expects 6 for its third vertex.
    int position;
    double x, y;
};
void PrintTo(const LastArcCase& c, std::ostream* os) {
    *os << c.name;
}

class LastPointArc : public GeometryTest, public ::testing::WithParamInterface<LastArcCase> {};

// Passing err keeps Area from failing the test over the expected error. The text must be empty
// even where an earlier contour could have been written, as in the case with the inner contour.
TEST_P(LastPointArc, FailsWith3024AndWritesNoGeometry) {
    const LastArcCase& c = GetParam();
    COrvError err;
    EXPECT_EQ(Area(c.vertices, &err), "");
    EXPECT_EQ(err.GetCode(), 1);
    EXPECT_STREQ(err.GetMessage().c_str(), SwdeFormatMsg(kMsgLastPointArc, {c.position, c.x, c.y}).c_str());
}

// At the end of the list a repetition of the first vertex does not count as a following point:
// vertex 3 is refused although a fourth comes after it. The same vertices followed by another
// contour, in MiddlePointRepeatingTheContoursFirstVertex above, give straight segments and no
// error. A middle point of one arc is refused too if it starts another and nothing follows.
INSTANTIATE_TEST_SUITE_P(
    Area, LastPointArc,
    ::testing::Values(
        LastArcCase{"LastVertexOfTheList", {{"1", 0, 0, O}, {"2", 0, 10}, {"3", 10, 10.5, A}}, 3, 10, 10.5},
        LastArcCase{"LastVertexBeforeTheDroppedRepetition",
                    {{"1", 0, 0, O}, {"2", 0, 10}, {"3", 10, 10, A}, {"1", 0, 0}},
                    3,
                    10,
                    10},
        LastArcCase{"LastVertexOfAnInnerContour",
                    {{"1", 0, 0, O},
                     {"2", 0, 10},
                     {"3", 10, 10},
                     {"4", 2, 2, I},
                     {"5", 2, 4},
                     {"6", 4, 4, A},
                     {"7", 20, 20, O},
                     {"8", 20, 30},
                     {"9", 30, 30}},
                    6,
                    4,
                    4},
        LastArcCase{"MiddlePointThatStartsAnArcAtTheEnd",
                    {{"1", 0, 0, O}, {"2", 0, 10, A}, {"3", 5, 15, A}},
                    3,
                    5,
                    15},
        LastArcCase{"OneVertexList", {{"1", 7, 8, O | A}}, 1, 7, 8}),
    CaseName());

TEST_F(GeometryTest, LastPointArcMessageShowsPositionAndCoordinates) {
    COrvError err;
    (void)Area({{"1", 0, 0, O}, {"2", 5712345.5, 6543210.25, A}}, &err);
    // The message is held in code page 1250 and the literal here is UTF-8, so it is converted
    // before the comparison. The f after each coordinate belongs to the message text.
    EXPECT_EQ(SwdeCp1250ToUtf8(err.GetMessage().c_str()),
              "Ostatni punkt (2) nie może być początkiem łuku! X=5712345.5f, Y=6543210.25f");
}

// A prepared arc whose middle point ends its contour and repeats the contour's first vertex: the point
// line is left out, its arc line is not.
TEST_F(GeometryTest, RepeatedContourStartKeepsItsArcLine) {
    Prepared prepared;
    CSwdeVertex v;
    SwdeCopyField(v.pointId, "1");
    v.pos.x = 0;
    v.pos.y = 0;
    prepared.push_back(CSwdeOutVertex(v, kSegStraight, 0, kOutBeginsInner));
    CSwdeVertex w = v;
    SwdeCopyField(w.pointId, "2");
    w.pos.y = 10;
    prepared.push_back(CSwdeOutVertex(w, kSegSmallArc, -5, 0));
    // v again, with the id and coordinates of the first entry, which is what makes it a
    // repetition. It is still in the prepared list, so leaving out its point line is the writer's
    // work.
    prepared.push_back(CSwdeOutVertex(v, kSegLargeArc, -5, 0));
    CSwdeRecordText out;
    SwdeWriteAreaGeometry(prepared, out);
    EXPECT_EQ(Text(out),
              "  GL;\n  K,-;\n  P, G,0,0,;\n  P, G,0,10,;\n  OAM, -5;\n  OAD, -5;\n  PZ;\n  GX;\n");
}

// Both marks on one vertex stay as two flags; the writer decides between them, as the case
// BothMarksOnOneVertexMakeAnOuterContour shows. Vertex 4 begins a contour of its own, so the arc
// from vertex 2 through 3 closes at vertex 1, and vertex 4 stays straight.
TEST_F(GeometryTest, AreaPreparationCarriesFieldsAndContourFlags) {
    COrvArray<CSwdeVertex> vertices =
        Vertices({{"1", 0, 0, O | I, 2}, {"2", 0, 10, A}, {"3", 5, 15}, {"4", 10, 10, I}});
    vertices[2].kind = 9;
    Prepared prepared;
    ASSERT_EQ(SwdePrepareAreaGeometry(vertices, prepared).GetCode(), 0);
    ASSERT_EQ(prepared.size(), static_cast<size_t>(4));
    EXPECT_EQ(prepared[0].flags, kOutBeginsOuter | kOutBeginsInner);
    EXPECT_EQ(prepared[0].pos.z, 2);
    EXPECT_EQ(prepared[1].flags, 0u);
    EXPECT_EQ(prepared[2].kind, 9);
    EXPECT_STREQ(prepared[2].pointId, "3");
    EXPECT_EQ(prepared[3].flags, kOutBeginsInner);
    EXPECT_EQ(prepared[3].segType, kSegStraight);
}

// The arc's radius sign and type against plain triangle geometry: the sign of the signed area of a, m, e
// gives the sense; a half is less than half a turn exactly when the inscribed angle at the third point,
// between its chords to the half's two ends, is acute.
TEST_F(GeometryTest, ArcSignAndTypeAgreeWithTriangleGeometry) {
    std::mt19937 random(20150307);
    std::uniform_real_distribution<double> offset(-50.0, 50.0);
    // Offsets of at most 50 on coordinates in the millions: the differences are small against the
    // values, so an arc calculation that loses digits there would miss the tolerance below.
    const double baseX = 5712345.0, baseY = 6543210.0;
    int checked = 0;
    for (int round = 0; round < 2000; ++round) {
        double p[3][2];
        for (auto& q : p) {
            q[0] = baseX + offset(random);
            q[1] = baseY + offset(random);
        }
        // The dot product of the vectors from point k to points i and j; it is positive exactly
        // when the angle at k is acute.
        auto d = [&](int i, int j, int k) {
            return (p[i][0] - p[k][0]) * (p[j][0] - p[k][0]) + (p[i][1] - p[k][1]) * (p[j][1] - p[k][1]);
        };
        auto len = [&](int i, int j) { return std::hypot(p[i][0] - p[j][0], p[i][1] - p[j][1]); };
        const double cross =
            (p[1][0] - p[0][0]) * (p[2][1] - p[0][1]) - (p[1][1] - p[0][1]) * (p[2][0] - p[0][0]);
        // The first half runs from a to m and is seen from e, the second from m to e and is seen
        // from a. The two can differ, which is why each half has its type checked by itself.
        const double dotAtE = d(0, 1, 2), dotAtA = d(1, 2, 0);
        // Leave out nearly straight triples and nearly right inscribed angles, where rounding decides.
        if (std::fabs(cross) < 1.0 || std::fabs(dotAtE) < 1.0 || std::fabs(dotAtA) < 1.0)
            continue;
        COrvArray<CSwdeVertex> vertices =
            Vertices({{"a", p[0][0], p[0][1], O | A}, {"m", p[1][0], p[1][1]}, {"e", p[2][0], p[2][1]}});
        Prepared prepared;
        ASSERT_EQ(SwdePrepareAreaGeometry(vertices, prepared).GetCode(), 0);
        ASSERT_EQ(prepared.size(), static_cast<size_t>(3));
        // The circle's radius is the product of the sides over four times the area, and |cross| is
        // twice the area. For (0, 10), (5, 15), (10, 10) the product is 500 and |cross| is 50, so
        // the radius is 500 / 100 = 5.
        const double radius = len(0, 1) * len(1, 2) * len(2, 0) / (2 * std::fabs(cross));
        const double expectedRadius = cross > 0 ? radius : -radius;
        // The tolerance grows with the radius, as a flat triple lies on a very large circle.
        EXPECT_NEAR(prepared[0].arcRadius, expectedRadius, 1e-6 * radius);
        // Compared exactly: both halves must carry one and the same value, not two calculations of
        // it.
        EXPECT_EQ(prepared[1].arcRadius, prepared[0].arcRadius);
        EXPECT_EQ(prepared[0].segType, dotAtE > 0 ? kSegSmallArc : kSegLargeArc);
        EXPECT_EQ(prepared[1].segType, dotAtA > 0 ? kSegSmallArc : kSegLargeArc);
        EXPECT_EQ(prepared[2].segType, kSegStraight);
        ++checked;
    }
    // Keeps the test from passing because the filter above left out nearly everything.
    EXPECT_GT(checked, 1000);
}

// A contour of a million vertices on a circle of 100 km, every vertex part of an arc (the last pair
// making the closing arc): it completes, with one point line and one arc line per vertex.
TEST_F(GeometryTest, MillionVertexContourWritesEveryLine) {
    const int n = 1000000;
    COrvArray<CSwdeVertex> vertices;
    vertices.SetSize(n);
    for (int i = 0; i < n; ++i) {
        const double angle = 2 * 3.141592653589793 * i / n;
        vertices[i].pos.x = 5700000 + 100000 * std::cos(angle);
        vertices[i].pos.y = 6500000 + 100000 * std::sin(angle);
        // Arcs start at the even vertices, so the end of one is the start of the next, and the one
        // from vertex 999998 goes through 999999 to vertex 0. n has to be even: with an odd n the
        // last vertex would carry a mark and the preparation would fail. The last vertex lies
        // about 0.63 from the first, so it is not dropped as a repetition.
        vertices[i].flags = static_cast<int16_t>((i == 0 ? O : 0) | (i % 2 == 0 ? A : 0));
    }
    Prepared prepared;
    ASSERT_EQ(SwdePrepareAreaGeometry(vertices, prepared).GetCode(), 0);
    ASSERT_EQ(prepared.size(), static_cast<size_t>(n));
    CSwdeRecordText out;
    SwdeWriteAreaGeometry(prepared, out);
    const std::string record = Text(out);
    // A point line and an arc line per vertex, plus the four lines GL, K, PZ and GX around them.
    // Together with the two counts below, this leaves no room for an OAD line.
    EXPECT_EQ(CountLines(record, "\n"), static_cast<size_t>(2 * n + 4));
    EXPECT_EQ(CountLines(record, "  P, G,"), static_cast<size_t>(n));
    EXPECT_EQ(CountLines(record, "  OAM, "), static_cast<size_t>(n));
    EXPECT_EQ(record.substr(record.size() - 12), "  PZ;\n  GX;\n");
}

} // namespace

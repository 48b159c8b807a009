// GIS geometries as host vertices: the contour and arc marks, the closing points of rings, heights, the
// axis swap, and the geometries that cannot be written.
#include "OgrGeometry.h"

#include <gtest/gtest.h>
#include <ogr_geometry.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

namespace {

template <typename Case> std::string CaseName(const ::testing::TestParamInfo<Case>& param) {
    return param.param.name;
}

// One vertex as "x y[ z][ +|-|a...]": '+' outer contour, '-' inner contour, 'a' arc start.
std::string Shown(const CSwdeVertex& v) {
    char text[96];
    std::snprintf(text, sizeof text, "%.15g %.15g", v.pos.x, v.pos.y);
    std::string out = text;
    // A z at or above kSwdeNoValue means the vertex has no height, so it is left out and the
    // expected strings of flat geometries show only two numbers.
    if (v.pos.z < kSwdeNoValue) {
        std::snprintf(text, sizeof text, " %.15g", v.pos.z);
        out += text;
    }
    // The marks are joined without blanks in a fixed order, so a vertex that opens an outer
    // contour and also starts an arc shows as "+a".
    std::string marks;
    marks += (v.flags & kVertexOuterContour) ? "+" : "";
    marks += (v.flags & kVertexInnerContour) ? "-" : "";
    marks += (v.flags & kVertexArcStart) ? "a" : "";
    return marks.empty() ? out : out + " " + marks;
}

// Joins the vertices with " | " in array order; an empty array gives an empty string, which is
// what the empty geometry case expects.
std::string Shown(const COrvArray<CSwdeVertex>& vertices) {
    std::string out;
    for (const CSwdeVertex& v : vertices)
        out += (out.empty() ? "" : " | ") + Shown(v);
    return out;
}

// The factory allocates the geometry and the caller owns it, hence the unique_ptr. If the text
// cannot be parsed the pointer stays null, and since EXPECT_EQ does not stop the test, the caller
// has to check for null.
std::unique_ptr<OGRGeometry> FromWkt(const char* wkt) {
    OGRGeometry* geometry = nullptr;
    EXPECT_EQ(OGRGeometryFactory::createFromWkt(wkt, nullptr, &geometry), OGRERR_NONE) << wkt;
    return std::unique_ptr<OGRGeometry>(geometry);
}

struct GeometryCase {
    const char* name;
    const char* wkt;
    // When true, the x and y of every vertex change places: POINT (6543100 5712100) must give
    // "5712100 6543100".
    bool swapXy;
    const char* vertices; // as Shown() gives them, or the expected problem's start after "geometry: "
    bool ok = true;
};

void PrintTo(const GeometryCase& c, std::ostream* os) {
    *os << c.name;
}

class OgrGeometryMapping : public ::testing::TestWithParam<GeometryCase> {};

// Parses the case's text, converts it, and compares all vertices with their marks, or for a
// refused geometry only the start of the message after "geometry: ". The assertion on `ok` comes
// first so that vertices are not compared after an unexpected refusal.
TEST_P(OgrGeometryMapping, GivesTheVerticesAndMarks) {
    const GeometryCase& c = GetParam();
    std::unique_ptr<OGRGeometry> geometry = FromWkt(c.wkt);
    ASSERT_TRUE(geometry);
    COrvArray<CSwdeVertex> vertices;
    std::string problem;
    bool ok = OgrGeometryToVertices(*geometry, c.swapXy, vertices, problem);
    ASSERT_EQ(ok, c.ok) << problem;
    if (c.ok)
        EXPECT_EQ(Shown(vertices), c.vertices);
    else
        EXPECT_EQ(problem.rfind(std::string("geometry: ") + c.vertices, 0), 0u) << problem;
}

// An arc is three points and its last is the next one's start, so five points carry an 'a' at the
// first and third only. The full circle from (100 50) to (120 50) has centre (110 50) and radius
// 10, which gives the added points (110 40) and (110 60); with heights 7 and 9 they get the mean,
// 8. A multipoint or multiline is accepted when just one part is not empty, whereas a multipolygon
// may have several, each with its own '+' contour.
INSTANTIATE_TEST_SUITE_P(
    Kinds, OgrGeometryMapping,
    ::testing::Values(
        GeometryCase{"point_swapped", "POINT (6543100 5712100)", true, "5712100 6543100"},
        GeometryCase{"point_in_source_order", "POINT (6543100 5712100)", false, "6543100 5712100"},
        GeometryCase{"point_z_is_the_height", "POINT Z (6543100 5712100 187.25)", true,
                     "5712100 6543100 187.25"},
        GeometryCase{"line_starts_a_contour", "LINESTRING (0 0,10 0,10 5)", false, "0 0 + | 10 0 | 10 5"},
        // Each ring keeps its closing point: the exporter leaves it out of the contour it writes.
        GeometryCase{"polygon_with_a_hole", "POLYGON ((0 0,10 0,10 10,0 0),(2 1,3 1,3 2,2 1))", false,
                     "0 0 + | 10 0 | 10 10 | 0 0 | 2 1 - | 3 1 | 3 2 | 2 1"},
        GeometryCase{"multipolygon_gives_every_part",
                     "MULTIPOLYGON (((0 0,1 0,1 1,0 0)),((5 5,9 5,9 9,5 5),(6 6,7 6,7 7,6 6)))", false,
                     "0 0 + | 1 0 | 1 1 | 0 0 | 5 5 + | 9 5 | 9 9 | 5 5 | 6 6 - | 7 6 | 7 7 | 6 6"},
        GeometryCase{"circular_string_marks_each_arc", "CIRCULARSTRING (0 0,1 1,2 0,3 -1,4 0)", false,
                     "0 0 +a | 1 1 | 2 0 a | 3 -1 | 4 0"},
        // A compound curve's parts share their end points; the shared point takes the next part's mark.
        GeometryCase{
            "compound_curve_joins_its_parts",
            "CURVEPOLYGON (COMPOUNDCURVE ((0 0,0 10),CIRCULARSTRING (0 10,5 15,10 10),(10 10,10 0,0 0)))",
            false, "0 0 + | 0 10 a | 5 15 | 10 10 | 10 0 | 0 0"},
        GeometryCase{"curve_polygon_with_a_circular_hole",
                     "CURVEPOLYGON (CIRCULARSTRING (0 0,10 10,20 0,10 -10,0 0),(5 0,10 1,15 0,5 0))", false,
                     "0 0 +a | 10 10 | 20 0 a | 10 -10 | 0 0 | 5 0 - | 10 1 | 15 0 | 5 0"},
        // A full circle, given by its start and the opposite point, becomes two half circles through the
        // points a quarter turn on, counter-clockwise.
        GeometryCase{"full_circle_becomes_two_halves", "CURVEPOLYGON (CIRCULARSTRING (100 50,120 50,100 50))",
                     false, "100 50 +a | 110 40 | 120 50 a | 110 60 | 100 50"},
        GeometryCase{"full_circle_swapped", "CIRCULARSTRING Z (100 50 7,120 50 9,100 50 7)", true,
                     "50 100 7 +a | 40 110 8 | 50 120 9 a | 60 110 8 | 50 100 7"},
        GeometryCase{
            "multisurface_of_curves_and_polygons",
            "MULTISURFACE (CURVEPOLYGON (CIRCULARSTRING (0 0,1 1,2 0,1 -1,0 0)),((5 5,6 5,6 6,5 5)))", false,
            "0 0 +a | 1 1 | 2 0 a | 1 -1 | 0 0 | 5 5 + | 6 5 | 6 6 | 5 5"},
        GeometryCase{"triangle_is_a_polygon", "TRIANGLE ((0 0,1 0,0 1,0 0))", false,
                     "0 0 + | 1 0 | 0 1 | 0 0"},
        GeometryCase{"single_part_multipoint", "MULTIPOINT ((1 2))", true, "2 1"},
        GeometryCase{"single_part_multiline_among_empty_ones", "MULTILINESTRING (EMPTY,(1 2,3 4))", false,
                     "1 2 + | 3 4"},
        GeometryCase{"empty_geometry_has_no_vertices", "POLYGON EMPTY", true, ""},
        GeometryCase{"polygon_z_heights", "POLYGON Z ((0 0 1,1 0 2,1 1 3,0 0 1))", true,
                     "0 0 1 + | 0 1 2 | 1 1 3 | 0 0 1"},
        GeometryCase{"multipoint_of_two_points", "MULTIPOINT ((1 2),(3 4))", true,
                     "a MULTIPOINT of 2 parts cannot be written as one object", false},
        GeometryCase{"multiline_of_two_lines", "MULTILINESTRING ((1 2,3 4),(5 6,7 8))", true,
                     "a MULTILINESTRING of 2 parts cannot be written as one object", false},
        GeometryCase{"geometry_collection", "GEOMETRYCOLLECTION (POINT (1 2),LINESTRING (0 0,1 1))", true,
                     "a GEOMETRYCOLLECTION cannot be written as one object", false},
        GeometryCase{"polyhedral_surface", "POLYHEDRALSURFACE (((0 0,0 1,1 1,0 0)))", true,
                     "a POLYHEDRALSURFACE cannot be written as one object", false}),
    CaseName<GeometryCase>);

TEST(OgrGeometry, CoordinatesTheExporterCannotHoldAreRefused) {
    // Values that are not finite and values of too large a magnitude, of either sign, must all be
    // refused.
    for (double bad : {std::nan(""), HUGE_VAL, 1e30, -2e30}) {
        OGRLineString line;
        line.addPoint(1, 2);
        line.addPoint(bad, 2);
        COrvArray<CSwdeVertex> vertices;
        std::string problem;
        EXPECT_FALSE(OgrGeometryToVertices(line, true, vertices, problem)) << bad;
        // Vertices count from 1, so the bad second point is vertex 2. The coordinate is named by
        // its place in the source: the bad x is "first" although the swap is on.
        EXPECT_EQ(problem.rfind("geometry: vertex 2 has the first coordinate ", 0), 0u) << problem;
    }
    // The x and y are valid here, so the refusal can only come from the height. It would otherwise
    // be confused with a vertex that has none.
    OGRPoint high(1, 2, 1e30);
    COrvArray<CSwdeVertex> vertices;
    std::string problem;
    EXPECT_FALSE(OgrGeometryToVertices(high, true, vertices, problem));
    EXPECT_NE(problem.find("height coordinate 1e+30"), std::string::npos) << problem;
}

// The WKT reader refuses such strings, but a driver may hand one over.
TEST(OgrGeometry, CircularStringsNotMadeOfArcsAreRefused) {
    // A chain of n arcs has 2n + 1 points, so the count must be odd and at least 3. Two points are
    // too few for one arc, and four leave a point over after the first.
    for (int count : {2, 4}) {
        OGRCircularString arcs;
        for (int i = 0; i < count; ++i)
            arcs.addPoint(i, i % 2);
        COrvArray<CSwdeVertex> vertices;
        std::string problem;
        EXPECT_FALSE(OgrGeometryToVertices(arcs, true, vertices, problem));
        EXPECT_EQ(problem, "geometry: a CIRCULARSTRING of " + std::to_string(count) +
                               " points is not a chain of three-point arcs");
    }
}

TEST(OgrGeometry, VerticesAreAppendedAfterThoseAlreadyThere) {
    COrvArray<CSwdeVertex> vertices;
    // A vertex placed beforehand shows that the conversion adds to the array and does not clear
    // it.
    vertices.Add(CSwdeVertex());
    std::string problem;
    // The geometry is a temporary that lives to the end of this full expression, so the reference
    // passed stays valid during the call.
    ASSERT_TRUE(OgrGeometryToVertices(*FromWkt("POINT (1 2)"), true, vertices, problem));
    ASSERT_EQ(vertices.GetSize(), 2);
    // With the swap on, POINT (1 2) has x = 2. The size is asserted first because index 1 exists
    // only if the vertex was added.
    EXPECT_EQ(vertices[1].pos.x, 2);
    EXPECT_STREQ(vertices[1].pointId, "") << "points are given by their coordinates";
}

} // namespace

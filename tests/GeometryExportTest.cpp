// Line and area geometry through Export: whole records in the temporary object file.
#include "TestSupport.h"

#include "report/SwdeMessages.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Exports whole line and area objects through an open exporter and compares the full text of its
// temporary file. The helpers fill conversions, vertices and objects; the fixture adds the two
// conversions and opens the file before a test, and closes it afterwards. A test builds its
// objects, passes them to Export and checks the returned error, then calls Written, which closes
// the file and reads it back. Exports therefore have to come before Written.
void AddConversion(CFileSWDE20& exporter, const char* appType, int baseType) {
    CSwgCodeConv conv;
    SwdeCopyField(conv.appType, appType);
    SwdeCopyField(conv.name, appType);
    conv.baseType = baseType;
    exporter.objects.Add(conv);
}

void AddVertex(CSwdeObject& object, const char* id, double x, double y, int16_t flags = 0) {
    // pos.z keeps its default, which the expected point lines show as an empty third field.
    CSwdeVertex v;
    SwdeCopyField(v.pointId, id);
    v.pos.x = x;
    v.pos.y = y;
    v.flags = flags;
    object.vertices.Add(v);
}

CSwdeObject MakeObject(const char* appCode, const char* ident, const char* ident2, bool headerFlag) {
    CSwdeObject object;
    SwdeCopyField(object.appCode, appCode);
    SwdeCopyField(object.ident, ident);
    SwdeCopyField(object.ident2, ident2);
    object.headerFlag = headerFlag;
    return object;
}

class GeometryExportTest : public ::testing::Test {
protected:
    void SetUp() override {
        E().SetEol(SwdeEol::Lf);
        // The conversions are looked up by binary search: the table is kept in order of appType.
        AddConversion(E(), "G5DZE", 4);
        AddConversion(E(), "G5LIN", 3);
        ASSERT_EQ(E().FileExpOpen().GetCode(), 0);
    }
    // After Written the file is closed already, so the result of this second close is dropped; it
    // matters for a test that an ASSERT ends early.
    void TearDown() override { (void)E().FileExpClose(false); }
    CFileSWDE20& E() { return *fx.exporter; }

    std::string Written() {
        EXPECT_EQ(E().FileExpClose(false).GetCode(), 0);
        return swdetest::ReadFile(E().GetTempPath().c_str());
    }

    swdetest::ExporterFixture fx;
};

TEST_F(GeometryExportTest, LineAndAreaRecords) {
    CSwdeObject line = MakeObject("G5LIN", "L.1", "", false);
    AddVertex(line, "1", 5712345.5, 6543210.25);
    AddVertex(line, "2", 5712350, 6543215);
    AddVertex(line, "3", 5712360.125, 6543220);
    CSwdeObject area = MakeObject("G5DZE", "D.1", "D1", true);
    // Vertices 2, 3 and 4 lie on the circle of centre (5, 10) and radius 5, passed clockwise,
    // hence -5 after both halves. The last vertex repeats the first and gets no point line.
    AddVertex(area, "1", 0, 0, kVertexOuterContour);
    AddVertex(area, "2", 0, 10, kVertexArcStart);
    AddVertex(area, "3", 5, 15);
    AddVertex(area, "4", 10, 10);
    AddVertex(area, "5", 10, 0);
    AddVertex(area, "1", 0, 0);

    COrvError err = E().Export(line);
    ASSERT_EQ(err.GetCode(), 0) << err.GetMessage().c_str();
    err = E().Export(area);
    ASSERT_EQ(err.GetCode(), 0) << err.GetMessage().c_str();
    const std::string expected = "RL,,G5LIN,L.1,,12;\n"
                                 "  GL;\n"
                                 "  P, G,5712345.5,6543210.25,;\n"
                                 "  P, G,5712350,6543215,;\n"
                                 "  P, G,5712360.125,6543220,;\n"
                                 "  GX;\n"
                                 "X;\n"
                                 "RO,,G5DZE,D.1,D1,11;\n"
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
                                 "  GX;\n"
                                 "X;\n";
    const std::string actual = Written();
    EXPECT_EQ(actual, expected) << swdetest::Diff(expected, actual);
    EXPECT_EQ(fx.exportedCount, 2);
}

// The marked third vertex has no middle point after it, so the export fails. The message counts
// vertices from 1, and exportedCount stays at 0.
TEST_F(GeometryExportTest, ArcOnTheLastVertexRejectsTheAreaWithoutGeometry) {
    CSwdeObject area = MakeObject("G5DZE", "D.2", "", false);
    AddVertex(area, "1", 0, 0, kVertexOuterContour);
    AddVertex(area, "2", 0, 10);
    AddVertex(area, "3", 10, 10, kVertexArcStart);

    COrvError err = E().Export(area);
    EXPECT_EQ(err.GetCode(), 1);
    EXPECT_STREQ(err.GetMessage().c_str(), SwdeFormatMsg(kMsgLastPointArc, {3, 10.0, 10.0}).c_str());
    EXPECT_EQ(fx.exportedCount, 0);
    // The failed record is dropped whole, its header with it.
    EXPECT_EQ(Written(), "");
}

} // namespace

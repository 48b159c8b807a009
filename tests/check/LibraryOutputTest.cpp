// The checker against the library's own output: a run with every base type, arcs, holes, closing
// repetitions, codes in the letter case of the configuration, Polish relation codes, relations of type
// "E" and values holding ';' and ',' is exported with both line ends and must be valid.
#include "SwdeCheckReport.h"
#include "SwdeChecker.h"
#include "TestBuilders.h"
#include "TestSupport.h"

#include "common/SwdeText.h"
#include "swde20/SwdeKeywords.h"
#include "swde20/legacy.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace swdetest;

namespace {

class LibraryOutputTest : public ::testing::TestWithParam<SwdeEol> {
protected:
    ExporterFixture fx;
    CFileSWDE20& exporter() { return *fx.exporter; }

    void SetUp() override {
        exporter().SetEol(GetParam());
        exporter().SetIniFName("swde.ini");
        ASSERT_EQ(exporter().FileRepOpen().GetCode(), 0);
    }

    // Adds a conversion; `objects` stays sorted by application type, as the configuration reader keeps it.
    void Conv(const char* appType, int baseType, const std::vector<CSwgAttrConv>& attrs,
              const std::vector<CSwgRelConv>& rels) {
        exporter().objects.Add(CodeConv(appType, baseType, attrs, rels));
        SortConversions(exporter().objects);
    }

    void Export(CSwdeObject object) {
        COrvError err = exporter().Export(object);
        ASSERT_EQ(err.GetCode(), 0) << err.GetMessage().c_str();
    }
};

CSwdeObject Parcel() {
    CSwdeObject dze = Object("dze", "141201_1.0001.123/4");
    // Outer contour with an arc through (5712410, 6581230), closed by repeating its first point.
    dze.vertices.Add(Vertex(5712300.25, 6581200.5, kVertexOuterContour, "1"));
    dze.vertices.Add(Vertex(5712300.25, 6581260, 0, "2"));
    dze.vertices.Add(Vertex(5712380, 6581260, kVertexArcStart, "3"));
    dze.vertices.Add(Vertex(5712410, 6581230, 0, "4"));
    dze.vertices.Add(Vertex(5712380, 6581200.5, 0, "5"));
    // A hole, also closed by repetition; the writer leaves the repeated point out.
    dze.vertices.Add(Vertex(5712320, 6581220, kVertexInnerContour, "6"));
    dze.vertices.Add(Vertex(5712320, 6581240, 0, "7"));
    dze.vertices.Add(Vertex(5712340, 6581240, 0, "8"));
    dze.vertices.Add(Vertex(5712320, 6581220, 0, "6"));
    dze.vertices.Add(Vertex(5712300.25, 6581200.5, 0, "1"));
    dze.attrs.Add(TextAttr("g5idd", "141201_1.0001.123/4"));
    dze.attrs.Add(NumberAttr("G5PEW", 0.5412));
    dze.attrs.Add(TextAttr("G5NOS", Cp1250("Łąki; pod lasem, 50% łąk")));
    dze.rels.Add(Rel(Cp1250("g5rpwł"), "141201_1.0001.P.25"));
    return dze;
}

CSwdeObject Border() {
    CSwdeObject line = Object("LINIA", "L.1");
    line.vertices.Add(Vertex(5712345.5, 6581210.25, 0, "", 101.5));
    line.vertices.Add(Vertex(5712350, 6581215));
    line.vertices.Add(Vertex(5712360.125, 6581220, kVertexArcStart)); // lines carry no arcs
    line.attrs.Add(TextAttr("G5OPIS", Cp1250("granica użytku")));
    return line;
}

std::vector<CSwdeObject> Points() {
    CSwdeObject known = Object("G5PZG", "141201_1.0001.P.25", "P.25");
    known.headerFlag = true;
    known.vertices.Add(Vertex(5712345.67, 6581210.12, 0, "", 101.5));
    known.attrs.Add(NumberAttr("G5STB", 1));
    known.rels.Add(Rel("G5RKRG", "", "PL.0001.KRG", "2015.1"));
    CSwdeObject unknown = Object("G5PZG", "141201_1.0001.P.26");
    unknown.vertices.Add(Vertex(kSwdeNoValue, kSwdeNoValue));
    unknown.attrs.Add(TextAttr("G5STB", ""));
    return {known, unknown};
}

TEST_P(LibraryOutputTest, IsValid) {
    Conv("dze", kBaseRO, {AttrConv("g5idd", kAttrZN), AttrConv("G5PEW", kAttrFL), AttrConv("G5NOS", kAttrZN)},
         {RelConv(Cp1250("g5rpwł"), kRelR), RelConv("G5RKRG", kRelE)});
    Conv("LINIA", kBaseRL, {AttrConv("G5OPIS", kAttrZN)}, {});
    Conv("G5PZG", kBaseRP, {AttrConv("G5STB", kAttrNO)}, {RelConv("G5RKRG", kRelR)});
    Conv("G5KLU", kBaseRD, {AttrConv("G5OFU", kAttrZN), AttrConv("G5PEW", kAttrFL)},
         {RelConv("G5RDZE", kRelR), RelConv(Cp1250("G5RŻONA"), kRelE)});
    CSwdeObject klu = Object("G5KLU", Cp1250("141201_1.0001.123/4.ŁIV").c_str());
    klu.attrs.Add(TextAttr("G5OFU", Cp1250("Ł")));
    klu.attrs.Add(NumberAttr("G5PEW", 0.12));
    klu.rels.Add(Rel("G5RDZE", "141201_1.0001.123/4"));
    // The run compiles the configuration when the export is opened.
    ASSERT_EQ(exporter().FileExpOpen().GetCode(), 0);
    Export(Parcel());
    Export(Border());
    for (const CSwdeObject& p : Points())
        Export(p);
    Export(klu);
    ASSERT_EQ(exporter().FileExpClose(true).GetCode(), 0);

    std::string file = ReadFile(fx.OutPath());
    // The run must hold what it is meant to test.
    for (const char* line : {"  OAM, ", "  K,-;", "  P, G, ,,;", "  WG, ", "  WL, g5rpw\xB3, "})
        EXPECT_NE(file.find(line), std::string::npos) << line;
    std::string report;
    CSwdeChecker checker([&report](const SwdeFinding& f) { report += f.code + (": " + f.text) + "\n"; });
    std::istringstream in(file);
    ASSERT_TRUE(SwdeCheckStream(in, checker));
    report += SwdeCheckSummary(checker, "out.swd");
    EXPECT_TRUE(checker.IsValid()) << report;
    EXPECT_EQ(checker.WarningCount(), 0u) << report;
    EXPECT_EQ(checker.BaseCounts(), (std::array<size_t, 4>{1, 2, 1, 1})) << report;
}

INSTANTIATE_TEST_SUITE_P(LineEnds, LibraryOutputTest, ::testing::Values(SwdeEol::Lf, SwdeEol::CrLf),
                         [](const auto& p) { return std::string(p.param == SwdeEol::Lf ? "Lf" : "CrLf"); });

} // namespace

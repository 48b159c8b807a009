// Export in its two halves: records built and encoded ahead, in batches, and stored in the objects' order
// give the SWDE file and the report of Export, whatever their warnings and however many names they use.
#include "TestBuilders.h"
#include "TestSupport.h"

#include "export/SwdeBuiltRecords.h"
#include "swde20/SwdeKeywords.h"
#include "swde20/legacy.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using namespace swdetest;

namespace {

// A type with more attributes and relations than a summary's masks hold, one with few, and objects that
// leave attributes out on either side of position 64, name unconfigured relations or have no conversion.
struct Outcome {
    std::string swde, report;
};

std::vector<CSwdeObject> Objects() {
    std::mt19937 rng(5);
    std::vector<CSwdeObject> objects;
    for (int n = 0; n < 3000; ++n) {
        const auto kind = static_cast<unsigned>(rng() % 10);
        CSwdeObject object = Object(kind == 0  ? "Q"
                                    : kind < 4 ? "S"
                                               : "W",
                                    ("P." + std::to_string(n)).c_str());
        for (int a = 0; a < (kind < 4 ? 3 : 70); ++a) {
            if (rng() % 40 != 0 || n < 50)
                object.attrs.Add(
                    TextAttr(("A" + std::to_string(a)).c_str(), "v" + std::to_string(rng() % 7)));
        }
        for (int r = 0; r < (kind < 4 ? 5 : 70); r += 1 + static_cast<int>(rng() % (kind < 4 ? 3 : 20)))
            object.rels.Add(Rel("R" + std::to_string(r), ("L." + std::to_string(rng() % 9)).c_str()));
        if (rng() % 50 == 0)
            object.rels.Add(Rel("RX", "L.1"));
        objects.push_back(object);
    }
    return objects;
}

Outcome ExportAll(const std::vector<CSwdeObject>& objects, bool split, SwdeEol eol) {
    ExporterFixture fx;
    CFileSWDE20& e = *fx.exporter;
    std::vector<CSwgAttrConv> attrs;
    std::vector<CSwgRelConv> rels;
    for (int i = 0; i < 70; ++i) {
        attrs.push_back(AttrConv(("A" + std::to_string(i)).c_str(), kAttrZN));
        rels.push_back(RelConv("R" + std::to_string(i), i % 7 == 0 ? kRelE : kRelR));
    }
    e.objects.Add(
        CodeConv("S", kBaseRD, {attrs.begin(), attrs.begin() + 3}, {rels.begin(), rels.begin() + 5}));
    e.objects.Add(CodeConv("W", kBaseRD, attrs, rels));
    SortConversions(e.objects);
    e.SetEol(eol);
    EXPECT_EQ(e.FileRepOpen().GetCode(), 0);
    EXPECT_EQ(e.FileExpOpen().GetCode(), 0);
    std::vector<swde20::CSwdeBuiltRecord> batch(37);
    for (size_t at = 0; at < objects.size(); at += batch.size()) {
        const size_t n = std::min(batch.size(), objects.size() - at);
        for (size_t i = 0; split && i < n; ++i)
            swde20::SwdeBuildRecord(e, objects[at + i], batch[i]);
        for (size_t i = 0; i < n; ++i) {
            CSwdeObject object = objects[at + i];
            COrvError error = split ? swde20::SwdeExportBuilt(e, batch[i]) : e.Export(object);
            if (error.GetCode() != 0)
                e.PrintErrMsg(error, object.appCode, object.ident, false);
        }
    }
    EXPECT_EQ(e.FileExpClose(true).GetCode(), 0);
    EXPECT_EQ(e.FileRepClose().GetCode(), 0);
    return {ReadFile(fx.OutPath()), ReadFile(fx.ReportPath())};
}

TEST(BuiltRecords, StoredInOrderTheyGiveTheFilesOfExport) {
    const std::vector<CSwdeObject> objects = Objects();
    for (SwdeEol eol : {SwdeEol::CrLf, SwdeEol::Lf}) {
        const Outcome whole = ExportAll(objects, false, eol);
        const Outcome split = ExportAll(objects, true, eol);
        ASSERT_GT(whole.swde.size(), 100000u);
        ASSERT_NE(whole.report.find("A69"), std::string::npos); // a warning from position 64 on
        EXPECT_TRUE(split.swde == whole.swde);
        EXPECT_TRUE(split.report == whole.report);
    }
}

} // namespace

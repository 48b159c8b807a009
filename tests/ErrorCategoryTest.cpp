// The category of each error the exporter returns, which a host reads instead of comparing texts.
#include "TestBuilders.h"
#include "TestSupport.h"

#include "swde20/SwdeKeywords.h"

#include <gtest/gtest.h>

#include <string>

using namespace swdetest;

namespace {

// Follows one exporter from a failed configuration through refused objects to a failed close, then
// takes fresh exporters for two more ways a close can fail. The order counts, because the write
// failure lasts and would hide the object errors.
TEST(ErrorCategory, EachFailureOfARunNamesWhatItMeansForTheRun) {
    ExporterFixture fx;
    CFileSWDE20& e = *fx.exporter;
    e.SetIniFName("missing.ini");
    EXPECT_EQ(e.ReadCfg(fx.dir.Path().c_str(), "", "id.ini").GetCategory(), SwdeErrorCategory::Configuration);
    EXPECT_EQ(e.ReadCfg(fx.dir.Path().c_str(), "", "id.ini").GetCode(), 1);

    e.objects.Add(CodeConv("PKT", kBaseRP, {AttrConv("G5NRP", kAttrZN)}));
    e.objects.Add(CodeConv("ZZ Z", kBaseRP));
    // The conversions were added by hand, so they are put in order here, as a configuration read
    // would do.
    SortConversions(e.objects);
    ASSERT_EQ(e.FileExpOpen().GetCode(), 0);
    // Has no conversion at all; "ZZ Z" below has one and is still refused.
    CSwdeObject unknownCode = Object("NONE", "1");
    EXPECT_EQ(e.Export(unknownCode).GetCategory(), SwdeErrorCategory::Object);
    CSwdeObject unwritable = Object("ZZ Z", "1");
    EXPECT_EQ(e.Export(unwritable).GetCategory(), SwdeErrorCategory::Object);
    // A conversion with the point base does not accept two vertices, while the point without any
    // is exported. That success also shows that a refused object does not end the run.
    CSwdeObject twoPoints = Object("PKT", "1");
    twoPoints.vertices.Add(Vertex(1, 2));
    twoPoints.vertices.Add(Vertex(3, 4));
    EXPECT_EQ(e.Export(twoPoints).GetCategory(), SwdeErrorCategory::Object);
    CSwdeObject point = Object("PKT", "2");
    EXPECT_EQ(e.Export(point).GetCategory(), SwdeErrorCategory::None) << "a success has none";
    // Makes the very next write fail, whatever number were made before.
    e.FileIO().faults.writeAt = e.FileIO().writes + 1;
    EXPECT_EQ(e.FileExpClose(true).GetCategory(), SwdeErrorCategory::Write);
    EXPECT_EQ(e.Export(point).GetCategory(), SwdeErrorCategory::Write) << "after a failed write";

    // The system 1965 does no harm on opening; the error comes at the close.
    ExporterFixture unknownSystem("1965");
    ASSERT_EQ(unknownSystem.exporter->FileExpOpen().GetCode(), 0);
    EXPECT_EQ(unknownSystem.exporter->FileExpClose(true).GetCategory(), SwdeErrorCategory::Configuration);

    ExporterFixture failedClose;
    ASSERT_EQ(failedClose.exporter->FileExpOpen().GetCode(), 0);
    failedClose.exporter->FileIO().faults.writeAt = failedClose.exporter->FileIO().writes + 1;
    EXPECT_EQ(failedClose.exporter->FileExpClose(true).GetCategory(), SwdeErrorCategory::Write);
}

// The directory no/such/dir does not exist, so the report cannot be created.
TEST(ErrorCategory, AReportThatCannotBeOpenedIsAFileError) {
    COrvArray<CSwdeSNItemVal> items;
    int count = 0;
    ScratchDir dir;
    CFileSWDE20 e(dir.File("out.swd").c_str(), dir.File("no/such/dir/out.log").c_str(), items, 0, count,
                  dir.Path().c_str(), "2000", "", "", "", "");
    EXPECT_EQ(e.FileRepOpen().GetCategory(), SwdeErrorCategory::Write);
}

// Calls out of order have a message of their own and change nothing; a failed write is not one of them.
TEST(ErrorCategory, CallsOutOfOrderAreUsageErrorsWithTheirOwnMessage) {
    // The report is opened first, so the end of the test can show that no usage error was written
    // to it.
    ExporterFixture fx;
    CFileSWDE20& e = *fx.exporter;
    ASSERT_EQ(e.FileRepOpen().GetCode(), 0);
    e.objects.Add(CodeConv("PKT", kBaseRP));
    CSwdeObject point = Object("PKT", "1");
    auto expectUsage = [](const COrvError& err, const char* message) {
        EXPECT_EQ(err.GetCategory(), SwdeErrorCategory::Usage) << message;
        EXPECT_EQ(Utf8(err.GetMessage()), message);
    };
    expectUsage(e.Export(point),
                "Niewłaściwa kolejność wywołań eksportera: Export bez wcześniejszego FileExpOpen!");
    expectUsage(e.FileExpClose(true),
                "Niewłaściwa kolejność wywołań eksportera: FileExpClose bez wcześniejszego FileExpOpen!");
    ASSERT_EQ(e.FileExpOpen().GetCode(), 0);
    // The refused second open leaves the first in force, since the export after it succeeds.
    expectUsage(e.FileExpOpen(),
                "Niewłaściwa kolejność wywołań eksportera: FileExpOpen bez wcześniejszego FileExpClose!");
    ASSERT_EQ(e.Export(point).GetCode(), 0);
    ASSERT_EQ(e.FileExpClose(true).GetCode(), 0);
    expectUsage(e.Export(point),
                "Niewłaściwa kolejność wywołań eksportera: Export bez wcześniejszego FileExpOpen!");
    // Only the accepted export counts, not the two refused ones.
    EXPECT_EQ(fx.exportedCount, 1);
    // With true the same call on a closed file was a usage error; with false it succeeds.
    EXPECT_EQ(e.FileExpClose(false).GetCode(), 0) << "closing what is closed changes nothing";
    ASSERT_EQ(e.FileRepClose().GetCode(), 0);
    EXPECT_EQ(ReadFile(fx.ReportPath()), "") << "nothing went wrong in the files";
}

} // namespace

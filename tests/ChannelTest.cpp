// The exporter spine: the output channel, the temporary object file and the assembly of the SWDE file.
#include "TestBuilders.h"
#include "TestSupport.h"

#include "common/CCRC32.h"
#include "common/SwdeText.h"
#include "swde20/SwdeKeywords.h"
#include "swde20/legacy.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <type_traits>
#if SWDE20_HAVE_ZLIB
#include <zlib.h>
#endif

using namespace swdetest;

namespace {

// The checksum rule of the format, computed independently: every byte from the start of the file to the
// comma of "SWDEXC," inclusive, CR and LF left out.
struct ChecksumLine {
    // Stays false when the file has no "SWDEXC,"; both sums are then 0 and would compare equal, so
    // a test should check this flag too.
    bool found = false;
    unsigned long written = 0;
    unsigned long computed = 0;
};

// Takes the file as bytes, with its line ends as stored, and returns both the sum written in it
// and the sum worked out from its contents.
ChecksumLine CheckChecksum(const std::string& file) {
    ChecksumLine result;
    // The search runs from the end because the checksum line is the last one, and a record's text
    // could hold the same word earlier.
    size_t pos = file.rfind("SWDEXC,");
    if (pos == std::string::npos)
        return result;
    result.found = true;
    std::string covered;
    // "SWDEXC," is 7 characters long, so the covered range ends with its comma and leaves out the
    // digits of the sum itself.
    for (size_t i = 0; i < pos + 7; ++i) {
        if (file[i] != '\r' && file[i] != '\n')
            covered += file[i];
    }
#if SWDE20_HAVE_ZLIB
    // zlib does the initial and final inversion of the register itself, so 0 is the right starting
    // value here.
    result.computed =
        crc32(0L, reinterpret_cast<const Bytef*>(covered.data()), static_cast<uInt>(covered.size()));
#else
    // This class leaves the inversions to its user: the register starts with all bits set and is
    // complemented at the end, which matches the result of zlib's crc32.
    CCRC32 crc;
    crc.reg = 0xFFFFFFFFu;
    crc.Update(covered.data(), covered.size());
    result.computed = ~crc.reg;
#endif
    // std::stoul stops at the first character that is not a digit, so the semicolon and line ends
    // after the sum do no harm; with no digits at all it throws and the test fails.
    result.written = std::stoul(file.substr(pos + 7));
    return result;
}

class ChannelTest : public ::testing::Test {
protected:
    ExporterFixture fx;
    CFileSWDE20& exporter() { return *fx.exporter; }

    // Opens the export of `e` and writes one record: "RD,,X,1,,12;\nX;\n", or with a `value`
    // "RD,,N,1,,12;\n  D, G5NAZ, D,<value>\nX;\n".
    static void ExportRecord(CFileSWDE20& e, const char* value = nullptr) {
        // N goes in before X because the lookup by application type is a binary search and needs
        // the conversions sorted.
        e.objects.Add(CodeConv("N", kBaseRD, {AttrConv("G5NAZ", kAttrZN)}));
        e.objects.Add(CodeConv("X", kBaseRD));
        // A failed ASSERT leaves only this helper, not the test that called it; the test goes on
        // with its next statement.
        ASSERT_EQ(e.FileExpOpen().GetCode(), 0);
        CSwdeObject object = Object(value ? "N" : "X", "1");
        if (value)
            object.attrs.Add(TextAttr("G5NAZ", value));
        ASSERT_EQ(e.Export(object).GetCode(), 0);
    }
    void ExportRecord(const char* value = nullptr) { ExportRecord(exporter(), value); }
    // Closes the export with the SWDE file written and returns its bytes. It uses EXPECT because
    // ASSERT cannot be used in a function that returns a value, so after a failure the text may be
    // partial or empty.
    std::string Close() {
        COrvError err = exporter().FileExpClose(true);
        EXPECT_EQ(err.GetCode(), 0) << err.GetMessage().c_str();
        return ReadFile(fx.OutPath());
    }
};

TEST_F(ChannelTest, ChecksumLineAgreesWithZlibOverTheFileWithoutLineEnds) {
    exporter().objects.Add(CodeConv("PKT", kBaseRP));
    ASSERT_EQ(exporter().FileExpOpen().GetCode(), 0);
    CSwdeObject point = Object("PKT", "PL.1234", "P.1");
    point.vertices.Add(Vertex(5712345.67, 6543210.12));
    ASSERT_EQ(exporter().Export(point).GetCode(), 0);
    std::string file = Close();
    ChecksumLine line = CheckChecksum(file);
    ASSERT_TRUE(line.found);
    EXPECT_EQ(line.written, line.computed);
    // The five bytes are the semicolon and two CR LF pairs; finding them at size - 5 proves that
    // nothing follows.
    EXPECT_EQ(file.rfind(";\r\n\r\n"), file.size() - 5) << "the checksum line ends the file";
    EXPECT_EQ(file.find("SWDE.w.2.00.(C) GUGiK 2000;\r\n"), 0u);
    EXPECT_NE(file.find("\r\nSO;\r\n\r\nRP,,PKT,PL.1234,P.1,12;\r\n"), std::string::npos);
    EXPECT_NE(file.find("X;\r\n\r\nSX;\r\n\r\nSWDEXC,"), std::string::npos);
}

TEST_F(ChannelTest, LineEndsAreCrLfByDefaultAndLfWithTheSettingWithTheSameChecksum) {
    const std::string value = Cp1250("Kraków");
    ExportRecord(value.c_str());
    std::string crlf = Close();

    // A second fixture gives the LF export an exporter of its own, so the two runs differ in
    // nothing but the setting.
    ExporterFixture lf;
    lf.exporter->SetEol(SwdeEol::Lf);
    ExportRecord(*lf.exporter, value.c_str());
    ASSERT_EQ(lf.exporter->FileExpClose(true).GetCode(), 0);
    std::string plain = ReadFile(lf.OutPath());

    EXPECT_EQ(plain.find('\r'), std::string::npos);
    EXPECT_EQ(ToLf(crlf), plain);
    // Each LF is checked for the CR before it. The file opens with the header text, so the first
    // LF is never at index 0 and i - 1 stays in range.
    for (size_t i = crlf.find('\n'); i != std::string::npos; i = crlf.find('\n', i + 1))
        ASSERT_EQ(crlf[i - 1], '\r') << "bare LF at " << i;
    // The sums agree although the files differ in length, because CR and LF are not covered by the
    // checksum.
    EXPECT_EQ(CheckChecksum(crlf).written, CheckChecksum(plain).written);
}

TEST_F(ChannelTest, SixLettersAreWrittenAndChecksummedInIsoForm) {
    // Ś, Ź, ś, ź, Ą and ą have different codes in Windows-1250 and ISO-8859-2, while ł and ó have
    // the same code in both and must pass unchanged.
    ExportRecord(Cp1250("ŚŹśźĄą łódź").c_str());
    std::string file = Close();
    std::string iso = Cp1250("ŚŹśźĄą łódź");
    SwdeToIso88592(iso.data(), iso.size());
    EXPECT_NE(file.find(iso), std::string::npos);
    // The expected bytes come from the project's own converter, so they are decoded again to show
    // that they really spell the text in ISO-8859-2.
    EXPECT_EQ(SwdeIso88592ToUtf8(iso), "ŚŹśźĄą łódź");
    ChecksumLine line = CheckChecksum(file);
    EXPECT_EQ(line.written, line.computed);
}

TEST_F(ChannelTest, PercentSignsAreWrittenAndChecksummedVerbatim) {
    // If a value were ever used as a printf format, these sequences would read arguments that were
    // not passed, and %n would even write through one.
    ExportRecord("100% %s %d %n");
    std::string file = Close();
    EXPECT_NE(file.find("  D, G5NAZ, D,100% %s %d %n\r\n"), std::string::npos);
    ChecksumLine line = CheckChecksum(file);
    EXPECT_EQ(line.written, line.computed);
}

TEST_F(ChannelTest, EmptyExportStillHasHeaderSoSxAndChecksum) {
    ASSERT_EQ(exporter().FileExpOpen().GetCode(), 0);
    std::string file = ToLf(Close());
    EXPECT_EQ(file.find("SWDE.w.2.00.(C) GUGiK 2000;\n"), 0u);
    // With no record stored, only blank lines stand between SO and SX.
    EXPECT_NE(file.find("\nSO;\n\n\nSX;\n\nSWDEXC,"), std::string::npos);
    EXPECT_TRUE(CheckChecksum(file).found);
    EXPECT_FALSE(FileExists(exporter().GetTempPath().c_str())) << "temporary file deleted";
}

TEST_F(ChannelTest, TemporaryFileSkipsExistingNamesAndNeverFollowsAPlantedLink) {
    WriteFile(fx.dir.File("swdeSO0.$$$"), "somebody's file");
    WriteFile(fx.dir.File("victim"), "keep me");
    std::error_code noLinks;
    // The overload with an error code reports a refusal in noLinks instead of throwing, which lets
    // the test fall back to a plain file.
    std::filesystem::create_symlink(fx.dir.File("victim"), fx.dir.File("swdeSO1.$$$"), noLinks);
    if (noLinks) // Windows gives symbolic links to administrators only: a file takes the link's place
        WriteFile(fx.dir.File("swdeSO1.$$$"), "another file");
    ASSERT_EQ(exporter().FileExpOpen().GetCode(), 0);
    // Names 0 and 1 are taken, so the exporter must settle on number 2.
    EXPECT_EQ(std::string(exporter().GetTempPath().c_str()), fx.dir.File("swdeSO2.$$$"));
    (void)Close();
    EXPECT_EQ(ReadFile(fx.dir.File("swdeSO0.$$$")), "somebody's file");
    // Had the exporter opened the link for writing, the records would have replaced this text.
    EXPECT_EQ(ReadFile(fx.dir.File("victim")), "keep me");
    if (noLinks) {
        EXPECT_EQ(ReadFile(fx.dir.File("swdeSO1.$$$")), "another file");
    }
}

TEST_F(ChannelTest, CloseWithoutWritingKeepsTheTemporaryFileAndWritesNoSwdeFile) {
    ExportRecord();
    ASSERT_EQ(exporter().FileExpClose(false).GetCode(), 0);
    EXPECT_FALSE(FileExists(fx.OutPath()));
    // The temporary file holds the bare records with their final line ends, without header, SO, SX
    // or checksum.
    EXPECT_EQ(ReadFile(exporter().GetTempPath().c_str()), "RD,,X,1,,12;\r\nX;\r\n");
    CSwdeObject object = Object("X", "2");
    // After an orderly close a further record is a mistake of the caller, hence the category
    // Usage; after a failed write the tests below expect Write.
    EXPECT_EQ(exporter().Export(object).GetCategory(), SwdeErrorCategory::Usage) << "the export is closed";
}

// The temporary file is allocated ahead of its writes; a file that stays gives back what it did not use.
TEST_F(ChannelTest, AKeptTemporaryFileTakesNoMoreRoomThanItHolds) {
    ExportRecord();
    ASSERT_EQ(exporter().FileExpClose(false).GetCode(), 0);
    // "RD,,X,1,,12;" and its CR LF take 14 bytes and "X;" with its CR LF takes 4, together 18.
    EXPECT_EQ(std::filesystem::file_size(exporter().GetTempPath().c_str()), 18u);
#if !defined(_WIN32) // Windows' stat tells no allocated blocks
    struct stat status {};
    ASSERT_EQ(stat(exporter().GetTempPath().c_str(), &status), 0);
    // st_blocks counts units of 512 bytes. The bound of 64 KiB leaves room for a file system that
    // rounds 18 bytes up to its own block size.
    EXPECT_LE(status.st_blocks * 512, 64 * 1024) << "blocks reserved past the end stayed allocated";
#endif
}

TEST_F(ChannelTest, UnknownCoordinateSystemGivesOnlyTheHeaderLineAndKeepsTheTemporaryFile) {
    // The fixture asks for the system 1965, which its configuration does not describe; the lack
    // comes to light only when the file is assembled, so opening still succeeds.
    ExporterFixture other("1965");
    ASSERT_EQ(other.exporter->FileExpOpen().GetCode(), 0);
    // The error message quotes this name, so it has to be set before the close.
    other.exporter->SetIniFName("swde.ini");
    COrvError err = other.exporter->FileExpClose(true);
    EXPECT_EQ(err.GetCode(), 1);
    EXPECT_EQ(SwdeCp1250ToUtf8(err.GetMessage().std()),
              "W pliku swde.ini brak danych o układzie współrzędnych '1965' !");
    EXPECT_EQ(ReadFile(other.OutPath()), "SWDE.w.2.00.(C) GUGiK 2000;\r\n");
    // The records survive the failed close in the temporary file.
    EXPECT_TRUE(FileExists(other.exporter->GetTempPath().c_str()));
}

TEST_F(ChannelTest, CoordinateSystemNameMatchesIgnoringCase) {
    ExporterFixture upper("2000");
    upper.exporter->coordSyst[0].name = "2000";
    ExporterFixture named("Uklad2000");
    // The export asks for "Uklad2000" and the table holds "UKLAD2000"; a comparison by exact
    // letters would end in the missing-system error of the test above.
    named.exporter->coordSyst[0].name = "UKLAD2000";
    ASSERT_EQ(named.exporter->FileExpOpen().GetCode(), 0);
    EXPECT_EQ(named.exporter->FileExpClose(true).GetCode(), 0);
}

TEST_F(ChannelTest, OpenFailureNamesThePath) {
    FILE* stream = nullptr;
    // The directories do not exist, and opening a file for writing does not create them.
    std::string path = fx.dir.File("no/such/dir/file.swd");
    COrvError err = SwdeFileOpen(exporter().FileIO(), path.c_str(), "wt", stream);
    EXPECT_EQ(err.GetCode(), 1);
    EXPECT_EQ(SwdeCp1250ToUtf8(err.GetMessage().std()), "Błąd otwarcia pliku " + path + "!");
    EXPECT_EQ(stream, nullptr);
    // An empty path or mode opens nothing and succeeds.
    EXPECT_EQ(SwdeFileOpen(exporter().FileIO(), "", "wt", stream).GetCode(), 0);
    EXPECT_EQ(stream, nullptr);
}

TEST_F(ChannelTest, CloseFailureIsReportedOnceAndTheStreamCountsAsClosed) {
    FILE* stream = nullptr;
    ASSERT_EQ(SwdeFileOpen(exporter().FileIO(), fx.dir.File("x").c_str(), "wt", stream).GetCode(), 0);
    // The fault is set by the running count of closes, so the count so far plus one hits the very
    // next close.
    exporter().FileIO().faults.closeAt = exporter().FileIO().closes + 1;
    COrvError err = SwdeFileClose(exporter().FileIO(), stream, "x");
    EXPECT_EQ(err.GetCode(), 1);
    EXPECT_EQ(SwdeCp1250ToUtf8(err.GetMessage().std()), "Błąd zamknięcia pliku x!");
    // The stream is cleared even on failure, because after fclose a FILE may not be used again,
    // whatever it returned.
    EXPECT_EQ(stream, nullptr);
    // Closing a null stream does nothing and succeeds, so the error is not raised a second time.
    EXPECT_EQ(SwdeFileClose(exporter().FileIO(), stream, "x").GetCode(), 0);
}

class WriteFailureTest : public ChannelTest {
protected:
    // Only reads the file, unlike its counterpart in BuildIddTest.cpp: the test has to close the
    // report first, or text may still be waiting in a buffer.
    std::string Report() { return ToLf(SwdeCp1250ToUtf8(ReadFile(fx.ReportPath()))); }
    // A failed write closes the output: of the files the exporter opened, only the report is open.
    static bool OnlyTheReportIsOpen(CFileSWDE20& e) {
        // The difference of the two counters is the number of files still open, so a leaked
        // temporary or output file would make it exceed the report's 1 or 0.
        return e.FileIO().opens - e.FileIO().closes == (e.IsReportOpen() ? 1 : 0);
    }
    // A failed write while records are stored also closes the export: the exporter answers a record with
    // the write error and writes it nowhere.
    static bool AnswersWithTheWriteError(CFileSWDE20& e) {
        // Type X is configured by ExportRecord, so the record itself is valid and the error can
        // come only from the state of the exporter.
        CSwdeObject object = Object("X", "2");
        const COrvError err = e.Export(object);
        return err.GetCode() == 1 && err.GetCategory() == SwdeErrorCategory::Write;
    }
};

// On Linux /dev/full opens normally and fails each write for lack of space, so this is a real
// failure from the system rather than an injected one.
TEST_F(WriteFailureTest, FullDeviceReportsTheWriteErrorClosesTheOutputAndKeepsTheTemporaryFile) {
    if (!FileExists("/dev/full"))
        GTEST_SKIP() << "no /dev/full on this system";
    int count = 0;
    COrvArray<CSwdeSNItemVal> items;
    CFileSWDE20 full("/dev/full", fx.ReportPath().c_str(), items, 0, count, fx.dir.Path().c_str(), "2000", "",
                     "", "", "");
    // An exporter built by hand starts without this entry; lacking it, the close would stop at the
    // unknown coordinate system and not at the failed write.
    full.coordSyst.Add(exporter().coordSyst[0]);
    ASSERT_EQ(full.FileRepOpen().GetCode(), 0);
    ExportRecord(full);
    COrvError err = full.FileExpClose(true);
    EXPECT_EQ(err.GetCode(), 1);
    EXPECT_EQ(SwdeCp1250ToUtf8(err.GetMessage().std()), "Błąd zapisu do pliku eksportu!");
    EXPECT_TRUE(OnlyTheReportIsOpen(full));
    EXPECT_TRUE(FileExists(full.GetTempPath().c_str()));
    ASSERT_EQ(full.FileRepClose().GetCode(), 0);
    // Comparing the whole report proves that the error was printed exactly once.
    EXPECT_EQ(Report(), "Błąd:\nBłąd zapisu do pliku eksportu!\n");
}

TEST_F(WriteFailureTest, EveryWriteOfTheAssemblyFailsCleanly) {
    // Find how many writes a small close makes, then fail each one in turn.
    long writesOfClose = 0;
    {
        ExporterFixture probe;
        ExportRecord(*probe.exporter);
        // Opening and storing may already have written something, so only the difference across
        // the close is counted.
        long before = probe.exporter->FileIO().writes;
        ASSERT_EQ(probe.exporter->FileExpClose(true).GetCode(), 0);
        writesOfClose = probe.exporter->FileIO().writes - before;
    }
    // Guards the loop below: if the count fell to nothing, it would pass without testing any
    // failure.
    ASSERT_GT(writesOfClose, 3);
    for (long n = 1; n <= writesOfClose; ++n) {
        // Each round needs a fresh exporter, since a failed write leaves the previous one closed
        // for good.
        ExporterFixture f;
        ASSERT_EQ(f.exporter->FileRepOpen().GetCode(), 0);
        ExportRecord(*f.exporter);
        // The fault takes an absolute count: with 2 writes done and n = 3, the fifth write fails,
        // which is the third of the close.
        f.exporter->FileIO().faults.writeAt = f.exporter->FileIO().writes + n;
        COrvError err = f.exporter->FileExpClose(true);
        EXPECT_EQ(err.GetCode(), 1) << "write " << n;
        EXPECT_EQ(SwdeCp1250ToUtf8(err.GetMessage().std()), "Błąd zapisu do pliku eksportu!")
            << "write " << n;
        EXPECT_TRUE(FileExists(f.exporter->GetTempPath().c_str())) << "write " << n;
        EXPECT_TRUE(OnlyTheReportIsOpen(*f.exporter)) << "write " << n;
        ASSERT_EQ(f.exporter->FileRepClose().GetCode(), 0);
        EXPECT_NE(SwdeCp1250ToUtf8(ReadFile(f.ReportPath())).find("Błąd zapisu do pliku eksportu!"),
                  std::string::npos);
    }
}

// The temporary file is written in blocks: a failed write of one closes it, and later writes fail too.
TEST_F(WriteFailureTest, TemporaryFileWriteFailureClosesItAndLaterWritesFailToo) {
    ASSERT_EQ(exporter().FileRepOpen().GetCode(), 0);
    ExportRecord();
    // The small record was accepted but is still waiting in its block, so the next write is the
    // one the close makes to store it.
    exporter().FileIO().faults.writeAt = exporter().FileIO().writes + 1;
    COrvError err = exporter().FileExpClose(false);
    EXPECT_EQ(err.GetCode(), 1);
    EXPECT_EQ(err.GetCategory(), SwdeErrorCategory::Write);
    EXPECT_TRUE(OnlyTheReportIsOpen(exporter()));
    // The failure is remembered: a later record gets the write error again, not the usage error of
    // an export that was closed in order.
    EXPECT_TRUE(AnswersWithTheWriteError(exporter()));
    EXPECT_TRUE(FileExists(exporter().GetTempPath().c_str()));
    ASSERT_EQ(exporter().FileRepClose().GetCode(), 0);
    EXPECT_EQ(Report(), "Błąd:\nBłąd zapisu do pliku eksportu!\n");
}

// A host that gives up halfway (an exception, an early return) only destroys the exporter: the records
// stored so far must not stay behind in a temporary file, and the report must reach its file.
TEST_F(ChannelTest, AnExporterDestroyedUnclosedRemovesItsTemporaryFileAndClosesItsReport) {
    exporter().objects.Add(CodeConv("X", kBaseRD));
    ASSERT_EQ(exporter().FileRepOpen().GetCode(), 0);
    ASSERT_EQ(exporter().PrintRepHead().GetCode(), 0);
    ASSERT_EQ(exporter().FileExpOpen().GetCode(), 0);
    CSwdeObject object = Object("X", "1");
    ASSERT_EQ(exporter().Export(object).GetCode(), 0);
    // The path is copied into a string because the exporter that supplies it is gone after the
    // reset.
    const std::string temp = exporter().GetTempPath().c_str();
    ASSERT_TRUE(FileExists(temp));
    // Runs the destructor with both the export and the report still open, as an exception
    // unwinding the host would.
    fx.exporter.reset();
    EXPECT_FALSE(FileExists(temp));
    EXPECT_FALSE(FileExists(fx.OutPath()));
    // The heading may have been only in the report's buffer, so finding it shows that the
    // destructor flushed and closed the file.
    EXPECT_NE(ReadFile(fx.ReportPath()).find("Raport z eksportu pliku w formacie SWDE 2.0."),
              std::string::npos);
}

// An exporter owns its files; a copy would share them.
static_assert(!std::is_copy_constructible_v<CFileSWDE20> && !std::is_copy_assignable_v<CFileSWDE20>);

} // namespace

// The report file: banner, the two printing forms, the error register and the message table.
#include "TestBuilders.h"
#include "TestSupport.h"

#include "common/SwdeText.h"
#include "swde20/SwdeMessages.h"
#include "swde20/legacy.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace swdetest;

namespace {

// Each test starts with a report already open and empty, and its expected strings use bare line
// feeds because SetUp switches the exporter away from its CR LF default.
class ReportTest : public ::testing::Test {
protected:
    ExporterFixture fx;
    CFileSWDE20& exporter() { return *fx.exporter; }
    void SetUp() override {
        exporter().SetEol(SwdeEol::Lf);
        ASSERT_EQ(exporter().FileRepOpen().GetCode(), 0);
    }
    // Closes the report before reading it back, so call it once and last: messages printed after
    // the close are lost. The bytes on disk are Windows-1250 and are converted to UTF-8 to compare
    // with the literals here.
    std::string Report() {
        EXPECT_EQ(exporter().FileRepClose().GetCode(), 0);
        return SwdeCp1250ToUtf8(ReadFile(fx.ReportPath()));
    }
    // Goes through the text form of PrintErrMsg with the last flag set, which puts a line end
    // before and after the text. A failed ASSERT leaves only this helper, not the calling test.
    void Text(const char* utf8, int code, const char* objCode, const char* item) {
        std::string cp;
        ASSERT_TRUE(SwdeUtf8ToCp1250(utf8, cp));
        CString text(cp);
        exporter().PrintErrMsg(text, code, objCode, item, true);
    }
};

// The text is pure ASCII, so it can be compared both with the converted report and with the raw
// bytes of the file.
const std::string kBanner =
    "\n//--------------------------------------------------------------------------------\n"
    "Data: 2015-03-07, Czas: 09:05:03\nRaport z eksportu pliku w formacie SWDE 2.0.\n\n";

TEST_F(ReportTest, BannerIsDatedByTheRunsClock) {
    ASSERT_EQ(exporter().PrintRepHead().GetCode(), 0);
    EXPECT_EQ(Report(), kBanner);
}

TEST_F(ReportTest, ReportIsAppendedAndUsesCrLfByDefault) {
    // The fixture's own report has the same path, so it is closed before other exporters open it;
    // nothing was printed, so it adds no bytes.
    ASSERT_EQ(exporter().FileRepClose().GetCode(), 0);
    for (int run = 0; run < 2; ++run) {
        int count = 0;
        CFileSWDE20 again(fx.OutPath().c_str(), fx.ReportPath().c_str(), fx.snItems, 0, count,
                          fx.dir.Path().c_str(), "2000", "", "", "", "");
        // The banner contains date and time, so the new exporter takes over the fixture's clock to
        // match kBanner. SetEol is deliberately not called on it, which leaves the default line
        // ends in force.
        again.Clock() = fx.exporter->Clock();
        ASSERT_EQ(again.FileRepOpen().GetCode(), 0);
        ASSERT_EQ(again.PrintRepHead().GetCode(), 0);
        ASSERT_EQ(again.FileRepClose().GetCode(), 0);
    }
    // Two runs on one path must leave two banners, since opening appends instead of truncating.
    std::string twice = kBanner + kBanner;
    std::string crlf;
    for (char c : twice) {
        if (c == '\n')
            crlf += '\r';
        crlf += c;
    }
    EXPECT_EQ(ReadFile(fx.ReportPath()), crlf);
}

TEST_F(ReportTest, ErrorObjectsPrintCaptionMessageAndDetailTrimmed) {
    // In the error object form the last flag picks the caption: false gives "Błąd:", true gives
    // "Ostrzeżenie:". Message and detail are trimmed and get a line each, while a null or empty
    // one gets no line, so the third call prints its caption alone.
    exporter().PrintErrMsg(COrvError(" first\n", "  detail ", 0, false), nullptr, nullptr, false);
    exporter().PrintErrMsg(COrvError("second", nullptr, 0, false), nullptr, nullptr, true);
    exporter().PrintErrMsg(COrvError("", "", 0, false), nullptr, nullptr, false);
    EXPECT_EQ(Report(), "Błąd:\nfirst\ndetail\nOstrzeżenie:\nsecond\nBłąd:\n");
}

TEST_F(ReportTest, TextsPrintALineEndTheTrimmedTextAndALineEnd) {
    Text("  Brak atrybutu  ", 0, nullptr, nullptr);
    Text(" \t ", 0, nullptr, nullptr);
    std::string cp = "x";
    CString noNewLine(cp);
    // With the flag false the text is written without line ends. The line break after "x" in the
    // expected report comes from the leading line end of the next message.
    exporter().PrintErrMsg(noNewLine, 0, nullptr, nullptr, false);
    CString trimmed(" keep ");
    exporter().PrintErrMsg(trimmed, 0, nullptr, nullptr, true);
    EXPECT_STREQ(trimmed.c_str(), "keep") << "the caller's text is trimmed in place";
    EXPECT_EQ(Report(), "\nBrak atrybutu\n\n\nx\nkeep\n");
}

TEST_F(ReportTest, RegisterLetsEachDistinctTextMessageThroughOnce) {
    struct Case {
        int code;
        const char* objCode;
        const char* item;
        bool printed;
    };
    // One character over the 32 that the register stores.
    const std::string longKey(33, 'K');
    const std::vector<Case> cases = {
        {1002, "G5DZE", "G5IDD", true},     {1002, "G5DZE", "G5IDD", false}, // the same key again
        {1002, "G5BUD", "G5IDD", true},                                      // another object code
        {1009, "G5DZE", "G5IDD", true},                                      // another code
        {1002, nullptr, "G5IDD", false}, // a null key matches any stored one
        {1002, nullptr, nullptr, false},    {1004, "110", nullptr, true},    {1004, "110", nullptr, false},
        {1004, "110", "anything", true},    // the stored item is empty, "anything" differs
        {1010, longKey.c_str(), "v", true}, // over 32 characters: stored shortened...
        {1010, longKey.c_str(), "v", true}, // ...so it never matches again
        {0, "G5DZE", "G5IDD", true},        // code 0 is always printed
        {0, "G5DZE", "G5IDD", true},
    };
    std::string expected;
    for (size_t i = 0; i < cases.size(); ++i) {
        // The text differs in every case, yet case 1 is still suppressed: the register compares
        // code, object code and item, not the message.
        std::string text = "message " + std::to_string(i);
        Text(text.c_str(), cases[i].code, cases[i].objCode, cases[i].item);
        if (cases[i].printed)
            expected += "\n" + text + "\n";
    }
    EXPECT_EQ(Report(), expected);
    // Stored keys are cut to 32 characters; code 0 is never registered.
    EXPECT_EQ(exporter().GetErrReg().GetSize(), 7);
    // Entries 0 to 4 come from the cases printed under codes 1002, 1009 and 1004, so index 5 is
    // the first long key, cut from 33 to 32 characters. Its repeat takes index 6, which makes
    // seven.
    EXPECT_EQ(std::string(exporter().GetErrReg()[5].objCode), std::string(32, 'K'));
}

// Unlike the text form, this form recognises a repeated key longer than 32 characters, so "two" is
// dropped although its 40-character key is the same as that of "one".
TEST_F(ReportTest, ErrorObjectFormComparesKeysOverThirtyTwoCharacters) {
    const std::string longKey(40, 'A');
    exporter().PrintErrMsg(COrvError("one", nullptr, 1003, false), longKey.c_str(), "x", false);
    exporter().PrintErrMsg(COrvError("two", nullptr, 1003, false), longKey.c_str(), "x", false);
    // With null keys only the code is compared: whatever the message, a second code-1 error is dropped.
    exporter().PrintErrMsg(COrvError("three", nullptr, 1, false), nullptr, nullptr, false);
    (void)exporter().ErrorFileWrite();
    EXPECT_EQ(Report(), "Błąd:\none\nBłąd:\nthree\n");
}

TEST_F(ReportTest, MessagesOutsideAnOpenReportAreLost) {
    ASSERT_EQ(exporter().FileRepClose().GetCode(), 0);
    Text("lost", 0, nullptr, nullptr);
    EXPECT_EQ(exporter().FileRepClose().GetCode(), 0) << "closing a closed report succeeds";
    EXPECT_EQ(ReadFile(fx.ReportPath()), "");
}

TEST_F(ReportTest, FailedReportWriteStopsReportingAndOnlyTheBannerReturnsAnError) {
    // Arms the fault for the very next write, counted from the writes already made, so the banner
    // is the one that fails.
    exporter().FileIO().faults.writeAt = exporter().FileIO().writes + 1;
    COrvError err = exporter().PrintRepHead();
    EXPECT_EQ(err.GetCode(), 1);
    EXPECT_EQ(Utf8(err.GetMessage()), "Błąd zapisu do pliku raportu!");
    EXPECT_FALSE(exporter().IsReportOpen());
    // The failed write has ended reporting, so this message vanishes without an error, and the
    // next banner call returns 0 because it has no report to write to.
    Text("dropped", 0, nullptr, nullptr);
    EXPECT_EQ(exporter().PrintRepHead().GetCode(), 0) << "no report open: nothing to write";
}

TEST(ReportOpen, EmptyPathOpensNothingAndAnUnwritablePathFails) {
    COrvArray<CSwdeSNItemVal> items;
    int count = 0;
    // An empty report path means no report is wanted: opening succeeds and the banner is skipped,
    // whereas a path that cannot be opened gives code 1 and names the path in the message.
    CFileSWDE20 none("", "", items, 0, count, "", "", "", "", "", "");
    EXPECT_EQ(none.FileRepOpen().GetCode(), 0);
    EXPECT_EQ(none.PrintRepHead().GetCode(), 0);
    CFileSWDE20 bad("", "/nonexistent-dir/r.log", items, 0, count, "", "", "", "", "", "");
    COrvError err = bad.FileRepOpen();
    EXPECT_EQ(err.GetCode(), 1);
    EXPECT_EQ(Utf8(err.GetMessage()), "Błąd otwarcia pliku /nonexistent-dir/r.log!");
}

TEST(Messages, EveryMessageOfTheTableIsThereInWindows1250) {
    const std::vector<int> ids = {3001, 3002, 3003, 3004, 3005, 3006, 3007, 3008, 3009, 3010,
                                  3011, 3012, 3013, 3014, 3015, 3016, 3017, 3018, 3019, 3020,
                                  3021, 3022, 3023, 3024, 3025, 3026, 3027, 3028, 3029, 3030,
                                  3031, 3032, 3033, 3034, 3035, 3387, 3388};
    for (int id : ids) {
        // Must be an ASSERT, because the comparison below would otherwise read a null pointer.
        ASSERT_NE(SwdeMessageUtf8(id), nullptr) << id;
        COrvString text = SwdeMessage(id);
        EXPECT_FALSE(text.IsEmpty()) << id;
        // The round trip through Windows-1250 must return the table's UTF-8 text, so a character
        // that the code page cannot hold would show up here.
        EXPECT_EQ(Utf8(text), SwdeMessageUtf8(id)) << id;
        EXPECT_STREQ(COrvString(MsgNo{id}).c_str(), text.c_str());
    }
    // For an unknown number the raw lookup gives null, while the string version gives an empty
    // string.
    EXPECT_EQ(SwdeMessageUtf8(3000), nullptr);
    EXPECT_TRUE(SwdeMessage(3000).IsEmpty());
}

TEST(Messages, FormatterFillsPrintfAndPositionalPlaceholders) {
    auto fmt = [](int id, std::initializer_list<SwdeFmtArg> args) { return Utf8(SwdeFormatMsg(id, args)); };
    // A message can itself be an argument: 3013 supplies the field name inside 3012.
    EXPECT_EQ(fmt(3012, {SwdeMessage(3013), 17}),
              "Błąd konwersji pola 'Przynależność', linia pliku .INI 17 !");
    EXPECT_EQ(fmt(3020, {"/etc/x.ini"}), "Błąd odczytu pliku '/etc/x.ini'!");
    EXPECT_EQ(fmt(3033, {SwdeMessage(3032), 4L}),
              "Wartość pola 'Metoda tworzenia atrybutu' poza dopuszczalnym zakresem! Linia pliku .INI 4");
    EXPECT_EQ(fmt(3014, {12}), "Plik .INI: obiekt przed linią 12 zawiera puste pole typu aplikacyjnego!");
    EXPECT_EQ(
        fmt(3388, {"X", "swde.ini", 7}),
        "Nieznany typ relacji: 'X' w pliku 'swde.ini'. Dopuszczalne wartości 'E', 'R', 'S'. Numer linii: 7");
    // Coordinates keep just the decimals they have, two and three here, and the "f" after each is
    // part of the expected output.
    EXPECT_EQ(fmt(3024, {5, 5712345.67, 6543210.125}),
              "Ostatni punkt (5) nie może być początkiem łuku! X=5712345.67f, Y=6543210.125f");
    EXPECT_EQ(
        fmt(3028, {"swde.ini", 3, "a", ""}),
        "W pliku swde.ini dla słownika 3 nie zdefiniowano wartości odpowiadającej\nwartościom 'a' i '' z "
        "bazy ORVENTA!");
}

TEST(Messages, FormatterIsSafeWithMissingMismatchedAndPercentArguments) {
    // A placeholder without an argument, sequential or positional, yields nothing, and the spaces
    // around it stay.
    EXPECT_EQ(Utf8(SwdeFormat("a %s b %d c %1 d", {})), "a  b  c  d");
    // The argument's own type decides how it is printed, so "text" passes through %d and 42
    // through %s. The positional %1 goes back to the first argument even though it was already
    // used.
    EXPECT_EQ(Utf8(SwdeFormat("%d|%s|%1!d!", {"text", 42})), "text|42|text");
    // A doubled percent gives one, a percent before an unknown character is dropped, and one at
    // the very end is kept.
    EXPECT_EQ(Utf8(SwdeFormat("100%% %! end%", {})), "100% ! end%");
    // Inserted text is not scanned again, so percent signs inside an argument come out unchanged.
    EXPECT_EQ(Utf8(SwdeFormat("%s", {"50% %s %n"})), "50% %s %n");
    // Width and precision are honoured; 1.005 is stored as a double slightly below that value, so
    // two decimals give 1.00, not 1.01.
    EXPECT_EQ(Utf8(SwdeFormat("%04d/%.2f", {7, 1.005})), "0007/1.00");
}

} // namespace

// The identifier builder: every composition of its method table, the zero fill of precinct and number,
// the boundary point prefixes, and the report of an unknown method.
#include "TestSupport.h"

#include "common/SwdeText.h"
#include "swde20/legacy.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

using namespace swdetest;

namespace {

// One row holds the arguments of BuildIDD in call order, then the text they must give. The label
// becomes part of the test's name, so it has to be unique and made of letters, digits and
// underscores only.
struct IddCase {
    const char* label;
    int method;
    const char* prefix;
    const char* altUnit;
    const char* unit;
    const char* precinct;
    const char* sheet;
    const char* number;
    const char* expected;
};

// Arguments that a method must ignore still get telling values (ALT, K, sheet 9), so one that
// slipped into the result would show. Method 116 picks its parts by prefix: D takes unit and
// precinct (D.U1.0003.15), O and J the unit alone, and G, P, W and PL the alternative unit.
const IddCase kIddCases[] = {
    {"Prefixed", 102, "K", "ALT", "141201_1", "1", "", "12", "141201_1.0001.K.12"},
    {"UnitNumberFillsNumber", 103, "K", "ALT", "141201_1", "7", "3", "7", "141201_1.0007"},
    {"UnitNumberKeepsLongNumber", 103, "", "", "141201_1", "", "", "12345", "141201_1.12345"},
    {"ParcelWithoutSheet", 104, "", "", "U1", "12", "", "7/3", "U1.0012.7/3"},
    {"ParcelOnSheet", 104, "", "", "U1", "12", "5", "7/3", "U1.0012.AR_5.7/3"},
    {"BuildingWithoutSheet", 105, "", "", "141201_1", "1", "", "123/4.1", "141201_1.0001.123/4.1_BUD"},
    {"BuildingOnSheet", 105, "", "", "141201_1", "1", "2", "15", "141201_1.0001.AR_2.15_BUD"},
    {"UnitPrefix", 106, "L", "ALT", "141201_1", "1", "2", "15", "141201_1.L.15"},
    {"PointD", 116, "D", "ALT", "U1", "3", "9", "15", "D.U1.0003.15"},
    {"PointO", 116, "O", "ALT", "U1", "3", "9", "15", "O.U1.15"},
    {"PointJ", 116, "J", "ALT", "U1", "3", "9", "15", "J.U1.15"},
    {"PointG", 116, "G", "ALT", "U1", "3", "9", "15", "G.ALT.15"},
    {"PointP", 116, "P", "ALT", "U1", "3", "9", "15", "P.ALT.15"},
    {"PointW", 116, "W", "ALT", "U1", "3", "9", "15", "W.ALT.15"},
    {"PointPL", 116, "PL", "ALT", "U1", "3", "9", "15", "PL.ALT.15"},
    {"NumberOnly", 119, "K", "ALT", "U1", "3", "9", "123/4", "123/4"},
    // Zero fill of the precinct: short texts grow to four characters, longer ones stay whole.
    {"PrecinctOneDigit", 104, "", "", "U1", "7", "", "1", "U1.0007.1"},
    {"PrecinctEmpty", 104, "", "", "U1", "", "", "1", "U1.0000.1"},
    {"PrecinctFourDigits", 104, "", "", "U1", "0012", "", "1", "U1.0012.1"},
    {"PrecinctFiveDigits", 104, "", "", "U1", "12345", "", "1", "U1.12345.1"},
    // Texts pass unchanged, Windows-1250 letters included (here "Ł" as 0xA3).
    {"TextsUnchanged", 106, "\xA3", "", "U 1", "1", "", "a,b", "U 1.\xA3.a,b"},
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const IddCase& c, std::ostream* os) {
    *os << c.label;
}

class BuildIddTable : public ::testing::TestWithParam<IddCase> {};

// The identifier starts as "old", so a builder that appended to the text instead of replacing it
// would fail here.
TEST_P(BuildIddTable, ComposesTheIdentifier) {
    const IddCase& c = GetParam();
    ExporterFixture fx;
    CString identifier("old");
    COrvError err = fx.exporter->BuildIDD(c.method, c.prefix, c.altUnit, c.unit, c.precinct, c.sheet,
                                          c.number, identifier);
    EXPECT_EQ(err.GetCode(), 0);
    EXPECT_STREQ(identifier.c_str(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Methods, BuildIddTable, ::testing::ValuesIn(kIddCases),
                         [](const auto& param) { return std::string(param.param.label); });

// The report is opened before each test, and Report() closes it before reading so that all its
// text has reached the file. Call it once, as the last step of a test.
class BuildIddTest : public ::testing::Test {
protected:
    ExporterFixture fx;
    CFileSWDE20& exporter() { return *fx.exporter; }
    void SetUp() override {
        // The unknown-method warning quotes this name, so the expected report text below depends
        // on it.
        exporter().SetIniFName("swde.ini");
        // With LF line ends the report can be compared directly with texts that use "\n".
        exporter().SetEol(SwdeEol::Lf);
        ASSERT_EQ(exporter().FileRepOpen().GetCode(), 0);
    }
    std::string Report() {
        EXPECT_EQ(exporter().FileRepClose().GetCode(), 0);
        return SwdeCp1250ToUtf8(ReadFile(fx.ReportPath()));
    }
};

TEST_F(BuildIddTest, BadBoundaryPointPrefixIsAnErrorNamingIt) {
    // The table is searched case-sensitively and the empty entry does not count.
    for (const char* prefix : {"", "X", "d", "DD", "pl"}) {
        CString identifier("old");
        COrvError err = exporter().BuildIDD(116, prefix, "ALT", "U1", "3", "", "15", identifier);
        EXPECT_EQ(err.GetCode(), 1) << prefix;
        EXPECT_FALSE(err.IsWarning());
        EXPECT_NE(err.GetLine(), 0) << "the error records where it arose";
        EXPECT_EQ(SwdeCp1250ToUtf8(err.GetMessage().std()),
                  "Tworzenie identyfikatora punktu granicznego - niepoprawny prefiks: '" +
                      std::string(prefix) + "'!");
        EXPECT_TRUE(err.GetDetail().IsEmpty());
        // A rejected prefix must leave the caller's text alone, with no half-built identifier in
        // it.
        EXPECT_STREQ(identifier.c_str(), "old");
    }
    EXPECT_EQ(Report(), "") << "the caller decides whether to print the error";
}

TEST_F(BuildIddTest, UnknownMethodWarnsOncePerMethodAndLeavesTheIdentifier) {
    // 110 comes twice in a row and 101 returns at the end, so the warning must be held back both
    // for an immediate repeat and for a later one: eleven calls, nine warnings.
    const std::vector<int> methods = {110, 110, 101, 107, 115, 117, 118, 120, 0, -3, 101};
    for (int method : methods) {
        CString identifier("old");
        COrvError err = exporter().BuildIDD(method, "D", "ALT", "U1", "3", "5", "15", identifier);
        // An unknown method still returns code 0, so the code alone does not tell the caller that
        // no identifier was built.
        EXPECT_EQ(err.GetCode(), 0) << method;
        EXPECT_STREQ(identifier.c_str(), "old") << method;
    }
    std::string expected;
    // The warnings are expected in the order in which the methods were first met, zero and
    // negative numbers included.
    for (int method : {110, 101, 107, 115, 117, 118, 120, 0, -3})
        expected += "\nNieznana metoda tworzenia identyfikatora działki '" + std::to_string(method) +
                    "' w pliku 'swde.ini' !\n";
    EXPECT_EQ(Report(), expected);
}

TEST_F(BuildIddTest, NullTextsAreTakenAsEmpty) {
    CString identifier;
    // A null precinct is zero-filled like an empty one and gives 0000, and a null sheet drops the
    // AR_ part.
    ASSERT_EQ(exporter().BuildIDD(104, nullptr, nullptr, "U1", nullptr, nullptr, "7", identifier).GetCode(),
              0);
    EXPECT_STREQ(identifier.c_str(), "U1.0000.7");
    ASSERT_EQ(
        exporter().BuildIDD(116, "G", nullptr, nullptr, nullptr, nullptr, nullptr, identifier).GetCode(), 0);
    // Empty parts keep their separators: the prefix G, an empty unit and an empty number leave two
    // dots.
    EXPECT_STREQ(identifier.c_str(), "G..");
    // A null prefix is refused just like the empty one, since method 116 needs one from its table.
    EXPECT_EQ(exporter().BuildIDD(116, nullptr, "A", "U", "1", "", "1", identifier).GetCode(), 1);
}

} // namespace

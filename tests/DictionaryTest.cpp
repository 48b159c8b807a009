// Dictionary translation: forward and reverse lookups with their case rules, the first match, the flags
// that silence a miss, the warnings and errors of a failure, and the text form of dates.
#include "TestBuilders.h"
#include "TestSupport.h"

#include "common/SwdeNumFormat.h"
#include "swde20/legacy.h"

#include "common/SwdeText.h"
#include "swde20/SwdeKeywords.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

using namespace swdetest;

// Serves only as the template argument that selects the peer below, so it needs no definition.
struct DictionaryTag;
// The reverse lookup is private to the host interface; the land-use synthesis calls it.
template <> struct swde20::CFileSWDE20Peer<DictionaryTag> {
    // Passes its arguments straight on, with the object code fixed to OBJ, the code that the
    // expected reverse error quotes. Null outputs are passed on as well, which lets a test ask for
    // some of them only.
    static COrvError Reverse(CFileSWDE20& e, int dictNo, const char* swdeValue, bool& matched, bool* report,
                             CString* v1, CString* v2, CString* extra) {
        return e.GetReverseDictFldContent(dictNo, "OBJ", swdeValue, matched, report, v1, v2, extra);
    }
};
using Peer = CFileSWDE20Peer<DictionaryTag>;

namespace {

// The translation of one host value: the host service without a second value.
COrvError DictVal(CFileSWDE20& e, int dictNo, const char* hostValue, CString& value, bool& matched,
                  bool* report) {
    // OBJ and ATR appear in the error for a missing dictionary. The null second value means that
    // only the first host value is compared.
    return e.GetDictMultiVal("OBJ", "ATR", dictNo, hostValue, nullptr, value, matched, report);
}

// Holds an exporter with an open report and two dictionaries, and helpers that turn each lookup
// into a string. A test calls the helpers first and Report() last, since that closes the report.
class DictionaryTest : public ::testing::Test {
protected:
    ExporterFixture fx;
    CFileSWDE20& exporter() { return *fx.exporter; }

    void SetUp() override {
        // The report texts are compared with "\n" line ends.
        exporter().SetEol(SwdeEol::Lf);
        // The warnings and the reverse error quote this name; no configuration is read here.
        exporter().SetIniFName("swde.ini");
        // The report has to be open before the first lookup, so that a miss has somewhere to
        // print.
        ASSERT_EQ(exporter().FileRepOpen().GetCode(), 0);
        // Dictionary 5 is preceded by another one to show that the number, not the position, selects.
        Dict(9, {{"X", "R", "", ""}});
        // Each entry gives the SWDE value, the two host values and the extra text. The order
        // carries the tests: R and RIIIa share "orne", and Ps, PS and ps differ only in case, so
        // the results show which entry is met first.
        Dict(5, {
                    {"R", "orne", "I", "grunty orne"},
                    {"RIIIa", "orne", "IIIa", "grunty orne klasy IIIa"},
                    {"Ps", "pastwiska", "", "pastwiska trwałe"},
                    {"PS", "Pastwiska", "", "druga litera wielka"},
                    {"ps", "ps", "", "trzecia"},
                });
    }

    // Adds to the exporter's table directly, so the lookups are tested without the configuration
    // reader.
    void Dict(int number, const std::vector<DictEntry>& entries) {
        exporter().dicts.Add(MakeDict(number, 0, entries));
    }

    // Closes the report before reading it, so that everything printed is in the file, and converts
    // it from Windows-1250 for comparison with UTF-8 literals.
    std::string Report() {
        EXPECT_EQ(exporter().FileRepClose().GetCode(), 0);
        return SwdeCp1250ToUtf8(ReadFile(fx.ReportPath()));
    }

    // A forward lookup of one value, reporting on; "<error>" when it failed.
    std::string Forward(const char* host) {
        // The starting text shows that a reported miss empties the output and does not merely
        // leave it alone.
        CString value("unset");
        bool matched = false;
        COrvError err = DictVal(exporter(), 5, host, value, matched, nullptr);
        if (err.GetCode() != 0)
            return "<error>";
        // Match and non-empty value may stand for each other here because no entry of dictionary 5
        // has an empty SWDE value.
        EXPECT_EQ(matched, !value.IsEmpty()) << host;
        return value.c_str();
    }
    // Unlike Forward it takes a second value. Null leaves the second column out of the comparison,
    // while an empty string must equal it.
    std::string Pair(const char* host1, const char* host2) {
        CString value("unset");
        bool matched = false;
        COrvError err = exporter().GetDictMultiVal("OBJ", "ATR", 5, host1, host2, value, matched, nullptr);
        EXPECT_EQ(err.GetCode(), 0);
        return value.c_str();
    }
    // The reverse lookup's three outputs joined by '|'.
    std::string Reverse(const char* swde) {
        // Starts with matched false and a null report flag, the state in which a miss is an error,
        // so "<error>" stands for a value that was not found.
        CString v1, v2, extra;
        bool matched = false;
        COrvError err = Peer::Reverse(exporter(), 5, swde, matched, nullptr, &v1, &v2, &extra);
        if (err.GetCode() != 0)
            return "<error>";
        EXPECT_TRUE(matched);
        return std::string(v1.c_str()) + "|" + v2.c_str() + "|" + extra.c_str();
    }
};

// The dictionary has both Ps and PS for host values that differ in one letter's case, so a lookup
// ignoring case would return Ps for "Pastwiska". The trailing space in "orne " is enough for a
// miss.
TEST_F(DictionaryTest, ForwardLookupMatchesExactlyAndTheFirstEntryWins) {
    EXPECT_EQ(Forward("orne"), "R") << "the first of two entries with the same host value";
    EXPECT_EQ(Forward("pastwiska"), "Ps");
    EXPECT_EQ(Forward("Pastwiska"), "PS") << "upper and lower case are distinct";
    EXPECT_EQ(Forward("PASTWISKA"), "");
    EXPECT_EQ(Forward("orne "), "") << "whole texts are compared";
    EXPECT_EQ(Forward(""), "");
}

// The pair "orne" and "IIIa" passes over the first entry, whose second value is I, and reaches
// RIIIa. With null the same "orne" stops at R. "pastwiska" with an empty second value matches
// because its entry has an empty one too.
TEST_F(DictionaryTest, PairLookupNeedsBothValuesAndOneValueIgnoresTheSecond) {
    EXPECT_EQ(Pair("orne", "IIIa"), "RIIIa");
    EXPECT_EQ(Pair("orne", "I"), "R");
    EXPECT_EQ(Pair("orne", "iiia"), "");
    EXPECT_EQ(Pair("pastwiska", ""), "Ps");
    EXPECT_EQ(Pair("orne", nullptr), "R");
}

// Here case does not count, so "pS" fits three entries and gets the first, Ps. The direction is
// thus not an exact inverse: "Pastwiska" translates to PS, but PS translates back to "pastwiska".
TEST_F(DictionaryTest, ReverseLookupIgnoresCaseAndTheFirstEntryWins) {
    EXPECT_EQ(Reverse("riiia"), "orne|IIIa|grunty orne klasy IIIa");
    EXPECT_EQ(Reverse("Ps"), "pastwiska||pastwiska trwałe");
    EXPECT_EQ(Reverse("pS"), "pastwiska||pastwiska trwałe") << "PS and ps come later";
    EXPECT_EQ(Reverse("R"), "orne|I|grunty orne");
    EXPECT_EQ(Reverse("Ł"), "<error>");
}

// Each output pointer may be null by itself, and with all of them null the call still tells
// whether the value exists.
TEST_F(DictionaryTest, ReverseLookupFillsOnlyTheOutputsAskedFor) {
    CString extra("unset");
    bool matched = false;
    ASSERT_EQ(Peer::Reverse(exporter(), 5, "ps", matched, nullptr, nullptr, nullptr, &extra).GetCode(), 0);
    EXPECT_TRUE(matched);
    EXPECT_EQ(extra, CString("pastwiska trwałe"));
    // Reset before each call, because a true value left from the last one would pass the check
    // below and would also silence the miss at the end.
    matched = false;
    ASSERT_EQ(Peer::Reverse(exporter(), 5, "ps", matched, nullptr, nullptr, nullptr, nullptr).GetCode(), 0);
    EXPECT_TRUE(matched);
    matched = false;
    EXPECT_NE(Peer::Reverse(exporter(), 5, "none", matched, nullptr, nullptr, nullptr, nullptr).GetCode(), 0);
}

// The failure results of both directions, by situation and flags.
struct FailureCase {
    const char* what;
    bool reverse;
    int dictNo;
    // An earlier match, as when several dictionaries are tried in turn, turns a miss into a silent
    // success.
    bool matchedBefore;
    int reportFlag; // -1 null, 0 pointing to false, 1 pointing to true
    int code;
    const char* message; // the error's message in UTF-8, empty when there is none
    bool outputsEmptied; // else left as they were
    bool matchedAfter;
};

// Shows the situation's description in GoogleTest's output for a failing row.
std::ostream& operator<<(std::ostream& out, const FailureCase& c) {
    return out << c.what;
}

const char* const kNoDict = "Brak definicji słownika dla atrybutu!\nKod obiektu: OBJ, atrybut : ATR";
const char* const kNoClassDict = "Brak słownika oznaczeń klasoużytków !";
// The 5 and 'none' must agree with the dictionary number and the value that the test passes.
const char* const kNoReverse = "W pliku swde.ini dla słownika 5 nie zdefiniowano wartości odpowiadającej\n"
                               "wartości 'none' z bazy ORVENTA! Kod obiektu: OBJ";

// Dictionary 6 does not exist, and that is an error even after an earlier match. A miss in
// dictionary 5 depends on the direction: forward it succeeds with code 0 and an emptied value, in
// reverse it fails with 1019. A miss silenced by a match or by a false flag gives code 0 and
// leaves the outputs alone in both directions.
const std::vector<FailureCase> kFailureCases = {
    {"forward without dictionary", false, 6, false, -1, 1023, kNoDict, false, false},
    {"forward without dictionary though matched", false, 6, true, -1, 1023, kNoDict, false, true},
    {"forward miss reported", false, 5, false, -1, 0, "", true, false},
    {"forward miss reported on request", false, 5, false, 1, 0, "", true, false},
    {"forward miss after a match", false, 5, true, -1, 0, "", false, true},
    {"forward miss not to be reported", false, 5, false, 0, 0, "", false, false},
    {"reverse without dictionary", true, 6, false, -1, 1022, kNoClassDict, false, false},
    {"reverse miss reported", true, 5, false, -1, 1019, kNoReverse, true, false},
    {"reverse miss reported on request", true, 5, false, 1, 1019, kNoReverse, true, false},
    {"reverse miss after a match", true, 5, true, -1, 0, "", false, true},
    {"reverse miss not to be reported", true, 5, false, 0, 0, "", false, false},
};

// GoogleTest wants unique names of letters, digits and underscores, so "forward miss reported"
// becomes forward_miss_reported. The cast is needed because isalnum is undefined for a negative
// char.
std::string CaseName(const ::testing::TestParamInfo<FailureCase>& param) {
    std::string name;
    for (const char* p = param.param.what; *p; ++p)
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name;
}

// Joins the parameter to the fixture, so every row starts with newly filled dictionaries and an
// empty report.
class DictionaryFailureTest : public DictionaryTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(DictionaryFailureTest, GivesTheResultOfTheTable) {
    const FailureCase& c = GetParam();
    bool flag = c.reportFlag == 1;
    // Three states come from two variables: -1 gives a null pointer, 0 and 1 a pointer to a flag
    // with that value.
    bool* report = c.reportFlag < 0 ? nullptr : &flag;
    bool matched = c.matchedBefore;
    // The old texts make outputs that were emptied distinguishable from outputs left untouched.
    CString v1("old1"), v2("old2"), extra("old3");
    COrvError err = c.reverse ? Peer::Reverse(exporter(), c.dictNo, "none", matched, report, &v1, &v2, &extra)
                              : DictVal(exporter(), c.dictNo, "none", v1, matched, report);
    EXPECT_EQ(err.GetCode(), c.code);
    EXPECT_EQ(Utf8(err.GetMessage()), c.message);
    EXPECT_TRUE(err.GetDetail().IsEmpty());
    EXPECT_EQ(matched, c.matchedAfter);
    EXPECT_EQ(v1, CString(c.outputsEmptied ? "" : "old1"));
    if (c.reverse) {
        EXPECT_EQ(v2, CString(c.outputsEmptied ? "" : "old2"));
        EXPECT_EQ(extra, CString(c.outputsEmptied ? "" : "old3"));
    }
    // Only a reported forward miss prints; the reverse direction leaves printing to its caller.
    bool printed = !c.reverse && c.code == 0 && c.outputsEmptied;
    EXPECT_EQ(Report(), printed ? "\nW pliku swde.ini dla słownika 5 nie zdefiniowano wartości "
                                  "odpowiadającej\nwartościom 'none' i '' z bazy ORVENTA!\n"
                                : "");
}

INSTANTIATE_TEST_SUITE_P(Table, DictionaryFailureTest, ::testing::ValuesIn(kFailureCases), CaseName);

// Seven lookups miss but four warnings are expected. The repeated "missing", the second long value
// and the second "orne" pair are held back, while "missing" in dictionary 9 is warned about again
// because the dictionary number is part of the key.
TEST_F(DictionaryTest, AMissIsWarnedOncePerDictionaryAndThirtyTwoCharactersOfTheValue) {
    // With a digit added the value has 33 characters, one more than the register compares, and the
    // expected warning quotes it without that digit.
    const std::string longValue(32, 'v');
    EXPECT_EQ(Forward("missing"), "");
    EXPECT_EQ(Forward("missing"), "") << "every occurrence is emptied, the warning is printed once";
    EXPECT_EQ(Forward((longValue + "1").c_str()), "");
    EXPECT_EQ(Forward((longValue + "2").c_str()), "") << "agrees with the previous one in 32 characters";
    EXPECT_EQ(Pair("orne", "missing"), "");
    EXPECT_EQ(Pair("orne", "other"), "") << "the register keys on the first value only";
    CString value;
    bool matched = false;
    ASSERT_EQ(DictVal(exporter(), 9, "missing", value, matched, nullptr).GetCode(), 0);
    EXPECT_EQ(Report(), "\nW pliku swde.ini dla słownika 5 nie zdefiniowano wartości odpowiadającej\n"
                        "wartościom 'missing' i '' z bazy ORVENTA!\n"
                        "\nW pliku swde.ini dla słownika 5 nie zdefiniowano wartości odpowiadającej\n"
                        "wartościom '" +
                            longValue +
                            "' i '' z bazy ORVENTA!\n"
                            "\nW pliku swde.ini dla słownika 5 nie zdefiniowano wartości odpowiadającej\n"
                            "wartościom 'orne' i 'missing' z bazy ORVENTA!\n"
                            "\nW pliku swde.ini dla słownika 9 nie zdefiniowano wartości odpowiadającej\n"
                            "wartościom 'missing' i '' z bazy ORVENTA!\n");
}

// Taken as a printf format, the value would have its %s and %d replaced, or read arguments that
// were not passed.
TEST_F(DictionaryTest, ValuesWithPercentSignsAreQuotedVerbatimInTheWarning) {
    EXPECT_EQ(Forward("50% %s %d"), "");
    EXPECT_EQ(Report(), "\nW pliku swde.ini dla słownika 5 nie zdefiniowano wartości odpowiadającej\n"
                        "wartościom '50% %s %d' i '' z bazy ORVENTA!\n");
}

// The formatter is told only whether to add the time, so DN, ZN and type 0 give the same bare
// date.
TEST_F(DictionaryTest, DatesAreWrittenWithTimeOnlyForDateTimeAttributes) {
    struct Case {
        int type;
        COrvDateTime date;
        const char* text;
    };
    COrvDateTime march{2004, 3, 7, 14, 5, 9, {}};
    COrvDateTime zero{};
    // Out-of-range parts are written as they are. The widths are minimums and the sign counts:
    // year -5 becomes -005, month 123 keeps its three digits, and second -1 fills its two places.
    COrvDateTime odd{-5, 123, 1, 0, 99, -1, {}};
    for (const Case& c : std::vector<Case>{{kAttrDH, march, "2004.03.07-14:05:09"},
                                           {kAttrDN, march, "2004.03.07"},
                                           {kAttrZN, march, "2004.03.07"},
                                           {0, march, "2004.03.07"},
                                           {kAttrDH, zero, "0000.00.00-00:00:00"},
                                           {kAttrDH, odd, "-005.123.01-00:99:-1"}}) {
        char text[kSwdeDateBuf];
        // The call fills the buffer and returns the text's length; both happen before the string
        // constructor copies from it.
        EXPECT_EQ(std::string(text, SwdeFormatDate(c.date, c.type == kAttrDH, text)), c.text) << c.type;
    }
}

} // namespace

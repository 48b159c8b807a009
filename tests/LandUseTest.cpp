// Land-use attribute synthesis: normalising the two host designations, joining them, splitting the joined
// designation into three values, the cache of those values, its errors and its report.
#include "TestBuilders.h"
#include "TestSupport.h"

#include "common/SwdeText.h"
#include "swde20/legacy.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

using namespace swdetest;

namespace {

// Simplified designations (method 102): host text in hostValue1, its normalised form in swdeValue.
CDict SimplifiedDict() {
    // A text that has no entry here, such as b2, is used unchanged. B is listed as its own normal
    // form, which lets a test check that a translation without a change is not reported.
    return MakeDict(5, 102, {{"A1", "a1", "", ""}, {"B", "B", "", ""}, {"Ps", "ps", "", ""}});
}

// Class designations (method 101): the joined designation in swdeValue, the three values behind it.
CDict ClassDict() {
    // The bracketed values repeat the joined designation, so a test that reads the first value
    // sees exactly which text was looked up. Only A1-b2x has three distinct values, to tell the
    // methods apart.
    return MakeDict(7, 101,
                    {{"A1-b2x", "P", "Q", "R"},
                     {"", "[]", "", ""},
                     {"A1x", "[A1x]", "", ""},
                     {"b2x", "[b2x]", "", ""},
                     {"B-b2x", "[B-b2x]", "", ""},
                     {"A1-Ps", "[A1-Ps]", "", ""},
                     {"a1-b2x", "second", "", ""}}); // never reached: the first match ignoring case wins
}

// The same designation as in the class dictionary but with other values, so a result shows which
// of the two dictionaries was used.
CDict AltClassDict() {
    return MakeDict(8, 103, {{"A1-b2x", "P3", "Q3", "R3"}});
}

/// An exporter with the three land-use dictionaries and an open report.
class LandUseTest : public ::testing::Test {
protected:
    ExporterFixture fx;
    CFileSWDE20& exporter() { return *fx.exporter; }

    // The ini name appears in the message of error 1019, and the Lf setting lets the report be
    // compared with "\n" literals. The order of the dictionaries matters too: one test removes the
    // simplified one by index 0.
    void SetUp() override {
        exporter().SetIniFName("swde.ini");
        exporter().SetEol(SwdeEol::Lf);
        exporter().dicts.Add(SimplifiedDict());
        exporter().dicts.Add(ClassDict());
        exporter().dicts.Add(AltClassDict());
        ASSERT_EQ(exporter().FileRepOpen().GetCode(), 0);
    }

    // Passes the use, class and suffix texts under the attribute codes G5OFU, G5OZU and G5SUF.
    // These codes and objCode are what the report and the error messages quote.
    COrvError Util(int method, CString& value, const char* use, const char* cls, const char* suffix,
                   const char* objCode = "G5KLU") {
        return exporter().GetUtilAttrib(objCode, method, value, "G5OFU", use, 15, "G5OZU", cls, 15, "G5SUF",
                                        suffix, 15);
    }
    CString Value(int method, const char* use, const char* cls, const char* suffix) {
        // The preset text shows whether the call wrote a value at all, as opposed to writing an
        // empty one.
        CString value("untouched");
        COrvError err = Util(method, value, use, cls, suffix);
        EXPECT_EQ(err.GetCode(), 0) << Utf8(err.GetMessage());
        return value;
    }
    // Closes the report before reading it, so call it once, at the end of a test. The file is in
    // code page 1250 and is converted to match the UTF-8 literals.
    std::string Report() {
        EXPECT_EQ(exporter().FileRepClose().GetCode(), 0);
        return SwdeCp1250ToUtf8(ReadFile(fx.ReportPath()));
    }
};

// The text must match the report byte for byte, including its spacing, its spelling and the line
// ends on both sides.
std::string Changed(const char* attr, const char* from, const char* to, const char* objCode) {
    return "\nWartość atrybutu '" + std::string(attr) + "' = '" + from + "'zostala zmieniona na '" + to +
           "'! Kod obiektu: '" + objCode + "'\n";
}

TEST_F(LandUseTest, WorkedExampleStoresTheThreeValuesAndAnswersFromThem) {
    // a1 is normalised to A1, b2 has no entry and stays, and the suffix is added at the end:
    // A1-b2x. Its entry holds P, Q and R, and method 112 answers with the second.
    EXPECT_STREQ(Value(112, "a1", "b2", "x").c_str(), "Q");
    EXPECT_TRUE(exporter().GetIsUtilReady());
    // With the dictionaries gone the other two attributes can only come from the stored values.
    exporter().dicts.RemoveAll();
    EXPECT_STREQ(Value(111, "a1", "b2", "x").c_str(), "P");
    EXPECT_STREQ(Value(113, "a1", "b2", "x").c_str(), "R");
    // Only a1 was changed by normalising, so the report holds a single message, although three
    // values were asked for.
    EXPECT_EQ(Report(), Changed("G5OFU", "a1", "A1", "G5KLU"));
}

TEST_F(LandUseTest, MethodSelectsTheValue) {
    struct Case {
        int method;
        const char* expected;
    };
    const std::vector<Case> cases = {{111, "P"},         {112, "Q"},         {113, "R"},
                                     {117, "P3"},        {114, "untouched"}, {115, "untouched"},
                                     {116, "untouched"}, {0, "untouched"},   {120, "untouched"}};
    for (const Case& c : cases) {
        // Without clearing the flag, each method after the first would answer from the values
        // stored by the previous one.
        exporter().SetIsUtilReady(false);
        EXPECT_STREQ(Value(c.method, "a1", "b2", "x").c_str(), c.expected) << c.method;
        EXPECT_TRUE(exporter().GetIsUtilReady()) << "method " << c.method << " computes and stores all three";
        exporter().SetIsUtilReady(true);
        // The empty texts prove that the answer is a stored one: computed afresh, they would
        // select the "[]" entry, whose second value is empty. Method 117 leaves Q3 behind, the
        // others Q, even those that do not write a value themselves.
        EXPECT_STREQ(Value(112, "", "", "").c_str(), c.method == 117 ? "Q3" : "Q") << c.method;
    }
}

TEST_F(LandUseTest, Method117SplitsThroughItsOwnDictionary) {
    EXPECT_STREQ(Value(117, "a1", "b2", "x").c_str(), "P3");
    EXPECT_STREQ(Value(112, "", "", "").c_str(), "Q3")
        << "the values of the alternative dictionary are stored";
    exporter().SetIsUtilReady(false);
    // Once the flag is cleared, method 111 goes back to the ordinary class dictionary, and the
    // values stored by 117 have no effect.
    EXPECT_STREQ(Value(111, "a1", "b2", "x").c_str(), "P");
}

TEST_F(LandUseTest, CacheHoldsUntilClearedAndSurvivesAFailedCall) {
    EXPECT_STREQ(Value(111, "a1", "b2", "x").c_str(), "P");
    // While the flag is set the texts are not looked at, so the host must clear it before it moves
    // on to another object. After clearing, the empty use text gives b2x and the answer changes to
    // [b2x].
    EXPECT_STREQ(Value(111, "", "b2", "x").c_str(), "P") << "other texts, same object: the stored value";
    exporter().SetIsUtilReady(false);
    EXPECT_STREQ(Value(111, "", "b2", "x").c_str(), "[b2x]") << "cleared: computed again";

    exporter().SetIsUtilReady(false);
    CString value("untouched");
    // The designation becomes A1-zzx, which the class dictionary lacks, so the call fails with
    // 1019 and leaves the caller's value alone.
    COrvError err = Util(111, value, "a1", "zz", "x");
    EXPECT_EQ(err.GetCode(), 1019);
    EXPECT_STREQ(value.c_str(), "untouched");
    EXPECT_FALSE(exporter().GetIsUtilReady()) << "a failed call does not set the flag";
    // Setting the flag by hand exposes what is stored: still the values of b2x from the last
    // successful call.
    exporter().SetIsUtilReady(true);
    EXPECT_STREQ(Value(111, "a1", "zz", "x").c_str(), "[b2x]") << "nor does it replace the stored values";
}

TEST_F(LandUseTest, ReportsEachChangedTextOncePerObjectCode) {
    struct Call {
        const char* objCode;
        const char* use;
        const char* cls;
    };
    const std::vector<Call> calls = {
        {"G5KLU", "a1", "b2"}, {"G5KLU", "a1", "b2"}, // the same object code and text again
        {"G5UZG", "a1", "b2"},                        // another object code
        {"G5KLU", "a1", "ps"}, // the class text changes too, reported under its own code
        {"G5KLU", "B", "b2"},  // translated to itself: nothing to report
    };
    for (const Call& c : calls) {
        // Clearing the flag makes each call normalise its texts again, so a missing repeat in the
        // report is due to the once-only rule and not to stored values.
        exporter().SetIsUtilReady(false);
        CString value;
        // The suffix goes only with b2, because the dictionary lists A1-b2x and B-b2x but A1-Ps
        // without an x.
        COrvError err = Util(111, value, c.use, c.cls, c.cls[0] == 'b' ? "x" : "", c.objCode);
        EXPECT_EQ(err.GetCode(), 0) << Utf8(err.GetMessage());
    }
    // Five calls leave three messages, in the order of first appearance. The fourth call adds only
    // the one for ps, since a1 was already reported for G5KLU.
    EXPECT_EQ(Report(), Changed("G5OFU", "a1", "A1", "G5KLU") + Changed("G5OFU", "a1", "A1", "G5UZG") +
                            Changed("G5OZU", "ps", "Ps", "G5KLU"));
}

struct JoinCase {
    const char* label;
    const char* use;
    const char* cls;
    const char* suffix;
    const char* expected; // hostValue1 of the class dictionary's entry for the joined designation
};

// Both parts are normalised, then joined with a dash unless one is empty or they are equal, and
// the suffix follows. For example, a1 and A1 both end up as A1, which is written once: A1x. The
// last case gives A1-B2X and still finds A1-b2x, because the lookup ignores case.
const JoinCase kJoinCases[] = {
    {"BothEmpty", "", "", "", "[]"},
    {"EqualPartsWrittenOnce", "a1", "a1", "x", "[A1x]"},
    {"TranslatedPartEqualsTheOther", "a1", "A1", "x", "[A1x]"},
    {"ClassEmptyNoDash", "a1", "", "x", "[A1x]"},
    {"UseEmptyNoDash", "", "b2", "x", "[b2x]"},
    {"BothPartsWithDash", "a1", "b2", "x", "P"},
    {"UnchangedTranslation", "B", "b2", "x", "[B-b2x]"},
    {"ClassTranslated", "a1", "ps", "", "[A1-Ps]"},
    {"ClassLookupIgnoresCase", "A1", "B2", "X", "P"},
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const JoinCase& c, std::ostream* os) {
    *os << c.label;
}

// LandUseTest is already a test class, so only the parameter interface is added. Each case gets
// its own exporter, with nothing stored from the case before.
class LandUseJoin : public LandUseTest, public ::testing::WithParamInterface<JoinCase> {};

TEST_P(LandUseJoin, JoinsTheNormalisedParts) {
    const JoinCase& c = GetParam();
    EXPECT_STREQ(Value(111, c.use, c.cls, c.suffix).c_str(), c.expected);
}

// The labels become part of the test names, so they must be unique and free of blanks and
// punctuation.
INSTANTIATE_TEST_SUITE_P(Designations, LandUseJoin, ::testing::ValuesIn(kJoinCases),
                         [](const auto& param) { return std::string(param.param.label); });

TEST_F(LandUseTest, MissingDictionariesAndDesignationsAreErrors) {
    struct Case {
        const char* label;
        int method;
        const char* use;
        const char* cls;
        std::vector<int> dictMethods; // the dictionaries kept
        int code;
        std::string message;
    };
    const std::string noClasses = "Brak słownika oznaczeń klasoużytków !";
    // Either text alone is enough to require the simplified dictionary. Method 117 does not fall
    // back to dictionary 101 when 103 is missing. The last case shows what error 1019 quotes: the
    // ini name, the dictionary number 7, the joined text after normalising and the object code.
    const std::vector<Case> cases = {
        {"no simplified, use text",
         111,
         "a1",
         "",
         {101, 103},
         1021,
         "Brak słownika uproszczonych oznaczeń użytków!"},
        {"no simplified, class text",
         111,
         "",
         "b2",
         {101, 103},
         1021,
         "Brak słownika uproszczonych oznaczeń użytków!"},
        {"no classes", 111, "a1", "b2", {102, 103}, 1022, noClasses},
        {"117 without its own", 117, "a1", "b2", {101, 102}, 1022, noClasses},
        {"designation unknown",
         112,
         "a1",
         "zz",
         {101, 102, 103},
         1019,
         "W pliku swde.ini dla słownika 7 nie zdefiniowano wartości odpowiadającej\nwartości 'A1-zzx' z bazy "
         "ORVENTA! Kod obiektu: G5KLU"},
    };
    // This has to be a copy, because the loop empties the exporter's own array and refills it from
    // here for each case.
    const COrvArray<CDict> all = exporter().dicts;
    for (const Case& c : cases) {
        exporter().dicts.RemoveAll();
        for (const CDict& dict : all)
            for (int kept : c.dictMethods)
                if (dict.method == kept)
                    exporter().dicts.Add(dict);
        CString value("untouched");
        COrvError err = Util(c.method, value, c.use, c.cls, "x");
        EXPECT_EQ(err.GetCode(), c.code) << c.label;
        EXPECT_EQ(Utf8(err.GetMessage()), c.message) << c.label;
        EXPECT_NE(err.GetLine(), 0) << c.label;
        EXPECT_STREQ(value.c_str(), "untouched") << c.label;
        // The cases share one exporter, so this also ensures that the next case computes its
        // result and does not answer from stored values.
        EXPECT_FALSE(exporter().GetIsUtilReady()) << c.label;
    }
}

TEST_F(LandUseTest, EmptyTextsNeedNoSimplifiedDictionary) {
    // Index 0 is the simplified dictionary, the first one added in SetUp. Empty texts are not
    // looked up in it, so the joined text is empty and finds the "[]" entry instead of failing
    // with 1021.
    exporter().dicts.RemoveAt(0);
    EXPECT_STREQ(Value(111, "", "", "").c_str(), "[]");
}

// The flag can be set without any computed values or dictionaries: the setter does not check that
// there is something to answer from.
TEST(LandUseState, NotReadyAfterConstructionAndSetByTheHost) {
    ExporterFixture fx;
    EXPECT_FALSE(fx.exporter->GetIsUtilReady());
    fx.exporter->SetIsUtilReady(true);
    EXPECT_TRUE(fx.exporter->GetIsUtilReady());
    fx.exporter->SetIsUtilReady(false);
    EXPECT_FALSE(fx.exporter->GetIsUtilReady());
}

} // namespace

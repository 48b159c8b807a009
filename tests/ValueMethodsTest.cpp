// Computed attributes: the parameter convention (attribute names, literals, empty parameters), identifiers
// and land-use values written into the object, and the errors that name the attribute.
#include "TestBuilders.h"
#include "TestSupport.h"

#include "common/SwdeText.h"
#include "swde20/SwdeValueMethods.h"
#include "swde20/legacy.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace swdetest;

namespace {

// A computed attribute: its method and up to five parameters.
CSwgAttrConv MethodConv(const char* name, int method, std::vector<const char*> params) {
    CSwgAttrConv attr;
    attr.name = name;
    attr.type = 15;
    attr.method = method;
    // Fills the missing parameters with empty ones, so the five accesses below are valid for a
    // shorter list. Entries beyond the fifth would be dropped.
    params.resize(5, "");
    attr.param1 = params[0];
    attr.param2 = params[1];
    attr.param3 = params[2];
    attr.param4 = params[3];
    attr.param5 = params[4];
    return attr;
}

// Sets just the application type and the attributes; the base type keeps its default, as these
// tests don't export the object.
CSwgCodeConv Conv(const char* appType, const std::vector<CSwgAttrConv>& attrs) {
    CSwgCodeConv conv;
    SwdeCopyField(conv.appType, appType);
    for (const CSwgAttrConv& attr : attrs)
        conv.attrs.Add(attr);
    return conv;
}

/// The text of the object's attribute `name`, or "<none>".
std::string Text(const CSwdeObject& object, const char* name) {
    for (const CSwdeAttr& attr : object.attrs)
        if (SwdeField(attr.name) == name)
            return std::string(SwdeField(attr.text));
    return "<none>";
}

/// A parcel with its unit, precinct (a number), parcel number, sheet and a stale identifier.
CSwdeObject Parcel() {
    // Tests refer to these attributes by index: G5IDD 0, JEW 1, OBR 2, NR 3 and ARK 4. A new one
    // belongs at the end.
    CSwdeObject object;
    SwdeCopyField(object.appCode, "G5DZE");
    object.attrs.Add(TextAttr("G5IDD", "stale"));
    object.attrs.Add(TextAttr("JEW", "141201_1"));
    object.attrs.Add(NumberAttr("OBR", 1));
    object.attrs.Add(TextAttr("NR", "123/4"));
    object.attrs.Add(TextAttr("ARK", ""));
    return object;
}

class ValueMethodsTest : public ::testing::Test {
protected:
    ExporterFixture fx;
    CFileSWDE20& exporter() { return *fx.exporter; }
    // The exporter is passed along because the land-use methods need its dictionaries and report.
    COrvError Apply(const CSwgCodeConv& conv, CSwdeObject& object) {
        return SwdeApplyValueMethods(exporter(), conv, object);
    }
};

TEST_F(ValueMethodsTest, ParcelIdentifierFromHostAttributesOverwritesInPlace) {
    CSwdeObject object = Parcel();
    // The old value is made a number so that the test can show the kind being changed to text
    // along with the content.
    object.attrs[0].valueKind = kValueNumber;
    ASSERT_EQ(Apply(Conv("G5DZE", {MethodConv("G5IDD", 104, {"JEW", "OBR", "NR", "ARK"})}), object).GetCode(),
              0);
    // The number 1 is padded to 0001, and the empty ARK adds no sheet part.
    EXPECT_EQ(Text(object, "G5IDD"), "141201_1.0001.123/4");
    EXPECT_STREQ(object.attrs[0].name, "G5IDD") << "overwritten where the host put it";
    EXPECT_EQ(object.attrs[0].valueKind, kValueText);
    EXPECT_EQ(object.attrs.GetSize(), 5);
}

TEST_F(ValueMethodsTest, MissingComputedAttributeIsAppended) {
    CSwdeObject object = Parcel();
    object.attrs.RemoveAt(0);
    // Removing the first attribute moved ARK from index 4 to 3. Its value now adds the part
    // "AR_5", and the new attribute goes to index 4, behind the four that are left.
    SwdeCopyField(object.attrs[3].text, "5");
    ASSERT_EQ(Apply(Conv("G5BUD", {MethodConv("G5IDB", 105, {"JEW", "OBR", "NR", "ARK"})}), object).GetCode(),
              0);
    ASSERT_EQ(object.attrs.GetSize(), 5);
    EXPECT_STREQ(object.attrs[4].name, "G5IDB");
    EXPECT_EQ(object.attrs[4].valueKind, kValueText);
    EXPECT_EQ(Text(object, "G5IDB"), "141201_1.0001.AR_5.123/4_BUD");
}

TEST_F(ValueMethodsTest, ParametersAreAttributeNamesLiteralsOrEmpty) {
    struct Case {
        const char* param;
        const char* expected;
    };
    // Without a leading "=" a parameter names an attribute. With it the rest is a literal, and one
    // pair of quotes is removed if it encloses that whole rest: a single quote or "a"b stays as it
    // is. Just the first "=" is dropped, so "==NR" gives "=NR". Method 119 hands its third
    // parameter through unchanged, which makes the result visible; the number 1 is therefore not
    // padded here.
    const std::vector<Case> cases = {
        {"NR", "123/4"},   {"OBR", "1"},  {"ARK", ""},           {"", ""},      {"=15", "15"},
        {"=\"15\"", "15"}, {"=", ""},     {"=\"\"", ""},         {"=\"", "\""}, {"=\" x \"", " x "},
        {"==NR", "=NR"},   {"=NR", "NR"}, {"=\"a\"b", "\"a\"b"},
    };
    for (const Case& c : cases) {
        // A new object for each case, since the call overwrites G5IDD.
        CSwdeObject object = Parcel();
        COrvError err = Apply(Conv("G5DZE", {MethodConv("G5IDD", 119, {"", "", c.param})}), object);
        ASSERT_EQ(err.GetCode(), 0) << c.param << ": " << Utf8(err.GetMessage());
        EXPECT_EQ(Text(object, "G5IDD"), c.expected) << c.param;
    }
}

TEST_F(ValueMethodsTest, IdentifierMethodsMapTheirParameters) {
    struct Case {
        int method;
        std::vector<const char*> params;
        const char* expected;
    };
    // Methods 102 and 106 place the fifth parameter before the number, and 103 pads the literal 7
    // to 0007. For 116 the fifth parameter is the prefix and selects the parts: D keeps unit and
    // precinct, O drops the precinct, PL puts ALT in place of both.
    const std::vector<Case> cases = {
        {102, {"JEW", "OBR", "NR", "", "=K"}, "141201_1.0001.K.123/4"},
        {103, {"JEW", "OBR", "=7"}, "141201_1.0007"},
        {104, {"JEW", "OBR", "NR", "=5"}, "141201_1.0001.AR_5.123/4"},
        {105, {"JEW", "OBR", "NR", "ARK"}, "141201_1.0001.123/4_BUD"},
        {106, {"JEW", "", "NR", "", "=L"}, "141201_1.L.123/4"},
        // For boundary points param4 is the alternative unit, never a sheet.
        {116, {"JEW", "OBR", "=15", "=ALT", "=D"}, "D.141201_1.0001.15"},
        {116, {"JEW", "OBR", "=15", "=ALT", "=O"}, "O.141201_1.15"},
        {116, {"JEW", "OBR", "=15", "=ALT", "=PL"}, "PL.ALT.15"},
        {119, {"", "", "NR"}, "123/4"},
    };
    for (const Case& c : cases) {
        CSwdeObject object = Parcel();
        COrvError err = Apply(Conv("G5DZE", {MethodConv("G5IDD", c.method, c.params)}), object);
        ASSERT_EQ(err.GetCode(), 0) << c.method << ": " << Utf8(err.GetMessage());
        EXPECT_EQ(Text(object, "G5IDD"), c.expected) << c.method;
    }
}

TEST_F(ValueMethodsTest, OtherMethodsAreLeftAloneAndLaterAttributesSeeEarlierResults) {
    CSwdeObject object = Parcel();
    // The first four methods are not computed ones; if they were applied, an "x" would turn up in
    // their attributes. The last two depend on their order: G5IDR copies G5IDD, and would get
    // "stale" if it came first.
    CSwgCodeConv conv = Conv("G5DZE", {MethodConv("JEW", 0, {"=x", "=x", "=x"}), MethodConv("NR", 3, {"=x"}),
                                       MethodConv("ARK", 108, {"=x"}), MethodConv("OBR", 110, {"=x"}),
                                       MethodConv("G5IDD", 104, {"JEW", "OBR", "NR"}),
                                       MethodConv("G5IDR", 119, {"", "", "G5IDD"})});
    ASSERT_EQ(Apply(conv, object).GetCode(), 0);
    EXPECT_EQ(Text(object, "JEW"), "141201_1");
    EXPECT_EQ(Text(object, "NR"), "123/4");
    EXPECT_EQ(Text(object, "ARK"), "");
    EXPECT_EQ(object.attrs[2].valueKind, kValueNumber);
    EXPECT_EQ(Text(object, "G5IDR"), "141201_1.0001.123/4");
}

TEST_F(ValueMethodsTest, ErrorsNameTheAttribute) {
    struct Case {
        const char* label;
        CSwgAttrConv attr;
        std::string message;
        std::string detail;
    };
    // In the last case the identifier has 14 characters before the parcel number,
    // "141201_1.0001.", and 250 in it, so 264 exceed the limit of 255.
    const std::vector<Case> cases = {
        {"missing input", MethodConv("G5IDD", 104, {"JEW", "OBREB", "NR"}),
         "Brak atrybutu 'OBREB' potrzebnego do utworzenia atrybutu 'G5IDD'. Kod obiektu: 'G5DZE' !", ""},
        {"date input", MethodConv("G5IDD", 104, {"JEW", "DATA", "NR"}),
         "Atrybut 'DATA' potrzebny do utworzenia atrybutu 'G5IDD' nie jest tekstem ani liczbą. Kod obiektu: "
         "'G5DZE' !",
         ""},
        {"bad prefix", MethodConv("G5IDD", 116, {"JEW", "OBR", "NR", "", "=X"}),
         "Tworzenie identyfikatora punktu granicznego - niepoprawny prefiks: 'X'!",
         "Atrybut: 'G5IDD', kod obiektu: 'G5DZE'"},
        {"too long", MethodConv("G5IDD", 104, {"JEW", "OBR", "LONG"}),
         "Utworzona wartość atrybutu 'G5IDD' nie mieści się w 255 znakach. Kod obiektu: 'G5DZE' !", ""},
    };
    for (const Case& c : cases) {
        CSwdeObject object = Parcel();
        // A date is neither text nor number, so it serves as an attribute that exists but can't be
        // used as input.
        CSwdeAttr date;
        SwdeCopyField(date.name, "DATA");
        date.valueKind = kValueDate;
        object.attrs.Add(date);
        object.attrs.Add(TextAttr("LONG", std::string(250, 'n')));
        // The first conversion succeeds and sets G5IDD to "first", the second fails on the same
        // attribute. This shows that earlier results stay and that a failure happens before
        // anything is written.
        COrvError err = Apply(Conv("G5DZE", {MethodConv("G5IDD", 119, {"", "", "=first"}), c.attr}), object);
        EXPECT_EQ(err.GetCode(), 1) << c.label;
        EXPECT_NE(err.GetLine(), 0) << c.label;
        EXPECT_EQ(Utf8(err.GetMessage()), c.message) << c.label;
        EXPECT_EQ(Utf8(err.GetDetail()), c.detail) << c.label;
        EXPECT_EQ(Text(object, "G5IDD"), "first") << c.label << ": the failed attribute is not touched";
    }
}

// The range goes past both ends and includes the gaps at 107 to 110 and 118, so each border of the
// computed methods is checked from both sides.
TEST(ValueMethods, WhichMethodsAreComputed) {
    for (int method = -1; method <= 130; ++method) {
        bool expected = (method >= 102 && method <= 106) || (method >= 111 && method <= 117) || method == 119;
        EXPECT_EQ(SwdeIsValueMethod(method), expected) << method;
    }
}

class ValueMethodsLandUse : public ValueMethodsTest {
protected:
    void SetUp() override {
        exporter().SetEol(SwdeEol::Lf);
        // Dictionary 5 turns the host's "a1" into "A1". Dictionary 7 is then searched with the
        // combined designation, and its entry supplies the three values.
        exporter().dicts.Add(MakeDict(5, 102, {{"A1", "a1", "", ""}}));
        exporter().dicts.Add(MakeDict(7, 101, {{"A1-b2x", "P", "Q", "R"}, {"b2x", "P2", "Q2", "R2"}}));
        // The report must be open before a value is changed, because the change is logged there.
        ASSERT_EQ(exporter().FileRepOpen().GetCode(), 0);
    }
    static CSwgCodeConv LandUseConv() {
        // All four take the same parameters; the method number alone selects the first, second or
        // third value, and 114 selects none.
        return Conv("G5KLU", {MethodConv("G5OFU", 111, {"UZ", "KL", "=x"}),
                              MethodConv("G5OZU", 112, {"UZ", "KL", "=x"}),
                              MethodConv("G5OZK", 113, {"UZ", "KL", "=x"}),
                              MethodConv("G5ZZZ", 114, {"UZ", "KL", "=x"})});
    }
    static CSwdeObject LandUse(const char* use, const char* cls) {
        CSwdeObject object;
        SwdeCopyField(object.appCode, "G5KLU");
        object.attrs.Add(TextAttr("UZ", use));
        object.attrs.Add(TextAttr("KL", cls));
        return object;
    }
};

TEST_F(ValueMethodsLandUse, ThreeValuesPerObjectAndTheCacheClearedBetweenObjects) {
    // "a1" becomes "A1" and is joined by a dash to the class "b2" and the literal "x". The result
    // "A1-b2x" finds P, Q and R.
    CSwdeObject first = LandUse("a1", "b2");
    ASSERT_EQ(Apply(LandUseConv(), first).GetCode(), 0);
    EXPECT_EQ(Text(first, "G5OFU") + Text(first, "G5OZU") + Text(first, "G5OZK"), "PQR");
    EXPECT_EQ(Text(first, "G5ZZZ"), "<none>") << "114 selects no value";

    // Without a use the dash is left out too, and "b2x" finds the second entry. Values kept from
    // the first object would show up as "PQR".
    CSwdeObject second = LandUse("", "b2");
    ASSERT_EQ(Apply(LandUseConv(), second).GetCode(), 0);
    EXPECT_EQ(Text(second, "G5OFU") + Text(second, "G5OZU") + Text(second, "G5OZK"), "P2Q2R2");

    // Closed before it is read, so that the whole report is in the file. Three attributes were
    // computed from "a1", yet the change is expected there once.
    ASSERT_EQ(exporter().FileRepClose().GetCode(), 0);
    EXPECT_EQ(SwdeCp1250ToUtf8(ReadFile(fx.ReportPath())),
              "\nWartość atrybutu 'UZ' = 'a1'zostala zmieniona na 'A1'! Kod obiektu: 'G5KLU'\n")
        << "the change is reported under the host attribute that held the text";
}

TEST_F(ValueMethodsLandUse, UnknownDesignationIsAnErrorNamingTheAttribute) {
    // The designation becomes "A1-zzx", which has no entry. The first conversion fails, so the
    // error names G5OFU, and that attribute is not appended to the object.
    CSwdeObject object = LandUse("a1", "zz");
    COrvError err = Apply(LandUseConv(), object);
    EXPECT_EQ(err.GetCode(), 1019);
    EXPECT_EQ(Utf8(err.GetDetail()), "Atrybut: 'G5OFU', kod obiektu: 'G5KLU'");
    EXPECT_EQ(Text(object, "G5OFU"), "<none>");
}

} // namespace

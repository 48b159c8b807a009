// The JSON Lines reader of swde-export: what a line turns into, which lines are refused and how the
// messages name the line and the member.
#include "JsonLinesReader.h"
#include "MemoryStream.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Parses one JSON text; the error, if any, is returned through `error`.
bool ParseOne(const std::string& json, CSwdeObject& object, std::string& error) {
    // A new parser for each call, so no case depends on the member order or settings of an earlier
    // one. Tests of what a parser carries over make their own.
    CJsonObjectParser parser;
    std::string text = json;
    return parser.Parse(text, object, error);
}

TEST(JsonObjectParser, FillsEveryFieldOfTheObjectModel) {
    // The line ends inside this literal are plain JSON white space to the parser. Only
    // CJsonLinesReader splits input at line ends, and it takes no part here.
    const std::string json =
        R"({"appCode": "G5DZE", "ident": "PL.1234", "ident2": "P.1", "headerFlag": true,
            "vertices": [{"pointId": "1", "x": 5712345.67, "y": 6543210.12, "z": 101.5, "kind": -3, "flags": 256},
                         {"pointId": "2", "x": 5712350, "y": 6543215.5, "flags": 65535}],
            "attrs": [{"name": "G5IDD", "text": "141201_1.0001.12/3"}, {"name": "G5PEW", "number": 1234.5},
                      {"name": "G5DWR", "date": "2014-05-12T10:20:30"}, {"name": "G5XYZ", "valueKind": 2}],
            "rels": [{"name": "G5RJDG", "localId": "L.7"},
                     {"name": "G5RKRG", "globalId1": "PL.1", "globalId2": "K.2"}]})";
    CSwdeObject o;
    std::string error;
    ASSERT_TRUE(ParseOne(json, o, error)) << error;
    EXPECT_STREQ(o.appCode, "G5DZE");
    EXPECT_STREQ(o.ident, "PL.1234");
    EXPECT_STREQ(o.ident2, "P.1");
    EXPECT_TRUE(o.headerFlag);
    ASSERT_EQ(o.vertices.GetSize(), 2);
    EXPECT_STREQ(o.vertices[0].pointId, "1");
    // Exact comparison is right here: the parser has to give the double that the compiler makes of
    // the same digits.
    EXPECT_EQ(o.vertices[0].pos.x, 5712345.67);
    EXPECT_EQ(o.vertices[0].pos.y, 6543210.12);
    EXPECT_EQ(o.vertices[0].pos.z, 101.5);
    EXPECT_EQ(o.vertices[0].kind, -3);
    EXPECT_EQ(o.vertices[0].flags, kVertexOuterContour);
    EXPECT_EQ(o.vertices[1].pos.x, 5712350.0);
    // The second vertex has no "z", which must read as the no-value mark and not as a height of
    // zero.
    EXPECT_EQ(o.vertices[1].pos.z, kSwdeNoValue);
    // The cast compares the 16 bits, so the check also holds where the field is a signed short and
    // shows 65535 as -1.
    EXPECT_EQ(static_cast<uint16_t>(o.vertices[1].flags), 0xFFFF);
    ASSERT_EQ(o.attrs.GetSize(), 4);
    EXPECT_STREQ(o.attrs[0].name, "G5IDD");
    // The JSON gives no valueKind for the first three attributes: the kind follows from which of
    // "text", "number" and "date" is present.
    EXPECT_EQ(o.attrs[0].valueKind, kValueText);
    EXPECT_STREQ(o.attrs[0].text, "141201_1.0001.12/3");
    EXPECT_EQ(o.attrs[1].valueKind, kValueNumber);
    EXPECT_EQ(o.attrs[1].number, 1234.5);
    EXPECT_EQ(o.attrs[2].valueKind, kValueDate);
    EXPECT_EQ(o.attrs[2].date.year, 2014);
    EXPECT_EQ(o.attrs[2].date.month, 5);
    EXPECT_EQ(o.attrs[2].date.day, 12);
    EXPECT_EQ(o.attrs[2].date.hour, 10);
    EXPECT_EQ(o.attrs[2].date.minute, 20);
    EXPECT_EQ(o.attrs[2].date.second, 30);
    // With no value member beside it, an explicit valueKind is kept as given and the text stays
    // empty.
    EXPECT_EQ(o.attrs[3].valueKind, 2);
    EXPECT_STREQ(o.attrs[3].text, "");
    ASSERT_EQ(o.rels.GetSize(), 2);
    EXPECT_STREQ(o.rels[0].localId, "L.7");
    EXPECT_STREQ(o.rels[1].name, "G5RKRG");
    EXPECT_STREQ(o.rels[1].globalId1, "PL.1");
    EXPECT_STREQ(o.rels[1].globalId2, "K.2");
    EXPECT_STREQ(o.rels[1].localId, "");
}

TEST(JsonObjectParser, AbsentMembersKeepTheModelDefaults) {
    CSwdeObject o;
    std::string error;
    // Three degrees of absence in one object: members left out, empty objects in the arrays, and
    // members present but null.
    ASSERT_TRUE(ParseOne(R"({"appCode": "G5KLU", "vertices": [{}, {"x": null, "y": 1, "z": null}],
                             "attrs": [{}, {"name": "G5PEW", "number": null}], "rels": [{}]})",
                         o, error))
        << error;
    // The host flags are compared with those of a newly made object, so this test does not tie
    // their defaults to a value.
    CSwdeObject fresh;
    EXPECT_STREQ(o.ident, "");
    EXPECT_STREQ(o.ident2, "");
    EXPECT_FALSE(o.headerFlag);
    EXPECT_EQ(o.hostFlag1, fresh.hostFlag1);
    EXPECT_EQ(o.hostFlag2, fresh.hostFlag2);
    ASSERT_EQ(o.vertices.GetSize(), 2);
    EXPECT_EQ(o.vertices[0].pos.x, kSwdeNoValue);
    EXPECT_EQ(o.vertices[0].pos.y, kSwdeNoValue);
    EXPECT_EQ(o.vertices[0].kind, 0);
    EXPECT_EQ(o.vertices[0].flags, 0);
    // A null coordinate reads the same as one left out; only "y" of this vertex has a value.
    EXPECT_EQ(o.vertices[1].pos.x, kSwdeNoValue);
    EXPECT_EQ(o.vertices[1].pos.y, 1.0);
    EXPECT_EQ(o.vertices[1].pos.z, kSwdeNoValue);
    // An attribute without a value member and one with a null number differ. The first keeps kind
    // 0 and number 0.0; the second, below, becomes a number attribute that holds kSwdeNoValue.
    EXPECT_EQ(o.attrs[0].valueKind, 0);
    EXPECT_EQ(o.attrs[0].number, 0.0);
    EXPECT_TRUE(o.attrs[0].hostFlag);
    EXPECT_EQ(o.attrs[1].valueKind, kValueNumber);
    EXPECT_EQ(o.attrs[1].number, kSwdeNoValue);
    EXPECT_STREQ(o.rels[0].name, "");
}

// Members are looked for where the one before them was found, so orders that differ from object to
// object, and keys spelled with escapes, must find the same members.
TEST(JsonObjectParser, MembersInAnyOrderAndSpelledWithEscapes) {
    // One parser has to read both texts, since the member positions it follows from the first are
    // what could mislead it in the second.
    CJsonObjectParser parser;
    CSwdeObject o;
    std::string error;
    // The second vertex names its members in another order than the first, so the guess fails
    // within one array.
    std::string first =
        R"({"appCode": "A", "vertices": [{"x": 1, "y": 2, "kind": 3}, {"kind": 4, "y": 5, "x": 6}]})";
    // The escapes spell "y" and "appCode", so a key has to be unescaped before it is compared. The
    // vertices also come ahead of appCode this time.
    std::string second =
        R"({"vertices": [{"\u0079": 7, "flags": 8, "x": 9}], "\u0061ppCode": "B", "ident": "C"})";
    ASSERT_TRUE(parser.Parse(first, o, error)) << error;
    ASSERT_EQ(o.vertices.GetSize(), 2);
    EXPECT_EQ(o.vertices[1].kind, 4);
    EXPECT_EQ(o.vertices[1].pos.y, 5.0);
    EXPECT_EQ(o.vertices[1].pos.x, 6.0);
    ASSERT_TRUE(parser.Parse(second, o, error)) << error;
    EXPECT_STREQ(o.appCode, "B");
    EXPECT_STREQ(o.ident, "C");
    // One vertex, not three: those of the first text must be gone from the reused object.
    ASSERT_EQ(o.vertices.GetSize(), 1);
    EXPECT_EQ(o.vertices[0].pos.y, 7.0);
    EXPECT_EQ(o.vertices[0].flags, 8);
    EXPECT_EQ(o.vertices[0].pos.x, 9.0);
}

TEST(JsonObjectParser, ReusedObjectStartsAfreshOnEveryParse) {
    CJsonObjectParser parser;
    CSwdeObject o;
    std::string error;
    // Sets a text, a flag and two arrays, the kinds of member that could survive into the next
    // object.
    std::string first =
        R"({"appCode": "A", "ident": "X", "headerFlag": true, "vertices": [{}], "attrs": [{}]})";
    std::string second = R"({"appCode": "B"})";
    ASSERT_TRUE(parser.Parse(first, o, error)) << error;
    ASSERT_TRUE(parser.Parse(second, o, error)) << error;
    EXPECT_STREQ(o.appCode, "B");
    // The second text names only appCode, so whatever else the object still held would come from
    // the first.
    EXPECT_STREQ(o.ident, "");
    EXPECT_FALSE(o.headerFlag);
    EXPECT_EQ(o.vertices.GetSize(), 0);
    EXPECT_EQ(o.attrs.GetSize(), 0);
}

TEST(JsonObjectParser, TextsAreConvertedToWindows1250) {
    CSwdeObject o;
    std::string error;
    ASSERT_TRUE(ParseOne(R"({"appCode": "G5DZE", "attrs": [{"name": "G5NAZ", "text": "Łódź Śródmieście\tą"}],
                             "rels": [{"name": "G5RPWŁ"}]})",
                         o, error))
        << error;
    // The literal is cut after some escapes because a C++ hex escape swallows the hex digits
    // behind it: "\xF3" followed directly by "d" would be read as one longer escape. The tab
    // passes through, unlike the line ends and control characters refused further down.
    EXPECT_EQ(std::string(o.attrs[0].text), "\xA3\xF3"
                                            "d\x9F \x8Cr\xF3"
                                            "dmie\x9C"
                                            "cie\t\xB9");
    // Names go through the same conversion as values.
    EXPECT_EQ(std::string(o.rels[0].name), "G5RPW\xA3");
}

// A string as the line spells it, in the member that takes it: the bytes of the field, or the part of
// the message that refuses it. Plain strings are copied from the line and the others unescaped, so the
// cases put escapes, commas and letters beyond ASCII on each side of a 16-byte step and at the ends.
struct SpelledCase {
    // Chooses both the JSON that SpelledJson builds and the field that SpelledField reads back; a
    // new member needs a branch in each.
    const char* member; // "ident", "ident2", "pointId", "text", "localId", "date"
    // Placed between the quotes as it stands, so escapes must already be in JSON spelling.
    std::string spelled;
    std::string field;   // for "date": YYYY-MM-DD
    const char* refusal; // null: accepted
};
// GoogleTest calls this to show a parameter, here with its bytes made printable.
void PrintTo(const SpelledCase& c, std::ostream* os) {
    *os << c.member << ": " << swdetest::PrintableBytes(c.spelled);
}

// The closing quote is followed by something else in each shape: a comma, a brace, or spaces
// before either. Finding the end of a string must not depend on what comes next.
std::string SpelledJson(const SpelledCase& c) {
    const std::string m = c.member, v = "\"" + c.spelled + "\"";
    if (m == "pointId")
        return R"({"appCode": "A", "vertices": [{"pointId": )" + v + R"(, "x": 1}]})";
    if (m == "text" || m == "date")
        return R"({"appCode": "A", "attrs": [{"name": "N", ")" + m + "\": " + v + R"(}]})";
    if (m == "localId")
        return R"({"appCode": "A", "rels": [{"localId": )" + v + R"( , "name": "R"}]})";
    return R"({"appCode": "A", ")" + m + "\": " + v + "   }";
}

// Reads the first element of an array without looking at its size, so it may be called only after
// a successful parse of what SpelledJson built.
std::string SpelledField(const CSwdeObject& o, const std::string& member) {
    if (member == "pointId")
        return o.vertices[0].pointId;
    if (member == "text")
        return o.attrs[0].text;
    if (member == "localId")
        return o.rels[0].localId;
    if (member == "date") {
        // The date is written back as text so that it can share the expected-field column;
        // snprintf cuts off rather than overruns if the numbers are absurd.
        char text[32];
        std::snprintf(text, sizeof text, "%04d-%02d-%02d", o.attrs[0].date.year, o.attrs[0].date.month,
                      o.attrs[0].date.day);
        return text;
    }
    return member == "ident" ? o.ident : o.ident2;
}

class JsonSpelled : public ::testing::TestWithParam<SpelledCase> {};

TEST_P(JsonSpelled, FieldHoldsTheUnescapedText) {
    const SpelledCase& c = GetParam();
    CSwdeObject o;
    std::string error;
    const bool ok = ParseOne(SpelledJson(c), o, error);
    // A refused case ends here: its field column is empty and must not be compared. The message is
    // searched for a part, so a case may give only the words that matter to it.
    if (c.refusal) {
        EXPECT_FALSE(ok);
        EXPECT_NE(error.find(c.refusal), std::string::npos) << "message: " << error;
        return;
    }
    ASSERT_TRUE(ok) << error;
    EXPECT_EQ(SpelledField(o, c.member), c.field);
}

// Exactly one 16-byte step; what is appended to it starts the next step.
const std::string k16 = "abcdefghijklmnop";

INSTANTIATE_TEST_SUITE_P(
    Strings, JsonSpelled,
    ::testing::Values(SpelledCase{"ident", "PL.PZGiK.994.DZE.4", "PL.PZGiK.994.DZE.4", nullptr},
                      SpelledCase{"ident", "", "", nullptr}, SpelledCase{"ident2", "a", "a", nullptr},
                      SpelledCase{"ident", k16 + k16 + k16 + "abcdefghijklmno",
                                  k16 + k16 + k16 + "abcdefghijklmno", nullptr},
                      SpelledCase{"ident", k16 + k16 + k16 + k16, "",
                                  "ident: text of 64 characters is longer than the field's limit of 63"},
                      SpelledCase{"ident", R"(a\"b)", "a\"b", nullptr},
                      SpelledCase{"ident2", R"(C:\\dir)", "C:\\dir", nullptr},
                      SpelledCase{"ident", k16 + R"(\/x)", k16 + "/x", nullptr},
                      SpelledCase{"ident", R"(\u0141\u00f3d\u017a)",
                                  "\xA3\xF3"
                                  "d\x9F",
                                  nullptr},
                      SpelledCase{"ident", "P.1,2", "", "ident: text holds ',' at character 4"},
                      SpelledCase{"ident", k16 + ";", "", "ident: text holds ';' at character 17"},
                      SpelledCase{"ident", R"(a\u002cb)", "", "ident: text holds ',' at character 2"},
                      SpelledCase{"localId", "L.7", "L.7", nullptr},
                      SpelledCase{"localId", "Ł;7", "", "rels[0].localId: text holds ';' at character 2"},
                      SpelledCase{"pointId", k16 + "ó", k16 + "\xF3", nullptr},
                      SpelledCase{"pointId", "1,2;3", "1,2;3", nullptr},
                      SpelledCase{"text", "grunty pod rowami", "grunty pod rowami", nullptr},
                      SpelledCase{"text", k16 + R"(\tq)", k16 + "\tq", nullptr},
                      SpelledCase{"text", "Ł\\\\" + k16, "\xA3\\" + k16, nullptr},
                      SpelledCase{"text", R"(x\u000ay)", "",
                                  "attrs[0].text: text holds a line end (U+000A) at character 2"},
                      SpelledCase{"text", "€", "", "attrs[0].text: character '€' (U+20AC) at position 1"},
                      SpelledCase{"date", "2014-05-12", "2014-05-12", nullptr},
                      SpelledCase{"date", R"(2014\u002d05-12)", "2014-05-12", nullptr},
                      SpelledCase{"date", "2014-05-32", "",
                                  "attrs[0].date: '2014-05-32' is not a valid date"}));

struct DateCase {
    const char* text;
    // Expected parts of the date; a form without a time of day must give zeros for the last three.
    int y, mo, d, h, mi, s;
};
void PrintTo(const DateCase& c, std::ostream* os) {
    *os << c.text;
}

class JsonDates : public ::testing::TestWithParam<DateCase> {};

TEST_P(JsonDates, AcceptsTheDateForms) {
    const DateCase& c = GetParam();
    CSwdeObject o;
    std::string error;
    // The attribute has no name, which the parser accepts, so the date is the only thing that can
    // fail.
    std::string json = std::string(R"({"appCode": "A", "attrs": [{"date": ")") + c.text + "\"}]}";
    ASSERT_TRUE(ParseOne(json, o, error)) << error;
    const COrvDateTime& t = o.attrs[0].date;
    EXPECT_EQ(o.attrs[0].valueKind, kValueDate);
    // Compared as whole lists, so that a failure shows all six parts at once, for instance a month
    // and day changed over.
    EXPECT_EQ(std::vector<int>({t.year, t.month, t.day, t.hour, t.minute, t.second}),
              std::vector<int>({c.y, c.mo, c.d, c.h, c.mi, c.s}));
}

// The time may follow a "T" or a space. Both leap-day rules are met: 2016 divides by 4, and 2000
// is a century year that divides by 400.
INSTANTIATE_TEST_SUITE_P(Forms, JsonDates,
                         ::testing::Values(DateCase{"2014-05-12", 2014, 5, 12, 0, 0, 0},
                                           DateCase{"2014-05-12T10:20:30", 2014, 5, 12, 10, 20, 30},
                                           DateCase{"2014-05-12 23:59:59", 2014, 5, 12, 23, 59, 59},
                                           DateCase{"2016-02-29", 2016, 2, 29, 0, 0, 0},
                                           DateCase{"2000-02-29T00:00:00", 2000, 2, 29, 0, 0, 0}));

// Numbers of more than nineteen digits read to the nearest double, whichever way reads the line: simdjson
// itself wraps the digits of such a number after "0." to 64 bits.
TEST(JsonObjectParser, LongNumbersAreReadToTheNearestDouble) {
    // Each value repeats its spelling as a C++ literal, so the compiler's rounding sets the
    // expected double. The digits of the second case are 2 to the power 64, the first number that
    // 64 bits cannot hold: wrapped, they would read as 0.
    const struct {
        const char* spelling;
        double value;
    } cases[] = {{"0.99999999999999999999", 0.99999999999999999999},
                 {"0.18446744073709551616", 0.18446744073709551616},
                 {"-0.1234567890123456789012", -0.1234567890123456789012},
                 {"5600041.1538461538461538461", 5600041.1538461538461538461}};
    for (const auto& c : cases) {
        // The second round switches the plain pass off, so that the JSON kernel alone reads the
        // line; both have to round alike.
        for (bool plain : {true, false}) {
            CJsonObjectParser parser;
            parser.SetPlainPass(plain);
            CSwdeObject o;
            std::string error;
            // The same spelling serves as a coordinate and as an attribute's number, so both
            // places that take a number are checked.
            std::string json = std::string(R"({"appCode": "A", "vertices": [{"x": )") + c.spelling +
                               R"(}], "attrs": [{"number": )" + c.spelling + "}]}";
            ASSERT_TRUE(parser.Parse(json, o, error)) << c.spelling << ": " << error;
            // EXPECT_EQ asks for the same double; EXPECT_DOUBLE_EQ would let a result a few units
            // off in the last place pass.
            EXPECT_EQ(o.vertices[0].pos.x, c.value) << c.spelling << (plain ? "" : ", kernel");
            EXPECT_EQ(o.attrs[0].number, c.value) << c.spelling << (plain ? "" : ", kernel");
        }
    }
}

// Each refused text, with the part of the message that names the member and the problem.
struct RefusedCase {
    // A zero-terminated text, so a case that needs U+0000 has to spell it as a JSON escape.
    const char* json;
    const char* message;
};
// Some cases hold bytes that are not valid UTF-8, so they are made printable for the test log.
void PrintTo(const RefusedCase& c, std::ostream* os) {
    *os << swdetest::PrintableBytes(c.json);
}

class JsonRefused : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(JsonRefused, NamesTheMemberAndTheProblem) {
    CSwdeObject o;
    std::string error;
    EXPECT_FALSE(ParseOne(GetParam().json, o, error));
    // Searching for a part leaves the rest of the message free to change; a case gives the full
    // wording only where the numbers in it matter.
    EXPECT_NE(error.find(GetParam().message), std::string::npos) << "message: " << error;
}

// Columns start at 1 and count characters, not bytes. The object {"appCode": "A"} takes 16
// columns, so text after one space is at column 18. With "Ż" and two spaces it is column 19, where
// counting bytes would give 20. A problem inside the object is named before text behind it, as the
// case with the unknown member 'x' shows.
INSTANTIATE_TEST_SUITE_P(
    Syntax, JsonRefused,
    ::testing::Values(RefusedCase{R"({"appCode": "A",})", "malformed JSON"},
                      RefusedCase{R"({"appCode": "A")", "malformed JSON"},
                      RefusedCase{R"({"appCode": "A", "ident": tru})", "ident: expected a string"},
                      RefusedCase{R"({"appCode": "A", "headerFlag": nul})", "headerFlag"},
                      RefusedCase{R"({"appCode": "A", "vertices": [{"x": nul}]})", "malformed JSON"},
                      RefusedCase{R"({"appCode": "A"} {"appCode": "B"})",
                                  "text after the object at column 18"},
                      RefusedCase{R"({"appCode": "A"} x)", "text after the object at column 18"},
                      RefusedCase{R"({"appCode": "Ż"}  ])", "text after the object at column 19"},
                      RefusedCase{R"({"appCode": "A", "x": 1} x)", "unknown member 'x'"},
                      RefusedCase{R"([{"appCode": "A"}])", "expected a JSON object"},
                      RefusedCase{R"("G5DZE")", "expected a JSON object"},
                      RefusedCase{"{\"appCode\": \"A\xFF\"}", "malformed JSON"},
                      RefusedCase{R"({"appCode": "\uD800"})", "malformed JSON"}));

INSTANTIATE_TEST_SUITE_P(
    Members, JsonRefused,
    ::testing::Values(
        RefusedCase{R"({})", "appCode: member missing"},
        RefusedCase{R"({"appCode": "A", "idnet": "x"})", "unknown member 'idnet'"},
        RefusedCase{R"({"appCode": "A", "ident": "x", "ident": "y"})", "member 'ident' given twice"},
        RefusedCase{R"({"appCode": "A", "app\u0043ode": "B"})", "member 'appCode' given twice"},
        RefusedCase{R"({"appCode": "A", "vertices": [{"y": 1, "x": 2, "y": 3}]})",
                    "vertices[0]: member 'y' given twice"},
        RefusedCase{R"({"appCode": "A", "vertices": [{}, {"X": 1}]})", "vertices[1]: unknown member 'X'"},
        RefusedCase{R"({"appCode": "A", "attrs": [{"name": "a", "value": 1}]})",
                    "attrs[0]: unknown member 'value'"},
        RefusedCase{R"({"appCode": "A", "rels": [{"globalId": "x"}]})", "rels[0]: unknown member 'globalId'"},
        RefusedCase{R"({"appCode": "A", "rels": [{"name": "a", "name": "b"}]})",
                    "rels[0]: member 'name' given twice"},
        // Keys that a name begins or that begin a name, on each side of its eighth byte.
        RefusedCase{R"({"appCode": "A", "identX": "x"})", "unknown member 'identX'"},
        RefusedCase{R"({"appCode": "A", "vertice": []})", "unknown member 'vertice'"},
        RefusedCase{R"({"appCode": "A", "vertices2": []})", "unknown member 'vertices2'"},
        RefusedCase{R"({"appCode": "A", "headerFlag": true, "headerFlag": false})",
                    "member 'headerFlag' given twice"},
        RefusedCase{R"({"appCode": "A", "vertices": [{"pointI": "1"}]})",
                    "vertices[0]: unknown member 'pointI'"},
        RefusedCase{R"({"appCode": "A", "attrs": [{"valueKine": 1}]})",
                    "attrs[0]: unknown member 'valueKine'"},
        RefusedCase{R"({"appCode": "A", "attrs": [{"valueKinds": 1}]})",
                    "attrs[0]: unknown member 'valueKinds'"},
        RefusedCase{R"({"appCode": "A", "rels": [{"globalId3": "x"}]})",
                    "rels[0]: unknown member 'globalId3'"}));

// Values are not converted between types: 1 is no boolean, "5712345" is no number, and 20140512 is
// no date. Null is refused for appCode, although a coordinate accepts it.
INSTANTIATE_TEST_SUITE_P(
    Types, JsonRefused,
    ::testing::Values(
        RefusedCase{R"({"appCode": 5})", "appCode: expected a string"},
        RefusedCase{R"({"appCode": null})", "appCode: expected a string"},
        RefusedCase{R"({"appCode": "A", "headerFlag": 1})", "headerFlag: expected true or false"},
        RefusedCase{R"({"appCode": "A", "vertices": {}})", "vertices: expected an array of objects"},
        RefusedCase{R"({"appCode": "A", "vertices": [{}, 7]})", "vertices[1]: expected an object"},
        RefusedCase{R"({"appCode": "A", "vertices": [{"x": "5712345"}]})",
                    "vertices[0].x: expected a number or null"},
        RefusedCase{R"({"appCode": "A", "vertices": [{"kind": "1"}]})",
                    "vertices[0].kind: expected an integer"},
        RefusedCase{R"({"appCode": "A", "vertices": [{"flags": 1.5}]})",
                    "vertices[0].flags: expected an integer"},
        RefusedCase{R"({"appCode": "A", "attrs": [{"number": "1"}]})", "attrs[0].number: expected a number"},
        RefusedCase{R"({"appCode": "A", "attrs": [{"date": 20140512}]})", "attrs[0].date: expected a date"},
        RefusedCase{R"({"appCode": "A", "attrs": [{"valueKind": "1"}]})",
                    "attrs[0].valueKind: expected an integer"},
        RefusedCase{R"({"appCode": "A", "rels": [{"localId": 7}]})", "rels[0].localId: expected a string"}));

// The integer cases lie just past a limit, such as 32768 for a field that ends at 32767, and the
// message repeats the number. The twenty nines exceed even 64 bits, so that message has no number
// to show. Among the dates, 2014 is no leap year, hour 24 is refused, and a time has to include
// its seconds.
INSTANTIATE_TEST_SUITE_P(
    Ranges, JsonRefused,
    ::testing::Values(
        RefusedCase{R"({"appCode": "A", "vertices": [{"kind": 32768}]})",
                    "vertices[0].kind: integer 32768 out of range (-32768 to 32767)"},
        RefusedCase{R"({"appCode": "A", "vertices": [{"kind": -32769}]})",
                    "vertices[0].kind: integer -32769"},
        RefusedCase{R"({"appCode": "A", "vertices": [{"flags": -1}]})",
                    "vertices[0].flags: integer -1 out of range (0 to 65535)"},
        RefusedCase{R"({"appCode": "A", "vertices": [{"flags": 65536}]})",
                    "vertices[0].flags: integer 65536"},
        RefusedCase{R"({"appCode": "A", "vertices": [{"flags": 99999999999999999999}]})",
                    "vertices[0].flags: integer out of range"},
        RefusedCase{R"({"appCode": "A", "attrs": [{"valueKind": 2147483648}]})",
                    "attrs[0].valueKind: integer 2147483648 out of range"},
        RefusedCase{R"({"appCode": "A", "vertices": [{"y": 1e400}]})", "vertices[0].y"},
        RefusedCase{R"({"appCode": "A", "attrs": [{"date": "2014-02-29"}]})",
                    "attrs[0].date: '2014-02-29' is not a valid date"},
        RefusedCase{R"({"appCode": "A", "attrs": [{"date": "2014-13-01"}]})", "not a valid date"},
        RefusedCase{R"({"appCode": "A", "attrs": [{"date": "2014-05-12T24:00:00"}]})", "not a valid date"},
        RefusedCase{R"({"appCode": "A", "attrs": [{"date": "2014-05-12T10:20"}]})", "not a valid date"},
        RefusedCase{R"({"appCode": "A", "attrs": [{"date": "12.05.2014"}]})", "not a valid date"}));

// What counts is that a value member is present, not what it holds: an empty "text" beside a
// "date" is still one too many. In the last case the empty first attribute makes the index in the
// message 1, and the stated kind 3 clashes with kind 1, which "text" implies.
INSTANTIATE_TEST_SUITE_P(
    AttributeValues, JsonRefused,
    ::testing::Values(RefusedCase{R"({"appCode": "A", "attrs": [{"text": "x", "number": 1}]})",
                                  "attrs[0]: an attribute holds only one of 'text', 'number' and 'date'"},
                      RefusedCase{R"({"appCode": "A", "attrs": [{"date": "2014-05-12", "text": ""}]})",
                                  "holds only one of"},
                      RefusedCase{R"({"appCode": "A", "attrs": [{}, {"text": "x", "valueKind": 3}]})",
                                  "attrs[1].valueKind: 3 contradicts the member 'text' (kind 1)"}));

// The escapes are inside raw literals, so the parser and not the compiler turns them into control
// characters. SetTransliterate is not called on the parser that ParseOne makes, and a letter that
// Windows-1250 lacks is then refused instead of replaced. Positions count characters even beyond
// the first 65536 code points: the emoji in "P😀" is at position 2.
INSTANTIATE_TEST_SUITE_P(
    Texts, JsonRefused,
    ::testing::Values(
        RefusedCase{R"({"appCode": "A", "attrs": [{"text": "one\ntwo"}]})",
                    "attrs[0].text: text holds a line end"},
        RefusedCase{R"({"appCode": "A", "ident": "x\r"})",
                    "ident: text holds a line end (U+000D) at character 2"},
        RefusedCase{R"({"appCode": "A", "ident2": "a\u0000b"})",
                    "ident2: text holds the control character U+0000"},
        RefusedCase{R"({"appCode": "A", "rels": [{"name": "\u001b[1m"}]})",
                    "rels[0].name: text holds the control"},
        RefusedCase{R"({"appCode": "A", "attrs": [{"name": "G5NAZ", "text": "Жук"}]})",
                    "attrs[0].text: character 'Ж' (U+0416) at position 1 cannot be written in Windows-1250"},
        RefusedCase{R"({"appCode": "A", "vertices": [{"pointId": "P😀"}]})",
                    "vertices[0].pointId: character '😀' (U+1F600) at position 2"}));

// Every text member: a text of width - 1 characters fits its field, one more is refused with the limit.
struct WidthCase {
    // The text under test is set between prefix and suffix unescaped, so it must not hold quotes
    // or backslashes.
    const char* prefix; // JSON up to the text
    const char* suffix;
    // The member's path as the message spells it, with the index of its element.
    const char* member;
    // Size of the field in bytes, one of which is for the terminating zero.
    size_t width;
};
void PrintTo(const WidthCase& c, std::ostream* os) {
    *os << c.member << " of " << c.width << " bytes";
}

class JsonTextWidth : public ::testing::TestWithParam<WidthCase> {};

TEST_P(JsonTextWidth, FieldHoldsWidthMinusOneCharacters) {
    const WidthCase& c = GetParam();
    // Polish letters count as one character each, as they take one byte in Windows-1250.
    std::string fits;
    // Makes width - 1 characters, alternating "ł" and "x". For a width of 16 that is 15 characters
    // in 23 bytes of UTF-8, so a parser that measured the text before converting it would refuse
    // what fits.
    for (size_t i = 0; i + 1 < c.width; ++i)
        fits += i % 2 ? "x" : "ł";
    CSwdeObject o;
    std::string error;
    EXPECT_TRUE(ParseOne(c.prefix + fits + c.suffix, o, error)) << error;
    // The added "y" brings the text to exactly the width, leaving no room for the terminating
    // zero. For a width of 16 the message says that 16 characters exceed the limit of 15.
    EXPECT_FALSE(ParseOne(c.prefix + fits + "y" + c.suffix, o, error));
    std::string expected = std::string(c.member) + ": text of " + std::to_string(c.width) +
                           " characters is longer than the field's limit of " + std::to_string(c.width - 1);
    EXPECT_NE(error.find(expected), std::string::npos) << "message: " << error;
}

// The widths are written out rather than taken from the object model, so resizing a field there
// makes its row fail until it is changed here too. The attribute text sits in the second element,
// which also checks the index in the message.
INSTANTIATE_TEST_SUITE_P(
    Fields, JsonTextWidth,
    ::testing::Values(
        WidthCase{R"({"appCode": ")", R"("})", "appCode", 16},
        WidthCase{R"({"appCode": "A", "ident": ")", R"("})", "ident", 64},
        WidthCase{R"({"appCode": "A", "ident2": ")", R"("})", "ident2", 33},
        WidthCase{R"({"appCode": "A", "vertices": [{"pointId": ")", R"("}]})", "vertices[0].pointId", 33},
        WidthCase{R"({"appCode": "A", "attrs": [{"name": ")", R"("}]})", "attrs[0].name", 33},
        WidthCase{R"({"appCode": "A", "attrs": [{}, {"text": ")", R"("}]})", "attrs[1].text", 256},
        WidthCase{R"({"appCode": "A", "rels": [{"name": ")", R"("}]})", "rels[0].name", 33},
        WidthCase{R"({"appCode": "A", "rels": [{"localId": ")", R"("}]})", "rels[0].localId", 33},
        WidthCase{R"({"appCode": "A", "rels": [{"globalId1": ")", R"("}]})", "rels[0].globalId1", 33},
        WidthCase{R"({"appCode": "A", "rels": [{"globalId2": ")", R"("}]})", "rels[0].globalId2", 33}));

// A reader over an in-memory stream.
class LinesFixture {
public:
    // Relies on the order in which the members are declared: the stream is opened on data, the
    // fixture's own copy, and the reader takes the opened stream.
    explicit LinesFixture(const std::string& text, size_t maxLine = CJsonLinesReader::kDefaultMaxLine)
        : data(text), stream(swdetest::ReadStreamOf(data)), reader(stream, "in.jsonl", maxLine) {}
    // The fixture closes the stream itself. This body runs before the members are destroyed, so
    // the text is still there when the stream closes.
    ~LinesFixture() {
        if (stream)
            std::fclose(stream);
    }
    // Must stay ahead of stream and reader: members are initialised in this order and destroyed in
    // reverse, so the text outlives both.
    std::string data;
    std::FILE* stream;
    CJsonLinesReader reader;
    // One object takes each line in turn, as in a real run, so leftovers from the line before
    // would show.
    CSwdeObject object;
};

// What each call of Next gives: an object's appCode, or the error message.
std::vector<std::string> ReadAll(LinesFixture& f) {
    std::vector<std::string> seen;
    // A refused line does not end the loop: its message is added and the next call goes on with
    // the following line.
    for (;;) {
        CJsonLinesReader::Status status = f.reader.Next(f.object);
        if (status == CJsonLinesReader::Status::End)
            return seen;
        if (status == CJsonLinesReader::Status::Object)
            seen.push_back(std::string(f.object.appCode) + "@" + std::to_string(f.reader.LineNumber()));
        else
            seen.push_back(f.reader.Message());
        // Stops after the message, because a stream that fails need not ever reach End and the
        // loop could go on for good.
        if (status == CJsonLinesReader::Status::ReadError)
            return seen;
    }
}

TEST(JsonLinesReader, SkipsBlankLinesAndCountsEveryLine) {
    LinesFixture f(
        "\xEF\xBB\xBF{\"appCode\": \"A\"}\r\n\n   \r\n\t\n{\"appCode\": \"B\"}\n{\"appCode\": \"C\"}");
    EXPECT_EQ(ReadAll(f), (std::vector<std::string>{"A@1", "B@5", "C@6"}));
}

TEST(JsonLinesReader, ErrorNamesFileAndLineAndReadingGoesOn) {
    LinesFixture f("{\"appCode\": \"A\"}\n\n{\"appCode\": \"B\", \"vertices\": [{\"kind\": 1e3}]}\n"
                   "{\"appCode\": \"C\"}\n{oops\n");
    std::vector<std::string> seen = ReadAll(f);
    // ASSERT, not EXPECT: the checks below index the list and would read past a shorter one.
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0], "A@1");
    EXPECT_EQ(seen[1], "in.jsonl:3: vertices[0].kind: expected an integer (-32768 to 32767)");
    EXPECT_EQ(seen[2], "C@4");
    // Only the beginning is compared, which leaves the details after "malformed JSON" open.
    EXPECT_EQ(seen[3].rfind("in.jsonl:5: malformed JSON", 0), 0u) << seen[3];
}

TEST(JsonLinesReader, OverlongLineIsRefusedWithoutBeingHeld) {
    // Far beyond the limit of 1000 bytes, so the end of the line has to be found by reading on
    // past the limit.
    std::string big = "{\"appCode\": \"A\", \"ident\": \"" + std::string(200000, 'x') + "\"}";
    LinesFixture f("{\"appCode\": \"A\"}\n" + big + "\n{\"appCode\": \"B\"}\n", 1000);
    EXPECT_EQ(ReadAll(f),
              (std::vector<std::string>{"A@1", "in.jsonl:2: line longer than 1000 bytes", "B@3"}));
}

TEST(JsonLinesReader, EmptyInputHasNoObjects) {
    // Two blank lines must lead straight to End, with neither an object nor a message.
    LinesFixture f("\n\n");
    EXPECT_TRUE(ReadAll(f).empty());
}

TEST(JsonLinesReader, FailingStreamIsAReadError) {
#if defined(_WIN32)
    // GTEST_SKIP returns from the test, so on Windows the code below is compiled but does not run.
    GTEST_SKIP() << "Windows opens no directory as a file, and a write-only stream reads as empty there";
#endif
    // Reading a directory fails on the first read.
    std::FILE* dir = std::fopen(".", "rb");
    // ASSERT keeps a null stream away from the reader and from fclose.
    ASSERT_NE(dir, nullptr);
    CJsonLinesReader reader(dir, "dir");
    CSwdeObject object;
    EXPECT_EQ(reader.Next(object), CJsonLinesReader::Status::ReadError);
    EXPECT_EQ(reader.Message().rfind("dir:1: read error: ", 0), 0u) << reader.Message();
    // The test opened the stream and closes it; the reader is destroyed only afterwards, at the
    // end of the scope.
    std::fclose(dir);
}

} // namespace

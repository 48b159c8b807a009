// Hostile inputs, each with its expected clear result: JSON lines the tool's reader must refuse with a
// message naming the member, objects handed to the library with values JSON cannot carry (NaN, infinite
// coordinates, texts without terminator), configurations built wrong, and inputs of extreme size. Every
// export that goes through must give a file the independent checker accepts.
#include "JsonLinesReader.h"
#include "RobustSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

using namespace robust;

namespace {

/// Assembles `run`'s file and expects one the checker accepts, with one record per exported object.
/// Returns the SWDE file.
std::string CloseAndCheck(ScratchExport& run) {
    // Only non-fatal checks are used here: gtest's ASSERT macros need a function returning void,
    // and this one returns the file. A failed Close therefore still goes on to the checker, whose
    // report then stands beside the error message.
    COrvError closed = run.Close();
    EXPECT_EQ(closed.GetCode(), 0) << closed.GetMessage().c_str();
    std::string output = run.Output();
    CheckVerdict verdict = CheckSwde(output);
    // The checksum is asked about separately from the verdict, so either of them alone fails the
    // test. The dump stops at 4000 characters because the size tests produce files with a million
    // point lines.
    EXPECT_TRUE(verdict.valid && verdict.checksumRight) << verdict.report << output.substr(0, 4000);
    // A refused object must not be counted and must leave no record, so the two numbers agree
    // whichever objects a test had refused. A partly written record would make them differ.
    EXPECT_EQ(verdict.records, static_cast<size_t>(run.Exported()));
    return output;
}

/// A UTF-8 text as the SWDE file holds it: ISO-8859-2.
std::string Iso(const std::string& utf8) {
    // The text takes the path the library's own texts take: first Windows-1250, then ISO-8859-2 in
    // place, byte for byte, so the length stays. "Łódź" is A3 F3 64 9F after the first step and A3
    // F3 64 BC after the second.
    std::string text = Cp1250(utf8);
    SwdeToIso88592(text.data(), text.size());
    return text;
}

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// ---------------------------------------------------------------------------------------------------
// JSON lines: refused with a message naming the member, or accepted and exported whole.

struct JsonCase {
    // Printed by PrintTo when a case fails. gtest takes only letters, digits and underscores in a
    // test name, and the names within one instantiation have to differ.
    const char* name;
    std::string line;
    const char* refusal; ///< part of the reader's message; null when the line is accepted
    std::string record;  ///< when accepted: a part of the exported record
};

// gtest finds this function by the namespace of its argument, so it has to stay beside the struct.
// Without it a failing case would be shown as a dump of the struct's bytes.
void PrintTo(const JsonCase& c, std::ostream* os) {
    *os << c.name;
}

class HostileJson : public ::testing::TestWithParam<JsonCase> {};

// Checks one line along one of two paths. A line with a refusal ends at the parser, and nothing is
// exported; a line without one has to pass the parser, the exporter and the checker, and its
// expected text has to appear in the finished file.
TEST_P(HostileJson, IsRefusedClearlyOrExportedWhole) {
    const JsonCase& c = GetParam();
    CJsonObjectParser parser;
    CSwdeObject object;
    // The parser works on a copy, so the case itself, which gtest keeps for the whole run, stays
    // as it was written.
    std::string json = c.line, error;
    bool parsed = parser.Parse(json, object, error);
    if (c.refusal) {
        EXPECT_FALSE(parsed);
        EXPECT_TRUE(Contains(error, c.refusal)) << error;
        return;
    }
    // Fatal, unlike the checks in the refusal branch: after a failed parse the object may be half
    // filled, and exporting it would only add misleading failures.
    ASSERT_TRUE(parsed) << error;
    ScratchExport run;
    ASSERT_EQ(run.Ready().GetCode(), 0) << run.Ready().GetMessage().c_str();
    COrvError err = run.Add(object);
    ASSERT_EQ(err.GetCode(), 0) << err.GetMessage().c_str();
    std::string output = CloseAndCheck(run);
    EXPECT_TRUE(Contains(output, c.record)) << output;
}

// Left open on purpose: the closing brace is missing, so that a case can append further members
// and close the line itself, or break off where it wants.
const std::string kAdr = R"({"appCode": "G5ADR", "ident": "ADR.1")";
// Ends just before the value of x. A case supplies the number and then closes vertex, array and
// object with "}]}".
const std::string kPoint = R"({"appCode": "G5PZG", "ident": "PZG.1", "vertices": [{"x": )";

// Letters run through the alphabet instead of repeating one, so a text that was cut or shifted
// does not match the expected record. They are plain ASCII and hold no separator, so length is the
// only thing a case tests: Text(63) ends in 'k', Text(64) in 'l'.
std::string Text(size_t length) {
    std::string text;
    for (size_t i = 0; i < length; ++i)
        text += static_cast<char>('a' + i % 26);
    return text;
}

// Each line breaks off in a different state of the reader. The first 32 characters of kAdr end
// right after the 'A' of the identifier, inside an open string; the second case ends after a
// comma, where another member has to follow.
INSTANTIATE_TEST_SUITE_P(
    Truncated, HostileJson,
    ::testing::Values(JsonCase{"in_a_text", kAdr.substr(0, 32), "malformed JSON (A string is opened", ""},
                      JsonCase{"after_a_member", kAdr + ",", "malformed JSON (JSON document ended early", ""},
                      JsonCase{"in_a_vertex", kPoint + "5712100", "malformed JSON", ""},
                      JsonCase{"in_an_attribute", kAdr + R"(, "attrs": [{"name": "G5MSC", "text": "Ł)",
                               "malformed JSON", ""}),
    CaseName<JsonCase>);

// A reader that called itself for each bracket would need a stack frame for every one of the
// million. The two closed cases are well-formed JSON, so they must be refused for the type of the
// value found at that place, not for their syntax.
INSTANTIATE_TEST_SUITE_P(
    Nesting, HostileJson,
    ::testing::Values(
        JsonCase{"unclosed_million", kAdr + R"(, "attrs": )" + std::string(1000000, '['), "malformed JSON",
                 ""},
        JsonCase{"closed_thousands",
                 kAdr + R"(, "attrs": [)" + std::string(5000, '[') + std::string(5000, ']') + "]}",
                 "attrs[0]: expected an object", ""},
        JsonCase{"in_a_coordinate", kPoint + std::string(5000, '[') + std::string(5000, ']') + "}]}",
                 "vertices[0].x: expected a number or null", ""}),
    CaseName<JsonCase>);

INSTANTIATE_TEST_SUITE_P(
    Duplicates, HostileJson,
    ::testing::Values(JsonCase{"through_an_escape", R"({"appCode": "G5ADR", "app\u0043ode": "G5PZG"})",
                               "member 'appCode' given twice", ""},
                      JsonCase{"in_a_relation",
                               kAdr + R"(, "rels": [{"localId": "L.1", "local\u0049d": "L.2"}]})",
                               "rels[0]: member 'localId' given twice", ""}),
    CaseName<JsonCase>);

// JSON has no NaN or infinity: the literals are malformed, numbers beyond a double are refused, and
// numbers below its range read as zero.
INSTANTIATE_TEST_SUITE_P(
    Numbers, HostileJson,
    ::testing::Values(
        JsonCase{"nan_literal", kPoint + "NaN}]}", "malformed JSON", ""},
        JsonCase{"infinity_literal", kPoint + "-Infinity}]}",
                 "vertices[0].x: '-Infinity' is not a JSON number", ""},
        JsonCase{"beyond_a_double", kPoint + "1e400}]}", "vertices[0].x: number out of range", ""},
        JsonCase{"beyond_a_double_negative", kPoint + "-1e400}]}", "vertices[0].x: number out of range", ""},
        JsonCase{"attribute_beyond_a_double", kAdr + R"(, "attrs": [{"name": "G5TAR", "number": 1e999}]})",
                 "attrs[0].number: number out of range", ""},
        JsonCase{"exponent_without_digits", kPoint + "1e}]}", "vertices[0].x: '1e' is not a JSON number", ""},
        JsonCase{"leading_zero", kPoint + "0123}]}", "vertices[0].x: '0123' is not a JSON number", ""},
        JsonCase{"below_a_double", kPoint + R"(1e-400, "y": 6543100}]})", nullptr, "  P, G, 0,6543100,;"},
        // The exporter reads a number from 1e30 up as no value: a larger one would be lost.
        JsonCase{"largest_double", kPoint + R"(1.7976931348623157e308, "y": -0}]})",
                 "vertices[0].x: number 1.79769313486232e+308 is too large", ""},
        JsonCase{"the_null_value_itself", kPoint + R"(1, "y": -1e30}]})",
                 "vertices[0].y: number -1e+30 is too large", ""},
        JsonCase{"just_below_the_null_value", kPoint + R"(9.99999999999999e29, "y": 1}]})", nullptr,
                 "  P, G, 9.99999999999999e+29,1,;"},
        JsonCase{"thirty_digits", kPoint + R"(123456789012345678901234567890, "y": 1}]})", nullptr,
                 "  P, G, 1.23456789012346e+29,1,;"},
        JsonCase{"integer_as_exponent", kPoint + R"(1, "kind": 1e2}]})",
                 "vertices[0].kind: expected an integer", ""}),
    CaseName<JsonCase>);

// Texts fill their fields up to the limit and are written whole; one more character is refused, as is a
// separator that would end a field of the record line.
INSTANTIATE_TEST_SUITE_P(
    Texts, HostileJson,
    ::testing::Values(
        JsonCase{"ident_at_its_limit", R"({"appCode": "G5ADR", "ident": ")" + Text(63) + "\"}", nullptr,
                 "RD,,G5ADR," + Text(63) + ",,12;"},
        JsonCase{"ident_over_its_limit", R"({"appCode": "G5ADR", "ident": ")" + Text(64) + "\"}",
                 "ident: text of 64 characters is longer than the field's limit of 63", ""},
        JsonCase{"value_at_its_limit",
                 kAdr + R"(, "attrs": [{"name": "G5MSC", "text": ")" + Text(255) + "\"}]}", nullptr,
                 "  D, G5MSC, D," + Text(255) + "\n"},
        JsonCase{"value_over_its_limit",
                 kAdr + R"(, "attrs": [{"name": "G5MSC", "text": ")" + Text(256) + "\"}]}",
                 "attrs[0].text: text of 256 characters is longer than the field's limit of 255", ""},
        JsonCase{"reference_at_its_limit",
                 R"({"appCode": "G5PZG", "rels": [{"name": "G5RKRG", "globalId1": ")" + Text(32) +
                     R"(", "globalId2": ")" + Text(32) + "\"}]}",
                 nullptr, "  WG, G5RKRG, " + Text(32) + ", " + Text(32) + ";"},
        JsonCase{"nul_character", kAdr + R"(, "attrs": [{"name": "G5MSC", "text": "a\u0000b"}]})",
                 "attrs[0].text: text holds the control character U+0000 at character 2", ""},
        JsonCase{"separators_in_a_value", kAdr + R"(, "attrs": [{"name": "G5MSC", "text": "a;b, c"}]})",
                 nullptr, "  D, G5MSC, D,a;b, c\n"},
        JsonCase{"comma_in_ident", R"({"appCode": "G5ADR", "ident": "ADR,1"})",
                 "ident: text holds ',' at character 4, which would end its field of the record line", ""},
        JsonCase{"semicolon_in_ident2", R"({"appCode": "G5ADR", "ident2": "A;1"})",
                 "ident2: text holds ';' at character 2", ""},
        JsonCase{"semicolon_in_local_reference",
                 R"({"appCode": "G5PZG", "rels": [{"name": "G5RKRG", "localId": "L;1"}]})",
                 "rels[0].localId: text holds ';' at character 2", ""},
        JsonCase{
            "comma_in_global_reference",
            R"({"appCode": "G5PZG", "rels": [{"name": "G5RKRG", "globalId1": "PL.1", "globalId2": "K,2"}]})",
            "rels[0].globalId2: text holds ',' at character 2", ""},
        JsonCase{
            "dash_the_file_would_not_show",
            kAdr + R"(, "attrs": [{"name": "G5ULC", "text": "Nowa – Stara"}]})",
            "attrs[0].text: character '–' (U+2013) at position 6 cannot be written in an SWDE file, which "
            "is ISO-8859-2",
            ""},
        JsonCase{"letter_the_file_would_show_as_another",
                 kAdr + R"(, "attrs": [{"name": "G5ULC", "text": "Ľudovíta Štúra"}]})",
                 "attrs[0].text: character 'Ľ' (U+013D) at position 1 cannot be written in an SWDE file", ""},
        JsonCase{"polish_letters_in_both_cases",
                 kAdr + R"(, "attrs": [{"name": "G5MSC", "text": "ĄĆĘŁŃÓŚŹŻ ąćęłńóśźż"}]})", nullptr,
                 Iso("  D, G5MSC, D,ĄĆĘŁŃÓŚŹŻ ąćęłńóśźż\n")},
        JsonCase{"separators_in_a_point_identifier", kPoint + R"(1, "y": 2, "pointId": "P;1,2"}]})", nullptr,
                 "  P, G, 1,2,;"}),
    CaseName<JsonCase>);

// ---------------------------------------------------------------------------------------------------
// Objects handed to the library directly, with values no JSON line can carry.

CSwdeVertex Vertex(double x, double y, double z = kSwdeNoValue, int16_t flags = 0) {
    CSwdeVertex vertex;
    vertex.pos.x = x;
    vertex.pos.y = y;
    // Without a height argument z is kSwdeNoValue, which the expected records show as an empty
    // last field, as in "  P, G,5712100,6543100,;".
    vertex.pos.z = z;
    vertex.flags = flags;
    return vertex;
}

// Sets the kind together with the member that belongs to it, text here and number in Number below.
// Both strings are expected in the file's code page, so callers convert Polish letters with Cp1250
// first.
CSwdeAttr Attr(const char* name, const char* text) {
    CSwdeAttr attr;
    SwdeCopyField(attr.name, name);
    attr.valueKind = kValueText;
    SwdeCopyField(attr.text, text);
    return attr;
}

CSwdeAttr Number(const char* name, double number) {
    CSwdeAttr attr;
    SwdeCopyField(attr.name, name);
    attr.valueKind = kValueNumber;
    attr.number = number;
    return attr;
}

// Fills only the code and the identifier; vertices, attributes and relations are added by the
// caller. An empty ident is allowed, as in the case that overwrites the whole field afterwards.
CSwdeObject Object(const char* appCode, const char* ident) {
    CSwdeObject object;
    SwdeCopyField(object.appCode, appCode);
    SwdeCopyField(object.ident, ident);
    return object;
}

// A parcel (its identifier is built from JEW, OBR and NR) with the given contour.
CSwdeObject Parcel(std::initializer_list<CSwdeVertex> vertices) {
    // The three attributes are present in every parcel, so what a case shows depends on its
    // vertices alone. The caller sets the contour flag on the first vertex; nothing here adds it.
    CSwdeObject parcel = Object("G5DZE", "DZ.1");
    for (const CSwdeVertex& vertex : vertices)
        parcel.vertices.Add(vertex);
    parcel.attrs.Add(Attr("JEW", "141201_1"));
    parcel.attrs.Add(Attr("OBR", "0001"));
    parcel.attrs.Add(Attr("NR", "12/3"));
    return parcel;
}

// Unlike a parcel, a line needs no contour flag and no further attributes in these cases; its
// vertices keep the order of the list.
CSwdeObject Line(std::initializer_list<CSwdeVertex> vertices) {
    CSwdeObject line = Object("G5LGR", "LGR.1");
    for (const CSwdeVertex& vertex : vertices)
        line.vertices.Add(vertex);
    return line;
}

struct ObjectCase {
    const char* name;
    // A plain function pointer, to which a lambda converts only if it captures nothing. The object
    // is thus built inside the running test, not when the cases are listed.
    CSwdeObject (*make)();
    const char* refusal; ///< part of Export's message (UTF-8); null when the object is exported
    std::string record;  ///< when exported: a part of its record
};

void PrintTo(const ObjectCase& c, std::ostream* os) {
    *os << c.name;
}

class HostileObject : public ::testing::TestWithParam<ObjectCase> {};

// A refused object leaves nothing in the file, and the exporter goes on with the next one.
TEST_P(HostileObject, IsRefusedBeforeAnythingIsWrittenOrExportedReadably) {
    // The result of the tested object is kept and judged only at the end. Before that a second,
    // ordinary object is added and the file is closed and checked, so both outcomes go through the
    // same proof that the exporter can carry on.
    const ObjectCase& c = GetParam();
    ScratchExport run;
    ASSERT_EQ(run.Ready().GetCode(), 0);
    CSwdeObject object = c.make();
    COrvError err = run.Add(object);
    CSwdeObject after = Object("G5ADR", "ADR.after");
    EXPECT_EQ(run.Add(after).GetCode(), 0);
    std::string output = CloseAndCheck(run);
    EXPECT_TRUE(Contains(output, "RD,,G5ADR,ADR.after,,12;"));
    if (c.refusal) {
        EXPECT_EQ(err.GetCode(), 1);
        // Messages of the library are in Windows-1250, while the cases are written in UTF-8, so
        // the expected part is converted before the search.
        EXPECT_TRUE(Contains(err.GetMessage().std(), Cp1250(c.refusal))) << err.GetMessage().c_str();
        // Only ADR.after counts. Together with the record count checked in CloseAndCheck this
        // shows that the refused object left no record.
        EXPECT_EQ(run.Exported(), 1);
        return;
    }
    EXPECT_EQ(err.GetCode(), 0) << err.GetMessage().c_str();
    EXPECT_TRUE(Contains(output, c.record)) << output;
}

// What happens to a value that is not finite depends on where it stands. X and Y of an area or a
// line refuse the object; a height, a coordinate of a single point object or a numeric attribute
// is written as an empty field.
INSTANTIATE_TEST_SUITE_P(
    NotFinite, HostileObject,
    ::testing::Values(
        ObjectCase{
            "area_point_nan",
            [] {
                // The message counts points from 1, so the second vertex is "punktu 2", whereas
                // the JSON reader's messages count vertices from 0. The good coordinate of the
                // pair is printed as well.
                return Parcel({Vertex(5712100, 6543100, kSwdeNoValue, kVertexOuterContour),
                               Vertex(kNaN, 6543110), Vertex(5712110, 6543110)});
            },
            "Współrzędne punktu 2 nie są liczbami skończonymi: X=nan, Y=6543110! Obiekt został odrzucony.",
            ""},
        ObjectCase{"area_point_minus_infinity",
                   [] { return Parcel({Vertex(-kInf, 6543100, kSwdeNoValue, kVertexOuterContour)}); },
                   "Współrzędne punktu 1 nie są liczbami skończonymi: X=-inf, Y=6543100!", ""},
        ObjectCase{"line_point_infinity",
                   [] {
                       return Line({Vertex(5712100, 6543100), Vertex(5712100, kInf)});
                   },
                   "Współrzędne punktu 2 nie są liczbami skończonymi: X=5712100, Y=inf!", ""},
        ObjectCase{"line_height_nan_is_left_empty",
                   [] {
                       // NaN and minus infinity as heights give the same empty field as no height
                       // at all; X and Y of both points must still be written.
                       return Line({Vertex(5712100, 6543100, kNaN), Vertex(5712110, 6543110, -kInf)});
                   },
                   nullptr, "  P, G,5712100,6543100,;\n  P, G,5712110,6543110,;\n"},
        ObjectCase{"point_not_finite_is_left_empty",
                   [] {
                       // For a point object even X and Y may be empty, where an area or a line
                       // with the same values would be refused.
                       CSwdeObject point = Object("G5PZG", "PZG.1");
                       point.vertices.Add(Vertex(kNaN, kInf, -kInf));
                       return point;
                   },
                   nullptr, "  P, G, ,,;"},
        ObjectCase{"area_points_at_the_null_value_are_written_as_numbers",
                   [] {
                       // kSwdeNoValue is 1e30, an ordinary finite number, so the test for finite
                       // coordinates lets it through. In an area's X and Y it has to appear as
                       // 1e+30, while the height with the same value stays empty.
                       return Parcel({Vertex(kSwdeNoValue, kSwdeNoValue, kSwdeNoValue, kVertexOuterContour),
                                      Vertex(0, 1), Vertex(1, 1)});
                   },
                   nullptr, "  P, G,1e+30,1e+30,;"},
        ObjectCase{"arc_through_huge_coordinates",
                   [] {
                       // The square of 1e300 is past the largest double, about 1.8e308, so
                       // arithmetic on the arc can overflow to infinity. The vertices themselves
                       // are finite and must still be written in a file the checker accepts.
                       return Parcel({Vertex(0, 0, kSwdeNoValue, kVertexOuterContour),
                                      Vertex(1e300, 1e300, kSwdeNoValue, kVertexArcStart),
                                      Vertex(-1e300, 1e300), Vertex(1e300, -1e300)});
                   },
                   nullptr, "  P, G,1e+300,1e+300,;"},
        ObjectCase{"numbers_not_finite_are_left_empty",
                   [] {
                       // Added as G5AFL, G5ANO, G5AZN but expected with G5AZN first: the lines of
                       // a record follow the order of the configuration, not that of the object.
                       CSwdeObject all = Object("G5ALL", "ALL.1");
                       all.attrs.Add(Number("G5AFL", kNaN));
                       all.attrs.Add(Number("G5ANO", -kInf));
                       all.attrs.Add(Number("G5AZN", kInf));
                       return all;
                   },
                   nullptr, "  D, G5AZN, D,\n  D, G5AFL, D,\n  D, G5ANO, D,\n"},
        ObjectCase{"largest_integer_in_full",
                   [] {
                       // The largest double has 309 digits before the point, and the sign adds one
                       // more character. A formatting buffer sized for common integers would be
                       // too short for it.
                       CSwdeObject all = Object("G5ALL", "ALL.1");
                       all.attrs.Add(Number("G5ANO", -std::numeric_limits<double>::max()));
                       return all;
                   },
                   nullptr,
                   "  D, G5ANO, D,-179769313486231570814527423731704356798070567525844996598917476803"}),
    CaseName<ObjectCase>);

// Texts are the host's: the library reads no field past its width, even without a terminating zero,
// and refuses a value whose control character would split or spoil its line.
INSTANTIATE_TEST_SUITE_P(
    Texts, HostileObject,
    ::testing::Values(
        ObjectCase{"fields_without_terminator_are_read_to_their_width",
                   [] {
                       // Filling by sizeof overwrites the terminating zero too, so the expected
                       // record shows the full widths: 64, 33 and 256. The JSON reader's limits of
                       // 63 and 255 are one less, as it leaves room for the zero. Changing a
                       // field's width means changing these numbers.
                       CSwdeObject address = Object("G5ADR", "");
                       std::memset(address.ident, 'I', sizeof address.ident);
                       std::memset(address.ident2, 'J', sizeof address.ident2);
                       CSwdeAttr place = Attr("G5MSC", "");
                       std::memset(place.text, 'T', sizeof place.text);
                       address.attrs.Add(place);
                       return address;
                   },
                   nullptr,
                   "RD,,G5ADR," + std::string(64, 'I') + "," + std::string(33, 'J') + ",12;\n  D, G5MSC, D," +
                       std::string(256, 'T') + "\n"},
        ObjectCase{"line_end_in_a_value",
                   [] {
                       // If the line end got through, "X;" would stand on a line of its own, the
                       // same line that follows a record in the file. The 10 in the message is the
                       // code of the line feed.
                       CSwdeObject address = Object("G5ADR", "ADR.1");
                       address.attrs.Add(Attr("G5MSC", Cp1250("Łódź\nX;").c_str()));
                       return address;
                   },
                   "Wartość atrybutu 'G5MSC' zawiera znak sterujący o kodzie 10! Kod obiektu 'G5ADR'.", ""},
        ObjectCase{"control_character_in_a_value",
                   [] {
                       CSwdeObject address = Object("G5ADR", "ADR.1");
                       address.attrs.Add(Attr("G5ULC", Cp1250("Długa\x1b").c_str()));
                       return address;
                   },
                   "o kodzie 27!", ""},
        ObjectCase{"tab_in_a_value_is_kept",
                   [] {
                       // The tab has code 9 and is a control character as well, but it neither
                       // ends a line nor is refused, so the rule is not simply "every code below
                       // 32".
                       CSwdeObject address = Object("G5ADR", "ADR.1");
                       address.attrs.Add(Attr("G5ULC", "a\tb"));
                       return address;
                   },
                   nullptr, "  D, G5ULC, D,a\tb\n"}),
    CaseName<ObjectCase>);

// ---------------------------------------------------------------------------------------------------
// Configurations built wrong: each ends the reading with its message, ends the run before any object,
// refuses the objects it cannot describe, or exports readably.

enum class Outcome { ConfigError, OpenError, Refused, Exported };

// The outcome decides what `text` is compared with: the error from Ready, the collected messages
// of refused objects, or the finished file.
struct IniCase {
    const char* name;
    std::string config; ///< the whole swde.ini, UTF-8 unless raw
    Outcome outcome;
    const char* text; ///< part of the message (UTF-8), or of the exported record
    bool raw = false; ///< `config` is bytes as they are, not UTF-8 to convert
};

void PrintTo(const IniCase& c, std::ostream* os) {
    *os << c.name;
}

// Names the system 2000-6, which the assembly looks up when the file is closed. A configuration
// without this section can be read, but Close ends with an error, so every case that is to reach a
// finished file includes it.
const std::string kCoordSystem = "[COORDINATE SYSTEM]\nV=2000/18,układ 2000 strefa 6,2000-6\n";
// Ends inside the object's section, so a line "A=..." appended to it becomes another attribute of
// G5ADR. The same holds for kXyzObject and G5XYZ.
const std::string kAddress = "[OBJECT]\nC=ADR,Adres,G5ADR,,RD,1\nA=G5MSC,ZN\n";
const std::string kBase = kCoordSystem + kAddress;
/// An object of type G5XYZ, with the attribute and relation codes the cases define for it.
const std::string kXyzObject = "[OBJECT]\nC=XYZ,Inny,G5XYZ,,RD,1\n";

// Starts with the little-endian byte order mark and puts a zero byte after each byte of the text.
// The zero bytes lead to the same read error as in the case nul_byte, which is why both expect the
// same message.
std::string Utf16(const std::string& ascii) {
    std::string out = "\xFF\xFE";
    for (char c : ascii) {
        out += c;
        out += '\0';
    }
    return out;
}

std::string CrOnly(std::string text) {
    for (char& c : text)
        if (c == '\n')
            c = '\r';
    return text;
}

class HostileIni : public ::testing::TestWithParam<IniCase> {};

// Every case gets the same three objects; only the configuration differs. The address shows
// whether the ordinary part of a configuration still works, and the other two carry the unusual
// codes that single cases define.
TEST_P(HostileIni, EndsClearlyOrExportsReadably) {
    const IniCase& c = GetParam();
    ScratchExport run(c.raw ? c.config : Cp1250(c.config));
    const std::string expected = Cp1250(c.text);
    // Both kinds of error come out of Ready and are checked alike. The two values only record in
    // the case table at which stage the run is expected to stop.
    if (c.outcome == Outcome::ConfigError || c.outcome == Outcome::OpenError) {
        COrvError err = run.Ready();
        EXPECT_NE(err.GetCode(), 0);
        EXPECT_TRUE(Contains(err.GetMessage().std(), expected)) << SwdeCp1250ToUtf8(err.GetMessage().view());
        return;
    }
    ASSERT_EQ(run.Ready().GetCode(), 0) << SwdeCp1250ToUtf8(run.Ready().GetMessage().view());
    CSwdeObject address = Object("G5ADR", "ADR.1");
    address.attrs.Add(Attr("G5MSC", Cp1250("Łódź").c_str()));
    // The codes the cases give the other object's conversion.
    CSwdeObject other = Object("G5XYZ", "XYZ.1");
    // Each name serves the cases that define it: "G5A" the attribute without a type, "G5A B" the
    // code with a blank, and the relation "G5R;S" the two relation cases. A new case with another
    // code needs its attribute or relation added here.
    other.attrs.Add(Attr("G5A", "x"));
    other.attrs.Add(Attr("G5A B", "x"));
    CSwdeRel rel;
    SwdeCopyField(rel.name, "G5R;S");
    SwdeCopyField(rel.localId, "L.1");
    other.rels.Add(rel);
    // Matches the case object_code_with_semicolon, the only configuration that defines this code.
    CSwdeObject odd = Object("G5;ADR", "ODD.1");
    COrvError first = run.Add(address);
    std::string refusals;
    for (CSwdeObject* object : {&other, &odd}) {
        // The errors are collected, not asserted, because it depends on the case which of the
        // objects is refused. When the expected outcome is Exported they are not looked at.
        COrvError err = run.Add(*object);
        refusals += SwdeCp1250ToUtf8(err.GetMessage().view()) + "\n";
    }
    // Runs for refusals as well: whatever was turned away, the file with the remaining objects has
    // to pass the checker.
    std::string output = CloseAndCheck(run);
    if (c.outcome == Outcome::Refused) {
        // The address's message is put in front because some cases refuse that object too: with an
        // empty section name no conversion for G5ADR is read.
        refusals = SwdeCp1250ToUtf8(first.GetMessage().view()) + "\n" + refusals;
        EXPECT_TRUE(Contains(refusals, c.text)) << refusals;
        return;
    }
    EXPECT_EQ(first.GetCode(), 0) << SwdeCp1250ToUtf8(first.GetMessage().view());
    // The file is ISO-8859-2 while the messages are Windows-1250, so the same field `text` is
    // converted differently here than for the errors above.
    EXPECT_TRUE(Contains(output, Iso(c.text))) << output.substr(0, 3000);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, HostileIni,
    ::testing::Values(
        IniCase{"nul_byte", kBase + "A=G5ULC,ZN\n" + std::string(1, '\0') + "\n", Outcome::ConfigError,
                "Błąd odczytu pliku"},
        IniCase{"utf16", Utf16(kBase), Outcome::ConfigError, "Błąd odczytu pliku", true},
        IniCase{"unclosed_section_header", kCoordSystem + "[OBJECT\nC=ADR,Adres,G5ADR,,RD,1\nA=G5MSC,ZN\n",
                Outcome::Exported, "  D, G5MSC, D,"},
        IniCase{"empty_section_name", kCoordSystem + "[]\nC=ADR,Adres,G5ADR,,RD,1\n", Outcome::Refused,
                "Brak informacji o kodzie"},
        IniCase{"lines_without_key_or_equals", kBase + "=G5ULC,ZN\nA G5ULC ZN\n", Outcome::Exported,
                "  D, G5MSC, D,"},
        IniCase{"line_of_a_hundred_thousand", "; " + std::string(100000, 'x') + "\n" + kBase,
                Outcome::Exported, "  D, G5MSC, D,"},
        IniCase{"byte_order_mark", "\xEF\xBB\xBF" + Cp1250(kBase), Outcome::Exported, "  D, G5MSC, D,", true},
        IniCase{"grammar_error", kBase + "A=G5ULC,XX\n", Outcome::ConfigError,
                "Nieznany typ atrybutu XX, linia pliku .INI 6 !"},
        IniCase{"missing_table", kCoordSystem + "[OBJECT]\nC=ADR,Adres,G5ADR,7,RD,1\n", Outcome::ConfigError,
                "brak definicji tablicy nr 7"}),
    CaseName<IniCase>);

// These configurations are read without an error; a bad code shows only when an object needs the
// conversion. A relation without a type is different: it is never written, so its code does no
// harm and the record has no line for it.
INSTANTIATE_TEST_SUITE_P(
    Codes, HostileIni,
    ::testing::Values(
        IniCase{"object_code_with_semicolon",
                kCoordSystem + "[OBJECT]\nC=ADR,Adres,G5;ADR,,RD,1\n" + kXyzObject, Outcome::Refused,
                "niedozwolony kod 'G5;ADR'"},
        IniCase{
            "attribute_code_with_blank", kBase + kXyzObject + "A=G5A B,ZN\n", Outcome::Refused,
            "Konwersji obiektu 'G5XYZ' z pliku 'swde.ini' nie można zapisać w pliku SWDE: niedozwolony kod "
            "'G5A B'! Obiekt został odrzucony."},
        IniCase{"attribute_without_type", kBase + kXyzObject + "A=G5A\n", Outcome::Refused,
                "nieznany typ atrybutu 'G5A'"},
        IniCase{"attribute_without_name", kBase + kXyzObject + "A=\n", Outcome::Refused,
                "niedozwolony kod ''"},
        IniCase{"relation_code_with_semicolon", kBase + kXyzObject + "R=G5R;S,R\n", Outcome::Refused,
                "niedozwolony kod 'G5R;S'"},
        IniCase{"object_without_base_type", kBase + "[OBJECT]\nC=XYZ,Inny,G5XYZ\n", Outcome::Refused,
                "nieznany typ bazowy rekordu"},
        // An upper-case ľ is a ź to an ISO-8859-2 reader: the declaration in SP would not match the records.
        IniCase{"attribute_code_with_a_letter_the_file_would_change", kBase + kXyzObject + "A=G5Aľ,ZN\n",
                Outcome::Refused, "niedozwolony kod 'G5Aľ'"},
        IniCase{"relation_without_type_is_never_written", kBase + kXyzObject + "R=G5R;S\n", Outcome::Exported,
                "RD,,G5XYZ,XYZ.1,,12;\nX;"}),
    CaseName<IniCase>);

// The stage depends on when a value is used. Items of the SN section, among them OS with the name
// of the coordinate system, are checked when the run opens; a dictionary value is checked when an
// object's attribute is translated to it. The literal "uk\x01" is split because the following "ad"
// would be read as more hexadecimal digits.
INSTANTIATE_TEST_SUITE_P(
    Values, HostileIni,
    ::testing::Values(
        IniCase{"sn_item_name_with_blank", kBase + "[SN SECTION]\nVALUE1=T N,Starostwo\n", Outcome::OpenError,
                "Pozycji 'T N' sekcji SN nie można zapisać w pliku SWDE: niedozwolony kod 'T N'!"},
        IniCase{"sn_value_with_control_character", kBase + "[SN SECTION]\nVALUE1=TN,Staro\x07stwo\n",
                Outcome::OpenError,
                "Pozycji 'TN' sekcji SN nie można zapisać w pliku SWDE: znak sterujący o kodzie 7!"},
        IniCase{"coordinate_system_with_control_character",
                "[COORDINATE SYSTEM]\nV=2000/18,uk\x01"
                "ad,2000-6\n" +
                    kAddress,
                Outcome::OpenError, "Pozycji 'OS' sekcji SN"},
        IniCase{
            "dictionary_value_with_control_character",
            kCoordSystem +
                "[DICTIONARY]\nNUMBER=1\nV=1,R\x02,,Łódź\n[OBJECT]\nC=ADR,Adres,G5ADR,,RD,1\nA=G5MSC,ZN,1\n",
            Outcome::Refused, "Wartość atrybutu 'G5MSC' zawiera znak sterujący o kodzie 2!"},
        IniCase{"sn_value_with_semicolon", kBase + "[SN SECTION]\nVALUE1=TN,Starostwo; Powiat Łódź\n",
                Outcome::Exported, "  NS, TN, Starostwo; Powiat Łódź\n"}),
    CaseName<IniCase>);

// Old Mac files end their lines with CR alone: such a file reads as its first line, a section header,
// so it holds no coordinate system and the assembly ends with its message; the file written so far has
// no checksum line and cannot pass for a complete one.
TEST(HostileConfiguration, CrLineEndsLeaveNoCoordinateSystemAndNoValidLookingFile) {
    ScratchExport run(CrOnly(Cp1250(kBase)));
    // Reading such a file is no error in itself; the comparison of the list of objects with empty
    // shows that nothing past the header was understood.
    ASSERT_EQ(run.Ready().GetCode(), 0);
    EXPECT_TRUE(run.exporter->objects.IsEmpty());
    // Close is called directly because CloseAndCheck expects success and a valid file.
    COrvError closed = run.Close();
    EXPECT_EQ(SwdeCp1250ToUtf8(closed.GetMessage().view()),
              "W pliku swde.ini brak danych o układzie współrzędnych '2000-6' !");
    EXPECT_FALSE(CheckSwde(run.Output()).valid);
}

TEST(HostileIdentificationFile, ANumberWithAControlCharacterEndsTheRunBeforeAnyObject) {
    // The second argument is the text of the identification file. Its number ends up in item ZR of
    // the SN section, which the message names, and \x1b is the code 27 reported there.
    ScratchExport run(RobustConfig(), "[IDENTIFICATION_NUMBER]\nNUMBER=1,P.14\x1b.1\n");
    COrvError err = run.Ready();
    EXPECT_EQ(err.GetCode(), 1);
    EXPECT_EQ(SwdeCp1250ToUtf8(err.GetMessage().view()),
              "Pozycji 'ZR' sekcji SN nie można zapisać w pliku SWDE: znak sterujący o kodzie 27!");
}

// The bytes whose character an ISO-8859-2 reader sees as another one, or as a control character.
TEST(HostileText, FortyOneWindows1250BytesDoNotSurviveTheConversionToIso88592) {
    std::string lost;
    // The counter is an int because a char could never reach 0x100 and the loop would not end.
    // Bytes below 0x80 are left out, being the same in both encodings.
    for (int c = 0x80; c < 0x100; ++c) {
        if (!SwdeIsoKeeps(static_cast<char>(c)))
            lost += static_cast<char>(c);
    }
    EXPECT_EQ(lost.size(), 41u);
    for (const char* kept : {"ĄĆĘŁŃÓŚŹŻąćęłńóśźż", "ÁÄÉËÍÔÖÚÜÝßáäéëíôöúüý"})
        for (char c : Cp1250(kept))
            EXPECT_TRUE(SwdeIsoKeeps(c)) << SwdeCp1250ToUtf8(std::string(1, c));
    // An example: ± is B1 in Windows-1250, but B1 is ą in ISO-8859-2, so a reader would see a
    // different letter. The Polish letters above survive because the conversion moves them to
    // their new places.
    for (char c : Cp1250("€„”–—…šťžľŠŤŽĽ©«»±µ¶·"))
        EXPECT_FALSE(SwdeIsoKeeps(c)) << SwdeCp1250ToUtf8(std::string(1, c));
}

// ---------------------------------------------------------------------------------------------------
// Extreme sizes.

size_t Count(const std::string& text, const std::string& part) {
    size_t count = 0;
    // The search goes on one character after the last hit, not after its end. Parts that begin and
    // end with a line feed share it between neighbouring lines, and skipping the whole hit would
    // miss every second one.
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

TEST(HostileSize, AnAreaOfAMillionVerticesIsWrittenWhole) {
    ScratchExport run;
    ASSERT_EQ(run.Ready().GetCode(), 0);
    CSwdeObject parcel = Parcel({});
    const int n = 1000000;
    for (int i = 0; i < n; ++i) {
        // The points lie on a circle of radius 500, so neighbours are only about 0.003 apart.
        double angle = 2 * 3.141592653589793 * i / n;
        CSwdeVertex vertex = Vertex(5712000 + 500 * std::cos(angle), 6543000 + 500 * std::sin(angle));
        if (i == 0)
            vertex.flags = kVertexOuterContour;
        else if (i % 1000 == 1)
            vertex.flags = kVertexArcStart;
        parcel.vertices.Add(vertex);
    }
    ASSERT_EQ(run.Add(parcel).GetCode(), 0);
    std::string output = CloseAndCheck(run);
    EXPECT_EQ(Count(output, "\n  P, G,"), static_cast<size_t>(n));
    EXPECT_EQ(Count(output, "\n  OAM, "), 2000u) << "both halves of every arc";
}

TEST(HostileSize, TenThousandAttributesOfAnObjectAndOfItsConversion) {
    std::string config = Cp1250(kBase) + kXyzObject;
    // The lines are appended to kXyzObject, the last section, so all of them belong to G5XYZ.
    for (int i = 0; i < 10000; ++i)
        config += "A=G5A" + std::to_string(i) + ",ZN\n";
    ScratchExport run(config);
    ASSERT_EQ(run.Ready().GetCode(), 0);
    CSwdeObject other = Object("G5XYZ", "XYZ.1");
    // Added from the highest number down, the reverse of the configuration. The check for G5A0
    // followed by G5A1 can pass only if the exporter puts the lines in the configuration's order.
    for (int i = 9999; i >= 0; --i)
        other.attrs.Add(Attr(("G5A" + std::to_string(i)).c_str(), std::to_string(i).c_str()));
    ASSERT_EQ(run.Add(other).GetCode(), 0);
    CSwdeObject address = Object("G5ADR", "ADR.1");
    // None of these names is in the address's conversion. The one that is, G5MSC, comes last, so
    // it must be found behind ten thousand others.
    for (int i = 0; i < 10000; ++i)
        address.attrs.Add(Attr(("X" + std::to_string(i)).c_str(), "x"));
    address.attrs.Add(Attr("G5MSC", Cp1250("Łódź").c_str()));
    ASSERT_EQ(run.Add(address).GetCode(), 0);
    std::string output = CloseAndCheck(run);
    EXPECT_EQ(Count(output, "\n  D, G5A"), 10000u);
    EXPECT_EQ(Count(output, "\n  B, G5A"), 10000u) << "each declared once in SP";
    EXPECT_TRUE(Contains(output, "  D, G5A0, D,0\n  D, G5A1, D,1\n")) << "in the configuration's order";
    // The bytes of "Łódź" in ISO-8859-2. The literal is split before the 'd', which would
    // otherwise be taken as another digit of the escape \xF3.
    EXPECT_TRUE(Contains(output, "  D, G5MSC, D,\xA3\xF3"
                                 "d\xBC\n"));
}

// A dictionary value longer than the channel's line buffer, and longer than a block of the temporary
// file read back, is written whole on one line and counted whole in the checksum.
TEST(HostileSize, AValueOfAHundredThousandCharactersIsWrittenWholeOnOneLine) {
    std::string value(100000, 'v');
    // Both replacements keep the length at 100000. The marks make a lost beginning or end visible,
    // which a run of equal letters would not.
    value.replace(0, 5, "START");
    value.replace(value.size() - 3, 3, "END");
    // In a dictionary entry the second field is what the file gets and the last is the host's
    // text. Attributes holding "long" are therefore written as the whole value, although "long"
    // itself fits the attribute's field easily.
    std::string config = Cp1250(kCoordSystem) + "[DICTIONARY]\nNUMBER=1\nV=1," + value +
                         ",,long\n[OBJECT]\nC=ADR,Adres,G5ADR,,RD,1\nA=G5MSC,ZN,1\n[SN SECTION]\nVALUE1=TN," +
                         value + "\n";
    ScratchExport run(config);
    ASSERT_EQ(run.Ready().GetCode(), 0);
    // Three records put the long value at three different offsets of the temporary file, so it
    // meets the block borders in different places when read back.
    for (int i = 0; i < 3; ++i) {
        CSwdeObject address = Object("G5ADR", ("ADR." + std::to_string(i)).c_str());
        address.attrs.Add(Attr("G5MSC", "long"));
        ASSERT_EQ(run.Add(address).GetCode(), 0);
    }
    std::string output = CloseAndCheck(run);
    EXPECT_EQ(Count(output, "\n  D, G5MSC, D," + value + "\n"), 3u);
    EXPECT_EQ(Count(output, "\n  NS, TN, " + value + "\n"), 1u);
}

} // namespace

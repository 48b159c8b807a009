// The one pass over a JSON line of the usual shape against the JSON kernel: every line, taken by the
// pass or left to the kernel, valid or not, must come out as the kernel alone makes it. The lines sit on
// the edges where the pass's own reading could part from the kernel's: number rounding and ranges,
// integer ranges, the field widths, the separators of record lines, UTF-8, escapes, members and the
// shape of the line around them.
#include "JsonPlainObject.h"
#include "JsonBothWays.h"
#include "JsonKernels.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Wrapping the string gives the cases a type of their own in this namespace, so that gtest finds
// the PrintTo below by argument-dependent lookup. A bare std::string parameter would go to gtest's
// own string printer instead.
struct PlainCase {
    // The bytes exactly as they go to both readers. The length is the string's own, so a line may
    // hold NUL bytes, control characters and broken UTF-8.
    std::string line;
};
// gtest calls this when it prints a parameter, as in the "where GetParam() = ..." part of a
// failure. It must stay in the namespace of PlainCase: were it not found, gtest would fall back to
// dumping the bytes of the struct, which say nothing of the text the string points to.
// PrintableBytes keeps control and NUL bytes from reaching the log raw.
void PrintTo(const PlainCase& c, std::ostream* os) {
    *os << swdetest::PrintableBytes(c.line);
}

// Compares `line` both ways on every kernel the processor runs, transliterating and not.
void ExpectSameBothWays(const std::string& line) {
    // With the two settings of transliteration below, one line is compared up to six times. A new
    // kernel id must be added to this list by hand to be covered by the tests in this document
    // that come through here.
    for (JsonKernelId id : {JsonKernelId::Baseline, JsonKernelId::Haswell, JsonKernelId::Icelake}) {
        const CJsonKernel* kernel = JsonKernelOf(id);
        // A null kernel is passed over without a failure or a message, so a green run on one
        // machine doesn't tell that all three kernels were compared there.
        if (!kernel)
            continue;
        // A new JsonBothWays for each round means that no state from an earlier line, kernel or
        // setting can affect the result. LinesInTurnLeaveTheSameObject does the opposite and keeps
        // one for all its lines.
        for (bool transliterate : {false, true}) {
            swdetest::JsonBothWays ways(kernel, transliterate);
            // Compare answers with a description of the difference, empty when the two ways agree.
            // It must run before the message below is put together, since withPass and withoutPass
            // are read there for the outcome of this very line.
            const std::string differ = ways.Compare(line);
            // An EXPECT, not an ASSERT, lets the remaining kernels and settings run after a
            // difference, so one failing line shows whether it fails everywhere or on one kernel
            // only.
            EXPECT_EQ(differ, "") << "kernel " << kernel->name << (transliterate ? ", transliterating" : "")
                                  << ", line " << swdetest::PrintableBytes(line)
                                  << "\n with the pass: " << ways.withPass.ok << " '" << ways.withPass.error
                                  << "'"
                                  << "\n kernel alone: " << ways.withoutPass.ok << " '"
                                  << ways.withoutPass.error << "'";
        }
    }
}

// Where the cases put their values.
std::string Top(const std::string& members) {
    // The members are pasted in as they are: Top(R"("ident":null)") gives
    // {"appCode":"A","ident":null}. Nothing checks or escapes them, and this is what lets a case
    // put broken JSON into a line that is otherwise whole. An empty argument would leave a comma
    // before the closing brace.
    return R"({"appCode":"A",)" + members + "}";
}
std::string InVertex(const std::string& members) {
    // Only one object stands in the array, but the pasted text may close it early. A value of 1}
    // for "x" gives [{"x":1}}]}, where the brace written here no longer has an object to close in
    // its place.
    return R"({"appCode":"A","vertices":[{)" + members + "}]}";
}
std::string InAttr(const std::string& members) {
    // The text may also close the object and open a second one: a case among the Attrs passes
    // members holding "}, {" and so gets a line with two attributes, where the state kept for the
    // first must not reach the second.
    return R"({"appCode":"A","attrs":[{)" + members + "}]}";
}
std::string InRel(const std::string& members) {
    // As with the other wrappers, the line names "appCode" first, so what differs between the two
    // ways comes from the pasted member and not from a code that is absent.
    return R"({"appCode":"A","rels":[{)" + members + "}]}";
}
std::string Quoted(const std::string& text) {
    return "\"" + text + "\"";
}

// Taking std::string and not const char* keeps the cases that hold NUL bytes whole, provided they
// are built with an explicit length. An object of 15 characters followed by one NUL is written
// with length 16; without the length the string would end before the NUL and the case would
// quietly repeat the plain one.
std::vector<PlainCase> Cases(const std::vector<std::string>& lines) {
    std::vector<PlainCase> cases;
    for (const std::string& line : lines)
        cases.push_back({line});
    return cases;
}

// The fixture holds no state. It exists so that each list of lines can be instantiated under its
// own prefix (Shape, Members, Numbers and so on) while all share the single test body below.
class JsonPlainPass : public ::testing::TestWithParam<PlainCase> {};

// The cases have no expected result beside them: the kernel alone is the reference, so a line that
// both ways refuse passes just as one that both accept. gtest names the instances by their
// position in the list, so a case put in the middle shifts the numbers of those after it.
TEST_P(JsonPlainPass, GivesWhatTheKernelGives) {
    ExpectSameBothWays(GetParam().line);
}

// The line around its members: blanks, what may follow the object, lines that end early, NUL bytes.
INSTANTIATE_TEST_SUITE_P(
    Shape, JsonPlainPass,
    ::testing::ValuesIn(Cases({
        "",
        " ",
        "{}",
        "[]",
        "null",
        "\"A\"",
        R"({"appCode":"A"})",
        R"(  {  "appCode"  :  "A"  }  )",
        "\t{\t\"appCode\"\t:\t\"A\"\t}\t",
        "\r\n{\r\n\"appCode\"\r\n:\r\n\"A\"\r\n}\r\n",
        "\f{\"appCode\":\"A\"}",
        "{\"appCode\":\"A\"\f}",
        "{\"appCode\":\"A\"\v}",
        "{\"appCode\":\"A\"}\xC2\xA0",
        "\xEF\xBB\xBF{\"appCode\":\"A\"}",
        R"({"appCode":"A"}x)",
        R"({"appCode":"A"} {})",
        R"({"appCode":"A"}{"appCode":"B"})",
        R"({"appCode":"A"},)",
        R"({"appCode":"A"}])",
        R"({"appCode":"A"}})",
        R"({"appCode":"A",})",
        R"({,"appCode":"A"})",
        R"({"appCode":"A",,"ident":"I"})",
        R"({"appCode":"A";"ident":"I"})",
        R"({"appCode":"A" "ident":"I"})",
        R"({"appCode"="A"})",
        R"({"appCode"::"A"})",
        R"({"appCode":"A")",
        R"({"appCode":"A)",
        R"({"appCode":"A\)",
        R"({"appCode":")",
        R"({"appCode":)",
        R"({"appCode")",
        R"({"appCode)",
        R"({"app)",
        R"({")",
        "{",
        R"({"appCode":"A","vertices":[{"x":1)",
        R"({"appCode":"A","vertices":[{"x":1.)",
        R"({"appCode":"A","vertices":[{"x":-)",
        R"({"appCode":"A","vertices":[{"x":1e)",
        R"({"appCode":"A","vertices":[{"x":1}])",
        R"({"appCode":"A","vertices":[{"x":1}]}})",
        R"({"appCode":"A","vertices":[{"x":1})",
        R"({"appCode":"A","vertices":[)",
        R"({"appCode":"A","headerFlag":tru)",
        R"({"appCode":"A","vertices":[{"x":nul)",
        std::string("{\"appCode\":\"A\"}\0", 16),
        std::string("\0{\"appCode\":\"A\"}", 16),
        std::string("{\"appCode\":\"A\"\0}", 16),
        std::string("{\"appCode\"\0:\"A\"}", 16),
        std::string("{\"appCode\":\"A\0\"}", 16),
        std::string("{\"appCode\":\"A\"}\0x", 17),
        std::string("{\"appCode\":\"A\"} \0", 17),
        R"({"ident":"I"})",
        R"({"ident":"I","appCode":"A"})",
        R"({"appCode":"A","ident":"I","ident2":"J","headerFlag":false,"vertices":[],"attrs":[],"rels":[]})",
        R"({"rels":[],"attrs":[],"vertices":[],"headerFlag":true,"ident2":"J","ident":"I","appCode":"A"})",
    })));

// Keys: the known names only, each once, spelled with escapes or not.
INSTANTIATE_TEST_SUITE_P(Members, JsonPlainPass,
                         ::testing::ValuesIn(Cases({
                             R"({"appCode":"A","appCode":"B"})",
                             R"({"appCode":"A","ident":"I","ident":"I"})",
                             R"({"appCode":"A","headerFlag":true,"headerFlag":true})",
                             R"({"appCode":"A","vertices":[],"vertices":[]})",
                             R"({"app\u0043ode":"A"})",
                             R"({"\u0061ppCode":"A"})",
                             R"({"appCode":"A","app\u0043ode":"B"})",
                             R"({"appCode\u0000":"A"})",
                             R"({"appCod":"A"})",
                             R"({"appCodeX":"A"})",
                             R"({"appCode ":"A"})",
                             R"({" appCode":"A"})",
                             R"({"AppCode":"A"})",
                             R"({"appcode":"A"})",
                             R"({"":"A","appCode":"A"})",
                             R"({"appCode":"A","x":1})",
                             R"({"appCode":"A","verticesX":[]})",
                             R"({"appCode":"A","vertice":[]})",
                             R"({"appCode":"A","headerFla":true})",
                             R"({"appCode":"A","headerFlagg":true})",
                             R"({"appCode":"A","ident3":"I"})",
                             R"({"appCode":"A","ide\u006et":"I"})",
                             R"({appCode:"A"})",
                             R"({'appCode':'A'})",
                             R"({1:"A"})",
                             "{\"app\xC3\xB3\":\"A\"}",
                             "{\"appCode\xC3\":\"A\"}",
                             InVertex(R"("x":1,"x":2)"),
                             InVertex(R"("pointId":"1","y":2,"pointId":"1")"),
                             InVertex(R"("x":1,"X":2)"),
                             InVertex(R"("\u0078":1)"),
                             InVertex(R"("xx":1)"),
                             InVertex(R"("flag":1)"),
                             InVertex(R"("flagss":1)"),
                             InVertex(R"("pointID":"1")"),
                             InAttr(R"("name":"N","name":"M")"),
                             InAttr(R"("valueKind":1,"valueKind":1)"),
                             InAttr(R"("valueKin":1)"),
                             InAttr(R"("valueKindX":1)"),
                             InAttr(R"("nam\u0065":"N")"),
                             InRel(R"("localId":"L","localId":"M")"),
                             InRel(R"("globalId1":"G","globalId1":"G")"),
                             InRel(R"("globalId3":"G")"),
                             InRel(R"("globalId":"G")"),
                             InRel(R"("globalId12":"G")"),
                             InRel(R"("localID":"L")"),
                         })));

// Arrays of objects: empty, of the wrong things, with the commas wrong.
INSTANTIATE_TEST_SUITE_P(Arrays, JsonPlainPass,
                         ::testing::ValuesIn(Cases({
                             Top(R"("vertices":[])"),
                             Top(R"("vertices":[ ])"),
                             Top(R"("vertices":{})"),
                             Top(R"("vertices":null)"),
                             Top(R"("vertices":"")"),
                             Top(R"("vertices":1)"),
                             Top(R"("vertices":[null])"),
                             Top(R"("vertices":[1])"),
                             Top(R"("vertices":[[]])"),
                             Top(R"("vertices":[{}])"),
                             Top(R"("vertices":[{},{}])"),
                             Top(R"("vertices":[ { } , { } ])"),
                             Top(R"("vertices":[{},])"),
                             Top(R"("vertices":[,{}])"),
                             Top(R"("vertices":[{}{}])"),
                             Top(R"("vertices":[{},,{}])"),
                             Top(R"("vertices":[{}])"),
                             Top(R"("vertices":[{"x":1},{"x":2},{"x":3}],"attrs":[{}],"rels":[{}])"),
                             Top(R"("attrs":[{}])"),
                             Top(R"("attrs":[{},{"name":"N"}])"),
                             Top(R"("attrs":{"name":"N"})"),
                             Top(R"("rels":[{}])"),
                             Top(R"("rels":[{"name":"R"}, {"name":"S"}])"),
                             Top(R"("rels":[{"name":"R"}]])"),
                             Top(R"("rels":[{"name":"R"})"),
                             Top(R"("rels":[{"name":"R"])"),
                             Top(R"("vertices":[{"x":1]})"),
                         })));

// Values of the wrong type for each kind of member.
INSTANTIATE_TEST_SUITE_P(Types, JsonPlainPass,
                         ::testing::ValuesIn(Cases({
                             R"({"appCode":null})",
                             R"({"appCode":1})",
                             R"({"appCode":true})",
                             R"({"appCode":[]})",
                             R"({"appCode":{}})",
                             R"({"appCode":["A"]})",
                             Top(R"("ident":null)"),
                             Top(R"("ident":12)"),
                             Top(R"("ident2":false)"),
                             Top(R"("headerFlag":true)"),
                             Top(R"("headerFlag":false)"),
                             Top(R"("headerFlag" : true )"),
                             Top(R"("headerFlag":"true")"),
                             Top(R"("headerFlag":1)"),
                             Top(R"("headerFlag":0)"),
                             Top(R"("headerFlag":null)"),
                             Top(R"("headerFlag":True)"),
                             Top(R"("headerFlag":truex)"),
                             Top(R"("headerFlag":falsey)"),
                             Top(R"("headerFlag":tru)"),
                             Top(R"("headerFlag":fals)"),
                             InVertex(R"("pointId":1)"),
                             InVertex(R"("pointId":null)"),
                             InVertex(R"("x":"1")"),
                             InVertex(R"("x":true)"),
                             InVertex(R"("x":[1])"),
                             InVertex(R"("x":{})"),
                             InVertex(R"("x":null)"),
                             InVertex(R"("x":null,"y":null,"z":null)"),
                             InVertex(R"("x":nullx)"),
                             InVertex(R"("x":Null)"),
                             InVertex(R"("x":nul)"),
                             InVertex(R"("kind":null)"),
                             InVertex(R"("kind":"1")"),
                             InVertex(R"("kind":true)"),
                             InVertex(R"("flags":null)"),
                             InAttr(R"("name":null)"),
                             InAttr(R"("text":null)"),
                             InAttr(R"("text":1)"),
                             InAttr(R"("number":"1")"),
                             InAttr(R"("number":true)"),
                             InAttr(R"("date":null)"),
                             InAttr(R"("date":20150307)"),
                             InAttr(R"("valueKind":null)"),
                             InAttr(R"("valueKind":"1")"),
                             InRel(R"("name":1)"),
                             InRel(R"("localId":null)"),
                             InRel(R"("globalId2":[])"),
                         })));

// Spellings of numbers, each as a coordinate and as an attribute's number.
std::vector<PlainCase> NumberCases() {
    // The values near limits come in pairs about a rounding edge. 2.4703282292062327e-324 lies
    // just under half the smallest double and rounds to zero, while ...328e-324 lies just over and
    // rounds up to it. 1.7976931348623157e308 is the largest double and ...159e308 overflows.
    // 9007199254740993 is 2^53 + 1, halfway between two doubles, and goes to the even one,
    // 9007199254740992. Entries such as "1," or "1]" are not numbers at all but alter the tokens
    // that follow.
    const std::vector<std::string> numbers = {
        "0",
        "-0",
        "0.0",
        "-0.0",
        "0e0",
        "-0e0",
        "-0.0e-0",
        "0E+0",
        "00",
        "01",
        "-01",
        "00.5",
        "1.",
        "1.e5",
        ".5",
        "-.5",
        "-",
        "+1",
        "--1",
        "1e",
        "1e+",
        "1e-",
        "1e+-1",
        "1ee1",
        "1.5.5",
        "1..5",
        "0x10",
        "1_0",
        "1E5",
        "1e5",
        "1e-5",
        "1.5e+3",
        "1.5E-3",
        "2e0000000000000000000000005",
        "2e00000000000000000005",
        "2e-0000000000000000000005",
        "0e-99999999999999999999",
        "0e999",
        "0e-999",
        "0.0e99999999999999999999",
        "1e-400",
        "-1e-400",
        "4.9e-324",
        "-4.9e-324",
        "2.4703282292062327e-324",
        "2.4703282292062328e-324",
        "2.2250738585072011e-308",
        "2.2250738585072014e-308",
        "1e-307",
        "1.7976931348623157e308",
        "1.7976931348623159e308",
        "1e308",
        "1e309",
        "-1e309",
        "1e99999999999999999999",
        "123456789012345",
        "1234567890123456",
        "12345678901234567",
        "9007199254740993",
        "9007199254740992",
        "18446744073709551615",
        "18446744073709551616",
        "123456789012345678901234567890",
        "0.1",
        "0.2",
        "0.3",
        "0.30000000000000004",
        "0.123456789012345",
        "0.1234567890123456",
        "0.000000000000001",
        "0.0000000000000001",
        "0.0000000000000000000001",
        "0.00000000000000000000001",
        "123456789.012345",
        "12345678.9012345",
        "1234567.89012345",
        "5712345.67",
        "6543210.12",
        "5712345.6789012",
        "5712345.67890123",
        "5712345.678901234",
        "-5712345.67",
        "999999999999999",
        "99999999999999.9",
        "9.99999999999999",
        "0.999999999999999",
        "0.9999999999999999",
        "0.99999999999999999999",
        "0.999999999999999999999",
        "0.1234567890123456789012",
        "0.18446744073709551616",
        "0.18446744073709551615",
        "1.00000000000000000000000000000000000001",
        "3.141592653589793238462643383279502884197",
        "9.99999999999999e29",
        "9.999999999999999e29",
        "9.9999999999999999e29",
        "9.99999999999999999999e29",
        "999999999999999999999999999999",
        "999999999999999999999999999999.9",
        "1000000000000000000000000000000",
        "1e29",
        "1e30",
        "-1e30",
        "1E30",
        "1.0e30",
        "10e29",
        "1e31",
        "0.1e31",
        "100000000000000000000000000000.0",
        "9.9e29",
        "-9.9e29",
        "1.7e308",
        "NaN",
        "nan",
        "Infinity",
        "-Infinity",
        "inf",
        "1 ",
        " 1",
        "1 2",
        "1,",
        "1]",
        "1}",
        "\xEF\xBC\x91",
        "1\xC2\xA0",
        "1/2",
        "1e5.5",
        "1.5e",
        "1.5e+",
        "0.5e-0005",
        "0.0000000000000000000000000000000000000000000000000000000000000000000001e70",
        "100000000000000000000000000000000000000000e-40",
        "0."
        "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
        "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
        "0000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
        "0000000000000000000000000000000000000000000000000000000000000000000000000000000001",
        "1234567890123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890"
        "e-80",
    };
    std::vector<PlainCase> cases;
    // Each spelling makes four lines, so that it is followed by a comma and by a closing brace,
    // both as a coordinate and as an attribute's number. A number has no end mark of its own: the
    // reader finds its end by the byte after it.
    for (const std::string& number : numbers) {
        // Here a comma and another member follow. With "1 2" the line reads "x":1 2,"y":2, and
        // with "1}" the vertex closes before "y", so an error just after the number is tried as
        // well as errors inside it.
        cases.push_back({InVertex(R"("pointId":"1","x":)" + number + R"(,"y":2)")});
        // Here the object's closing brace comes straight after the last byte of the number, which
        // matters to spellings that stop short, such as "1." or "1e+": the brace stands where a
        // digit is due.
        cases.push_back({InVertex(R"("z":)" + number)});
        cases.push_back({InAttr(R"("name":"N","number":)" + number)});
        // The kind after the number adds a second check to lines whose number is good: the value
        // read must also be one that kind 3 admits. The line has no "name", unlike the one before.
        cases.push_back({InAttr(R"("number":)" + number + R"(,"valueKind":3)")});
    }
    return cases;
}
// gtest runs the generator while it registers the tests, before any test body, so NumberCases may
// not rely on anything that a test or a fixture sets up.
INSTANTIATE_TEST_SUITE_P(Numbers, JsonPlainPass, ::testing::ValuesIn(NumberCases()));

// Integers of the three ranges: a vertex's kind (16 bits signed), its flags (16 bits unsigned) and an
// attribute's value kind (32 bits signed).
std::vector<PlainCase> IntegerCases() {
    // These go to all three members, whatever their range. Some are whole in value but not spelled
    // as integers, such as 1.0 and 1e0. Others straddle the limits of 64 bits, where adding up
    // digits could wrap: 9223372036854775807 and ...808 for signed, 18446744073709551615 and
    // ...616 for unsigned.
    const std::vector<std::string> any = {
        "0",
        "-0",
        "1",
        "-1",
        "00",
        "01",
        "-01",
        "-00",
        "1.0",
        "1.",
        "1e0",
        "1E2",
        "-1e0",
        "0.0",
        "-0.0",
        "0e0",
        "1.5",
        "-",
        "+1",
        "99999999999999999",
        "999999999999999999",
        "-999999999999999999",
        "9999999999999999999",
        "9223372036854775807",
        "9223372036854775808",
        "-9223372036854775808",
        "-9223372036854775809",
        "18446744073709551615",
        "18446744073709551616",
        "100000000000000000000000000000000",
        "1 ",
        "1 2",
        "1x",
        "0x1",
        "nul",
    };
    // 32767 and -32768 are the ends of the range and their neighbours the first values outside it.
    // The two others would look harmless if the value were cut to 16 bits before the range check:
    // 65535 would become -1 and -65535 would become 1.
    const std::vector<std::string> kinds = {"32767", "32768", "-32768", "-32769", "65535", "-65535"};
    // 32768 is over the signed limit but inside the unsigned one, so it tells the two 16-bit
    // ranges apart. Cut to 16 bits unchecked, 65536 would become 0, -65535 would become 1 and
    // 4294967295 would become 65535, each a value within the range.
    const std::vector<std::string> flags = {"256", "65535", "65536", "-65535", "4294967295", "32768"};
    // 2147483647 and -2147483648 end the 32-bit range. 4294967297 is 2^32 + 1, which cut to 32
    // bits would become 1 and so pass for a small kind; the check has to be made on the wider
    // value.
    const std::vector<std::string> valueKinds = {"2",          "3",           "4",           "2147483647",
                                                 "2147483648", "-2147483648", "-2147483649", "4294967297"};
    std::vector<PlainCase> cases;
    // The kind and the value kind stand last in their objects and the flags stand between two
    // coordinates, so the integers, too, are met both before a brace and before a comma.
    for (const std::string& number : any) {
        cases.push_back({InVertex(R"("kind":)" + number)});
        cases.push_back({InVertex(R"("x":1,"flags":)" + number + R"(,"y":2)")});
        cases.push_back({InAttr(R"("name":"N","valueKind":)" + number)});
    }
    for (const std::string& number : kinds)
        cases.push_back({InVertex(R"("kind":)" + number)});
    for (const std::string& number : flags)
        cases.push_back({InVertex(R"("flags":)" + number)});
    for (const std::string& number : valueKinds) {
        // The same value kind is tried without a value and, on the next line, with one. A kind
        // within the 32-bit range can still be refused for what it says about the attribute, and
        // the two lines keep these two reasons apart.
        cases.push_back({InAttr(R"("valueKind":)" + number)});
        // The kind comes before the number it has to agree with, the reverse of the order in
        // NumberCases. The agreement can thus be settled only once the whole attribute has been
        // read, not at the moment the kind is met.
        cases.push_back({InAttr(R"("valueKind":)" + number + R"(,"number":1)")});
    }
    return cases;
}
INSTANTIATE_TEST_SUITE_P(Integers, JsonPlainPass, ::testing::ValuesIn(IntegerCases()));

// An attribute holds at most one value, and a kind given with one agrees with it.
INSTANTIATE_TEST_SUITE_P(Attrs, JsonPlainPass,
                         ::testing::ValuesIn(Cases({
                             InAttr(R"("name":"N")"),
                             InAttr(R"()"),
                             InAttr(R"("text":"t")"),
                             InAttr(R"("name":"N","valueKind":2)"),
                             InAttr(R"("name":"N","valueKind":0)"),
                             InAttr(R"("name":"N","text":"t")"),
                             InAttr(R"("name":"N","text":"")"),
                             InAttr(R"("name":"N","text":"t","valueKind":1)"),
                             InAttr(R"("valueKind":1,"name":"N","text":"t")"),
                             InAttr(R"("name":"N","text":"t","valueKind":3)"),
                             InAttr(R"("name":"N","text":"t","valueKind":0)"),
                             InAttr(R"("name":"N","number":1,"valueKind":3)"),
                             InAttr(R"("name":"N","number":1,"valueKind":1)"),
                             InAttr(R"("name":"N","number":null)"),
                             InAttr(R"("name":"N","number":null,"valueKind":3)"),
                             InAttr(R"("name":"N","number":null,"valueKind":4)"),
                             InAttr(R"("name":"N","date":"2015-03-07","valueKind":4)"),
                             InAttr(R"("name":"N","date":"2015-03-07","valueKind":3)"),
                             InAttr(R"("name":"N","text":"t","number":1)"),
                             InAttr(R"("name":"N","number":1,"date":"2015-03-07")"),
                             InAttr(R"("name":"N","text":"t","date":"2015-03-07")"),
                             InAttr(R"("name":"N","text":"t","number":1,"date":"2015-03-07")"),
                             InAttr(R"("name":"N","text":"t","number":1,"valueKind":1)"),
                             InAttr(R"("name":"N","text":"t","text":"u")"),
                             InAttr(R"("name":"N","text":"t","valueKind":1.0)"),
                             InAttr(R"("name":"N","text":"t","valueKind":1}, {"name":"M","number":2)"),
                             InAttr(R"("name":"N","text":"t","valueKind":3}, {"name":"M","number":2)"),
                         })));

// Dates in the forms taken and near them.
std::vector<PlainCase> DateCases() {
    const std::vector<std::string> dates = {
        "2015-03-07",
        "2015-03-07T09:05:03",
        "2015-03-07 09:05:03",
        "2015-03-07T00:00:00",
        "2015-03-07T23:59:59",
        "2015-03-07T23:59:60",
        "2015-03-07T24:00:00",
        "2015-03-07T09:05",
        "2015-03-07T",
        "2015-03-07 ",
        " 2015-03-07",
        "2015-03-07Z",
        "2015-03-07T09:05:03Z",
        "2015-03-07T09:05:03.5",
        "2015-02-29",
        "2016-02-29",
        "1900-02-29",
        "2000-02-29",
        "2015-13-01",
        "2015-00-01",
        "2015-01-00",
        "2015-01-32",
        "2015-04-31",
        "2015-3-7",
        "15-03-07",
        "0000-01-01",
        "0001-01-01",
        "9999-12-31",
        "10000-01-01",
        "-2015-03-07",
        "2015/03/07",
        "20150307",
        "",
        "2015-03-07t09:05:03",
        "2015-03-07\t09:05:03",
        R"(2015\u002d03-07)",
        R"(2015-03-07\u0054\u0030\u0039:05:03)",
        R"(2015-03-07\)",
        "2015-03-07\xC2\xA0",
        "\xEF\xBC\x92\x30\x31\x35-03-07",
        "2015-03-07\x7F",
        std::string("2015-03-07\0", 11),
        "2015-03-07T09:05:03 ",
        "2015-03-07  09:05:03",
    };
    std::vector<PlainCase> cases;
    for (const std::string& date : dates) {
        // Without "valueKind" nothing but the date itself can make the attribute fail.
        cases.push_back({InAttr(R"("name":"N","date":)" + Quoted(date))});
        // Kind 4 is the one the Attrs cases pair with a date. Coming after the string, it also
        // shows whether reading goes on at the right byte once the date has been taken.
        cases.push_back({InAttr(R"("date":)" + Quoted(date) + R"(,"valueKind":4)")});
    }
    return cases;
}
INSTANTIATE_TEST_SUITE_P(Dates, JsonPlainPass, ::testing::ValuesIn(DateCases()));

// Each text member with `text` as its value.
std::vector<std::string> InEveryTextMember(const std::string& text) {
    const std::string v = Quoted(text);
    // Ten lines come back, "name" being tried in an attribute and in a relation alike. A text
    // member added to the parser needs a line here, or the cases of TextCases will not reach it.
    return {
        R"({"appCode":)" + v + "}",    Top(R"("ident":)" + v),     Top(R"("ident2":)" + v),
        InVertex(R"("pointId":)" + v), InAttr(R"("name":)" + v),   InAttr(R"("text":)" + v),
        InRel(R"("name":)" + v),       InRel(R"("localId":)" + v), InRel(R"("globalId1":)" + v),
        InRel(R"("globalId2":)" + v),
    };
}

// Texts of every width about each field's, in ASCII, in letters that take two bytes in UTF-8 and one in
// Windows-1250, and in characters given longer ASCII forms.
std::vector<PlainCase> WidthCases() {
    // One row says which key to write, how wide its field is and which wrapper puts it in its
    // place in the line.
    struct Field {
        const char* member;
        size_t width;
        // A plain function pointer is enough, since the wrappers are functions and the one lambda
        // in the table captures nothing and so converts to a pointer.
        std::string (*place)(const std::string& members);
    };
    // "appCode" has a lambda of its own because Top already writes that key, and a second one
    // would make each of its lines a duplicate-key case instead of a width case. The widths are
    // written out by hand: if a field changes its width and the row does not, the lengths tried
    // below no longer lie on its edge, and the tests still pass.
    const Field fields[] = {
        {"appCode", 16, [](const std::string& m) { return "{" + m + "}"; }},
        {"ident", 64, Top},
        {"ident2", 33, Top},
        {"pointId", 33, InVertex},
        {"name", 33, InAttr},
        {"text", 256, InAttr},
        {"localId", 33, InRel},
        {"globalId1", 33, InRel},
        {"globalId2", 33, InRel},
    };
    std::vector<PlainCase> cases;
    for (const Field& field : fields) {
        auto add = [&](const std::string& text) {
            cases.push_back({field.place(Quoted(field.member) + ":" + Quoted(text))});
        };
        // For a width of 33 the lengths are 31, 32, 33 and 34, which cross the edge whether or not
        // the width counts a terminating NUL. The subtraction is on size_t, so a width under 2
        // would wrap round to a huge length; the smallest in the table is 16.
        for (size_t length : {field.width - 2, field.width - 1, field.width, field.width + 1}) {
            // In plain ASCII a character is one byte in the line and one in the field, so this
            // text gives the bare edge with which the others can be compared.
            add(std::string(length, 'x'));
            // "ł" is two bytes in UTF-8 and one in Windows-1250.
            add(std::string(length - 1, 'x') + "\xC5\x82");
            // The whole text is made of the two-byte letter, where the count in the line is
            // furthest from the count in the field: 33 letters are 66 bytes of UTF-8 but 33 in
            // Windows-1250. A width check made on the bytes of the line would refuse texts that
            // fit.
            std::string polish;
            for (size_t k = 0; k < length; ++k)
                polish += "\xC5\x82";
            add(polish);
            // "æ" has the ASCII form "ae", one byte longer; "€" is one byte in Windows-1250, three in UTF-8.
            add(std::string(length - 2, 'x') + "\xC3\xA6");
            // At length 33 this is 32 letters and a three-byte sign, 35 bytes in the line and 33
            // in Windows-1250.
            add(std::string(length - 1, 'x') + "\xE2\x82\xAC");
            // An escape at the end.
            add(std::string(length - 1, 'x') + "\\u0041");
            // The escape names "ł". At length 33 the line holds 32 letters and six characters of
            // escape, 38 in all, which shrink to 34 bytes of UTF-8 and 33 of Windows-1250. The
            // escape before it names "A", which is one byte in both encodings.
            add(std::string(length - 1, 'x') + "\\u0142");
        }
    }
    return cases;
}
INSTANTIATE_TEST_SUITE_P(Widths, JsonPlainPass, ::testing::ValuesIn(WidthCases()));

// The contents of texts: separators, control characters, escapes, UTF-8 well formed or not and
// characters Windows-1250 lacks, in every text member.
std::vector<PlainCase> TextCases() {
    // Some literals are split in two, as "a\x7F" "b", because a hex escape in C++ takes every hex
    // digit that follows: unsplit, the "b" would become part of the escape. For the same reason a
    // "d" after an escape is written \x64. Keep to this when adding texts whose next letter is 0-9
    // or a-f. The entry with a NUL inside is given its length, 3, or it would end at "a".
    const std::vector<std::string> texts = {
        "",
        " ",
        "P.1",
        "a,b",
        ",",
        ";",
        "a;b",
        "abcdefghijklmnop,",
        "abcdefghijklmnopq;",
        R"(a\u002cb)",
        R"(a\u003bb)",
        "a\xEF\xBC\x8C"
        "b",
        "a\xE2\x80\x9A"
        "b",
        "a\tb",
        "a\nb",
        "\x01",
        "\x1F",
        "\x7F",
        "a\x7F"
        "b",
        std::string("a\0b", 3),
        R"(a\tb)",
        R"(a\nb)",
        R"(a\"b)",
        R"(a\\b)",
        R"(a\/b)",
        R"(a\bb)",
        R"(a\fb)",
        R"(a\rb)",
        R"(a\u0041b)",
        R"(a\u0000b)",
        R"(a\u007Fb)",
        R"(a\u00e9b)",
        R"(a\u0142b)",
        R"(\ud83d\ude00)",
        R"(\ud800)",
        R"(\udc00)",
        R"(\ud800x)",
        R"(\u12)",
        R"(\u12g4)",
        R"(\x41)",
        R"(\a)",
        R"(\')",
        "\\",
        R"(abc\)",
        R"(\\)",
        "\xC5\x81\xC3\xB3\x64\xC5\xBA",
        "\xD0\x9A\xD0\xB8\xD1\x97\xD0\xB2",
        "\xC3\xB1",
        "\xC3\x9F",
        "\xE2\x82\xAC",
        "\xE2\x86\x92",
        "\xE4\xB8\xAD",
        "\xF0\x9F\x98\x80",
        "\xEF\xBF\xBF",
        "\xEF\xBF\xBE",
        "\xEF\xBB\xBF",
        "\xC2\xA0",
        "\xC2\x80",
        "\xC2\x9F",
        "\xC3",
        "x\xC3",
        "\xC3\x28",
        "\xC0\x80",
        "\xC1\xBF",
        "\xE0\x80\x80",
        "\xE0\x9F\xBF",
        "\xF0\x80\x80\x80",
        "\xF0\x8F\xBF\xBF",
        "\xED\xA0\x80",
        "\xED\xBF\xBF",
        "\xED\x9F\xBF",
        "\xF4\x8F\xBF\xBF",
        "\xF4\x90\x80\x80",
        "\xF5\x80\x80\x80",
        "\xF8\x88\x80\x80\x80",
        "\xFC\x84\x80\x80\x80\x80",
        "\xFE",
        "\xFF",
        "\x80",
        "\xBF",
        "\xE2\x82",
        "\xF0\x9F\x98",
        "abcdefghijklmno\xC5",
        "abcdefghijklmnop\xC5\x82",
        "abcdefghijklmnopqrstuvwxyzabcdef\xC5\x82",
        "\xC5\x82\\u0142",
        "\xC3\xA6\xC3\xA6\xC3\xA6",
        "\xEF\xAC\x81",
        "\xE2\x80\x94",
        "\xE2\x80\xA6",
        "\xC2\xBD",
    };
    // Several of the byte sequences mark the limits of well-formed UTF-8 from both sides. ED 9F BF
    // is the last character before the surrogates and ED A0 80 the first surrogate; F4 8F BF BF is
    // U+10FFFF, the highest there is, and F4 90 80 80 lies beyond it. C0 80 and E0 80 80 are
    // overlong forms of NUL.
    std::vector<PlainCase> cases;
    for (const std::string& text : texts) {
        // The vector returned lives until the loop is done, and the reference is not const, so
        // each line can be moved into its case and not copied.
        for (std::string& line : InEveryTextMember(text))
            cases.push_back({std::move(line)});
    }
    return cases;
}
INSTANTIATE_TEST_SUITE_P(Texts, JsonPlainPass, ::testing::ValuesIn(TextCases()));

// Whole lines of the usual shape, as the bundled data and the generators write them.
INSTANTIATE_TEST_SUITE_P(
    Whole, JsonPlainPass,
    ::testing::ValuesIn(Cases({
        R"({"appCode": "G5DZE", "ident": "PL.1234", "ident2": "P.1", "headerFlag": true,
            "vertices": [{"pointId": "1", "x": 5712345.67, "y": 6543210.12, "z": 101.5, "kind": -3, "flags": 256},
                         {"pointId": "2", "x": 5712350, "y": 6543215.5, "flags": 65535}],
            "attrs": [{"name": "G5IDD", "text": "141201_1.0001.12/3"}, {"name": "G5PEW", "number": 1234.5},
                      {"name": "G5DWR", "date": "2014-05-12T10:20:30"}, {"name": "G5XYZ", "valueKind": 2}],
            "rels": [{"name": "G5RJDG", "localId": "L.7"},
                     {"name": "G5RKRG", "globalId1": "PL.1", "globalId2": "K.2"}]})",
        "{\"appCode\":\"G5ADR\",\"attrs\":[{\"name\":\"G5MSC\",\"text\":\"\xC5\x81\xC3\xB3\x64\xC5\xBA\"},"
        "{\"name\":\"G5NRA\",\"text\":\"\xD0\x9A\xD0\xB8\xD1\x97\xD0\xB2\"},{\"name\":\"G5ULC\",\"text\":"
        "\"Piotrkowska\"}]}",
        "{\"appCode\":\"G5ADR\",\"attrs\":[{\"name\":\"G5MSC\",\"text\":\"\xC3\xA6\"},"
        "{\"name\":\"G5NRA\",\"text\":\"\xC3\xB1\"},{\"name\":\"G5ULC\",\"text\":\"\xE2\x86\x92\"}]}",
    })));

// Lines whose texts, blanks and digit runs lie on the edges of the pass's quick steps: texts of 15, 16,
// 31, 32 and 33 bytes (one load of sixteen bytes, two, or neither), a two-byte letter or a refused byte
// at the end of those loads, an escaped quote inside them, each way of blanks about ':' and ',', and
// digit runs of eight and sixteen digits, with the numbers about 1e30.
INSTANTIATE_TEST_SUITE_P(
    QuickSteps, JsonPlainPass,
    ::testing::ValuesIn(Cases({
        R"({"appCode": "ABCDEFGHIJKLMNO", "ident": "0123456789abcdef0123456789abcde", )"
        R"("ident2": "0123456789abcdef", "headerFlag": false})",
        R"({"appCode": "0123456789abcde", "ident": "0123456789abcdef0123456789abcdef", )"
        R"("vertices": [{"pointId": "0123456789abcdef0123456789abcde", "x": 1}], )"
        R"("attrs": [{"name": "0123456789abcdef0123456789abcdef", )"
        R"("text": "0123456789abcdef0123456789abcdefg"}]})",
        "{\"appCode\": \"A\", \"ident\": \"0123456789abcdef0123456789abc\xC5\x82\", "
        "\"vertices\": [{\"pointId\": \"0123456789abcde\xC5\x82x\"}], "
        "\"rels\": [{\"name\": \"R\", \"localId\": \"0123456789abcdef0123456789abcd\xC5\x82\"}]}",
        R"({"appCode": "A", "ident2": "J", "ident": "0123456789abcdef0123456789abcd,"})",
        "{\"appCode\" : \"A\",\t\"ident\":\t\"I\" ,  \"ident2\": \t\"J\", "
        "\"vertices\": [ {\"x\": 1, \"y\":2} ,{\"x\" :3,\"y\": \r\n4}]}",
        R"({"appCode": "A", "vertices": [{"x": 12345678, "y": 1234567.12345678, "z": 12345678.12345678}, )"
        R"({"x": 0.12345678, "y": 87654321.5e-3, "z": -0.0000000000000001}, )"
        R"({"x": 99999999.9999999, "y": 9999999999999999, "z": 999999999999999.9e14}]})",
        R"({"appCode": "A", "attrs": [{"name": "N", "number": 9.999999999999999e29, "valueKind": 3}, )"
        R"({"name": "M", "number": -999999999999999.9e14}]})",
        R"({"appCode": "A", "vertices": [{"x": 999999999999999999999999999999.5}]})",
        R"({"appCode": "A", "vertices": [{"pointId": "abc\"def"}], "attrs": [{"name": )"
        R"("0123456789abcdef0123456789ab\\", "text": "0123456789abcdef0123456789abcd\"x"}]})",
        R"({"appCode": "A", "vertices": [{"x": 1234567812345678.1234567812345678, )"
        R"("y": 0.00000000000000001234567812345678, "z": 12345678123456781234}]})",
    })));

// A file that can't be opened gives an empty list and no error. The callers therefore assert that
// they got lines; without that, missing test data would make their loops run zero times and pass.
std::vector<std::string> LinesOf(const std::string& path) {
    // Binary mode turns off any translation of line ends by the library, so the bytes compared are
    // those in the file on every platform, and the carriage return is dealt with below.
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> lines;
    // The last line is returned even when the file has no newline after it.
    for (std::string line; std::getline(in, line);) {
        // This comes before the test for an empty line, so that a blank line of a file with CRLF
        // ends, read as a lone "\r", is dropped as well. Only one carriage return is taken off.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty())
            lines.push_back(line);
    }
    return lines;
}

// The lines are read while a test runs rather than handed over through ValuesIn, so registering
// the tests needs no data files.
std::vector<std::string> BundledLines() {
    std::vector<std::string> lines;
    // The order counts: CutAndShortenedLinesComeOutAsTheKernelMakesThem works on the first two
    // lines of the joined list, which come from objects.jsonl as long as that file has two.
    for (const char* name : {"cli/objects.jsonl", "cli/partial.jsonl"}) {
        std::vector<std::string> more = LinesOf(swdetest::DataPath(name));
        lines.insert(lines.end(), more.begin(), more.end());
    }
    return lines;
}

TEST(JsonPlainPassData, BundledLinesComeOutAsTheKernelMakesThem) {
    const std::vector<std::string> lines = BundledLines();
    // An ASSERT ends the test here, for with no lines the loop would compare nothing and report
    // success.
    ASSERT_FALSE(lines.empty());
    for (const std::string& line : lines)
        ExpectSameBothWays(line);
}

// Every line cut short at every byte, and with every byte left out: lines that end inside a key, a
// string, a number or a literal, and lines whose tokens run together.
TEST(JsonPlainPassData, CutAndShortenedLinesComeOutAsTheKernelMakesThem) {
    const std::vector<std::string> lines = BundledLines();
    ASSERT_GE(lines.size(), 2u);
    // Two lines are enough to be costly: each byte gives two shortened lines and each of those up
    // to six comparisons, so a line of 200 bytes comes to as many as 2400.
    for (size_t n = 0; n < 2; ++n) {
        const std::string& line = lines[n];
        // The uncut line is left to BundledLinesComeOutAsTheKernelMakesThem, since "at" stops one
        // short of the size.
        for (size_t at = 0; at < line.size(); ++at) {
            // At 0 this is the empty line, and at the last byte it is the line without its final
            // character.
            ExpectSameBothWays(line.substr(0, at));
            // For the last byte, at + 1 equals the size, which substr accepts and answers with an
            // empty string; one further and it would throw.
            ExpectSameBothWays(line.substr(0, at) + line.substr(at + 1));
        }
    }
}

// A reader parses every line into the same object: what a line refused by both ways left in it must
// not show in the next. The first line is refused by the kernel before it reads a member, after the pass
// has read "ident2".
TEST(JsonPlainPassData, LinesInTurnLeaveTheSameObject) {
    // The second line is the probe for the first: it has no "ident2", so an "abcdef" still in the
    // object would show as a difference there. The two have to stay next to each other and in this
    // order.
    std::vector<std::string> lines = {
        "{\"appCode\":\"A\",\"ident2\":\"abcdef\",\"ident\":\"\xFF\"}",
        R"({"appCode":"A"})",
    };
    const std::vector<std::string> bundled = BundledLines();
    lines.insert(lines.end(), bundled.begin(), bundled.end());
    // One JsonBothWays is kept for the whole loop, as the test is about what passes from a line to
    // the next. Made anew inside the loop, it would hide just that. A failure can thus be caused
    // by the line before the one printed.
    swdetest::JsonBothWays ways(false);
    for (const std::string& line : lines)
        EXPECT_EQ(ways.Compare(line), "") << swdetest::PrintableBytes(line);
}

// The objects of the bundled data are of the usual shape: the pass takes them, and the kernel is not run.
TEST(JsonPlainPassData, TakesTheBundledObjectsItself) {
    // Only objects.jsonl is held to this; the lines of partial.jsonl are compared elsewhere but
    // not required to be taken by the pass.
    const std::vector<std::string> lines = LinesOf(swdetest::DataPath("cli/objects.jsonl"));
    ASSERT_FALSE(lines.empty());
    for (const std::string& line : lines) {
        std::string padded = line;
        // The reader is given padding bytes after the line, inside the same allocation, so that a
        // load of many bytes near the end stays within memory that belongs to the string. The view
        // made below covers the line alone and leaves the padding out. It points into this string,
        // which must not change or grow while the view is in use.
        padded.append(CJsonObjectParser::kPadding, '\0');
        CSwdeObject object;
        int transliterated = 0;
        // The direct call is what makes this test differ from the comparisons: if the pass refused
        // the line, the kernel would still give the right object and JsonBothWays would see no
        // difference, only the speed would be lost.
        EXPECT_TRUE(
            JsonParsePlainObject(std::string_view(padded.data(), line.size()), object, &transliterated))
            << swdetest::PrintableBytes(line);
        // The count started at zero and must still be there, so no character of these lines was
        // transliterated on the way.
        EXPECT_EQ(transliterated, 0);
    }
}

// A line with an escape anywhere in it is the kernel's to read, valid as it is.
TEST(JsonPlainPassData, LeavesLinesWithEscapesToTheKernel) {
    const std::string lines[] = {
        R"({"appCode":"G5\u0044ZE","ident":"DZ.1"})",
        R"({"appCode":"G5DZE","ident":"DZ\/1"})",
        R"({"appCode":"G5DZE","attrs":[{"name":"G5MSC","text":"\u0141\u00f3d\u017a"}]})",
        R"({"appCode":"G5DZE","attrs":[{"name":"G5OPI","text":"a \"b\""}]})",
        R"({"appCode":"G5DZE","rels":[{"name":"G5RKRG","globalId1":"PL\\1"}]})",
        R"({"app\u0043ode":"G5DZE"})",
    };
    for (const std::string& line : lines) {
        std::string padded = line;
        padded.append(CJsonObjectParser::kPadding, '\0');
        CSwdeObject object;
        // False means here that the pass leaves the line to the kernel, not that the line is bad;
        // the parse below of the same bytes shows that it is valid.
        EXPECT_FALSE(JsonParsePlainObject(std::string_view(padded.data(), line.size()), object, nullptr))
            << line;
        CJsonObjectParser parser;
        std::string error;
        // The parser gets the object that the pass has already been given, as well as the same
        // padded bytes. Only the success of the parse is checked here, and the parser's error text
        // is added to the message should it fail.
        EXPECT_TRUE(parser.ParsePadded(std::string_view(padded.data(), line.size()), object, error))
            << line << ": " << error;
    }
}

} // namespace

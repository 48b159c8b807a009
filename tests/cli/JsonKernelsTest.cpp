// Each JSON kernel the processor runs, forced on its own, gives what the baseline kernel gives: the same
// objects, field by field and bit by bit, and the same refusals with the same messages, over the corpus
// the reader is tested and fuzzed with and lines whose strings and numbers straddle the vector blocks.
#include "JsonKernels.h"
#include "JsonLinesReader.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

using namespace swdetest;

namespace {

// Stops at the field's width, so a field filled to its last byte without a terminating zero is not
// read past its end.
std::string Text(const char* field, size_t width) {
    return std::string(field, strnlen(field, width));
}

// Hexadecimal floating point shows a finite double exactly, so results one bit apart give
// different texts, and -0.0 keeps its sign where == would call it equal to 0.0.
std::string Bits(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%a", value);
    return text;
}

// Every field of the object model a parse can set.
std::string Dump(const CSwdeObject& o) {
    // Texts are taken up to their terminating zero, so bytes left behind it in a field do not
    // count as a difference.
    std::string d = Text(o.appCode, sizeof o.appCode) + "|" + Text(o.ident, sizeof o.ident) + "|" +
                    Text(o.ident2, sizeof o.ident2) + "|" + std::to_string(o.headerFlag) + "\n";
    for (const CSwdeVertex& v : o.vertices)
        d += "V " + Text(v.pointId, sizeof v.pointId) + "|" + Bits(v.pos.x) + "|" + Bits(v.pos.y) + "|" +
             Bits(v.pos.z) + "|" + std::to_string(v.kind) + "|" + std::to_string(v.flags) + "\n";
    for (const CSwdeAttr& a : o.attrs) {
        // Text, number and date are all written whatever the attribute's kind, so a kernel that
        // also touched a member it should have left alone shows up.
        const COrvDateTime& t = a.date;
        d += "A " + Text(a.name, sizeof a.name) + "|" + std::to_string(a.valueKind) + "|" +
             Text(a.text, sizeof a.text) + "|" + Bits(a.number) + "|" + std::to_string(t.year) + "-" +
             std::to_string(t.month) + "-" + std::to_string(t.day) + " " + std::to_string(t.hour) + ":" +
             std::to_string(t.minute) + ":" + std::to_string(t.second) + "\n";
    }
    for (const CSwdeRel& r : o.rels)
        d += "R " + Text(r.name, sizeof r.name) + "|" + Text(r.globalId1, sizeof r.globalId1) + "|" +
             Text(r.globalId2, sizeof r.globalId2) + "|" + Text(r.localId, sizeof r.localId) + "\n";
    return d;
}

// Gathers whole files first, then generated lines. The directory's order is unspecified, which
// does no harm: both parsers are given the same lines in the same order.
std::vector<std::string> Corpus() {
    std::vector<std::string> files = {DataPath("golden/objects.jsonl"), DataPath("cli/objects.jsonl"),
                                      DataPath("cli/partial.jsonl")};
    for (const auto& entry : std::filesystem::directory_iterator(DataPath("../fuzz/corpus/jsonlines")))
        files.push_back(entry.path().string());
    std::vector<std::string> lines;
    for (const std::string& file : files) {
        const std::string text = ReadFile(file);
        // Splits at line feeds and keeps carriage returns and empty lines: "a\n\nb" gives "a", ""
        // and "b", while a line feed at the end of a file adds no empty line after it.
        for (size_t at = 0; at < text.size();) {
            size_t end = text.find('\n', at);
            end = end == std::string::npos ? text.size() : end;
            lines.push_back(text.substr(at, end - at));
            at = end + 1;
        }
    }
    // Texts and numbers ending on each side of the 16-, 32- and 64-byte blocks the kernels step by, some
    // of them cut short or broken.
    for (size_t n = 1; n <= 130; ++n) {
        const std::string pad(n, 'a');
        // From 1 to 40 digits: n = 1 gives 2, n = 39 gives 40 and n = 40 starts again at 1, so
        // lengths of text and number shift against each other as n grows.
        const std::string digits(n % 40 + 1, '7');
        // The ident stays below 60 characters and the text at 130 at most, so neither is refused
        // for its length.
        lines.push_back(R"({"appCode": "G5DZE", "ident": ")" + pad.substr(0, n % 60) +
                        R"(", "attrs": [{"name": "G5NOS", "text": ")" + pad +
                        R"("}, {"name": "G5PEW", )"
                        R"("number": )" +
                        digits + "." + digits + "e-" + std::to_string(n % 30) + "}]}");
        // An escape stands in front of the padding and two behind it, so unescaping starts and
        // ends at shifting offsets. The numbers add a negative zero and a value below the smallest
        // normal double.
        lines.push_back(R"({"appCode": "G5DZE", "attrs": [{"name": "G5NOS", "text": "\u0105)" + pad +
                        R"(\"\\"}], "vertices": [{"x": )" + digits + R"(, "y": -0.0, "z": 1e-320}]})");
        // Cut off inside a string, after the first byte of a two-byte UTF-8 letter.
        lines.push_back(R"({"appCode": "G5DZE", "ident": ")" + pad + "\xC5");
        // Too large for a double at every length, so the parsers must refuse it.
        lines.push_back(R"({"appCode": "G5DZE", "vertices": [{"x": 1)" + digits + R"(e400}]})");
    }
    return lines;
}

class JsonKernels : public ::testing::TestWithParam<JsonKernelId> {};

TEST_P(JsonKernels, ParseAsTheBaselineKernel) {
    const CJsonKernel* kernel = JsonKernelOf(GetParam());
    if (!kernel)
        GTEST_SKIP() << "this build or this processor lacks the kernel";
    if (GetParam() != JsonKernelId::Baseline) {
        EXPECT_STREQ(kernel->simdjson, kernel->name) << "built without its instruction sets";
    }
    // Both parsers live through the whole corpus, so whatever they carry from one line to the next
    // is compared as well.
    CJsonObjectParser parser(*kernel), baseline(*JsonKernelOf(JsonKernelId::Baseline));
    parser.SetTransliterate(true);
    baseline.SetTransliterate(true);
    EXPECT_STREQ(parser.KernelName(), kernel->name);
    int refused = 0;
    for (std::string line : Corpus()) {
        CSwdeObject got, expected;
        std::string error, expectedError;
        // Copied before the first parse, so both parsers start from the same bytes whatever Parse
        // does to its argument.
        std::string copy = line;
        const bool ok = parser.Parse(line, got, error);
        ASSERT_EQ(ok, baseline.Parse(copy, expected, expectedError)) << line;
        refused += ok ? 0 : 1;
        EXPECT_EQ(error, expectedError) << line;
        // Compared after a refusal too: a line that fails halfway must leave the same partly
        // filled object.
        EXPECT_EQ(Dump(got), Dump(expected)) << line;
        EXPECT_EQ(parser.Transliterated(), baseline.Transliterated()) << line;
    }
    // Guards against a corpus that has stopped testing refusals: the generated lines alone bring
    // two for each n, 260 in all.
    EXPECT_GT(refused, 100) << "the corpus holds refusals";
}

std::string KernelName(const ::testing::TestParamInfo<JsonKernelId>& param) {
    static const char* const names[] = {"baseline", "haswell", "icelake"};
    // Indexed by the enumerator's value, so the names must stand in the order of JsonKernelId.
    return names[static_cast<int>(param.param)];
}

INSTANTIATE_TEST_SUITE_P(EachKernel, JsonKernels,
                         ::testing::Values(JsonKernelId::Baseline, JsonKernelId::Haswell,
                                           JsonKernelId::Icelake),
                         KernelName);

// The reader parses on the best kernel the processor runs.
TEST(JsonKernels, ReaderTakesTheBestKernelTheProcessorRuns) {
    // Tried from the most demanding kernel down, as JsonKernelOf gives null for one that cannot
    // run here. A new, faster kernel belongs at the head of this chain.
    const CJsonKernel* best = JsonKernelOf(JsonKernelId::Icelake);
    best = best ? best : JsonKernelOf(JsonKernelId::Haswell);
    best = best ? best : JsonKernelOf(JsonKernelId::Baseline);
    EXPECT_STREQ(CJsonObjectParser().KernelName(), best->name);
}

} // namespace

// JSON Lines read on threads give the run exactly what the reader gives in the run's own thread: the same
// objects, messages, positions and progress, call by call, whatever the shape of the batches.
#include "JsonLinesPipeline.h"
#include "MemoryStream.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

// What one call of Next gave, with everything the run may ask the source afterwards (Message() only
// after a problem).
std::string Step(CInputSource& source, CInputSource::Status status, const CSwdeObject& object) {
    std::string step = std::to_string(static_cast<int>(status)) + " " + source.Where() + " " +
                       source.PositionKey() + " " + std::to_string(source.Fraction()) + " ";
    if (status == CInputSource::Status::End)
        return step;
    if (status != CInputSource::Status::Object)
        return step + source.Message();
    step += std::string(object.appCode) + "/" + object.ident + " v" +
            std::to_string(object.vertices.GetSize()) + " a" + std::to_string(object.attrs.GetSize()) + " r" +
            std::to_string(object.rels.GetSize());
    for (const CSwdeVertex& vertex : object.vertices)
        step += " " + std::string(vertex.pointId) + "=" + std::to_string(vertex.pos.x);
    for (const CSwdeAttr& attr : object.attrs)
        step += " " + std::string(attr.name) + "=" + attr.text;
    return step;
}

// Every step until the end or a read error; `stopAfter` steps at most.
std::vector<std::string> Trace(CInputSource& source, size_t stopAfter = SIZE_MAX) {
    std::vector<std::string> steps;
    CSwdeObject object;
    while (steps.size() < stopAfter) {
        CInputSource::Status status = source.Next(object);
        steps.push_back(Step(source, status, object));
        if (status == CInputSource::Status::End || status == CInputSource::Status::ReadError)
            break;
    }
    return steps;
}

// An in-memory stream of its own text.
struct MemoryFile {
    explicit MemoryFile(std::string text_) : text(std::move(text_)), file(swdetest::ReadStreamOf(text)) {}
    ~MemoryFile() {
        if (file)
            std::fclose(file);
    }
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;
    std::string text;
    std::FILE* file;
};

// A reader that owns its stream and knows its size, as the tool's reader of a file does.
class MemoryReader : private MemoryFile, public CJsonLinesReader {
public:
    MemoryReader(std::string text_, size_t limit)
        : MemoryFile(std::move(text_)), CJsonLinesReader(file, "in.jsonl", limit) {
        SetSize(static_cast<long long>(text.size()));
    }
};

std::string Line(const std::string& code, int vertices, const std::string& text = "zbiór") {
    std::string line = "{\"appCode\": \"" + code + "\", \"ident\": \"PL." + code + "\", \"vertices\": [";
    for (int i = 0; i < vertices; ++i)
        line += std::string(i ? ", " : "") + "{\"pointId\": \"P" + std::to_string(i) +
                "\", \"x\": " + std::to_string(100 + i) + ".5, \"y\": 7}";
    return line + "], \"attrs\": [{\"name\": \"OPIS\", \"text\": \"" + text + "\"}]}";
}

// Inputs that exercise every kind of line: blank ones, a byte order mark, CR LF, errors of the parser and
// of the splitter, a last line without its line end, many lines of different sizes.
std::vector<std::string> Inputs() {
    std::string many;
    for (int i = 0; i < 300; ++i)
        many += (i % 37 == 5   ? "{\"appCode\": 1}"
                 : i % 11 == 3 ? "  "
                               : Line("C" + std::to_string(i), i % 7)) +
                "\n";
    return {
        "",
        "\n\n \r\n",
        "\xEF\xBB\xBF" + Line("A", 2) + "\r\n\n" + Line("B", 0) + "\n" + Line("C", 3),
        Line("A", 1) + "\n{oops\n" + Line("B", 1, "bad\\u0001") + "\n{\"appCode\": \"X\", \"extra\": 1}\n" +
            Line("C", 2) + "\n",
        Line("A", 1) + "\n" + Line("LONG", 40) + "\n" + Line("B", 1) + "\n" + Line("LONG", 60),
        many,
    };
}

struct Shape {
    const char* name;
    int parsers;
    CJsonLinesPipeline::Limits limits;
};
void PrintTo(const Shape& c, std::ostream* os) {
    *os << c.name;
}

class PipelineShapes : public ::testing::TestWithParam<Shape> {};

TEST_P(PipelineShapes, GiveWhatTheReaderGivesStepByStep) {
    const size_t maxLine = 1200; // the long lines of the inputs are longer
    for (const std::string& input : Inputs()) {
        MemoryReader reader(input, maxLine);
        std::vector<std::string> expected = Trace(reader);
        CJsonLinesPipeline pipeline(std::make_unique<MemoryReader>(input, maxLine), GetParam().parsers,
                                    GetParam().limits);
        EXPECT_EQ(Trace(pipeline), expected) << input.substr(0, 200);
    }
}

TEST_P(PipelineShapes, StopInTheMiddleOfTheStream) {
    std::string input = Inputs().back();
    MemoryReader reader(input, 1200);
    std::vector<std::string> expected = Trace(reader, 10);
    for (int run = 0; run < 20; ++run) {
        CJsonLinesPipeline pipeline(std::make_unique<MemoryReader>(input, 1200), GetParam().parsers,
                                    GetParam().limits);
        EXPECT_EQ(Trace(pipeline, 10), expected);
    }
}

INSTANTIATE_TEST_SUITE_P(Ring, PipelineShapes,
                         ::testing::Values(Shape{"default", 3, {}},
                                           Shape{"line_by_line", 1, {1, 1 << 20, 1, 1 << 20}},
                                           Shape{"pairs_in_two_slots", 2, {2, 1 << 20, 2, 1 << 20}},
                                           Shape{"small_batches", 4, {3, 500, 5, 1 << 20}},
                                           Shape{"bytes_bound", 3, {64, 1 << 20, 8, 1}}),
                         [](const ::testing::TestParamInfo<Shape>& shape) { return shape.param.name; });

TEST(JsonLinesPipeline, FailingStreamIsAReadErrorAsInTheReader) {
#if defined(_WIN32)
    GTEST_SKIP() << "Windows opens no directory as a file, and a write-only stream reads as empty there";
#endif
    std::FILE* dir = std::fopen(".", "rb");
    ASSERT_NE(dir, nullptr);
    CJsonLinesPipeline pipeline(std::make_unique<CJsonLinesReader>(dir, "dir"), 2);
    CSwdeObject object;
    EXPECT_EQ(pipeline.Next(object), CInputSource::Status::ReadError);
    EXPECT_EQ(pipeline.Message().rfind("dir:1: read error: ", 0), 0u) << pipeline.Message();
    EXPECT_EQ(pipeline.Next(object), CInputSource::Status::ReadError);
    std::fclose(dir);
}

} // namespace

// However many threads build the records, swde-export writes the SWDE file, the report and the messages
// of a run in one thread and ends with its status: over the golden objects, and over random mixes of them
// with the faults that reject an object, warn about it or skip its line, spread over many batches.
#include "TestSupport.h"
#include "ToolProcess.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using namespace swdetest;

namespace {

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find('\n', at);
        end = end == std::string::npos ? text.size() : end;
        if (end > at)
            lines.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return lines;
}

// Replaces the first `what` of `line`, if any.
std::string Replaced(std::string line, const std::string& what, const std::string& with) {
    size_t at = line.find(what);
    return at == std::string::npos ? line : line.replace(at, what.size(), with);
}

// One line of a random mix: a golden object under an identifier of its own, now and then with a fault.
std::string MixedLine(const std::vector<std::string>& golden, std::mt19937& random, int n) {
    std::string line = golden[random() % golden.size()];
    line = Replaced(line, "\"ident\": \"", "\"ident\": \"R" + std::to_string(n) + ".");
    switch (random() % 40) {
    case 0:
        return ""; // a blank line
    case 1:
        return R"({"appCode": "G5DZE", "unknown": 1})"; // a line skipped
    case 2:
        return Replaced(line, "\"appCode\": \"", "\"appCode\": \"Q"); // no conversion
    case 3:
        return Replaced(line, "\"name\": \"JEDN\"", "\"name\": \"JEDX\""); // no identifier input
    case 4:
        return Replaced(line, "\"text\": \"", "\"text\": \"\\u0001"); // a control character
    case 5:
        return Replaced(line, "\"name\": \"G5", "\"name\": \"X5"); // a missing attribute
    case 6:
        return Replaced(line, "\"x\": ", "\"x\": -"); // another geometry
    case 7:
        return Replaced(line, "\"text\": \"", "\"text\": \"nowy "); // a value no dictionary has
    default:
        return line;
    }
}

class Threads : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"swde.ini", "swde-id.ini"})
            WriteFile(dir.File(name), ReadFile(DataPath(std::string("golden/") + name)));
        golden = Lines(ReadFile(DataPath("golden/objects.jsonl")));
    }

    struct Outcome {
        ToolResult result;
        std::string swde, report;
    };
    Outcome Run(const std::string& input, const std::string& threads, const std::vector<std::string>& extra) {
        WriteFile(dir.File("in.jsonl"), input);
        std::remove(dir.File("out.swd").c_str());
        std::remove(dir.File("out.swd.log").c_str());
        std::vector<std::string> args = {"-c",
                                         "swde.ini",
                                         "-o",
                                         "out.swd",
                                         "--coord-sys",
                                         "2000-6",
                                         "--tr",
                                         "1465",
                                         "--timestamp",
                                         "2015-03-07T09:05:03",
                                         "--skip-failures",
                                         "--threads",
                                         threads};
        args.insert(args.end(), extra.begin(), extra.end());
        args.push_back("in.jsonl");
        Outcome outcome{RunTool(dir.Path(), args), ReadFile(dir.File("out.swd")),
                        ReadFile(dir.File("out.swd.log"))};
        return outcome;
    }
    // Every thread count from 2 to 16 against one thread.
    void ExpectSameForAllThreads(const std::string& input, const std::vector<std::string>& extra = {}) {
        Outcome single = Run(input, "1", extra);
        ASSERT_FALSE(single.swde.empty()) << single.result.err;
        for (int threads : {2, 3, 4, 5, 8, 11, 16}) {
            Outcome run = Run(input, std::to_string(threads), extra);
            EXPECT_EQ(run.result.status, single.result.status) << threads;
            EXPECT_EQ(run.result.err, single.result.err) << threads;
            EXPECT_TRUE(run.swde == single.swde) << threads << " threads: another SWDE file";
            EXPECT_TRUE(run.report == single.report) << threads << " threads: another report";
        }
    }

    ScratchDir dir;
    std::vector<std::string> golden;
};

TEST_F(Threads, GoldenObjectsGiveTheFilesOfOneThread) {
    std::string input;
    for (const std::string& line : golden)
        input += line + "\n";
    ExpectSameForAllThreads(input);
}

// Seeds apart, so that a failure names the mix that shows it.
TEST_F(Threads, RandomMixesGiveTheFilesOfOneThread) {
    for (unsigned seed : {1u, 2u, 3u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 random(seed);
        std::string input;
        for (int n = 0; n < 3000; ++n)
            input += MixedLine(golden, random, n) + "\n";
        ExpectSameForAllThreads(input, seed == 3 ? std::vector<std::string>{"--precision", "1"}
                                                 : std::vector<std::string>{});
    }
}

} // namespace

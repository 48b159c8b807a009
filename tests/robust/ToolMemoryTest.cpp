// The peak memory of swde-export run as a process over objects of a million vertices: JSON Lines parsed
// on several threads beside the export may hold more than one thread does, but only a few such objects'
// worth more, whatever the number of threads and of objects.
#include "RobustSupport.h"
#include "ToolProcess.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

using namespace swdetest;

namespace {

constexpr int kObjects = 3;
constexpr int kVertices = 1000000;

// Lines of a million vertices each, as short in JSON as a vertex can be (16 bytes), so that an input line
// stays well under the reader's limit.
std::string BigObjects() {
    std::string text;
    for (int o = 0; o < kObjects; ++o) {
        text += R"({"appCode": "G5LGR", "ident": "LGR.)" + std::to_string(o) + R"(", "vertices": [)";
        for (int i = 0; i < kVertices; ++i) {
            char vertex[32];
            std::snprintf(vertex, sizeof vertex, "%s{\"x\":%d,\"y\":%d}", i ? "," : "", 10 + i % 89,
                          10 + i % 83);
            text += vertex;
        }
        text += "]}\n";
    }
    return text;
}

TEST(ToolMemory, ThreadsAddAFewObjectsWorthAtMost) {
    ScratchDir dir;
    WriteFile(dir.File("swde.ini"), robust::RobustConfig());
    WriteFile(dir.File("swde-id.ini"), ReadFile(DataPath("robust/swde-id.ini")));
    WriteFile(dir.File("big.jsonl"), BigObjects());
    auto run = [&](const char* threads) {
        ToolResult result = RunTool(dir.Path(), {"-c", "swde.ini", "-o", "out.swd", "--coord-sys", "2000-6",
                                                 "--zr", "1", "-q", "--threads", threads, "big.jsonl"});
        EXPECT_EQ(result.status, 0) << result.err;
        std::printf("threads %s: peak RSS %.1f MB\n", threads,
                    static_cast<double>(result.peakRssKb) / 1024.0);
        return result.peakRssKb;
    };
    const long one = run("1"), four = run("4");
    const long objectKb = static_cast<long>(kVertices * sizeof(CSwdeVertex) / 1024);
    EXPECT_LE(four, one + 4 * objectKb + 64 * 1024)
        << "threads 1: " << one << " KB, threads 4: " << four << " KB";
    RecordProperty("peak_rss_kb_threads_1", std::to_string(one));
    RecordProperty("peak_rss_kb_threads_4", std::to_string(four));
}

} // namespace

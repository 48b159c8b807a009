// Soak runs of swde-export: one and ten million tiny objects streamed through a pipe into the tool, whose
// peak resident memory must stay flat as the input grows. They take minutes and gigabytes of disk, so
// they run only when SWDE20_SOAK_TESTS=1 is set (CTest label "soak"; see docs/testing.md).
// SWDE20_SOAK_OBJECTS replaces the ten million, for a shorter run.
#include "RobustSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace swdetest;

namespace {

bool SoakEnabled() {
    const char* flag = std::getenv("SWDE20_SOAK_TESTS");
    return flag && std::strcmp(flag, "1") == 0;
}

long LargeCount() {
    const char* text = std::getenv("SWDE20_SOAK_OBJECTS");
    long count = text ? std::atol(text) : 0;
    return count > 0 ? count : 10000000;
}

struct SoakRun {
    int status = -1;
    long peakRssKb = 0;
    std::string err;
};

/// Writes `count` tiny address objects, one per line, into `fd` in large blocks.
void WriteObjects(int fd, long count) {
    std::string block;
    for (long i = 0; i < count; ++i) {
        block += R"({"appCode": "G5ADR", "ident": "ADR.)" + std::to_string(i) +
                 R"(", "attrs": [{"name": "G5NRA", "text": ")" + std::to_string(i % 1000) + "\"}]}\n";
        if (block.size() >= (1u << 20) || i + 1 == count) {
            for (size_t done = 0; done < block.size();) {
                ssize_t n = ::write(fd, block.data() + done, block.size() - done);
                if (n <= 0)
                    return; // the tool has gone; its status tells why
                done += static_cast<size_t>(n);
            }
            block.clear();
        }
    }
}

/// Runs the tool over `count` objects from its standard input; the peak RSS comes from wait4.
SoakRun RunSoak(const ScratchDir& dir, long count) {
    int input[2];
    if (::pipe(input) != 0)
        return {};
    std::string errPath = dir.File("stderr.txt");
    pid_t pid = ::fork();
    if (pid == 0) {
        int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (err < 0 || ::dup2(input[0], 0) < 0 || ::dup2(err, 2) < 0 || ::chdir(dir.Path().c_str()) != 0)
            ::_exit(127);
        ::close(input[1]);
        ::execl(SWDE_EXPORT_TOOL, SWDE_EXPORT_TOOL, "-c", "swde.ini", "-o", "out.swd", "--coord-sys",
                "2000-6", "--eol", "lf", "--timestamp", "2015-03-07T09:05:03", "-",
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(input[0]);
    std::signal(SIGPIPE, SIG_IGN);
    WriteObjects(input[1], count);
    ::close(input[1]);
    int status = 0;
    struct rusage usage {};
    ::wait4(pid, &status, 0, &usage);
    SoakRun run;
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.peakRssKb = usage.ru_maxrss;
    run.err = ReadFile(errPath);
    return run;
}

class Soak : public ::testing::Test {
protected:
    void SetUp() override {
        if (!SoakEnabled())
            GTEST_SKIP() << "a soak run: set SWDE20_SOAK_TESTS=1 to run it (see docs/testing.md)";
        WriteFile(dir.File("swde.ini"), robust::RobustConfig());
        WriteFile(dir.File("swde-id.ini"), ReadFile(DataPath("robust/swde-id.ini")));
    }
    SoakRun Run(long count) {
        SoakRun run = RunSoak(dir, count);
        EXPECT_EQ(run.status, 0) << run.err;
        std::string summary = std::to_string(count) + " objects read, " + std::to_string(count) + " exported";
        EXPECT_TRUE(robust::Contains(run.err, summary)) << run.err;
        std::printf("soak: %ld objects, peak RSS %.1f MB\n", count,
                    static_cast<double>(run.peakRssKb) / 1024.0);
        RecordProperty("objects_" + std::to_string(count) + "_peak_rss_kb", std::to_string(run.peakRssKb));
        return run;
    }
    ScratchDir dir;
};

// The reader holds one line, the exporter one record: memory does not grow with the number of objects.
TEST_F(Soak, PeakMemoryStaysFlatFromOneToTenMillionObjects) {
    SoakRun small = Run(1000000);
    // The SWDE file of the smaller run is checked whole, line by line from the disk.
    {
        std::ifstream file(dir.File("out.swd"), std::ios::binary);
        CSwdeChecker checker([](const SwdeFinding& f) { ADD_FAILURE() << f.line << ": " << f.text; },
                             robust::FormatChecks());
        ASSERT_TRUE(SwdeCheckStream(file, checker));
        EXPECT_TRUE(checker.IsValid());
        EXPECT_EQ(checker.RecordCount(), 1000000u);
    }
    SoakRun large = Run(LargeCount());
    EXPECT_LT(large.peakRssKb, small.peakRssKb + 16 * 1024)
        << "peak RSS " << small.peakRssKb << " kB for 1M objects, " << large.peakRssKb << " kB for "
        << LargeCount();
}

} // namespace

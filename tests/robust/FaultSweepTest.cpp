// Fault sweep: a small export through swde-export, run again and again with the test hook SWDE20_FAULT
// making each open, each write and each close of the library's file layer fail in turn. Whatever fails,
// the run must end cleanly: the right message in the report and on standard error, exit status 1 when
// no SWDE file was written, the existing output untouched, every file left behind named, and nothing a
// sanitizer would report (the suite's sanitizer build runs the tool instrumented as well).
#include "RobustSupport.h"
#include "TestSupport.h"
#include "ToolProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <regex>

namespace fs = std::filesystem;
using namespace swdetest;
using robust::Contains;
using robust::Cp1250;

namespace {

const char* const kPrevious = "the previous export\r\n";
const char* const kTempName = "swdeSO0.$$$";

struct Calls {
    long opens = -1, writes = -1, closes = -1;
};

/// What one run left: its status, messages, files and the counts of file calls it reported.
struct Outcome {
    ToolResult tool;
    std::string report; // LF line ends
    std::string output;
    std::vector<std::string> left; // files beside the fixture and the input
    Calls calls;
};

Calls ParseCalls(const std::string& err) {
    static const std::regex pattern("file calls: ([0-9]+) opens, ([0-9]+) writes, ([0-9]+) closes");
    std::smatch match;
    Calls calls;
    if (std::regex_search(err, match, pattern)) {
        calls.opens = std::stol(match[1]);
        calls.writes = std::stol(match[2]);
        calls.closes = std::stol(match[3]);
    }
    return calls;
}

/// Runs the export of the tool tests' objects into a directory that already holds an out.swd.
Outcome RunWithFault(const std::string& fault) {
    ScratchDir dir;
    for (const char* name : {"swde.ini", "swde-id.ini", "objects.jsonl"})
        WriteFile(dir.File(name), ReadFile(DataPath(std::string("cli/") + name)));
    WriteFile(dir.File("out.swd"), kPrevious);
    Outcome outcome;
    outcome.tool = RunTool(dir.Path(),
                           {"-c", "swde.ini", "-o", "out.swd", "--coord-sys", "2000-6", "--timestamp",
                            "2015-03-07T09:05:03", "objects.jsonl"},
                           "", {"SWDE20_FAULT=" + fault});
    outcome.report = ToLf(ReadFile(dir.File("out.swd.log")));
    outcome.output = ReadFile(dir.File("out.swd"));
    for (const auto& entry : fs::directory_iterator(dir.Path())) {
        std::string name = entry.path().filename().string();
        if (name != "swde.ini" && name != "swde-id.ini" && name != "objects.jsonl" && name != "out.swd" &&
            name != "out.swd.log")
            outcome.left.push_back(name);
        // Files left behind are read before the directory goes.
        if (name.rfind("out.swd.part-", 0) == 0)
            outcome.output += "\n<kept " + name + ">\n" + ReadFile(entry.path().string());
    }
    std::sort(outcome.left.begin(), outcome.left.end());
    outcome.calls = ParseCalls(outcome.tool.err);
    return outcome;
}

/// The run without a fault, once: what every successful run must write, and how many calls to sweep.
const Outcome& Clean() {
    static const Outcome clean = RunWithFault("count");
    return clean;
}

void ExpectNoSanitizerReport(const Outcome& o) {
    EXPECT_FALSE(Contains(o.tool.err, "Sanitizer")) << o.tool.err;
    EXPECT_FALSE(Contains(o.tool.err, "runtime error:")) << o.tool.err;
}

/// The file a failing call was aimed at, as the order of a run fixes it.
enum class Target { Report, Temp, Output };

/// A failure of the SWDE file or of the temporary object file: no SWDE file, status 1, the message in
/// the report and on standard error, the previous output intact, and the records kept when they existed.
void ExpectFailedRun(const Outcome& o, const std::string& message, bool tempExisted) {
    EXPECT_EQ(o.tool.status, 1) << o.tool.err;
    EXPECT_TRUE(Contains(o.tool.err, "swde-export: error: " + message)) << o.tool.err;
    EXPECT_TRUE(Contains(o.tool.err, "not written: out.swd")) << o.tool.err;
    EXPECT_TRUE(Contains(o.report, Cp1250(message))) << o.report;
    EXPECT_EQ(o.output.substr(0, std::string(kPrevious).size()), kPrevious) << "the existing output stays";
    bool tempLeft = std::find(o.left.begin(), o.left.end(), kTempName) != o.left.end();
    EXPECT_EQ(tempLeft, tempExisted) << o.tool.err;
    // Everything left behind is named to the user; an incomplete SWDE file is never taken for a valid one.
    for (const std::string& name : o.left)
        EXPECT_TRUE(Contains(o.tool.err, name)) << name << " is left unnamed:\n" << o.tool.err;
    size_t kept = o.output.find("\n<kept ");
    if (kept != std::string::npos) {
        std::string file = o.output.substr(o.output.find(">\n", kept) + 2);
        if (robust::CheckSwde(file).valid) {
            EXPECT_EQ(file, Clean().output) << "a kept file that looks valid is the complete one";
        }
    }
}

/// A failure of the report only: the SWDE file is written whole, and the user is told about the report
/// by the message and the status.
void ExpectReportLost(const Outcome& o, const std::string& notice) {
    EXPECT_EQ(o.tool.status, 3) << o.tool.err;
    EXPECT_TRUE(Contains(o.tool.err, notice)) << o.tool.err;
    EXPECT_EQ(o.output, Clean().output);
    EXPECT_TRUE(o.left.empty()) << o.tool.err;
}

TEST(FaultSweep, TheCleanRunIsValidAndCountsItsCalls) {
    const Outcome& o = Clean();
    ASSERT_EQ(o.tool.status, 0) << o.tool.err;
    robust::CheckVerdict verdict = robust::CheckSwde(o.output);
    EXPECT_TRUE(verdict.valid) << verdict.report;
    EXPECT_EQ(verdict.records, 5u);
    EXPECT_TRUE(o.left.empty());
    // Report, temporary file, SWDE file and the temporary file read back: each opened and closed once.
    EXPECT_EQ(o.calls.opens, 4);
    EXPECT_EQ(o.calls.closes, 4);
    EXPECT_GT(o.calls.writes, 20);
}

TEST(FaultSweep, EveryFailedOpenEndsTheRunCleanly) {
    ASSERT_EQ(Clean().calls.opens, 4);
    Outcome report = RunWithFault("open:1");
    EXPECT_EQ(report.tool.status, 1);
    EXPECT_TRUE(Contains(report.tool.err, "report: Błąd otwarcia pliku out.swd.log!")) << report.tool.err;
    EXPECT_EQ(report.output, kPrevious);
    EXPECT_TRUE(report.left.empty());
    ExpectNoSanitizerReport(report);

    Outcome temp = RunWithFault("open:2");
    ExpectFailedRun(temp, "Błąd otwarcia pliku ./swdeSO0.$$$!", false);
    ExpectNoSanitizerReport(temp);

    Outcome output = RunWithFault("open:3");
    ExpectFailedRun(output, "Błąd otwarcia pliku out.swd.part-", true);
    ExpectNoSanitizerReport(output);

    Outcome reread = RunWithFault("open:4");
    ExpectFailedRun(reread, "Błąd otwarcia pliku tymczasowego:", true);
    EXPECT_TRUE(Contains(reread.report, Cp1250("Błąd otwarcia pliku tymczasowego:\n./swdeSO0.$$$")));
    ExpectNoSanitizerReport(reread);
}

TEST(FaultSweep, EveryFailedCloseEndsTheRunCleanly) {
    ASSERT_EQ(Clean().calls.closes, 4);
    const std::pair<const char*, const char*> exportCloses[] = {
        {"close:1", "Błąd zamknięcia pliku ./swdeSO0.$$$!"},
        {"close:2", "Błąd zamknięcia pliku ./swdeSO0.$$$!"},
        {"close:3", "Błąd zamknięcia pliku out.swd.part-"},
    };
    for (const auto& [fault, message] : exportCloses) {
        SCOPED_TRACE(fault);
        Outcome o = RunWithFault(fault);
        ExpectFailedRun(o, message, true);
        ExpectNoSanitizerReport(o);
    }
    Outcome report = RunWithFault("close:4");
    ExpectReportLost(report, "report: Błąd zamknięcia pliku out.swd.log!");
    ExpectNoSanitizerReport(report);
}

// Writes go to the report, the temporary object file and the SWDE file, interleaved; which one a write
// was aimed at shows in the outcome: only a report failure lets the export succeed.
TEST(FaultSweep, EveryFailedWriteEndsTheRunCleanly) {
    long writes = Clean().calls.writes;
    ASSERT_GT(writes, 0);
    long reportWrites = 0, exportWrites = 0;
    for (long n = 1; n <= writes; ++n) {
        std::string fault = "write:" + std::to_string(n);
        SCOPED_TRACE(fault);
        Outcome o = RunWithFault(fault);
        ExpectNoSanitizerReport(o);
        EXPECT_GE(o.calls.writes, n) << "the fault was reached";
        if (o.tool.status == 3) {
            ++reportWrites;
            ExpectReportLost(o, "a write to out.swd.log failed; the report is incomplete");
        } else {
            ++exportWrites;
            ExpectFailedRun(o, "Błąd zapisu do pliku eksportu!", true);
        }
    }
    EXPECT_GT(reportWrites, 1) << "the banner and the warnings";
    EXPECT_GT(exportWrites, 5) << "the records and the lines of the SWDE file";
}

TEST(FaultSweep, AMalformedHookIsAUsageError) {
    Outcome o = RunWithFault("write:0");
    EXPECT_EQ(o.tool.status, 2);
    EXPECT_TRUE(Contains(o.tool.err, "SWDE20_FAULT: 'write:0' is not open:N")) << o.tool.err;
    EXPECT_EQ(o.output, kPrevious);
}

} // namespace

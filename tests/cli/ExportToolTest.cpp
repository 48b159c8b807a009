// End-to-end runs of swde-export as a process: the SWDE file, the report, the messages on standard error
// and the exit status, for the options, the clock, the input errors and the failures of a run.
#include "TestSupport.h"
#include "ToolProcess.h"

#include "common/SwdeText.h"
#include "swde20/legacy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sys/stat.h>
#if !defined(_WIN32)
#include <unistd.h>
#endif

namespace fs = std::filesystem;
using namespace swdetest;

namespace {

// The search compares bytes, so `part` must be in the encoding of the text searched: UTF-8 for
// messages on standard error, Windows-1250 for the report unless --report-encoding says otherwise,
// ISO-8859-2 for the SWDE file. That is why expected Polish text appears here as plain literals,
// through Cp1250() or as hex escapes.
bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Names parameterised cases after their `name` member.
template <typename Case> std::string CaseName(const ::testing::TestParamInfo<Case>& param) {
    // GoogleTest accepts only letters, digits and underscores in these names and wants them unique
    // within a suite, so a new case needs a `name` that follows both rules.
    return param.param.name;
}

// A text as the report holds it: Windows-1250, with '?' for what Windows-1250 cannot hold.
std::string Cp1250(const std::string& utf8) {
    // The text is converted one character at a time so that a failed conversion costs one '?' for
    // the whole character, not one for each byte: 'К', two bytes in UTF-8, becomes a single '?'.
    std::string out, one;
    for (size_t i = 0; i < utf8.size();) {
        size_t length = 1;
        // Bytes of the form 10xxxxxx continue a UTF-8 character, so the piece grows until the next
        // byte that starts one. 'ł' (C5 82) gives length 2, an ASCII letter length 1.
        while (i + length < utf8.size() && (static_cast<unsigned char>(utf8[i + length]) & 0xC0) == 0x80)
            ++length;
        out += SwdeUtf8ToCp1250(utf8.substr(i, length), one) ? one : "?";
        i += length;
    }
    return out;
}

// The tests delete, move and overwrite these two files, so each one works on copies and the data
// directory keeps the originals.
void CopyFixture(const ScratchDir& dir) {
    for (const char* name : {"swde.ini", "swde-id.ini"})
        WriteFile(dir.File(name), ReadFile(DataPath(std::string("cli/") + name)));
}

// Objects that need no geometry writer: land use, an address and a boundary point.
const std::string kKlu =
    R"({"appCode": "G5KLU", "ident": "KLU.1", "attrs": [{"name": "G5OFU", "text": "drogi"},)"
    R"( {"name": "G5PEW", "number": 120.5}], "rels": [{"name": "G5RDZE", "localId": "DZ.9"}]})";
// The town name has letters whose bytes differ between UTF-8 and the SWDE file, so this object
// also shows whether the text was converted on the way.
const std::string kAdr =
    R"({"appCode": "G5ADR", "ident": "ADR.1", "attrs": [{"name": "G5MSC", "text": "Łódź"},)"
    R"( {"name": "G5NRA", "text": "7"}]})";
// The one object of the three with a vertex; tests look for its x, 5712345.67, in the output to
// see that coordinates arrive.
const std::string kPzg =
    R"({"appCode": "G5PZG", "ident": "PZG.7", "vertices": [{"pointId": "7", "x": 5712345.67,)"
    R"( "y": 6543210.12, "z": 101.5}], "attrs": [{"name": "G5NRP", "text": "106101_1.0003.7"}]})";
// Must stay below the three strings it joins: within one source file such constants are
// initialised in the order they are defined. One object per line gives the three objects counted
// in the expected summaries.
const std::string kGood = kKlu + "\n" + kAdr + "\n" + kPzg + "\n";

// GoogleTest builds a new fixture object for each test, so files left by one test are not seen by
// the next. Within a test the directory is kept between runs, and several tests depend on that:
// the report grows and an older out.swd is still there.
class ExportTool : public ::testing::Test {
protected:
    void SetUp() override { CopyFixture(dir); }

    // `extra` goes after the base options, so a test can end it with the input itself, as in
    // Args({"-"}) for standard input. Run() adds the input file after this list instead.
    static std::vector<std::string> Args(std::vector<std::string> extra) {
        std::vector<std::string> args = {"-c", "swde.ini", "-o", "out.swd", "--coord-sys", "2000-6"};
        args.insert(args.end(), extra.begin(), extra.end());
        return args;
    }
    // Runs over `input` (written to in.jsonl) with the base arguments, `extra` and the input file last.
    ToolResult Run(const std::string& input, std::vector<std::string> extra = {},
                   const std::vector<std::string>& env = {}) {
        // The input is written again on each call, while out.swd and its report stay from the call
        // before. A test that runs twice must therefore expect an appended report.
        WriteFile(dir.File("in.jsonl"), input);
        std::vector<std::string> args = Args(std::move(extra));
        args.push_back("in.jsonl");
        return RunTool(dir.Path(), args, "", env);
    }
    std::string Output() const { return ReadFile(dir.File("out.swd")); }
    std::string Report() const { return ReadFile(dir.File("out.swd.log")); }
    // Names only, from the top level of the directory: a subdirectory is listed under its own name
    // and its contents are not visited.
    std::vector<std::string> Files() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir.Path()))
            names.push_back(entry.path().filename().string());
        // directory_iterator gives entries in no fixed order. Sorting lets Left() be compared with
        // a literal list, which must then be in sorted order too: "out.swd" before "out.swd.log".
        std::sort(names.begin(), names.end());
        return names;
    }
    // The files of the directory beside the fixture and the input: what a run left.
    std::vector<std::string> Left() const {
        std::vector<std::string> names = Files();
        // remove_if keeps the order of the names that remain, so the list is still sorted after
        // the fixture files and the input are taken out.
        names.erase(std::remove_if(names.begin(), names.end(),
                                   [](const std::string& n) {
                                       return n == "swde.ini" || n == "swde-id.ini" || n == "in.jsonl";
                                   }),
                    names.end());
        return names;
    }

    ScratchDir dir;
};

TEST_F(ExportTool, ExportsEveryObjectAndLeavesOnlyTheFileAndTheReport) {
    ToolResult r = Run(kGood);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(Contains(r.err, "3 objects read, 3 exported, 0 rejected, 0 input lines skipped")) << r.err;
    EXPECT_TRUE(Contains(r.err, "written: out.swd; report: out.swd.log")) << r.err;
    std::string out = Output();
    // rfind with position 0 can match only at the start of the text, so this is a prefix test: the
    // banner has to be the first thing in the file.
    EXPECT_EQ(out.rfind("SWDE.w.2.00.(C) GUGiK 2000;\r\n", 0), 0u) << out;
    for (const char* part : {"G5KLU,KLU.1", "G5ADR,ADR.1", "G5PZG,PZG.7", "5712345.67", "\nSWDEXC,"})
        EXPECT_TRUE(Contains(out, part)) << part << "\n" << out;
    // The literal is split because 'd' is a hex digit and would otherwise be read as part of the
    // escape \xF3. The last byte tells the encodings apart: 'ź' is BC in ISO-8859-2 but 9F in
    // Windows-1250.
    EXPECT_TRUE(Contains(out, "\xA3\xF3"
                              "d\xBC"))
        << "Łódź in ISO-8859-2";
    // An exact list, so a temporary file that outlived the run would fail the test as surely as a
    // missing report.
    EXPECT_EQ(Left(), (std::vector<std::string>{"out.swd", "out.swd.log"}));
}

TEST_F(ExportTool, ReadsStandardInput) {
    // No in.jsonl is written here, so the objects can come only from the text passed to the
    // process as its standard input.
    std::vector<std::string> args = Args({"-"});
    ToolResult r = RunTool(dir.Path(), args, kGood);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(Contains(Output(), "G5PZG,PZG.7"));
}

TEST_F(ExportTool, LineEndsFollowEolAndLeaveTheChecksumAlone) {
    // The fixed timestamp keeps date and time equal in the three runs; without it the files could
    // differ for a reason that has nothing to do with line ends.
    ASSERT_EQ(Run(kGood, {"--timestamp", "2015-03-07T09:05:03", "--eol", "crlf"}).status, 0);
    std::string crlf = Output();
    ASSERT_EQ(Run(kGood, {"--timestamp", "2015-03-07T09:05:03", "--eol", "lf"}).status, 0);
    std::string lf = Output();
    EXPECT_EQ(lf.find('\r'), std::string::npos);
    // Whole files are compared once the line ends are folded, so a checksum computed over the CR
    // characters would show up here as a difference.
    EXPECT_EQ(ToLf(crlf), lf);
    size_t bare = 0;
    // Adds one for each LF with no CR before it. The test for i == 0 comes first so that crlf[i -
    // 1] is not read before the start of the text.
    for (size_t i = 0; i < crlf.size(); ++i)
        bare += crlf[i] == '\n' && (i == 0 || crlf[i - 1] != '\r');
    EXPECT_EQ(bare, 0u);
    ASSERT_EQ(Run(kGood, {"--timestamp", "2015-03-07T09:05:03"}).status, 0);
    EXPECT_EQ(Output(), crlf) << "CR LF is the default";
}

struct ClockCase {
    const char* name;
    std::vector<std::string> args;
    // Environment settings for the process, each written as NAME=value.
    std::vector<std::string> env;
    const char* date;
    const char* time;
};

// GoogleTest finds this overload through the namespace of ClockCase, so it has to stay beside the
// type. Without it a failing case would be printed as a dump of the bytes of the struct.
void PrintTo(const ClockCase& c, std::ostream* os) {
    *os << c.name;
}

class ExportToolClock : public ExportTool, public ::testing::WithParamInterface<ClockCase> {};

TEST_P(ExportToolClock, FixesBannerAndDateItems) {
    const ClockCase& c = GetParam();
    ToolResult r = Run(kGood, c.args, c.env);
    ASSERT_EQ(r.status, 0) << r.err;
    std::string out = Output();
    EXPECT_TRUE(Contains(out, std::string("NS, DN, ") + c.date + "\r\n")) << out;
    // The type code before HR is left out of the expected text, which starts at the comma after
    // it; DN is checked together with its code NS.
    EXPECT_TRUE(Contains(out, std::string(", HR, ") + c.time + "\r\n")) << out;
    // The report's heading must use the same clock as the SWDE file, not read the time on its own.
    EXPECT_TRUE(Contains(Report(), std::string("Data: ") + c.date + ", Czas: " + c.time)) << Report();
}

// 1425719103 seconds are 16501 days and 32703 seconds, which is 2015-03-07 09:05:03 in UTC, so the
// first two cases expect the same result from different sources. The third gives both sources with
// different dates, so the output shows which one was used.
INSTANTIATE_TEST_SUITE_P(
    Sources, ExportToolClock,
    ::testing::Values(
        ClockCase{"timestamp", {"--timestamp", "2015-03-07T09:05:03"}, {}, "2015-03-07", "09:05:03"},
        ClockCase{"source_date_epoch", {}, {"SOURCE_DATE_EPOCH=1425719103"}, "2015-03-07", "09:05:03"},
        ClockCase{"timestamp_wins",
                  {"--timestamp", "2016-02-29T23:59:58"},
                  {"SOURCE_DATE_EPOCH=1425719103"},
                  "2016-02-29",
                  "23:59:58"}),
    CaseName<ClockCase>);

TEST_F(ExportTool, SnValuesAndHostItemsReachTheSnSection) {
    // The identification file is present but gives no number, so the ZR expected below can come
    // only from --zr.
    WriteFile(dir.File("swde-id.ini"), "[IDENTIFICATION_NUMBER]\r\n");
    ToolResult r = Run(kGood, {"--tr", "1061", "--to", "Jan Kowalski", "--zn", "swde20", "--zr", "ZR.7",
                               "--sn", "ZD=Obręb 0003", "--sn-disabled", "OA=nieużywany"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::string out = Output();
    // "Obręb" is split after \xEA, the ISO-8859-2 byte of 'ę', because the 'b' that follows is a
    // hex digit and would be taken into the escape.
    for (std::string part : {"NS, TR, 1061", "NS, TO, Jan Kowalski", "NS, ZN, swde20", "NS, ZR, ZR.7",
                             "NS, ZD, Obr\xEA"
                             "b 0003"})
        EXPECT_TRUE(Contains(out, part)) << part << "\n" << out;
}

TEST_F(ExportTool, DisabledZdItemIsLeftOut) {
    // Being left out belongs to this item, not to --sn-disabled as such: in the SN cases below,
    // ZR=P.9 given through the same option is expected in the output.
    ASSERT_EQ(Run(kGood, {"--sn-disabled", "ZD=Obręb 0003"}).status, 0);
    EXPECT_FALSE(Contains(Output(), "NS, ZD,")) << Output();
}

TEST_F(ExportTool, IdentificationFileGivesZrAndMayLieElsewhere) {
    // First the default: the number comes from the fixture's swde-id.ini, found without naming it.
    ASSERT_EQ(Run(kGood).status, 0);
    EXPECT_TRUE(Contains(Output(), "NS, ZR, P.1061.2015.42")) << Output();
    fs::create_directories(dir.File("ids"));
    // The text after the comma is what ZR receives; the 1 before it is not part of the value.
    WriteFile(dir.File("ids/numer.ini"), "[IDENTIFICATION_NUMBER]\r\nNUMBER=1,GK.6640.2015.9\r\n");
    // With the default file gone, a run that ignored --id-file would have no number to write and
    // would end with an error.
    fs::remove(dir.File("swde-id.ini"));
    ToolResult r = Run(kGood, {"--id-file", "ids/numer.ini"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(Contains(Output(), "NS, ZR, GK.6640.2015.9")) << Output();
    // The same file again, now by the path that the scratch directory gives for it, not one
    // relative to the directory of the run.
    r = Run(kGood, {"--id-file", dir.File("ids/numer.ini")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(Contains(Output(), "NS, ZR, GK.6640.2015.9")) << Output();
}

// The SN section holds every item once: an item given on the command line takes the place of the one
// the run would write otherwise, the fixed ones (TO, ZN, ZR, DN, HR) included.
struct SnCase {
    const char* name;
    std::vector<std::string> args;
    // False removes swde-id.ini before the run, which shows that a ZR from the command line is
    // enough without it.
    bool withIdFile;
    // Whole lines of the SN section, with their two leading spaces but no line end.
    std::vector<std::string> lines;
};

void PrintTo(const SnCase& c, std::ostream* os) {
    *os << c.name;
}

class ExportToolSn : public ExportTool, public ::testing::WithParamInterface<SnCase> {};

TEST_P(ExportToolSn, WritesEachItemOnce) {
    const SnCase& c = GetParam();
    if (!c.withIdFile)
        fs::remove(dir.File("swde-id.ini"));
    ToolResult r = Run(kGood, c.args);
    ASSERT_EQ(r.status, 0) << r.err;
    std::string out = ToLf(Output());
    size_t start = out.find("\nSN;\n");
    // The piece starts at the line feed before "SN;" and ends with the one before "SX;". Each item
    // therefore has a line feed on both sides, and a search for "\n" + line + "\n" matches whole
    // lines only.
    std::string section = out.substr(start, out.find("\nSX;\n") + 1 - start);
    for (const std::string& line : c.lines)
        EXPECT_TRUE(Contains(section, "\n" + line + "\n")) << line << "\n" << section;
    std::vector<std::string> names;
    // Items start with "\n  N" whether their code is NS or NU. In "\n  NS, ZR, ZR.7" the name
    // begins 7 characters after the line feed and runs to the next comma, which gives "ZR".
    for (size_t at = section.find("\n  N"); at != std::string::npos; at = section.find("\n  N", at + 1))
        names.push_back(section.substr(at + 7, section.find(',', at + 7) - at - 7));
    // A repeated name is counted more than once and fails, including a name that the case itself
    // does not list.
    for (const std::string& name : names)
        EXPECT_EQ(std::count(names.begin(), names.end(), name), 1) << name << "\n" << section;
}

// Where a case sets one item in two ways, the values differ, so the output shows which one was
// written: --to gives A and --sn gives Jan Nowak; the timestamp gives 7 March and --sn gives 9
// March.
INSTANTIATE_TEST_SUITE_P(
    Items, ExportToolSn,
    ::testing::Values(
        SnCase{"zr_wins_over_the_identification_file", {"--zr", "ZR.7"}, true, {"  NS, ZR, ZR.7"}},
        SnCase{"zr_needs_no_identification_file", {"--zr", "ZR.7"}, false, {"  NS, ZR, ZR.7"}},
        SnCase{"sn_replaces_the_runs_values",
               {"--to", "A", "--sn", "TO=Jan Nowak", "--sn", "ZN=EWID", "--sn-disabled", "ZR=P.9"},
               false,
               {"  NS, TO, Jan Nowak", "  NS, ZN, EWID", "  NS, ZR, P.9"}},
        SnCase{"sn_replaces_the_default_items",
               {"--sn", "OS=strefa 6", "--sn", "UH=PL-EVRF2007-NH", "--sn", "OP=Inny cel"},
               true,
               {"  NS, OS, strefa 6", "  NS, UH, PL-EVRF2007-NH", "  NS, OP, Inny cel"}},
        SnCase{"sn_gives_the_date_and_the_time",
               {"--timestamp", "2015-03-07T09:05:03", "--sn", "DN=2015-03-09", "--sn", "HR=12:00:01"},
               true,
               {"  NS, DN, 2015-03-09", "  NU, HR, 12:00:01"}}),
    CaseName<SnCase>);

TEST_F(ExportTool, MissingIdentificationFileEndsTheRun) {
    fs::remove(dir.File("swde-id.ini"));
    ToolResult r = Run(kGood);
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(Contains(r.err, "swde-id.ini")) << r.err;
    // The report is written even though the run fails, so the reason can be found there as well as
    // on the terminal.
    EXPECT_TRUE(Contains(Report(), Cp1250("Brak pliku ./swde-id.ini w katalogu systemowym!"))) << Report();
    EXPECT_EQ(Left(), (std::vector<std::string>{"out.swd.log"}));
}

// Copies of the configuration join it only from where they are meant to: the "Users" copy beside it and
// the --alt-dir copy; a file of the same name in the current directory never does.
TEST_F(ExportTool, ConfigurationCopiesComeFromTheSystemAndAlternativeDirectoriesOnly) {
    fs::create_directories(dir.File("conf"));
    fs::create_directories(dir.File("alt"));
    fs::rename(dir.File("swde.ini"), dir.File("conf/swde.ini"));
    // The identification file moves together with the configuration: with no --id-file it is
    // looked for beside the file named by -c, not in the directory of the run.
    fs::rename(dir.File("swde-id.ini"), dir.File("conf/swde-id.ini"));
    // Makes a configuration with one coordinate system whose last field is the name that
    // --coord-sys looks up. Each copy gets its own name, so a run that accepts the name has read
    // that copy. B3 is 'ł' in Windows-1250, split off because the 'a' after it is a hex digit.
    auto system = [](const char* name) {
        return "[COORDINATE SYSTEM]\r\nV=1992,uk\xB3"
               "ad 1992," +
               std::string(name) + "\r\n";
    };
    // "Users" is joined straight to the file name, with no separator: it is a prefix of the name,
    // not a directory.
    WriteFile(dir.File("conf/Usersswde.ini"), system("users"));
    WriteFile(dir.File("alt/swde.ini"), system("alt"));
    WriteFile(dir.File("swde.ini"), system("cwd"));
    WriteFile(dir.File("in.jsonl"), kGood);
    // Run() is not used here because its base arguments fix the configuration and the coordinate
    // system, the two things that vary in this test.
    auto run = [&](const char* coordSys, std::vector<std::string> extra) {
        std::vector<std::string> args = {"-c", "conf/swde.ini", "-o", "out.swd", "--coord-sys", coordSys};
        args.insert(args.end(), extra.begin(), extra.end());
        args.push_back("in.jsonl");
        return RunTool(dir.Path(), args);
    };
    EXPECT_EQ(run("users", {}).status, 0);
    EXPECT_EQ(run("alt", {"--alt-dir", "alt"}).status, 0);
    // The same name as in the run before, now without --alt-dir: the copy in alt must no longer be
    // seen.
    ToolResult r = run("alt", {});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(Contains(r.err, "has no coordinate system named 'alt'")) << r.err;
    // A swde.ini does lie in the directory of the run and defines "cwd", yet the name must stay
    // unknown.
    r = run("cwd", {});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(Contains(r.err, "has no coordinate system named 'cwd'")) << r.err;
}

TEST_F(ExportTool, ReportGoesWhereAskedAndIsAppendedTo) {
    // The two runs use different dates, so each heading can be found in the report and their order
    // checked. They also cover the short and the long form of the option.
    ASSERT_EQ(Run(kGood, {"-r", "raport.txt", "--timestamp", "2015-03-07T09:05:03"}).status, 0);
    ASSERT_EQ(Run(kGood, {"--report", "raport.txt", "--timestamp", "2015-03-08T10:00:00"}).status, 0);
    std::string report = ReadFile(dir.File("raport.txt"));
    EXPECT_TRUE(Contains(report, "Data: 2015-03-07, Czas: 09:05:03")) << report;
    EXPECT_TRUE(Contains(report, "Data: 2015-03-08, Czas: 10:00:00")) << report;
    EXPECT_LT(report.find("2015-03-07"), report.find("2015-03-08"));
    // A report named by the user replaces the default one; it is not written in addition to it.
    EXPECT_FALSE(FileExists(dir.File("out.swd.log")));
}

// The temporary object file exists while the run waits for its input: it is looked at there.
TEST_F(ExportTool, TemporaryObjectFileGoesToTheTempDirectory) {
    fs::create_directories(dir.File("tmp"));
    {
        // With "-" as input the process waits until Finish() hands over the text, which keeps the
        // temporary file in place long enough to be seen.
        ToolRunning running(dir.Path(), Args({"--temp-dir", "tmp", "-"}));
        EXPECT_TRUE(running.WaitForFile(dir.File("tmp/swdeSO0.$$$")));
        EXPECT_FALSE(FileExists(dir.File("swdeSO0.$$$")));
        ToolResult r = running.Finish(kGood);
        EXPECT_EQ(r.status, 0) << r.err;
    }
    // The directory itself stays, but the temporary file must be gone once the run has ended.
    EXPECT_TRUE(fs::is_empty(dir.File("tmp")));
    ToolRunning running(dir.Path(), Args({"-"}));
    EXPECT_TRUE(running.WaitForFile(dir.File("swdeSO0.$$$"))) << "the default is the output's directory";
    EXPECT_EQ(running.Finish(kGood).status, 0);
}

TEST_F(ExportTool, QuietRunPrintsNothingAndProgressIsAccepted) {
    ToolResult r = Run(kGood, {"-q"});
    EXPECT_EQ(r.status, 0);
    // This input gives warnings in a normal run, as the --strict case further down counts them, so
    // an empty text means that warnings are silenced together with the summary.
    EXPECT_EQ(r.err, "");
    r = Run(kGood, {"--progress"});
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(Contains(r.err, "3 objects read")) << r.err;
}

// Each class of input error: the run ends with status 1, the message names the file, the line and the
// member, the report holds it too, and no SWDE file or temporary file is left.
struct InputErrorCase {
    const char* name;
    // One input line without its line end; the test places it third in the input.
    std::string line;
    std::string message;
};

void PrintTo(const InputErrorCase& c, std::ostream* os) {
    *os << c.name;
}

class ExportToolInputError : public ExportTool, public ::testing::WithParamInterface<InputErrorCase> {};

TEST_P(ExportToolInputError, EndsTheRunNamingFileLineAndMember) {
    const InputErrorCase& c = GetParam();
    // The blank line holds no object but still counts in the numbering, so the faulty line is
    // number 3. Valid objects stand before and after it, which shows that one bad line ends the
    // run without --skip-failures.
    ToolResult r = Run(kKlu + "\n\n" + c.line + "\n" + kAdr + "\n");
    EXPECT_EQ(r.status, 1);
    std::string expected = "in.jsonl:3: " + c.message;
    EXPECT_TRUE(Contains(r.err, expected)) << r.err;
    EXPECT_TRUE(Contains(r.err, "no SWDE file written")) << r.err;
    // The message can quote a character that Windows-1250 lacks, such as 'К' in one of the cases;
    // the report then has '?' in its place, as Cp1250() works it out.
    EXPECT_TRUE(Contains(Report(), Cp1250(expected))) << Report();
    EXPECT_EQ(Left(), (std::vector<std::string>{"out.swd.log"}));
}

// Positions count characters from 1, not bytes: in "Długa\n7" the line end is character 6,
// although 'ł' takes two bytes. That \n stands in a raw string, so it reaches the tool as a JSON
// escape and does not split the input line. The limits are passed narrowly where that matters: 33
// characters against 32.
INSTANTIATE_TEST_SUITE_P(
    Classes, ExportToolInputError,
    ::testing::Values(
        InputErrorCase{"malformed_json", R"({"appCode": "G5KLU", "ident": })", "malformed JSON"},
        InputErrorCase{"wrong_type", R"({"appCode": "G5KLU", "headerFlag": "tak"})",
                       "headerFlag: expected true or false"},
        InputErrorCase{"integer_range", R"({"appCode": "G5PZG", "vertices": [{"kind": 70000}]})",
                       "vertices[0].kind: integer 70000 out of range (-32768 to 32767)"},
        InputErrorCase{"unknown_member", R"({"appCode": "G5KLU", "atrs": []})", "unknown member 'atrs'"},
        InputErrorCase{"missing_app_code", R"({"ident": "KLU.2"})", "appCode: member missing"},
        InputErrorCase{
            "not_windows_1250", R"({"appCode": "G5ADR", "attrs": [{"name": "G5MSC", "text": "Київ"}]})",
            "attrs[0].text: character 'К' (U+041A) at position 1 cannot be written in Windows-1250"},
        InputErrorCase{"too_long", R"({"appCode": "G5KLU", "ident2": ")" + std::string(33, '9') + "\"}",
                       "ident2: text of 33 characters is longer than the field's limit of 32"},
        InputErrorCase{"control_character",
                       R"({"appCode": "G5ADR", "attrs": [{"name": "G5ULC", "text": "Długa\n7"}]})",
                       "attrs[0].text: text holds a line end (U+000A) at character 6"},
        InputErrorCase{"bad_date",
                       R"({"appCode": "G5KLU", "attrs": [{"name": "G5DTW", "date": "2015-02-30"}]})",
                       "attrs[0].date: '2015-02-30' is not a valid date"}),
    CaseName<InputErrorCase>);

TEST_F(ExportTool, SkipFailuresReportsAndCountsTheSkippedLines) {
    std::string input =
        kKlu + "\n{\"appCode\": \n" + kAdr + "\n{\"appCode\": \"G5PZG\", \"vertices\": [{\"x\": \"1\"}]}\n";
    ToolResult r = Run(input, {"--skip-failures"});
    // Status 3 stands for a run that did write its file but not from all of the input; status 1 is
    // for a run that wrote none.
    EXPECT_EQ(r.status, 3) << r.err;
    EXPECT_TRUE(Contains(r.err, "in.jsonl:2: malformed JSON")) << r.err;
    EXPECT_TRUE(Contains(r.err, "in.jsonl:4: vertices[0].x: expected a number or null (line skipped)"))
        << r.err;
    EXPECT_TRUE(Contains(r.err, "2 objects read, 2 exported, 0 rejected, 2 input lines skipped")) << r.err;
    std::string report = Report();
    EXPECT_TRUE(Contains(report, "in.jsonl:2: malformed JSON")) << report;
    EXPECT_TRUE(Contains(report, "in.jsonl:4: vertices[0].x: expected a number or null")) << report;
    std::string out = Output();
    EXPECT_TRUE(Contains(out, "G5KLU,KLU.1") && Contains(out, "G5ADR,ADR.1")) << out;
    EXPECT_FALSE(Contains(out, "G5PZG")) << out;
}

// Our users keep configurations and exports in folders named in Polish, and give Windows paths with
// backslashes there. The run must give the file it gives from plain names.
TEST_F(ExportTool, FoldersWithPolishLettersAndTheSystemsSeparators) {
    ASSERT_EQ(Run(kGood, {"--timestamp", "2015-03-07T09:05:03", "--sn", "OA=Gmina Łódź"}).status, 0);
    // The reference comes from the same input, date and SN value under plain names, so the paths
    // are the only difference between the two runs.
    const std::string expected = Output();
#if defined(_WIN32)
    const std::string sep = "\\";
#else
    const std::string sep = "/";
#endif
    // Both names end with the separator, so a file name can be added to them directly.
    const std::string conf = "Szablony Łódź" + sep, out = "Wyniki Żółć" + sep;
    // A plain std::string is read in the system's code page on Windows; u8path makes the path from
    // UTF-8 on each platform.
    fs::create_directories(fs::u8path(dir.File(conf)));
    fs::create_directories(fs::u8path(dir.File(out)));
    for (const char* name : {"swde.ini", "swde-id.ini"})
        fs::rename(fs::u8path(dir.File(name)), fs::u8path(dir.File(conf + name)));
    // Reads the in.jsonl that the first run left in the directory.
    ToolResult r =
        RunTool(dir.Path(), {"-c", conf + "swde.ini", "-o", out + "działki.swd", "--coord-sys", "2000-6",
                             "--timestamp", "2015-03-07T09:05:03", "--sn", "OA=Gmina Łódź", "in.jsonl"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ReadFile(dir.File(out + "działki.swd")), expected);
    EXPECT_TRUE(FileExists(dir.File(out + "działki.swd.log")));
}

// Standard input is read in binary mode: a byte 0x1A, which ends a stream in Windows' text mode, is a
// line like any other, and the objects after it are read.
TEST_F(ExportTool, StandardInputIsReadPastAByte0x1A) {
    ToolResult r = RunTool(dir.Path(), Args({"--skip-failures", "-"}), kKlu + "\n\x1A\n" + kAdr + "\n");
    EXPECT_EQ(r.status, 3) << r.err;
    EXPECT_TRUE(Contains(r.err, "2 objects read, 2 exported, 0 rejected, 1 input line skipped")) << r.err;
    EXPECT_TRUE(Contains(r.err, "<stdin>:2: expected a JSON object (line skipped)")) << r.err;
    EXPECT_TRUE(Contains(Output(), "G5ADR,ADR.1"));
}

// Rejections of different objects are all reported, each with its object and input line.
TEST_F(ExportTool, EveryRejectedObjectIsReportedAndTheRunEndsWith3) {
    std::string input = R"({"appCode": "G5XYZ", "ident": "X.1"})"
                        "\n" +
                        kKlu + "\n" +
                        R"({"appCode": "G5XYZ", "ident": "X.2"})"
                        "\n"
                        R"({"appCode": "G5XYZ"})"
                        "\n" +
                        R"({"appCode": "G5XYZ"})"
                        "\n";
    ToolResult r = Run(input);
    // A rejected object does not end the run, even without --skip-failures, unlike an input error;
    // it only turns the status from 0 into 3.
    EXPECT_EQ(r.status, 3) << r.err;
    EXPECT_TRUE(Contains(r.err, "5 objects read, 1 exported, 4 rejected")) << r.err;
    EXPECT_TRUE(Contains(r.err, "in.jsonl:3: object G5XYZ X.2 rejected: Brak informacji o kodzie")) << r.err;
    std::string report = Report();
    std::string rejected = Cp1250("Obiekt został odrzucony");
    size_t count = 0;
    for (size_t at = report.find(rejected); at != std::string::npos; at = report.find(rejected, at + 1))
        ++count;
    EXPECT_EQ(count, 4u) << report;
    // The line end right after G5XYZ shows that an object without an ident is named by its code
    // alone, with nothing in the place of the ident.
    for (const char* where : {"in.jsonl:1: object G5XYZ X.1", "in.jsonl:3: object G5XYZ X.2",
                              "in.jsonl:4: object G5XYZ\r\n", "in.jsonl:5: object G5XYZ\r\n"})
        EXPECT_TRUE(Contains(report, where)) << where << "\n" << report;
    EXPECT_TRUE(Contains(Output(), "G5KLU,KLU.1"));
}

// The report lists a bounded number of rejections one by one; the summary still counts every one.
TEST_F(ExportTool, ManyRejectionsAreListedUpToTheLimit) {
    std::string input;
    for (int i = 1; i <= 1205; ++i)
        input += R"({"appCode": "G5XYZ", "ident": "X.)" + std::to_string(i) + "\"}\n";
    input += R"({"appCode": "G5ABC", "ident": "A.1"})"
             "\n" +
             kKlu + "\n{\"bad\": 1}\n{\"bad\": 2}\n";
    ToolResult r = Run(input, {"--skip-failures"});
    EXPECT_EQ(r.status, 3) << r.err;
    EXPECT_TRUE(Contains(r.err, "1207 objects read, 1 exported, 1206 rejected, 2 input lines skipped"))
        << r.err;
    std::string report = Report();
    size_t count = 0;
    for (size_t at = report.find("Kod SWDE: G5XYZ"); at != std::string::npos;
         at = report.find("Kod SWDE: G5XYZ", at + 1))
        ++count;
    EXPECT_EQ(count, 1001u) << "1000 listed and one for the kind";
    EXPECT_TRUE(Contains(report, "in.jsonl:1001: object G5XYZ X.1001")) << "the first beyond the list";
    EXPECT_FALSE(Contains(report, "in.jsonl:1002: object G5XYZ X.1002"));
    EXPECT_TRUE(Contains(report, "Kod SWDE: G5ABC")) << "another kind is still reported";
    EXPECT_TRUE(Contains(report, "more than 1000 objects rejected or lines skipped")) << report;
    EXPECT_TRUE(Contains(report, "unknown member 'bad'"));
    EXPECT_EQ(report.find("in.jsonl:1209: unknown member 'bad'"), std::string::npos) << "one per kind";
}

// However many threads read the input, the run writes the same files and messages and ends alike: over
// input of many batches, with rejected objects, skipped lines and the progress bar.
TEST_F(ExportTool, ThreadsChangeNothingTheRunWrites) {
    std::string input;
    for (int i = 1; i <= 3000; ++i) {
        std::string n = std::to_string(i);
        // The first test that holds decides the line. Up to 3000 no number is a multiple of two of
        // 97, 89 and 83, which gives 30 skipped lines, 33 blank ones and 36 rejected objects,
        // spread unevenly over the input; the other lines alternate between the address and the
        // land use object.
        input += i % 97 == 0   ? "{\"appCode\": \"G5KLU\", \"ident\": 7}\n"
                 : i % 89 == 0 ? "\n"
                 : i % 83 == 0 ? R"({"appCode": "G5XYZ", "ident": "X.)" + n + "\"}\n"
                 : i % 2 == 0  ? R"({"appCode": "G5ADR", "ident": "ADR.)" + n +
                                    R"(", "attrs": [{"name": "G5MSC", "text": "Łódź"}]})" + "\n"
                              : kKlu + "\n";
    }
    ToolResult single;
    std::string output, report;
    // "1" must stay first: that run fills the values with which the others are compared.
    for (const char* threads : {"1", "2", "3", "8"}) {
        // The report is appended to, so it is removed before each run; otherwise the second would
        // hold the text of the first as well and could not equal it.
        std::remove(dir.File("out.swd.log").c_str());
        ToolResult r = Run(input, {"--skip-failures", "--progress", "--timestamp", "2015-03-07T09:05:03",
                                   "--threads", threads});
        EXPECT_EQ(r.status, 3) << r.err;
        if (std::string(threads) == "1") {
            single = r;
            output = Output();
            report = Report();
            EXPECT_TRUE(Contains(r.err, "90...100 - done.")) << r.err;
            continue;
        }
        EXPECT_EQ(r.status, single.status) << threads;
        // The whole text is compared, progress bar included, so messages must also come in the
        // same order whatever the number of threads.
        EXPECT_EQ(r.err, single.err) << threads;
        EXPECT_EQ(Output(), output) << threads;
        EXPECT_EQ(Report(), report) << threads;
    }
}

TEST_F(ExportTool, MissingOutputDirectoryEndsTheRunBeforeReading) {
    WriteFile(dir.File("in.jsonl"), kGood);
    // The arguments are spelled out because Run() would write to out.swd in the scratch directory.
    ToolResult r =
        RunTool(dir.Path(), {"-c", "swde.ini", "-o", "missing/out.swd", "--coord-sys", "2000-6", "in.jsonl"});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(Contains(r.err, "cannot create a file in missing/: No such file or directory")) << r.err;
    EXPECT_TRUE(Contains(r.err, "no SWDE file written")) << r.err;
    // Nothing may appear in the directory of the run, not even a report.
    EXPECT_TRUE(Left().empty());
}

TEST_F(ExportTool, ReadOnlyOutputDirectoryEndsTheRunBeforeReading) {
#if defined(_WIN32)
    GTEST_SKIP()
        << "Windows folders have no POSIX permissions; the missing directory stands in for this case";
#else
    // A superuser can write to the directory whatever its permissions, so the run would succeed
    // and the test would have nothing to show.
    if (::geteuid() == 0)
        GTEST_SKIP()
            << "permissions do not bind the superuser; the missing directory stands in for this case";
    WriteFile(dir.File("in.jsonl"), kGood);
    fs::create_directories(dir.File("ro"));
    // Read and execute allow the directory to be listed and entered; without write permission no
    // file can be created in it.
    fs::permissions(dir.File("ro"), fs::perms::owner_read | fs::perms::owner_exec);
    ToolResult r =
        RunTool(dir.Path(), {"-c", "swde.ini", "-o", "ro/out.swd", "--coord-sys", "2000-6", "in.jsonl"});
    // Write permission comes back before the checks, so a file that the run left there could still
    // be deleted.
    fs::permissions(dir.File("ro"), fs::perms::owner_all);
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(Contains(r.err, "cannot create a file in ro/: Permission denied")) << r.err;
    EXPECT_TRUE(fs::is_empty(dir.File("ro")));
#endif
}

TEST_F(ExportTool, FailedRunLeavesAnExistingOutputIntact) {
    WriteFile(dir.File("out.swd"), "the previous export\r\n");
    // The first object is valid and the second line fails, so the run ends when it has already
    // accepted something to export; the old file must survive that too.
    ToolResult r = Run(kKlu + "\n{\"appCode\": \"G5KLU\", \"vertices\": 1}\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(Output(), "the previous export\r\n");
    // Uses the in.jsonl of the run before; this time the unknown coordinate system ends the run.
    r = RunTool(dir.Path(), {"-c", "swde.ini", "-o", "out.swd", "--coord-sys", "1965", "in.jsonl"});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(Contains(r.err, "has no coordinate system named '1965'")) << r.err;
    EXPECT_EQ(Output(), "the previous export\r\n");
    EXPECT_EQ(Left(), (std::vector<std::string>{"out.swd", "out.swd.log"}));
    ASSERT_EQ(Run(kGood).status, 0);
    EXPECT_TRUE(Contains(Output(), "G5KLU,KLU.1")) << "a complete export replaces it";
}

struct UsageCase {
    const char* name;
    // The full command line: nothing is added to it, since several cases are about an option that
    // is absent.
    std::vector<std::string> args;
    const char* message;
};

// --where takes a value where the tool reads GIS sources, and is an unknown option itself elsewhere.
#if defined(SWDE20_TOOL_READS_GIS)
constexpr const char* kUnknownAfterWhere = "unknown option '--foo'";
#else
// The arguments of the case are "--where --x --foo". Where --where takes a value, it consumes
// "--x" and "--foo" is the first unknown option; here --where itself is the first.
constexpr const char* kUnknownAfterWhere = "unknown option '--where'";
#endif

void PrintTo(const UsageCase& c, std::ostream* os) {
    *os << c.name;
}

class ExportToolUsage : public ExportTool, public ::testing::WithParamInterface<UsageCase> {};

TEST_P(ExportToolUsage, IsRefusedWithStatus2AndWritesNothing) {
    // The input exists and is valid, so a refusal cannot be due to it, except in the cases that
    // name another input or none.
    WriteFile(dir.File("in.jsonl"), kGood);
    ToolResult r = RunTool(dir.Path(), GetParam().args);
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(Contains(r.err, GetParam().message)) << r.err;
    EXPECT_TRUE(Contains(r.err, "Run with --help for more information.")) << r.err;
    // A refused command line leaves no report either, unlike a run that fails later with status 1.
    EXPECT_TRUE(Left().empty());
}

// The arguments are checked before any work is done. "--foo" alone is reported as unknown although
// the required output is missing too, and an input that does not exist counts as a mistake of
// usage, with status 2.
INSTANTIATE_TEST_SUITE_P(
    Errors, ExportToolUsage,
    ::testing::Values(
        UsageCase{"no_output", {"-c", "swde.ini", "in.jsonl"}, "--output is required"},
        UsageCase{"no_input", {"-c", "swde.ini", "-o", "out.swd"}, "INPUT is required"},
        UsageCase{"missing_input", {"-c", "swde.ini", "-o", "out.swd", "none.jsonl"}, "none.jsonl"},
        UsageCase{"bad_eol", {"-c", "swde.ini", "-o", "out.swd", "--eol", "cr", "in.jsonl"}, "--eol"},
        UsageCase{"bad_timestamp",
                  {"-c", "swde.ini", "-o", "out.swd", "--timestamp", "07.03.2015", "in.jsonl"},
                  "--timestamp '07.03.2015'"},
        UsageCase{
            "bad_sn", {"-c", "swde.ini", "-o", "out.swd", "--sn", "TR", "in.jsonl"}, "expected NAME=VALUE"},
        UsageCase{"unknown_option", {"-c", "swde.ini", "-o", "out.swd", "--fast", "in.jsonl"}, "--fast"},
        UsageCase{"unknown_option_alone", {"--foo"}, "unknown option '--foo'"},
        UsageCase{"unknown_option_after_a_value",
                  {"-c", "swde.ini", "--where", "--x", "--foo", "in.jsonl"},
                  kUnknownAfterWhere},
        UsageCase{"bad_precision",
                  {"-c", "swde.ini", "-o", "out.swd", "--precision", "12", "in.jsonl"},
                  "--precision"},
        UsageCase{"bad_report_encoding",
                  {"-c", "swde.ini", "-o", "out.swd", "--report-encoding", "latin2", "in.jsonl"},
                  "--report-encoding"},
        UsageCase{"bad_sn_date",
                  {"-c", "swde.ini", "-o", "out.swd", "--sn", "DN=07.03.2015", "in.jsonl"},
                  "--sn DN='07.03.2015': expected the date YYYY-MM-DD"}),
    CaseName<UsageCase>);

TEST_F(ExportTool, BadSourceDateEpochIsAUsageError) {
    // No --timestamp is given, so the variable is the source of the clock; a value that is not a
    // number is refused, not replaced by the current time.
    ToolResult r = Run(kGood, {}, {"SOURCE_DATE_EPOCH=yesterday"});
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(Contains(r.err, "SOURCE_DATE_EPOCH 'yesterday'")) << r.err;
}

// The mistakes of a run that the tool finds once it reads the configuration or the input: each ends with
// its message and status, and a run that writes no SWDE file leaves an existing one as it was.
struct MistakeCase {
    const char* name;
    std::vector<std::string> args; // before the input
    std::string input;
    const char* removed; // a fixture file taken away first, or null
    int status;
    std::string message;
    std::string reported; // in the report, or empty
};

void PrintTo(const MistakeCase& c, std::ostream* os) {
    *os << c.name;
}

class ExportToolMistake : public ExportTool, public ::testing::WithParamInterface<MistakeCase> {};

TEST_P(ExportToolMistake, EndsWithItsMessageAndStatus) {
    const MistakeCase& c = GetParam();
    // Put there before each case, so the check at the end can tell an untouched file from one that
    // was removed or rewritten.
    WriteFile(dir.File("out.swd"), "the previous export\r\n");
    if (c.removed)
        fs::remove(dir.File(c.removed));
    WriteFile(dir.File("in.jsonl"), c.input);
    // The configuration is not among the base arguments, because one case has to name a file that
    // does not exist.
    std::vector<std::string> args = {"-o", "out.swd", "--coord-sys", "2000-6"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    args.push_back("in.jsonl");
    ToolResult r = RunTool(dir.Path(), args);
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_TRUE(Contains(r.err, c.message)) << r.err;
    // An empty text means that the case makes no claim about the report, not that the report must
    // be empty.
    if (!c.reported.empty()) {
        EXPECT_TRUE(Contains(Report(), Cp1250(c.reported))) << Report();
    }
    // The other status used by the cases is 3, with which a new SWDE file takes the place of the
    // old one.
    if (c.status == 1 || c.status == 2) {
        EXPECT_EQ(Output(), "the previous export\r\n");
    }
}

// Two objects of a code that the configuration does not know: alone they leave nothing to export,
// and in front of kGood they make a run with both rejected and exported objects.
const std::string kRejected = R"({"appCode": "G5XYZ", "ident": "X.1"})"
                              "\n"
                              R"({"appCode": "G5XYZ", "ident": "X.2"})"
                              "\n";

// Rejections give status 1 here, not 3, because no object is left to write. The last case is about
// the second of two limits on text: '„' exists in Windows-1250 but not in ISO-8859-2, so the
// message names the SWDE file and not Windows-1250. It is character 7 of "Aleja „Róż”", counted
// from 1 with the space.
INSTANTIATE_TEST_SUITE_P(
    Runs, ExportToolMistake,
    ::testing::Values(
        MistakeCase{"missing_configuration",
                    {"-c", "none.ini"},
                    kGood,
                    nullptr,
                    1,
                    "swde-export: error: configuration: Brak pliku ./none.ini w katalogu systemowym!",
                    "Raport z eksportu pliku w formacie SWDE 2.0.\r\n\r\nBłąd:\r\nBrak pliku ./none.ini w "
                    "katalogu systemowym!"},
        MistakeCase{"missing_identification_file",
                    {"-c", "swde.ini"},
                    kGood,
                    "swde-id.ini",
                    1,
                    "Brak pliku ./swde-id.ini w katalogu systemowym! (the identification number file, "
                    "./swde-id.ini: --id-file names another, --zr gives ZR without one)",
                    "Brak pliku ./swde-id.ini"},
        MistakeCase{"every_object_rejected",
                    {"-c", "swde.ini"},
                    kRejected,
                    nullptr,
                    1,
                    "swde-export: error: no object was exported (2 objects rejected, 0 lines skipped); no "
                    "SWDE file written",
                    "no object was exported (2 objects rejected, 0 lines skipped)"},
        MistakeCase{"every_line_skipped",
                    {"-c", "swde.ini", "--skip-failures"},
                    "{\"appCode\": 1}\n",
                    nullptr,
                    1,
                    "no object was exported (0 objects rejected, 1 line skipped)",
                    ""},
        MistakeCase{"warnings_under_strict",
                    {"-c", "swde.ini", "--strict"},
                    kGood,
                    nullptr,
                    3,
                    "3 objects read, 3 exported, 0 rejected, 0 input lines skipped, 6 warnings",
                    ""},
        MistakeCase{"text_the_file_cannot_hold",
                    {"-c", "swde.ini"},
                    R"({"appCode": "G5ADR", "attrs": [{"name": "G5ULC", "text": "Aleja „Róż”"}]})"
                    "\n",
                    nullptr,
                    1,
                    "in.jsonl:1: attrs[0].text: character '„' (U+201E) at position 7 cannot be written in an "
                    "SWDE file, which is ISO-8859-2",
                    ""}),
    CaseName<MistakeCase>);

// The first ten distinct warnings are shown as they arise, the others counted; all are in the report.
TEST_F(ExportTool, WarningsAreShownAndCounted) {
    // Twelve relations with different names give twelve distinct warnings, enough on their own to
    // pass the ten that are shown.
    std::string rels;
    for (int i = 1; i <= 12; ++i)
        rels +=
            std::string(i > 1 ? ", " : "") + R"({"name": "G5R)" + std::to_string(i) + R"(", "localId": "A"})";
    std::string input = kGood + R"({"appCode": "G5KLU", "ident": "KLU.2", "rels": [)" + rels + "]}\n";
    ToolResult r = Run(input);
    EXPECT_EQ(r.status, 0) << r.err;
    size_t shown = 0;
    for (size_t at = r.err.find("swde-export: warning: "); at != std::string::npos;
         at = r.err.find("swde-export: warning: ", at + 1))
        ++shown;
    // The numbers fit together: 20 warnings in the summary, 10 shown and 10 left to the report.
    EXPECT_EQ(shown, 10u) << r.err;
    EXPECT_TRUE(Contains(r.err,
                         "swde-export: warning: G5KLU: objects without a value of the attribute G5DTW, "
                         "which the configuration writes (left out)\n"))
        << r.err;
    EXPECT_TRUE(Contains(r.err, "swde-export: 10 warnings more in the report\n")) << r.err;
    EXPECT_TRUE(Contains(r.err, "4 objects read, 4 exported, 0 rejected, 0 input lines skipped, 20 warnings"))
        << r.err;
    // G5R12 is the last relation of the input, and its warning must be in the report whether or
    // not it was shown on the terminal.
    EXPECT_TRUE(Contains(Report(), "Brak relacji 'G5R12'")) << Report();
    // Warnings alone leave the status at 0; --strict makes the same input end with 3.
    EXPECT_EQ(Run(input, {"--strict"}).status, 3);
}

// Typographic characters become their ASCII forms, counted on the terminal and in the report; whatever
// the threads, and still refused where there is no ASCII form.
TEST_F(ExportTool, TransliterateGivesAsciiFormsAndCountsThem) {
#if defined(_WIN32)
    ASSERT_EQ(Run(kGood, {"--transliterate"}).status, 2)
        << "refused: Windows has no iconv for the ASCII forms";
    GTEST_SKIP() << "the ASCII forms come from iconv, which Windows lacks";
#endif
    // Four texts have letters beyond ASCII and a fifth is "7€", but "Łódź" needs no replacement.
    // Counted are texts, not characters: the street name has several replacements and adds one to
    // the total of 3.
    const std::string input =
        R"({"appCode": "G5ADR", "ident": "ADR.1", "attrs": [{"name": "G5ULC", "text": "„Róż” – aleja…"},)"
        R"( {"name": "G5MSC", "text": "Łódź"}, {"name": "G5NRA", "text": "7€"}]})"
        "\n"
        R"({"appCode": "G5ADR", "ident": "ADR.2", "attrs": [{"name": "G5MSC", "text": "Košice"}]})"
        "\n";
    for (const char* threads : {"1", "3"}) {
        ToolResult r = Run(input, {"--transliterate", "--threads", threads});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(Contains(r.err, "swde-export: 3 texts transliterated to ASCII (--transliterate)\n"))
            << r.err;
        std::string out = Output();
        // In "D,,," the first comma is the separator of the record and the other two are the ASCII
        // form of '„'. The Polish letters 'ó' and 'ż' keep their ISO-8859-2 bytes F3 and BF.
        EXPECT_TRUE(Contains(out, "  D, G5ULC, D,,,R\xF3\xBF\" - aleja...\r\n")) << out;
        EXPECT_TRUE(Contains(out, "  D, G5MSC, D,\xA3\xF3"
                                  "d\xBC\r\n"))
            << "kept as it is";
        EXPECT_TRUE(Contains(out, "  D, G5NRA, D,7EUR\r\n")) << out;
        // ISO-8859-2 does have 'š', yet it is expected as 's', so a place in the file's encoding
        // is not what spares a letter from being replaced.
        EXPECT_TRUE(Contains(out, "  D, G5MSC, D,Kosice\r\n")) << out;
        EXPECT_TRUE(Contains(Report(), "3 texts transliterated to ASCII (--transliterate)")) << Report();
    }
    // Cyrillic has no ASCII form here, so the option does not help and the error is the same as
    // without it.
    ToolResult r = Run(R"({"appCode": "G5ADR", "attrs": [{"name": "G5MSC", "text": "Київ"}]})"
                       "\n",
                       {"--transliterate"});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(Contains(r.err, "character 'К' (U+041A) at position 1 cannot be written in Windows-1250"))
        << r.err;
}

TEST_F(ExportTool, PrecisionRoundsTheCoordinatesWritten) {
    // The values lie close to a rounding limit on purpose. With two places 5712345.674999 gives
    // .67, while rounding first to three places would make it .675 and then .68; 6543210.125001
    // lies just above the half and gives .13.
    const std::string input = R"({"appCode": "G5PZG", "ident": "PZG.1", "vertices": [{"x": 5712345.674999,)"
                              R"( "y": 6543210.125001, "z": 101.2349}]})"
                              "\n";
    ASSERT_EQ(Run(input).status, 0);
    // Without --precision the coordinates keep all the decimals they had in the input.
    EXPECT_TRUE(Contains(Output(), "  P, G, 5712345.674999,6543210.125001,101.2349;")) << Output();
    ASSERT_EQ(Run(input, {"--precision", "2"}).status, 0);
    EXPECT_TRUE(Contains(Output(), "  P, G, 5712345.67,6543210.13,101.23;")) << Output();
    // With no decimals the point is dropped as well: 5712345.674999 becomes 5712346 and 101.2349
    // becomes 101.
    ASSERT_EQ(Run(input, {"--precision", "0"}).status, 0);
    EXPECT_TRUE(Contains(Output(), "  P, G, 5712346,6543210,101;")) << Output();
}

// The report's text in UTF-8 is appended to what the report held, whatever that was.
TEST_F(ExportTool, ReportInUtf8) {
    // The earlier text ends with a bare LF, unlike the report's own lines, and must still be at
    // the start of the file unchanged after the run.
    WriteFile(dir.File("out.swd.log"), "earlier\n");
    ToolResult r =
        Run(kRejected + kGood, {"--report-encoding", "utf-8", "--timestamp", "2015-03-07T09:05:03"});
    EXPECT_EQ(r.status, 3) << r.err;
    std::string report = Report();
    EXPECT_EQ(report.rfind("earlier\n", 0), 0u) << report;
    EXPECT_TRUE(Contains(report, "Data: 2015-03-07, Czas: 09:05:03")) << report;
    // Compared without Cp1250(): the 'ł' must be in the report as its two UTF-8 bytes. The two
    // rejected objects are in the input to bring this text about.
    EXPECT_TRUE(Contains(report, "Obiekt został odrzucony")) << report;
    EXPECT_EQ(Left(), (std::vector<std::string>{"out.swd", "out.swd.log"})) << "no file of its own is left";
}

TEST_F(ExportTool, HelpAndVersionExitWith0) {
    ToolResult r = RunTool(dir.Path(), {"--help"});
    EXPECT_EQ(r.status, 0);
    // Help and version go to standard output, while the messages of a run go to standard error.
    EXPECT_TRUE(Contains(r.out, "Exit status:")) << r.out;
    r = RunTool(dir.Path(), {"--version"});
    EXPECT_EQ(r.status, 0);
    // Only the start of the line is checked, so a new version number does not break the test.
    EXPECT_EQ(r.out.rfind("swde-export ", 0), 0u) << r.out;
}

} // namespace

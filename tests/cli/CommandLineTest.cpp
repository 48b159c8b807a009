// The command line of swde-export: what reaches the run's settings, and what is a usage error.
#include "CommandLine.h"
#include "InputOpen.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

using swdetest::ScratchDir;
using swdetest::WriteFile;

// Gives each test its own directory with a configuration and an input, and streams that catch what
// the parser prints. Tests that need other basic arguments call ParseCommandLine themselves.
class CommandLineTest : public ::testing::Test {
protected:
    // Empty files will do, because the tests here look at the settings and not at the contents.
    CommandLineTest() {
        WriteFile(dir.File("cfg.ini"), "");
        WriteFile(dir.File("in.jsonl"), "");
    }

    // Parses the base arguments (config, output, input) followed by `extra`.
    int Parse(std::vector<std::string> extra, const char* epoch = nullptr) {
        // The input comes before `extra`, so a further name without an option, such as
        // "extra.jsonl", is a second INPUT.
        std::vector<std::string> args = {
            "swde-export", "-c", dir.File("cfg.ini"), "-o", dir.File("out.swd"), dir.File("in.jsonl")};
        args.insert(args.end(), extra.begin(), extra.end());
        // These pointers lead into the strings of `args`, so they are collected only once that
        // vector is complete; adding to it later could leave them dangling.
        std::vector<const char*> argv;
        for (const std::string& a : args)
            argv.push_back(a.c_str());
        // Streams and settings start afresh, so a test may call Parse several times without seeing
        // the results of an earlier call.
        out.str("");
        err.str("");
        options = ExportOptions();
        // Returns -1 when the run may go on; any other value is the exit status with which the
        // program would end.
        return ParseCommandLine(static_cast<int>(argv.size()), argv.data(), epoch, options, out, err);
    }

    ScratchDir dir;
    ExportOptions options;
    std::ostringstream out, err;
};

TEST_F(CommandLineTest, DefaultsLeaveTheRunToChoose) {
    ASSERT_EQ(Parse({}), -1) << err.str();
    EXPECT_EQ(options.eol, SwdeEol::CrLf);
    EXPECT_FALSE(options.clockFixed);
    EXPECT_FALSE(options.skipFailures);
    EXPECT_TRUE(options.idFile.empty());
    EXPECT_TRUE(options.altDir.empty());
    EXPECT_TRUE(options.report.empty());
    EXPECT_EQ(options.snItems.GetSize(), 0);
}

// The two options feed one list, and an item's place follows the command line even when they
// alternate. Only the first '=' separates, so "ON=a=b" gives the value "a=b", and "OP=" is an item
// with an empty value.
TEST_F(CommandLineTest, HostSnItemsKeepTheirOrderAcrossBothOptions) {
    ASSERT_EQ(Parse({"--sn", "TR=1", "--sn-disabled", "ZD=zbiór", "--sn", "ON=a=b", "--sn-disabled", "OP="}),
              -1)
        << err.str();
    ASSERT_EQ(options.snItems.GetSize(), 4);
    std::vector<std::string> seen;
    for (const CSwdeSNItemVal& item : options.snItems)
        seen.push_back(std::string(item.name) + "|" + item.value + "|" + (item.enabled ? "on" : "off"));
    // The ó arrives as two bytes of UTF-8 and is stored as the single byte 0xF3.
    EXPECT_EQ(seen, (std::vector<std::string>{"TR|1|on", "ZD|zbi\xF3r|off", "ON|a=b|on", "OP||off"}));
}

TEST_F(CommandLineTest, ConstructorTextsAreWindows1250) {
    ASSERT_EQ(Parse({"--coord-sys", "2000", "--tr", "Starostwo Powiatowe w Łodzi", "--to", "Jan Kowalski",
                     "--zn", "Ewidencja", "--zr", "P.1"}),
              -1)
        << err.str();
    EXPECT_EQ(options.coordSys, "2000");
    // Ł is the single byte 0xA3 in Windows-1250. The literal can go on directly with "odzi", as
    // 'o' is no hex digit and ends the escape.
    EXPECT_EQ(options.snTR, "Starostwo Powiatowe w \xA3odzi");
    EXPECT_EQ(options.snTO, "Jan Kowalski");
    EXPECT_EQ(options.snZN, "Ewidencja");
    EXPECT_EQ(options.snZR, "P.1");
}

// Shows a case by its arguments and SOURCE_DATE_EPOCH rather than as a byte dump.
void PrintArgs(const std::vector<std::string>& args, const char* epoch, std::ostream* os) {
    // A null `epoch` is shown as "(unset)" and an empty one as nothing, since the cases tell the
    // two apart.
    for (const std::string& a : args)
        *os << '"' << a << "\" ";
    *os << "SOURCE_DATE_EPOCH=" << (epoch ? epoch : "(unset)");
}

struct ClockCase {
    std::vector<std::string> args;
    const char* epoch;
    bool fixed;
    // Left empty when `fixed` is false, since it is not compared then.
    std::vector<int> when; // year, month, day, hour, minute, second
};
void PrintTo(const ClockCase& c, std::ostream* os) {
    PrintArgs(c.args, c.epoch, os);
}

// Takes the parameter through WithParamInterface because CommandLineTest already derives from
// Test; TestWithParam would bring in that base a second time.
class CommandLineClock : public CommandLineTest, public ::testing::WithParamInterface<ClockCase> {};

TEST_P(CommandLineClock, FixesTheClockFromTimestampOrSourceDateEpoch) {
    const ClockCase& c = GetParam();
    ASSERT_EQ(Parse(c.args, c.epoch), -1) << err.str();
    EXPECT_EQ(options.clockFixed, c.fixed);
    // Without a fixed clock the test asserts nothing about its value.
    if (c.fixed) {
        const COrvDateTime& t = options.clock;
        EXPECT_EQ(std::vector<int>({t.year, t.month, t.day, t.hour, t.minute, t.second}), c.when);
    }
}

// The epoch counts seconds in UTC: 1425719103 is 16501 days and 32703 seconds, which is 09:05:03
// on 7 March 2015. With both sources given, --timestamp wins over the "0" of the environment, and
// an empty variable counts as unset.
INSTANTIATE_TEST_SUITE_P(
    Sources, CommandLineClock,
    ::testing::Values(ClockCase{{"--timestamp", "2015-03-07T09:05:03"}, nullptr, true, {2015, 3, 7, 9, 5, 3}},
                      ClockCase{{}, "1425719103", true, {2015, 3, 7, 9, 5, 3}},
                      ClockCase{{}, "0", true, {1970, 1, 1, 0, 0, 0}},
                      // Leap days of a century year and of a 400th year, and dates Windows' gmtime refuses.
                      ClockCase{{}, "951782400", true, {2000, 2, 29, 0, 0, 0}},
                      ClockCase{{}, "4107542399", true, {2100, 2, 28, 23, 59, 59}},
                      ClockCase{{}, "32535216000", true, {3001, 1, 1, 0, 0, 0}},
                      ClockCase{{}, "253402300799", true, {9999, 12, 31, 23, 59, 59}},
                      ClockCase{{"--timestamp", "2020-02-29T23:59:59"}, "0", true, {2020, 2, 29, 23, 59, 59}},
                      ClockCase{{}, "", false, {}}, ClockCase{{}, nullptr, false, {}}));

struct UsageCase {
    std::vector<std::string> args;
    const char* epoch;
    // Only a part of the message, chosen to show which option or variable was refused and, in many
    // cases, why.
    const char* message;
};
void PrintTo(const UsageCase& c, std::ostream* os) {
    PrintArgs(c.args, c.epoch, os);
}

class CommandLineUsage : public CommandLineTest, public ::testing::WithParamInterface<UsageCase> {};

TEST_P(CommandLineUsage, IsRefusedWithExitStatus2) {
    // Parse supplies a complete set of basic arguments, so the refusal comes from the case's own
    // addition.
    EXPECT_EQ(Parse(GetParam().args, GetParam().epoch), kExitUsage);
    EXPECT_NE(err.str().find(GetParam().message), std::string::npos) << err.str();
}

// The limits are tried one step beyond: a name of 26 letters and 6 digits makes 32 characters
// against 31, and a value has 261 against 260. 2015-02-29 has the right form but is no date, and
// the long epoch does not fit in 64 bits.
INSTANTIATE_TEST_SUITE_P(
    Errors, CommandLineUsage,
    ::testing::Values(
        UsageCase{{"--eol", "cr"}, nullptr, "--eol"},
        UsageCase{{"--timestamp", "2015-03-07"}, nullptr, "--timestamp '2015-03-07'"},
        UsageCase{{"--timestamp", "2015-02-29T00:00:00"}, nullptr, "expected YYYY-MM-DDTHH:MM:SS"},
        UsageCase{{}, "1425719103.5", "SOURCE_DATE_EPOCH '1425719103.5'"},
        UsageCase{{}, "-1", "SOURCE_DATE_EPOCH"},
        UsageCase{{}, "99999999999999999999999", "SOURCE_DATE_EPOCH"},
        UsageCase{{"--sn", "TR"}, nullptr, "--sn 'TR': expected NAME=VALUE"},
        UsageCase{{"--sn-disabled", "=1"}, nullptr, "--sn-disabled '=1': expected NAME=VALUE"},
        UsageCase{{"--sn", "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345=1"},
                  nullptr,
                  "--sn name: text of 32 characters is longer than the field's limit of 31"},
        UsageCase{{"--sn", "ON=" + std::string(261, 'v')},
                  nullptr,
                  "--sn value of ON: text of 261 characters is longer than the field's limit of 260"},
        UsageCase{{"--tr", "Жук"}, nullptr, "--tr: character 'Ж'"},
        UsageCase{{"--zr", "a\nb"}, nullptr, "--zr: text holds a line end"},
        UsageCase{{"--threads", "0"}, nullptr, "--threads"},
        UsageCase{{"--threads", "two"}, nullptr, "--threads"}, UsageCase{{"--unknown"}, nullptr, "--unknown"},
        UsageCase{{"extra.jsonl"}, nullptr, "extra.jsonl"},
        UsageCase{{"--temp-dir", "/nonexistent/dir"}, nullptr, "--temp-dir /nonexistent/dir"},
        UsageCase{{"--alt-dir", "/nonexistent/dir"}, nullptr, "--alt-dir /nonexistent/dir"}));

// A configuration that is not there is the reader's error, reported as every other (the run's tests).
TEST_F(CommandLineTest, MissingRequiredOptionsAndFilesAreUsageErrors) {
    // Built by hand because Parse always passes a configuration. The number given to
    // ParseCommandLine must match the entries of the array.
    const char* noConfig[] = {"swde-export", "-o", "x.swd", "-"};
    EXPECT_EQ(ParseCommandLine(4, noConfig, nullptr, options, out, err), kExitUsage);
    EXPECT_NE(err.str().find("--config is required"), std::string::npos) << err.str();
    // Kept in a named string, as are the paths below, so that the pointer from c_str() stays valid
    // during the call.
    std::string missing = dir.File("none.ini");
    const char* badConfig[] = {"swde-export", "-c", missing.c_str(), "-o", "x.swd", "-"};
    // The parser lets the missing file pass and returns -1.
    EXPECT_EQ(ParseCommandLine(6, badConfig, nullptr, options, out, err), -1) << err.str();
    // The scratch directory itself serves as the output path.
    std::string output = dir.Path();
    std::string config = dir.File("cfg.ini");
    const char* outputDir[] = {"swde-export", "-c", config.c_str(), "-o", output.c_str(), "-"};
    EXPECT_EQ(ParseCommandLine(6, outputDir, nullptr, options, out, err), kExitUsage);
    EXPECT_NE(err.str().find("is a directory"), std::string::npos) << err.str();
}

// The GIS options reach the run's settings in their order; INPUT's name decides its format unless
// --input-format does.
TEST_F(CommandLineTest, GisOptionsAndTheInputFormat) {
    // GTEST_SKIP also leaves the test, so nothing below runs in a build without GIS input.
    if (!GisInputAvailable())
        GTEST_SKIP() << "this build reads no GIS sources";
    std::string source = dir.File("src.gpkg");
    // An empty file is enough: its name alone selects the GIS format here.
    WriteFile(source, "");
    // Written out in full because Parse would name in.jsonl as the INPUT.
    std::vector<std::string> args = {"swde-export",
                                     "-c",
                                     dir.File("cfg.ini"),
                                     "-o",
                                     dir.File("out.swd"),
                                     "--layer",
                                     "G5DZE",
                                     "--where",
                                     "ident = 'DZ.1'",
                                     "--layer",
                                     "G5ADR",
                                     "--oo",
                                     "LIST_ALL_TABLES=NO",
                                     "--ident-field",
                                     "NR",
                                     "--ignore-field",
                                     "photo",
                                     "--no-swap-xy",
                                     source};
    std::vector<const char*> argv;
    for (const std::string& a : args)
        argv.push_back(a.c_str());
    ASSERT_EQ(ParseCommandLine(static_cast<int>(argv.size()), argv.data(), nullptr, options, out, err), -1)
        << err.str();
    EXPECT_EQ(options.inputFormat, InputFormat::Gis);
    // A repeated option adds to the list and keeps the order given.
    EXPECT_EQ(options.gis.layers, (std::vector<std::string>{"G5DZE", "G5ADR"}));
    EXPECT_EQ(options.gis.where, "ident = 'DZ.1'");
    EXPECT_EQ(options.gis.openOptions, std::vector<std::string>{"LIST_ALL_TABLES=NO"});
    EXPECT_EQ(options.gis.identField, "NR");
    // Not set on the command line, so this is the default.
    EXPECT_EQ(options.gis.codeField, "appCode");
    EXPECT_EQ(options.gis.ignoredFields, std::vector<std::string>{"photo"});
    EXPECT_FALSE(options.gis.swapXy);

    // Parse resets the settings, so swapXy being true again below shows the default and not a
    // remnant of --no-swap-xy.
    ASSERT_EQ(Parse({}), -1) << err.str();
    EXPECT_EQ(options.inputFormat, InputFormat::JsonLines) << "in.jsonl";
    EXPECT_TRUE(options.gis.swapXy);
    // The same in.jsonl as before: the option overrides what the name suggests.
    ASSERT_EQ(Parse({"--input-format", "gis"}), -1) << err.str();
    EXPECT_EQ(options.inputFormat, InputFormat::Gis);
    // With a JSON Lines input a GIS option is refused instead of being silently ignored.
    EXPECT_EQ(Parse({"--where", "1 = 1"}), kExitUsage);
    EXPECT_NE(err.str().find("--where: applies to GIS sources"), std::string::npos) << err.str();
}

TEST_F(CommandLineTest, HelpAnswersInputFormatAndExitCodes) {
    const char* help[] = {"swde-export", "--help"};
    // Help ends the parse with success although the required options are missing.
    EXPECT_EQ(ParseCommandLine(2, help, nullptr, options, out, err), kExitOk);
    for (const char* part :
         {"Usage: swde-export [OPTIONS] INPUT", "--config FILE REQUIRED", "\"appCode\"",
          "Exit status:", "3  the SWDE file was written", "SOURCE_DATE_EPOCH", "default: crlf"})
        EXPECT_NE(out.str().find(part), std::string::npos) << part;
    const char* version[] = {"swde-export", "--version"};
    // These direct calls do not clear the streams as Parse does, and the help text would otherwise
    // stand before the version.
    out.str("");
    EXPECT_EQ(ParseCommandLine(2, version, nullptr, options, out, err), kExitOk);
    // A result of 0 from rfind with start 0 means that the text begins with the program's name;
    // the version itself is left open.
    EXPECT_EQ(out.str().rfind("swde-export ", 0), 0u) << out.str();
}

} // namespace

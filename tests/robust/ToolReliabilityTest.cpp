// swde-export run as a process by a careless or hostile user: outputs and reports that name files the
// run reads, targets that are no regular files, standard input closed, signals in the middle of a run,
// disks that fill up, and input values the SWDE file cannot carry. Each case says what the run must end
// with and which files must stay as they were.
#include "RobustSupport.h"
#include "ToolProcess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using namespace swdetest;
using robust::CaseName;
using robust::Contains;

namespace {

const char* const kObjects =
    R"({"appCode": "G5ADR", "ident": "ADR.1", "attrs": [{"name": "G5TAR", "number": 1}, {"name": "G5MSC", "text": "Łódź"}, {"name": "G5ULC", "text": "Piotrkowska"}, {"name": "G5NRA", "text": "104"}]})"
    "\n"
    R"({"appCode": "G5PZG", "ident": "PZG.1", "vertices": [{"x": 5712100.5, "y": 6543100.25, "z": 187.5}], "attrs": [{"name": "G5NRP", "text": "1412.101"}]})"
    "\n";

/// Every file of a directory with its bytes (a link by its target, a FIFO or device by its kind).
std::map<std::string, std::string> Snapshot(const ScratchDir& dir) {
    // The map is keyed by bare file name, so comparing two snapshots shows files added, removed or
    // changed in one step.
    std::map<std::string, std::string> files;
    // The iterator does not descend: a subdirectory counts only as present, and what lies in it is
    // not compared.
    for (const auto& entry : fs::directory_iterator(dir.Path())) {
        const std::string name = entry.path().filename().string();
        std::error_code ec;
        // The link test has to come first, because is_regular_file and is_directory follow links.
        // Otherwise a link to objects.jsonl would be stored as that file's bytes, and a run that
        // replaced the link by a copy would go unnoticed.
        if (entry.is_symlink(ec))
            files[name] = "-> " + fs::read_symlink(entry.path(), ec).string();
        else if (entry.is_regular_file(ec))
            files[name] = ReadFile(entry.path().string());
        else if (entry.is_directory(ec))
            files[name] = "<dir>";
        else
            files[name] = "<special>";
    }
    // Whatever is neither link, regular file nor directory was entered by kind without being
    // opened; reading a FIFO here would block for want of a writer.
    return files;
}

/// A scratch directory holding the robustness tests' configuration, identification file and objects.
class ToolRun : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture object for each test, so every case starts with its own
    // directory and these three files, and its setup may add to them or link to them.
    ToolRun() {
        WriteFile(dir.File("swde.ini"), robust::RobustConfig());
        WriteFile(dir.File("swde-id.ini"), ReadFile(DataPath("robust/swde-id.ini")));
        WriteFile(dir.File("objects.jsonl"), kObjects);
    }
    // The file names are relative and count on the tool being started with the scratch directory
    // as its working directory. The fixed timestamp keeps the clock out of the arguments.
    static std::vector<std::string> Base() {
        return {"-c", "swde.ini", "--coord-sys", "2000-6", "--timestamp", "2015-03-07T09:05:03"};
    }
    /// The base arguments, then `args`.
    static std::vector<std::string> With(const std::vector<std::string>& args) {
        // The case's own arguments come last, so a case can end its list with the input file.
        std::vector<std::string> all = Base();
        all.insert(all.end(), args.begin(), args.end());
        return all;
    }
    // For runs that need no more than arguments and environment; tests that set stdin, stderr or a
    // size limit fill a ToolLaunch themselves and call With for the arguments.
    ToolResult Run(const std::vector<std::string>& args, const std::vector<std::string>& env = {}) {
        return RunTool(dir.Path(), With(args), "", env);
    }
    ScratchDir dir;
};

// Takes the bytes of an SWDE file, not its path, so that standard output and FIFO contents can be
// checked as well as files read from disk. The checks are EXPECTs: a failure is recorded and the
// calling test goes on.
void ExpectValidSwde(const std::string& file, size_t records = 2) {
    robust::CheckVerdict verdict = robust::CheckSwde(file);
    EXPECT_TRUE(verdict.valid && verdict.checksumRight) << verdict.report;
    EXPECT_EQ(verdict.records, records) << verdict.report;
}

// ---------------------------------------------------------------------------------------------------
// Outputs and reports that name a file the run reads: refused before anything is opened for writing.

struct ClobberCase {
    // Used by CaseName as the test's name, so it may hold only letters, digits and underscores and
    // must be unique within its suite.
    const char* name;
    // Prepares the directory on top of the fixture's files; null when those are enough.
    std::function<void(const ScratchDir&)> setup;
    std::vector<std::string> args; ///< the output, the report and the input
    // A part of the expected message on standard error. It names the option and the file it
    // collides with, so a refusal for some other reason does not pass.
    const char* refusal;
};

// GoogleTest finds this function by argument-dependent lookup, so it has to stay in the namespace
// of its type. Without it a failing case would be printed as the raw bytes of the struct.
void PrintTo(const ClobberCase& c, std::ostream* os) {
    *os << c.name;
}

class ToolClobber : public ToolRun, public ::testing::WithParamInterface<ClobberCase> {};

// Runs one colliding set of names and compares the whole directory before and after. Status 2 and
// the message alone would not show that a file had already been truncated or a report created.
TEST_P(ToolClobber, IsRefusedAndNothingIsWritten) {
    const ClobberCase& c = GetParam();
    // An ASSERT inside a setup lambda leaves only the lambda: the failure is recorded, but the
    // test body continues from here.
    if (c.setup)
        c.setup(dir);
    // Taken after the setup, so that the links, FIFOs and earlier outputs made by the case belong
    // to the state that must be kept.
    const auto before = Snapshot(dir);
    ToolResult result = Run(c.args);
    EXPECT_EQ(result.status, 2) << result.err;
    EXPECT_TRUE(Contains(result.err, c.refusal)) << result.err;
    EXPECT_EQ(Snapshot(dir), before) << result.err;
}

// The target is stored as given, so a relative one is resolved from the scratch directory, where
// the link lies. A failure throws and thereby fails the test.
void Link(const ScratchDir& dir, const char* target, const char* name) {
    fs::create_symlink(target, dir.File(name));
}

// The cases reach one file by ever less obvious routes. Another spelling or a symbolic link can be
// resolved to the same path, but a hard link is an equal second name and shows only in the file's
// identity. For a report and an output that do not exist yet there is no identity to compare, only
// the place they name. The last cases are targets that give the default report no file name to
// build on, and a socket.
INSTANTIATE_TEST_SUITE_P(
    Files, ToolClobber,
    ::testing::Values(
        ClobberCase{"output_is_the_input_spelt_otherwise",
                    nullptr,
                    {"-o", "./objects.jsonl", "objects.jsonl"},
                    "--output ./objects.jsonl is the input (INPUT objects.jsonl), which the run reads"},
        ClobberCase{"output_is_the_configuration_through_dotdot",
                    [](const ScratchDir& d) { fs::create_directory(d.File("sub")); },
                    {"-o", "sub/../swde.ini", "objects.jsonl"},
                    "--output sub/../swde.ini is the configuration (-c swde.ini)"},
        ClobberCase{"output_is_a_link_to_the_input",
                    [](const ScratchDir& d) { Link(d, "objects.jsonl", "out.swd"); },
                    {"-o", "out.swd", "objects.jsonl"},
                    "--output out.swd is the input"},
        ClobberCase{
            "output_is_a_hard_link_to_the_identification_file",
            [](const ScratchDir& d) { fs::create_hard_link(d.File("swde-id.ini"), d.File("out.swd")); },
            {"-o", "out.swd", "objects.jsonl"},
            "--output out.swd is the identification number file ./swde-id.ini"},
        ClobberCase{"output_is_the_user_copy_of_the_configuration",
                    [](const ScratchDir& d) { WriteFile(d.File("Usersswde.ini"), "[OBJECT]\n"); },
                    {"-o", "Usersswde.ini", "objects.jsonl"},
                    "is the configuration's user copy ./Usersswde.ini"},
        ClobberCase{"report_is_the_input",
                    nullptr,
                    {"-o", "out.swd", "-r", "objects.jsonl", "objects.jsonl"},
                    "--report objects.jsonl is the input"},
        ClobberCase{"report_is_the_configuration",
                    nullptr,
                    {"-o", "out.swd", "-r", "./swde.ini", "objects.jsonl"},
                    "--report ./swde.ini is the configuration"},
        ClobberCase{"report_is_the_existing_output",
                    [](const ScratchDir& d) { WriteFile(d.File("out.swd"), "previous"); },
                    {"-o", "out.swd", "-r", "./out.swd", "objects.jsonl"},
                    "--report ./out.swd is the SWDE file (--output out.swd)"},
        ClobberCase{"report_and_a_new_output_are_one_place",
                    nullptr,
                    {"-o", "new.swd", "-r", "./new.swd", "objects.jsonl"},
                    "--report ./new.swd is the SWDE file (--output new.swd)"},
        ClobberCase{
            "standard_output_without_a_report",
            nullptr,
            {"-o", "-", "objects.jsonl"},
            "--output -: the SWDE file goes to standard output, which is no file; name the report with "
            "--report"},
        ClobberCase{
            "fifo_without_a_report",
            [](const ScratchDir& d) { ASSERT_EQ(::mkfifo(d.File("fifo").c_str(), 0644), 0); },
            {"-o", "fifo", "objects.jsonl"},
            "--output fifo: the SWDE file goes to fifo, which is no file; name the report with --report"},
        ClobberCase{"output_is_a_socket",
                    [](const ScratchDir& d) {
                        // The socket is needed only for the node that bind leaves in the
                        // directory. The node outlives the descriptor, so closing it before the
                        // run changes nothing for the case.
                        int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
                        sockaddr_un address{};
                        address.sun_family = AF_UNIX;
                        // The whole path and its terminating zero must fit into sun_path, which is
                        // a short array; a longer path would be cut and the node would appear
                        // under another name than the tool is given.
                        std::snprintf(address.sun_path, sizeof address.sun_path, "%s",
                                      d.File("sock").c_str());
                        ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
                        ::close(fd);
                    },
                    {"-o", "sock", "objects.jsonl"},
                    "--output sock: is a socket"}),
    CaseName<ClobberCase>);

// ---------------------------------------------------------------------------------------------------
// Targets that are no regular files are written through; a file keeps its permissions.

struct TargetCase {
    const char* name;
    // Null means there is nothing to prepare.
    std::function<bool(const ScratchDir&)> setup; ///< false: the case cannot be set up here (skipped)
    // The input is not listed here, as the test appends objects.jsonl itself.
    std::vector<std::string> args;                ///< the output and report options
    // In these cases 0 stands for a complete run, 1 for a run that did not deliver the SWDE file
    // to its target, and 3 for a delivered file with an incomplete report.
    int status;
    const char* err; ///< part of standard error; may be empty
    // Looks at what the run left behind. It is called without a test for null, so unlike the setup
    // each case has to supply it.
    std::function<void(const ScratchDir&, const ToolResult&)> check;
};

void PrintTo(const TargetCase& c, std::ostream* os) {
    *os << c.name;
}

class ToolTarget : public ToolRun, public ::testing::WithParamInterface<TargetCase> {};

// Runs the tool on one target and leaves the judgement of the files to the case's check, which
// also gets the captured standard output, since for some targets the SWDE file arrives there.
TEST_P(ToolTarget, IsWrittenThroughOrKeptAsItWas) {
    const TargetCase& c = GetParam();
    // A setup that returns false skips the case instead of failing it: making a device node takes
    // a privilege that ordinary users and many containers lack.
    if (c.setup && !c.setup(dir))
        GTEST_SKIP() << "needs to make a device node";
    std::vector<std::string> args = c.args;
    args.push_back("objects.jsonl");
    ToolResult result = Run(args);
    EXPECT_EQ(result.status, c.status) << result.err;
    EXPECT_TRUE(Contains(result.err, c.err)) << result.err;
    c.check(dir, result);
}

// A device node of the scratch directory (as the system's /dev/null or /dev/full), so that a tool that
// replaced it could harm nothing of the system.
bool Device(const ScratchDir& dir, const char* name, unsigned minor) {
    // Major number 1 is the Linux group of memory devices, in which minor 3 is the null device and
    // minor 7 the full one, whose writes fail with ENOSPC. The result is false when the node
    // cannot be made.
    return ::mknod(dir.File(name).c_str(), S_IFCHR | 0666, makedev(1, minor)) == 0;
}

// Uses lstat, so a symbolic link to a device does not count as one; the node itself must still be
// there after the run.
bool IsCharacterDevice(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISCHR(info.st_mode);
}

// Only the nine permission bits are compared. A missing file gives 0, which cannot be mistaken for
// the expected 0600.
mode_t ModeOf(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 0777 : 0;
}

bool NoTemporaryFiles(const ScratchDir& dir) {
    return robust::NoTemporaryFiles(dir.Path());
}

// A tool that finishes a temporary file and renames it onto the output name would replace a link
// or a device by a regular file; several checks here look for exactly that. Where a case waits for
// or names a temporary file, --temp-dir . puts it into the scratch directory.
INSTANTIATE_TEST_SUITE_P(
    Targets, ToolTarget,
    ::testing::Values(
        TargetCase{"dash_is_standard_output",
                   nullptr,
                   {"-o", "-", "-r", "out.log"},
                   0,
                   "written: standard output",
                   [](const ScratchDir& d, const ToolResult& r) {
                       // Standard output must hold the SWDE file and nothing else: a message
                       // printed among its bytes would upset the checksum or the structure.
                       ExpectValidSwde(r.out);
                       // The dash must be taken as standard output and not as the name of a file.
                       EXPECT_FALSE(FileExists(d.File("-")));
                       // The text looked for is plain ASCII, so the check does not depend on the
                       // encoding of the report.
                       EXPECT_TRUE(Contains(ReadFile(d.File("out.log")), "Raport z eksportu"));
                       EXPECT_TRUE(NoTemporaryFiles(d));
                   }},
        TargetCase{"link_to_the_open_standard_output",
                   [](const ScratchDir& d) {
                       // /proc/self means the process that opens the link. The tool therefore
                       // reaches its own standard output, which RunTool captures, and not that of
                       // the test.
                       Link(d, "/proc/self/fd/1", "stdout");
                       return true;
                   },
                   {"-o", "stdout", "-r", "out.log"},
                   0,
                   "",
                   [](const ScratchDir& d, const ToolResult& r) {
                       ExpectValidSwde(r.out);
                       EXPECT_TRUE(fs::is_symlink(d.File("stdout"))) << "the link stays a link";
                   }},
        TargetCase{"character_device",
                   [](const ScratchDir& d) { return Device(d, "null", 3); },
                   {"-o", "null", "-r", "out.log"},
                   0,
                   "written: null",
                   [](const ScratchDir& d, const ToolResult&) {
                       // Written data vanishes in this device, so the only trace to check is the
                       // node and the report beside it.
                       EXPECT_TRUE(IsCharacterDevice(d.File("null"))) << "the device stays a device";
                       EXPECT_TRUE(FileExists(d.File("out.log")));
                       EXPECT_TRUE(NoTemporaryFiles(d));
                   }},
        TargetCase{
            "full_device",
            [](const ScratchDir& d) { return Device(d, "full", 7); },
            {"-o", "full", "-r", "out.log", "--temp-dir", "."},
            1,
            "cannot write to full: No space left on device (ENOSPC); the complete SWDE file is ./full.part-",
            [](const ScratchDir& d, const ToolResult&) { EXPECT_TRUE(IsCharacterDevice(d.File("full"))); }},
        TargetCase{"private_output_stays_private",
                   [](const ScratchDir& d) {
                       // The earlier file gets mode 0600, narrower than what a newly created file
                       // has under a usual umask, so an output that took the place of the old one
                       // without taking over its mode would show.
                       WriteFile(d.File("out.swd"), "previous");
                       return ::chmod(d.File("out.swd").c_str(), 0600) == 0;
                   },
                   {"-o", "out.swd"},
                   0,
                   "written: out.swd",
                   [](const ScratchDir& d, const ToolResult&) {
                       EXPECT_EQ(ModeOf(d.File("out.swd")), 0600u);
                       ExpectValidSwde(ReadFile(d.File("out.swd")));
                   }},
        TargetCase{"output_name_of_250_bytes",
                   nullptr,
                   {"-o", std::string(246, 'a') + ".swd", "-r", "out.log"},
                   0,
                   "",
                   [](const ScratchDir& d, const ToolResult&) {
                       // The name has 246 + 4 = 250 bytes, and the usual Linux file systems allow
                       // 255. Appending just .part- would make 256, so the temporary file cannot
                       // be named by simply extending the output's name.
                       ExpectValidSwde(ReadFile(d.File(std::string(246, 'a') + ".swd")));
                       EXPECT_TRUE(NoTemporaryFiles(d));
                   }},
        TargetCase{"planted_report_link",
                   [](const ScratchDir& d) {
                       // No -r is given, so the report goes to the output's name plus .log, which
                       // is where the link lies. Writing through it would overwrite the victim.
                       WriteFile(d.File("victim"), "keep me");
                       Link(d, "victim", "out.swd.log");
                       return true;
                   },
                   {"-o", "out.swd"},
                   1,
                   "report: out.swd.log is a symbolic link",
                   [](const ScratchDir& d, const ToolResult&) {
                       EXPECT_EQ(ReadFile(d.File("victim")), "keep me");
                       // The refused report also keeps the SWDE file from appearing: the run
                       // leaves neither.
                       EXPECT_FALSE(FileExists(d.File("out.swd")));
                       EXPECT_TRUE(NoTemporaryFiles(d));
                   }},
        TargetCase{"report_through_a_link_to_an_open_file_of_the_run",
                   [](const ScratchDir& d) {
                       // Unlike the link in the case before, this one is named by the user with -r
                       // and leads to a stream the run already has open, so it is followed.
                       Link(d, "/proc/self/fd/1", "stdout");
                       return true;
                   },
                   {"-o", "out.swd", "-r", "stdout"},
                   0,
                   "written: out.swd",
                   [](const ScratchDir& d, const ToolResult& r) {
                       EXPECT_TRUE(Contains(r.out, "Raport z eksportu pliku w formacie SWDE 2.0.")) << r.out;
                       EXPECT_TRUE(fs::is_symlink(d.File("stdout")));
                   }},
        TargetCase{
            "report_on_a_full_device_in_a_quiet_run",
            [](const ScratchDir& d) { return Device(d, "full", 7); },
            {"-o", "out.swd", "-r", "full", "-q"},
            3,
            "swde-export: report: Błąd zamknięcia pliku full! (No space left on device (ENOSPC)); the "
            "report is incomplete",
            [](const ScratchDir& d, const ToolResult&) { ExpectValidSwde(ReadFile(d.File("out.swd"))); }}),
    CaseName<TargetCase>);

// A FIFO is written through once its reader opens it.
class ToolFifoTarget : public ToolRun {};

// Checks a FIFO from both ends: the reader gets a complete SWDE file, and the node is still a FIFO
// afterwards.
TEST_F(ToolFifoTarget, IsReadAsTheRunWritesIt) {
    ASSERT_EQ(::mkfifo(dir.File("fifo").c_str(), 0644), 0);
    std::string received;
    // Opening a FIFO blocks until the other end is opened too, and Run returns only when the tool
    // has ended. The reader therefore needs a thread of its own, started before the run.
    std::thread reader([&] { received = ReadFile(dir.File("fifo")); });
    ToolResult result = Run({"-o", "fifo", "-r", "out.log", "objects.jsonl"});
    // The reader ends when the writing side is closed. Only after the join may the received text
    // be used, as the thread writes it without a lock.
    reader.join();
    EXPECT_EQ(result.status, 0) << result.err;
    ExpectValidSwde(received);
    struct stat info {};
    EXPECT_TRUE(::lstat(dir.File("fifo").c_str(), &info) == 0 && S_ISFIFO(info.st_mode));
    EXPECT_TRUE(NoTemporaryFiles(dir));
}

// ---------------------------------------------------------------------------------------------------
// Standard input that cannot be read is an error, never an empty input (nor, its descriptor taken by the
// run's own files, the run's report).

struct StdinCase {
    const char* name;
    // The state in which the tool finds its descriptor 0; no input text is supplied in any of
    // these cases.
    ToolLaunch::Stdin mode;
    const char* refusal;
};

void PrintTo(const StdinCase& c, std::ostream* os) {
    *os << c.name;
}

class ToolStdin : public ToolRun, public ::testing::WithParamInterface<StdinCase> {};

// An earlier report is planted under the default report name. That it survives shows that the run
// was refused before it opened its report, not just before it wrote the SWDE file.
TEST_P(ToolStdin, IsAnErrorAndNothingIsWritten) {
    WriteFile(dir.File("out.swd.log"), "an earlier run's report\n");
    const auto before = Snapshot(dir);
    ToolLaunch launch;
    launch.cwd = dir.Path();
    launch.args = With({"-o", "out.swd", "-"});
    launch.stdinMode = GetParam().mode;
    ToolResult result = RunTool(launch);
    EXPECT_EQ(result.status, 2) << result.err;
    EXPECT_TRUE(Contains(result.err, std::string("INPUT -: ") + GetParam().refusal)) << result.err;
    EXPECT_EQ(Snapshot(dir), before);
}

INSTANTIATE_TEST_SUITE_P(
    Streams, ToolStdin,
    ::testing::Values(StdinCase{"closed", ToolLaunch::Stdin::Closed, "standard input is closed"},
                      StdinCase{"write_only", ToolLaunch::Stdin::WriteOnly,
                                "standard input is open only for writing"},
                      StdinCase{"directory", ToolLaunch::Stdin::Directory, "standard input is a directory"}),
    CaseName<StdinCase>);

// Standard error closed: its descriptor is not taken by a file of the run, so no message lands in the
// SWDE file.
TEST_F(ToolRun, ClosedStandardErrorLeavesTheFileClean) {
    // A newly opened file gets the lowest free descriptor. With 2 closed, an output file could
    // become standard error, and every message would be written into it; --progress makes sure
    // that there are messages.
    ToolLaunch launch;
    launch.cwd = dir.Path();
    launch.args = With({"-o", "out.swd", "--progress", "objects.jsonl"});
    launch.stderrClosed = true;
    ToolResult result = RunTool(launch);
    // There is no standard error to quote on failure here, and without a finished run the output
    // is not worth checking, hence an ASSERT.
    ASSERT_EQ(result.status, 0);
    const std::string output = ReadFile(dir.File("out.swd"));
    ExpectValidSwde(output);
    EXPECT_FALSE(Contains(output, "swde-export"));
}

// ---------------------------------------------------------------------------------------------------
// A failed write says why: the system's reason goes to the report and to standard error.

TEST_F(ToolRun, AFailedWriteGivesTheSystemsReason) {
    // The attribute texts alone come to 2000 * 100 = 200000 bytes, about three times the limit of
    // 65536, so writing the SWDE file is bound to fail on the way.
    std::string many;
    for (int i = 0; i < 2000; ++i)
        many += R"({"appCode": "G5ADR", "ident": "ADR.)" + std::to_string(i) +
                R"(", "attrs": [{"name": "G5MSC", "text": ")" + std::string(100, 'x') + "\"}]}\n";
    WriteFile(dir.File("many.jsonl"), many);
    ToolLaunch launch;
    launch.cwd = dir.Path();
    launch.args = With({"-o", "out.swd", "--eol", "lf", "many.jsonl"});
    launch.fileSizeLimit = 64 << 10;
    ToolResult result = RunTool(launch);
    EXPECT_EQ(result.status, 1) << result.err;
    EXPECT_TRUE(
        Contains(result.err, "Błąd zapisu do pliku eksportu! (File too large (EFBIG)); no SWDE file written"))
        << result.err;
    // No object is faulty here, so the report stays short enough to fit under the same limit and
    // can still record the reason.
    EXPECT_TRUE(Contains(ReadFile(dir.File("out.swd.log")), "the system's reason: File too large (EFBIG)"));
    EXPECT_FALSE(FileExists(dir.File("out.swd")));
}

// A report that cannot be written is told in a quiet run too, and the run cannot end with 0: here the
// rejected objects fill the report beyond the file size limit, while the SWDE file stays small.
TEST_F(ToolRun, AFailedReportWriteIsToldAndEndsWithThree) {
    // The two good objects come first and give the SWDE file its two records. Each of the 1500
    // others needs only about 44 bytes in the report to carry it past 65536 bytes.
    std::string many = kObjects;
    for (int i = 0; i < 1500; ++i)
        many += R"({"appCode": "G5XXX", "ident": "XXX.)" + std::to_string(i) + "\"}\n";
    WriteFile(dir.File("many.jsonl"), many);
    ToolLaunch launch;
    launch.cwd = dir.Path();
    launch.args = With({"-o", "out.swd", "-q", "many.jsonl"});
    launch.fileSizeLimit = 64 << 10;
    ToolResult result = RunTool(launch);
    // Rejected objects lead to status 3 in other tests too, so it is the two message checks below
    // that tie this ending to the report.
    EXPECT_EQ(result.status, 3) << result.err;
    EXPECT_TRUE(Contains(result.err, "swde-export: report: ")) << result.err;
    EXPECT_TRUE(Contains(result.err, "the report is incomplete")) << result.err;
    ExpectValidSwde(ReadFile(dir.File("out.swd")));
}

// ---------------------------------------------------------------------------------------------------
// A signal in the middle of a run: the run ends in order with 128 plus the signal's number, every
// temporary file removed, nothing under the final name, and the reason in the report and on stderr.

struct SignalCase {
    // Besides naming the test, a name containing "fifo" tells the test body to look for the report
    // in fifo.log instead of out.swd.log.
    const char* name;
    int signal;
    // 128 plus the signal's number, for example 128 + 2 = 130 for SIGINT and 128 + 15 = 143 for
    // SIGTERM.
    int status;
    std::vector<std::string> args; ///< besides the output, the input (standard input) and the base ones
    std::function<void(const ScratchDir&)> setup;
    // Returns once the run is at the wanted point; the signal is sent right afterwards.
    std::function<void(ToolRunning&, const ScratchDir&)> reach; ///< brings the run where the signal hits
    const char* previous; ///< the existing output's text, or null for none
};

void PrintTo(const SignalCase& c, std::ostream* os) {
    *os << c.name;
}

class ToolSignal : public ToolRun, public ::testing::WithParamInterface<SignalCase> {};

// The run has its temporary files and waits for more of its input.
void MidInput(ToolRunning& run, const ScratchDir& dir) {
    // The input is written but not closed, so the tool cannot come to its end and has to wait for
    // more. The two temporary files appearing prove that there is something to clean up when the
    // signal arrives.
    run.Write(kObjects);
    ASSERT_TRUE(run.WaitForFileStartingWith(dir.Path(), "out.swd.part-"));
    ASSERT_TRUE(run.WaitForFileStartingWith(dir.Path(), "swdeSO"));
}

// The run has assembled its file and waits for the FIFO's reader.
void AtTheTarget(ToolRunning& run, const ScratchDir& dir) {
    // Closing the input lets the run go on to assemble the file. It then stops at the FIFO,
    // because nobody opens the reading end.
    run.Write(kObjects);
    run.CloseInput();
    ASSERT_TRUE(run.WaitForFileStartingWith(dir.Path(), "fifo.part-"));
    // Waits until the work file is gone, for 3000 * 10 ms = 30 s at most, and gives up early if
    // the run has ended.
    for (int i = 0; i < 3000 && run.Running() && FileExists(dir.File("swdeSO0.$$$")); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Nothing in the directory shows that the tool has reached the blocking open, so a short pause
    // gives it time to get there.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
}

// Starts the run, brings it to the wanted point, sends the signal and then checks the status, the
// message, the directory and the report. An existing output must keep its text, and a new one must
// not appear.
TEST_P(ToolSignal, EndsTheRunInOrder) {
    const SignalCase& c = GetParam();
    if (c.setup)
        c.setup(dir);
    if (c.previous)
        WriteFile(dir.File("out.swd"), c.previous);
    std::vector<std::string> args = c.args;
    args.push_back("-");
    ToolRunning run(dir.Path(), With(args));
    c.reach(run, dir);
    run.Signal(c.signal);
    ToolResult result = run.Wait();
    // Gives the short name without SIG, such as INT for SIGINT; a function of the GNU C library.
    const std::string name = ::sigabbrev_np(c.signal);
    EXPECT_EQ(result.status, c.status) << result.err;
    EXPECT_TRUE(Contains(result.err, "interrupted by SIG" + name)) << result.err;
    EXPECT_TRUE(NoTemporaryFiles(dir)) << result.err;
    if (c.previous)
        EXPECT_EQ(ReadFile(dir.File("out.swd")), c.previous);
    else
        EXPECT_FALSE(FileExists(dir.File("out.swd")));
    // The report must exist and hold the reason even though the run was cut short, so it has to be
    // written as part of the orderly ending.
    const std::string report = ReadFile(dir.File(Contains(c.name, "fifo") ? "fifo.log" : "out.swd.log"));
    EXPECT_TRUE(Contains(report, "interrupted by SIG" + name)) << report;
}

// The reading cases differ in signal and options but share MidInput. The FIFO case needs
// --temp-dir . because AtTheTarget watches the scratch directory for the fifo.part- file.
INSTANTIATE_TEST_SUITE_P(
    Signals, ToolSignal,
    ::testing::Values(
        SignalCase{"int_while_reading", SIGINT, 130, {"-o", "out.swd"}, nullptr, MidInput, nullptr},
        SignalCase{"term_while_reading", SIGTERM, 143, {"-o", "out.swd"}, nullptr, MidInput, nullptr},
        SignalCase{"hup_while_reading", SIGHUP, 129, {"-o", "out.swd"}, nullptr, MidInput, nullptr},
        SignalCase{"term_leaves_the_existing_output",
                   SIGTERM,
                   143,
                   {"-o", "out.swd"},
                   nullptr,
                   MidInput,
                   "previous export"},
        SignalCase{"int_with_a_report_in_utf8",
                   SIGINT,
                   130,
                   {"-o", "out.swd", "--report-encoding", "utf-8", "--zr", "1"},
                   nullptr,
                   MidInput,
                   nullptr},
        SignalCase{"int_while_waiting_for_a_fifo_reader",
                   SIGINT,
                   130,
                   {"-o", "fifo", "-r", "fifo.log", "--temp-dir", "."},
                   [](const ScratchDir& d) { ASSERT_EQ(::mkfifo(d.File("fifo").c_str(), 0644), 0); },
                   AtTheTarget,
                   nullptr}),
    CaseName<SignalCase>);

// ---------------------------------------------------------------------------------------------------
// Input values the SWDE file cannot carry: refused with the member or the reason named, never written
// as something else.

struct ValueCase {
    const char* name;
    std::string line; ///< the third input line, after two valid objects
    // With --skip-failures a refused object gives 3, while a value that is merely written empty
    // with a warning leaves it at 0.
    int status;
    const char* err;
    const char* report; ///< part of the report (UTF-8); may be empty
    size_t records = 2; ///< in the SWDE file
};

void PrintTo(const ValueCase& c, std::ostream* os) {
    *os << c.name;
}

class ToolValues : public ToolRun, public ::testing::WithParamInterface<ValueCase> {};

// Puts the case's line after the two good objects, which is why the messages speak of in.jsonl:3.
// The bad line must be named in both places and must not cost the others their place in the file.
TEST_P(ToolValues, AreRefusedOrReportedClearly) {
    const ValueCase& c = GetParam();
    WriteFile(dir.File("in.jsonl"), std::string(kObjects) + c.line + "\n");
    // With --skip-failures the run carries on after the refused object, so there is an SWDE file
    // whose records can be counted.
    ToolResult result = Run({"-o", "out.swd", "--skip-failures", "in.jsonl"});
    EXPECT_EQ(result.status, c.status) << result.err;
    EXPECT_TRUE(Contains(result.err, c.err)) << result.err;
    // The expected text stands here in UTF-8 and is converted first, since the report is written
    // in Windows-1250 when no --report-encoding is given.
    EXPECT_TRUE(Contains(ReadFile(dir.File("out.swd.log")), robust::Cp1250(c.report)));
    ExpectValidSwde(ReadFile(dir.File("out.swd")), c.records);
}

// These beginnings stop inside the vertices array: a case adds its vertices and closes the array
// and the object with ]}.
const std::string kPoint = R"({"appCode": "G5PZG", "ident": "PZG.2", "vertices": [)";
// In the line cases a vertex with flags 256 begins a part. With that flag on vertices 1 and 3 of
// four, the object has two parts, and the message names vertex 3.
const std::string kLine = R"({"appCode": "G5LGR", "ident": "LGR.1", "vertices": [)";
// An area may repeat its first vertex at the end to close the contour. In the case of the moved
// closing vertex, vertex 4 has point id 1 like the first, but x is 5712110 instead of 5712100, so
// it is refused rather than dropped as a repetition.
const std::string kArea =
    R"({"appCode": "G5DZE", "ident": "DZ.1", "attrs": [{"name": "JEW", "text": "141201_1"}, {"name": "OBR", "text": "0001"}, {"name": "NR", "text": "1"}], "vertices": [)";

// Columns count from 1: the object fills columns 1 to 38, a space follows, and the stray bracket
// stands in column 40. The number 1e300 is a valid double, so it passes as JSON and is refused
// only because of the limit of the SWDE format.
INSTANTIATE_TEST_SUITE_P(
    Json, ToolValues,
    ::testing::Values(
        ValueCase{"text_after_the_object", R"({"appCode": "G5ADR", "ident": "ADR.2"} ])", 3,
                  "in.jsonl:3: text after the object at column 40 (line skipped)",
                  "in.jsonl:3: text after the object at column 40"},
        ValueCase{
            "coordinate_beyond_the_format", kPoint + R"({"x": 1e300, "y": 6543100}]})", 3,
            "in.jsonl:3: vertices[0].x: number 1e+300 is too large (the SWDE file holds numbers below 1e30",
            "vertices[0].x: number 1e+300 is too large"},
        ValueCase{"number_beyond_the_format",
                  R"({"appCode": "G5ADR", "ident": "ADR.2", "attrs": [{"name": "G5TAR", "number": -1e300}]})",
                  3, "in.jsonl:3: attrs[0].number: number -1e+300 is too large", ""}),
    CaseName<ValueCase>);

// The vertices a record's base type takes (RP one, RL one line of two or more, RO contours of three or
// more points): any other geometry rejects its object, named with the reason in English on the terminal
// and the exporter's message in the report.
INSTANTIATE_TEST_SUITE_P(
    Vertices, ToolValues,
    ::testing::Values(
        ValueCase{
            "point_with_two_vertices",
            kPoint + R"({"x": 5712100, "y": 6543100}, {"x": 5712101, "y": 6543100}]})", 3,
            "in.jsonl:3: object G5PZG PZG.2 rejected: a point record (RP) holds one vertex, the object has 2",
            "Rekord punktowy (RP) może mieć tylko jeden punkt geometrii (punktów obiektu: 2)!"},
        ValueCase{
            "line_of_one_vertex", kLine + R"({"x": 5712100, "y": 6543100}]})", 3,
            "object G5LGR LGR.1 rejected: a line record (RL) needs two vertices or more, the object has 1",
            "Rekord liniowy (RL) wymaga co najmniej dwóch punktów"},
        ValueCase{"line_of_two_parts",
                  kLine + R"({"x": 5712100, "y": 6543100, "flags": 256}, {"x": 5712110, "y": 6543100}, )"
                          R"({"x": 5712120, "y": 6543100, "flags": 256}, {"x": 5712130, "y": 6543100}]})",
                  3, "a line record (RL) is one line, but vertex 3 starts another part",
                  "a punkt 3 obiektu zaczyna kolejną część!"},
        ValueCase{"point_given_to_an_area", kArea + R"({"x": 5712100, "y": 6543100}]})", 3,
                  "object G5DZE DZ.1 rejected: contour 1 has 1 points, a contour needs three or more",
                  "Kontur 1 obiektu wymaga co najmniej trzech punktów (punktów konturu: 1)!"},
        ValueCase{
            "closing_vertex_moved",
            kArea +
                R"({"pointId": "1", "x": 5712100, "y": 6543100, "flags": 256}, {"pointId": "2", "x": 5712100, "y": 6543110}, )"
                R"({"pointId": "3", "x": 5712110, "y": 6543110}, {"pointId": "1", "x": 5712110, "y": 6543100}]})",
            3,
            "the last vertex (4) has the first vertex's point id '1' but other coordinates (X=5712110, "
            "Y=6543100 instead of X=5712100, Y=6543100), so it is no closing repetition",
            "Ostatni punkt (4) ma identyfikator '1' pierwszego punktu"},
        ValueCase{
            "numbers_for_fraction_and_logical_attributes",
            R"({"appCode": "G5ALL", "ident": "ALL.1", "attrs": [{"name": "G5AUL", "number": 0.5}, {"name": "G5ALN", "number": 1}]})",
            0, "warning: G5ALL: a value the type of the attribute G5AUL cannot hold (written empty)",
            "Atrybut 'G5ALN' typu LN nie może przyjąć wartości liczbowej", 3}),
    CaseName<ValueCase>);

} // namespace

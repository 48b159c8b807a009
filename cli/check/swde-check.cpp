// swde-check: reads SWDE 2.0 files, prints the problems found with their line numbers (as text or JSON
// lines) and a summary of the records, and tells by its exit status whether every file is valid.
#include "SwdeCheckReport.h"
#include "SwdeChecker.h"

#include <CLI/CLI.hpp>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>
#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#endif

#ifndef SWDE_CHECK_GEOS_VERSION
// Must be a string literal, because the version text in main joins it to its neighbours at compile
// time; the empty default keeps that text compiling.
#define SWDE_CHECK_GEOS_VERSION ""
#endif

namespace {

// The values rise with severity, since main keeps the highest status of all files: an invalid file
// (1) followed by an unreadable one (2) gives 2, and a valid file after them does not lower it.
enum ExitStatus { kValid = 0, kInvalid = 1, kUsageOrIo = 2 };

struct Options {
    std::vector<std::string> files;
    bool quiet = false;
    std::string only;
    std::string format = "text";
    int maxErrors = 20;
    // Needed beside maxErrors because a 20 typed by the user looks the same as the default, and
    // JSON output treats the two differently.
    bool maxErrorsGiven = false;
    bool syntaxOnly = false;
};

int IoError(const std::string& file, const char* what) {
    // Findings already printed may still sit in the buffer of stdout; flushing them first keeps
    // them ahead of this message when both streams go to one place.
    std::fflush(stdout);
    std::fprintf(stderr, "swde-check: %s: %s\n", file.c_str(), what);
    return kUsageOrIo;
}

SwdeReportOptions ReportOptions(const std::string& file, const Options& options) {
    SwdeReportOptions report;
    report.fileName = file;
    report.format =
        options.format == "json" ? SwdeReportOptions::Format::Json : SwdeReportOptions::Format::Text;
    report.quiet = options.quiet;
    report.onlyErrors = options.only == "errors";
    // A pipeline reading JSON wants every finding unless it asks for fewer.
    bool all = report.format == SwdeReportOptions::Format::Json && !options.maxErrorsGiven;
    // Zero means no limit, as it does for --max-errors. JSON without the option gives 0, JSON with
    // --max-errors 5 gives 5, text without it gives 20. The cast cannot meet a negative number, as
    // the option's range check begins at 0.
    report.maxShown = all ? 0 : static_cast<size_t>(options.maxErrors);
    return report;
}

/// Checks one file ("-" is the standard input) and prints its findings as they come; returns its status.
int CheckOne(const std::string& file, const Options& options) {
    std::FILE* in = stdin;
    if (file != "-") {
        std::error_code ec;
        // On some systems fopen opens a directory and only the reading fails, so directories are
        // turned away by name here. The error_code form does not throw; a path that does not exist
        // yields false and gets its message from fopen.
        if (std::filesystem::is_directory(file, ec))
            return IoError(file, "is a directory");
        in = std::fopen(file.c_str(), "rb");
        if (!in)
            return IoError(file, std::strerror(errno));
    }
    // The checker's callback holds a reference to the printer, so the printer is declared first
    // and is destroyed last.
    CSwdeReportPrinter printer(stdout, ReportOptions(file, options));
    SwdeCheckOptions checks;
    checks.identifiers = checks.geometry = !options.syntaxOnly;
    CSwdeChecker checker([&printer](const SwdeFinding& f) { printer.Finding(f); }, checks);
    bool readOk = checker.Check(CSwdeLineSource::FromFile(in));
    // Saved at once, because fclose may change errno before the message is made.
    int readErrno = errno;
    if (in != stdin)
        std::fclose(in);
    // After a failed read there is no Finish: the findings printed so far stay, but the file gets
    // status 2 and no verdict on its contents.
    if (!readOk)
        return IoError(file, readErrno != 0 ? std::strerror(readErrno) : "read error");
    printer.Finish(checker);
    return checker.IsValid() ? kValid : kInvalid;
}

std::string Description() {
    // The text stops inside an open parenthesis; both returns below close it, so a new ending has
    // to do the same.
    std::string text =
        "Checks SWDE 2.0 files: the header line, the order of the sections, the syntax of every line, the "
        "declarations in SP and ST of every attribute and relation used, the checksum, duplicate "
        "identifiers, local relations without a target in the file, and the geometry of every record "
        "(repeated points, coordinates outside the declared PL-2000 zone, contours of fewer than three "
        "distinct points";
    if (SwdeCheckHasShapeChecks())
        return text + ", contours that intersect themselves, inner contours outside their outer contour, "
                      "overlapping outer contours).";
    return text + "; this build has no GEOS, so the checks of self-intersection, inner contours and "
                  "overlaps are off).";
}

} // namespace

int main(int argc, char** argv) {
    CLI::App app{Description(), "swde-check"};
    // A path such as /data/out.swd is a file on every system, never a Windows-style option.
    app.allow_windows_style_options(false);
#if defined(_WIN32)
    // Text mode would end the file at a byte 0x1A, and print CR LF where every other system prints LF.
    for (int fd = 0; fd < 3; ++fd)
        (void)::_setmode(fd, _O_BINARY);
#endif
    Options options;
    app.add_option("FILE", options.files, "SWDE 2.0 file to check (- for the standard input)")->required();
    app.add_flag("-q,--quiet", options.quiet, "Print only the errors: no warnings and no summary");
    app.add_option("--only", options.only, "Print only the errors (the summary still counts the warnings)")
        ->type_name("errors")
        ->check(CLI::IsMember({"errors"}));
    app.add_option("--format", options.format, "Findings as lines of text, or as one JSON object a line")
        ->type_name("text|json")
        ->check(CLI::IsMember({"text", "json"}))
        ->capture_default_str();
    // The pointer is kept because only its count tells, after parsing, whether the option was on
    // the command line.
    CLI::Option* maxErrors =
        app.add_option("--max-errors", options.maxErrors,
                       "Print at most N errors and N warnings per file (0: all; default 20, all with json)")
            ->type_name("N")
            ->check(CLI::Range(0, std::numeric_limits<int>::max()));
    app.add_flag("--syntax-only", options.syntaxOnly,
                 "Check only the syntax, sections, declarations and checksum, not identifiers, relation "
                 "targets or geometry");
    app.set_version_flag("--version", std::string("swde-check ") + SWDE20_VERSION +
                                          (SwdeCheckHasShapeChecks()
                                               ? " (shape checks by GEOS " SWDE_CHECK_GEOS_VERSION ")"
                                               : " (without GEOS: no shape checks)"));
    app.footer("Exit status: 0 no file has an error (warnings allowed), 1 a file has errors, 2 usage or read "
               "error. The codes of the findings are listed in docs/check.md.");
    // Help and version requests arrive as exceptions derived from ParseError, so their handlers
    // must come first; otherwise asking for help would end with status 2. For real usage errors
    // app.exit prints the message, and its own number is dropped in favour of the documented 2.
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForVersion& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        (void)app.exit(e);
        return kUsageOrIo;
    }
    options.maxErrorsGiven = maxErrors->count() > 0;
    int status = kValid;
    for (size_t i = 0; i < options.files.size(); ++i) {
        // The blank line separates the reports of two files. JSON output goes without it, as each
        // of its lines is to be one object.
        if (i > 0 && !options.quiet && options.format == "text")
            std::fputc('\n', stdout);
        status = std::max(status, CheckOne(options.files[i], options));
    }
    std::fflush(stdout);
    return status;
}

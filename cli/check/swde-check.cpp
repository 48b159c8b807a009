// swde-check: reads SWDE 2.0 files, prints the problems found with their line numbers and a summary of
// the records, and tells by its exit status whether every file is valid.
#include "SwdeChecker.h"

#include <CLI/CLI.hpp>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <limits>
#include <string>
#include <vector>

namespace {

enum ExitStatus { kValid = 0, kInvalid = 1, kUsageOrIo = 2 };

struct Options {
    std::vector<std::string> files;
    bool quiet = false;
    int maxErrors = 20;
};

int IoError(const std::string& file, const char* what) {
    std::fprintf(stderr, "swde-check: %s: %s\n", file.c_str(), what);
    return kUsageOrIo;
}

/// Checks one file ("-" is the standard input) and prints its report; returns its exit status.
int CheckOne(const std::string& file, const Options& options) {
    CSwdeChecker checker(static_cast<size_t>(options.maxErrors));
    bool readOk = false;
    if (file == "-") {
        readOk = SwdeCheckStream(std::cin, checker);
    } else {
        std::error_code ec;
        if (std::filesystem::is_directory(file, ec))
            return IoError(file, "is a directory");
        std::ifstream in(file, std::ios::binary);
        if (!in)
            return IoError(file, std::strerror(errno));
        readOk = SwdeCheckStream(in, checker);
    }
    if (!readOk)
        return IoError(file, "read error");
    std::string report = SwdeCheckReport(checker, {file, options.quiet});
    std::fwrite(report.data(), 1, report.size(), stdout);
    return checker.IsValid() ? kValid : kInvalid;
}

} // namespace

int main(int argc, char** argv) {
    CLI::App app{
        "Checks SWDE 2.0 files: the header line, the order of the sections, the syntax of every "
        "line, the declarations in SP and ST of every attribute and relation used, and the checksum.",
        "swde-check"};
    Options options;
    app.add_option("FILE", options.files, "SWDE 2.0 file to check (- for the standard input)")->required();
    app.add_flag("-q,--quiet", options.quiet, "Print only the errors: no warnings and no summary");
    app.add_option("--max-errors", options.maxErrors,
                   "Print at most N errors and N warnings per file (0: all)")
        ->type_name("N")
        ->check(CLI::Range(0, std::numeric_limits<int>::max()))
        ->capture_default_str();
    app.footer("Exit status: 0 every file is valid, 1 a file is invalid, 2 usage or read error.");
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        (void)app.exit(e);
        return kUsageOrIo;
    }
    int status = kValid;
    for (size_t i = 0; i < options.files.size(); ++i) {
        if (i > 0 && !options.quiet)
            std::fputc('\n', stdout);
        status = std::max(status, CheckOne(options.files[i], options));
    }
    std::fflush(stdout);
    return status;
}

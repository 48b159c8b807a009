// swde-export: writes an SWDE 2.0 file from host objects given as JSON Lines (see --help).
#include "CommandLine.h"
#include "ExportRun.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>

int main(int argc, char** argv) {
    ExportOptions options;
    int status =
        ParseCommandLine(argc, argv, std::getenv("SOURCE_DATE_EPOCH"), options, std::cout, std::cerr);
    if (status >= 0)
        return status;
    return RunExport(options, stderr);
}

// swde-export: writes an SWDE 2.0 file from host objects given as JSON Lines (see --help).
#include "CommandLine.h"
#include "ExportRun.h"
#include "StandardStreams.h"
#include "ToolFaultHook.h"
#include "ToolSignals.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

// Settles the standard streams before a file can take their numbers, then parses the command line
// and returns what RunExport gives. A parser status of zero or more ends the process at once; a
// negative one means go on.
int main(int argc, char** argv) {
    ToolSettleStandardStreams();
    ExportOptions options;
    int status =
        ParseCommandLine(argc, argv, std::getenv("SOURCE_DATE_EPOCH"), options, std::cout, std::cerr);
    if (status >= 0)
        return status;
    if (const char* fault = std::getenv(kToolFaultVariable)) {
        std::string problem;
        // A malformed value ends as a usage error, before the run creates anything.
        if (!ToolParseFaultHook(fault, options.faults, problem)) {
            std::cerr << "swde-export: " << problem << "\n";
            return kExitUsage;
        }
        options.faultHook = true;
    }
    ToolCatchSignals();
    return RunExport(options, stderr);
}

// The command line of swde-export, parsed with CLI11 into checked ExportOptions.
#pragma once

#include "ExportOptions.h"

#include <iosfwd>

/// Parses the arguments. `sourceDateEpoch` is the SOURCE_DATE_EPOCH environment value (or null).
/// Returns -1 when the run should go on, else the exit status: 0 after --help or --version (printed to
/// `out`), kExitUsage after a usage error (explained on `err`).
int ParseCommandLine(int argc, const char* const* argv, const char* sourceDateEpoch, ExportOptions& options,
                     std::ostream& out, std::ostream& err);

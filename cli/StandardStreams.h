// The standard streams as the process found them. A stream that is closed at the start would be taken
// by the next file the run opens: messages would go into the SWDE file, or the run would read its own
// report as its input. So a closed one is opened on /dev/null at once, and noted.
#pragma once

#include <string>

/// Opens /dev/null on each of standard input, output and error that is closed, and notes which were.
/// Call first of all.
void ToolSettleStandardStreams();

/// Why standard input cannot be read (closed, open only for writing, a directory), or empty.
std::string ToolStandardInputProblem();
/// Why the SWDE file cannot be written to standard output (closed, open only for reading), or empty.
std::string ToolStandardOutputProblem();

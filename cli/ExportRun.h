// One swde-export run: the tool plays the host of the exporter, feeding it the objects of a JSON Lines
// file and turning every error it receives into a report entry, a terminal message and an exit status.
#pragma once

#include "ExportOptions.h"

#include <cstdio>

/// Runs the export described by `options`. Messages for the user go to `err`. Returns the exit status.
int RunExport(const ExportOptions& options, std::FILE* err);

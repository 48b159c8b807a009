// Choosing and opening the source of a run: JSON Lines, or a GIS source when the tool is built with GDAL.
#pragma once

#include "ExportOptions.h"
#include "InputSource.h"

#include <functional>
#include <memory>
#include <string>

/// Threads of a run without --threads: one per core, at most this many.
constexpr unsigned kDefaultThreads = 4;

/// The threads of a run: `requested` (--threads), or for 0 one per core up to kDefaultThreads. JSON Lines
/// from a file are split and parsed on all but one of them, beside the exporting thread, and a GIS
/// source's features converted; 1 does everything in one thread.
int ToolThreads(int requested);

/// True when this build reads GIS sources.
bool GisInputAvailable();

/// The format INPUT is read in unless --input-format says otherwise: JSON Lines for "-" and for names
/// ending in .jsonl or .ndjson (in any case), a GIS source for anything else when GIS sources can be read.
InputFormat GuessInputFormat(const std::string& input);

/// INPUT as messages name it: "<stdin>" for "-", a connection string without its password.
std::string InputDisplayName(const ExportOptions& options);

/// Checks a --t-srs value; always false in a build without GIS sources.
bool CheckTargetSrs(const std::string& srs, std::string& problem);

/// Opens the run's source. `countExtent` asks for the source's extent first (for progress); `notes`
/// receives the source's notes and warnings. On failure returns null and describes the problem.
std::unique_ptr<CInputSource> OpenInputSource(const ExportOptions& options, bool countExtent,
                                              std::function<void(const std::string&)> notes,
                                              CSourceProblem& problem);

// The GIS reader of swde-export, behind a table of functions. Where the platform loads modules it lives in
// a module of its own, loaded by the first run that needs it: GDAL and the libraries it pulls in take a
// process longer to load and initialise than the tool takes for many thousand objects, and a run from
// JSON Lines needs none of them.
#pragma once

#include "ExportOptions.h"
#include "InputSource.h"

#include <functional>
#include <memory>
#include <string>

/// What the GIS reader offers the tool.
struct SwdeGisModule {
    const char* version; ///< of the build, which must be the tool's
    std::unique_ptr<CInputSource> (*open)(const std::string& name, const GisOptions& options,
                                          bool countFeatures, std::function<void(const std::string&)> notes,
                                          CSourceProblem& problem);
    bool (*checkSrs)(const std::string& srs, std::string& problem);
};

/// The module's entry point: returns its table.
extern "C" const SwdeGisModule* SwdeGisModuleEntry();

/// The GIS reader, loaded on first use; null when it cannot be loaded, with the reason in `problem`.
const SwdeGisModule* GisModule(std::string& problem);

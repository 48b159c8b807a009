// The entry point of the GIS reader, the one symbol its module shows.
#include "GisModule.h"

#include "OgrSource.h"

namespace {

std::unique_ptr<CInputSource> Open(const std::string& name, const GisOptions& options, bool countFeatures,
                                   std::function<void(const std::string&)> notes, CSourceProblem& problem) {
    return COgrSource::Open(name, options, countFeatures, std::move(notes), problem);
}

const SwdeGisModule kModule = {SWDE20_VERSION, &Open, &OgrCheckSrs};

} // namespace

extern "C" __attribute__((visibility("default"))) const SwdeGisModule* SwdeGisModuleEntry() {
    return &kModule;
}

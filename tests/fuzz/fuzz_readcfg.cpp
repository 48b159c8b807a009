// Fuzz target: arbitrary bytes read as a configuration through ReadCfg. Marker lines split the input
// into the main file, its user and alternative copies and the identification number file (FuzzFiles.h).
#include "FuzzFiles.h"
#include "common/SwdeText.h"
#include "swde20/CFileSWDE20IniRead.h"
#include "swde20/legacy.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

// What a successful read promises: sorted objects, no attribute tables left, terminated fixed fields.
void CheckTables(const CFileSWDE20IniRead& cfg) {
    if (!cfg.groups.IsEmpty())
        std::abort();
    for (int i = 0; i < cfg.objects.GetSize(); ++i) {
        const CSwgCodeConv& object = cfg.objects[i];
        if (SwdeFieldLen(object.appType, sizeof object.appType) >= sizeof object.appType ||
            SwdeFieldLen(object.hostCode, sizeof object.hostCode) >= sizeof object.hostCode ||
            SwdeFieldLen(object.name, sizeof object.name) >= sizeof object.name)
            std::abort();
        if (i > 0 && SwdeCollate(cfg.objects[i - 1].appType, object.appType, sizeof object.appType) > 0)
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& dir = fuzzfiles::WorkDir("swde20_fuzz_readcfg");
    fuzzfiles::WriteParts(dir,
                          fuzzfiles::SplitInput(std::string_view(reinterpret_cast<const char*>(data), size)));
    CFileSWDE20IniRead cfg;
    cfg.SetIniFName("swde.ini");
    CString zr;
    COrvError err = cfg.ReadCfg(dir.c_str(), (dir + "alt/").c_str(), "id.ini", zr);
    if (err.GetCode() == 0)
        CheckTables(cfg);
    else if (err.GetMessage().IsEmpty())
        std::abort();
    return 0;
}

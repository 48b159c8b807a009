// Finding and loading the GIS module: beside the tool in the build tree, in the library directory of an
// installation. The module is loaded once and stays loaded, as GDAL's drivers expect.
#include "GisModule.h"

#include <cstring>
#include <filesystem>
#include <mutex>

#ifndef SWDE20_GIS_LINKED
#include <dlfcn.h>
#endif

namespace {

#ifndef SWDE20_GIS_LINKED
// The directory of the running tool.
std::filesystem::path ToolDirectory() {
    std::error_code ec;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : self.parent_path();
}

const SwdeGisModule* Load(std::string& problem) {
    std::filesystem::path dir = ToolDirectory();
    std::string tried;
    for (const std::filesystem::path& path :
         {dir / SWDE20_GIS_MODULE_FILE, dir / SWDE20_GIS_MODULE_DIR / SWDE20_GIS_MODULE_FILE}) {
        std::error_code ec;
        if (!std::filesystem::exists(path, ec)) {
            tried += (tried.empty() ? "" : ", ") + path.lexically_normal().string();
            continue;
        }
        void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            const char* why = dlerror();
            problem = "cannot load the GIS reader " + path.string() + ": " + (why ? why : "no reason given");
            return nullptr;
        }
        auto entry = reinterpret_cast<const SwdeGisModule* (*)()>(dlsym(handle, "SwdeGisModuleEntry"));
        const SwdeGisModule* module = entry ? entry() : nullptr;
        if (!module || std::strcmp(module->version, SWDE20_VERSION) != 0) {
            problem =
                "the GIS reader " + path.string() + " is not the one of this swde-export " SWDE20_VERSION;
            return nullptr;
        }
        return module;
    }
    problem = "the GIS reader of this swde-export is missing (looked for " + tried + ")";
    return nullptr;
}
#else
const SwdeGisModule* Load(std::string&) {
    return SwdeGisModuleEntry();
}
#endif

} // namespace

const SwdeGisModule* GisModule(std::string& problem) {
    static std::string loadProblem;
    static const SwdeGisModule* module = Load(loadProblem);
    if (!module)
        problem = loadProblem;
    return module;
}

// The choice of the JSON kernel. A kernel's code may be run only where simdjson finds its implementation
// supported by the processor and the system (the registers of AVX-512 saved by the system, say).
#include "JsonKernels.h"

#include <simdjson.h>

extern const CJsonKernel kJsonKernelBaseline;
#ifdef SWDE20_JSON_KERNEL_HASWELL
extern const CJsonKernel kJsonKernelHaswell;
#endif
#ifdef SWDE20_JSON_KERNEL_ICELAKE
extern const CJsonKernel kJsonKernelIcelake;
#endif

#if defined(SWDE20_JSON_KERNEL_HASWELL) || defined(SWDE20_JSON_KERNEL_ICELAKE)
namespace {

const CJsonKernel* IfSupported(const CJsonKernel& kernel) {
    const simdjson::implementation* implementation =
        simdjson::get_available_implementations()[kernel.simdjson];
    return implementation && implementation->supported_by_runtime_system() ? &kernel : nullptr;
}

} // namespace
#endif

const CJsonKernel* JsonKernelOf(JsonKernelId id) {
    switch (id) {
    case JsonKernelId::Baseline:
        return &kJsonKernelBaseline;
    case JsonKernelId::Haswell:
#ifdef SWDE20_JSON_KERNEL_HASWELL
        return IfSupported(kJsonKernelHaswell);
#else
        return nullptr;
#endif
    case JsonKernelId::Icelake:
#ifdef SWDE20_JSON_KERNEL_ICELAKE
        return IfSupported(kJsonKernelIcelake);
#else
        return nullptr;
#endif
    }
    return nullptr;
}

const CJsonKernel& JsonBestKernel() {
    static const CJsonKernel* const best = [] {
        for (JsonKernelId id : {JsonKernelId::Icelake, JsonKernelId::Haswell}) {
            if (const CJsonKernel* kernel = JsonKernelOf(id))
                return kernel;
        }
        return &kJsonKernelBaseline;
    }();
    return *best;
}

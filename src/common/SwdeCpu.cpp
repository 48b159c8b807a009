// The processor's features, through the compiler's builtin where it has one, else through CPUID.
#include "common/SwdeCpu.h"

#if defined(SWDE20_X86_64) && defined(_MSC_VER) && !defined(__clang__)
#include <intrin.h>
#endif

namespace swde20 {

namespace {

#if defined(SWDE20_X86_64) && defined(_MSC_VER) && !defined(__clang__)
struct CpuFeatures {
    bool sse41 = false, pclmul = false, avx2 = false, vpclmulqdq = false;
};

// The 256-bit features count only where the system saves the YMM registers (OSXSAVE, and XCR0 with the
// SSE and AVX state), as GCC's builtin checks too.
CpuFeatures ReadCpuFeatures() {
    CpuFeatures f;
    int info[4];
    __cpuid(info, 0);
    const int maxLeaf = info[0];
    __cpuid(info, 1);
    const unsigned ecx1 = static_cast<unsigned>(info[2]);
    f.sse41 = (ecx1 >> 19) & 1u;
    f.pclmul = (ecx1 >> 1) & 1u;
    const bool ymmSaved = ((ecx1 >> 27) & 1u) && ((ecx1 >> 28) & 1u) && (_xgetbv(0) & 6u) == 6u;
    if (maxLeaf >= 7 && ymmSaved) {
        __cpuidex(info, 7, 0);
        f.avx2 = (static_cast<unsigned>(info[1]) >> 5) & 1u;
        f.vpclmulqdq = (static_cast<unsigned>(info[2]) >> 10) & 1u;
    }
    return f;
}

bool Has(SwdeCpuFeature feature) {
    static const CpuFeatures f = ReadCpuFeatures();
    switch (feature) {
    case SwdeCpuFeature::Sse41:
        return f.sse41;
    case SwdeCpuFeature::Pclmul:
        return f.pclmul;
    case SwdeCpuFeature::Avx2:
        return f.avx2;
    case SwdeCpuFeature::Vpclmulqdq:
        return f.vpclmulqdq;
    }
    return false;
}
#elif defined(SWDE20_X86_64)
bool Has(SwdeCpuFeature feature) {
    switch (feature) {
    case SwdeCpuFeature::Sse41:
        return __builtin_cpu_supports("sse4.1");
    case SwdeCpuFeature::Pclmul:
        return __builtin_cpu_supports("pclmul");
    case SwdeCpuFeature::Avx2:
        return __builtin_cpu_supports("avx2");
    case SwdeCpuFeature::Vpclmulqdq:
        return __builtin_cpu_supports("vpclmulqdq");
    }
    return false;
}
#else
bool Has(SwdeCpuFeature) {
    return false;
}
#endif

} // namespace

bool SwdeCpuHas(SwdeCpuFeature feature) {
    return Has(feature);
}

} // namespace swde20

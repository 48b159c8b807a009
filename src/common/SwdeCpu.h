// The vector instructions the processor and the system offer, for the tiers of the checksum and of the
// text pass, and the compilers' ways of compiling a function for them. MSVC names no target: it
// compiles any intrinsic in any function and defines _M_X64, never __SSE2__.
#pragma once

#if (defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))) ||                                    \
    (defined(_M_X64) && !defined(_M_ARM64EC))
#define SWDE20_X86_64 1
#include <immintrin.h>
#endif

#if defined(_MSC_VER) && !defined(__clang__)
#define SWDE20_TARGET(features)
#define SWDE20_ALWAYS_INLINE __forceinline
#else
#define SWDE20_TARGET(features) __attribute__((target(features)))
#define SWDE20_ALWAYS_INLINE __attribute__((always_inline)) inline
#endif

namespace swde20 {

enum class SwdeCpuFeature { Sse41, Pclmul, Avx2, Vpclmulqdq };

/// True when the processor has `feature` and the system saves the registers it uses; false on every
/// processor but x86-64.
bool SwdeCpuHas(SwdeCpuFeature feature);

} // namespace swde20

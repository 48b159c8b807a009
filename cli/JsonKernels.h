// The JSON kernels of the JSON Lines reader. simdjson's On-Demand front end parses with the
// implementation its code was compiled for, which for a build for the baseline x86-64 processor is its
// portable fallback; so the code that parses an object (JsonKernel.cpp) is compiled once for the baseline
// and, on x86-64, again for the instruction sets of simdjson's haswell (AVX2) and icelake (AVX-512)
// implementations, and the reader takes the best kernel the processor runs, as simdjson itself judges it.
#pragma once

#include "swde20/CSwdeObject.h"
#include "swde20/legacy.h"

#include <cstddef>
#include <string>
#include <string_view>

/// Bytes a kernel may read past the end of a text.
constexpr size_t kJsonPadding = 64;

/// One kernel: a parser of its own and the parse of one object with it.
struct CJsonKernel {
    const char* name;     ///< "baseline", "haswell", "icelake"
    const char* simdjson; ///< the simdjson implementation it was compiled with
    void* (*makeParser)();
    void (*freeParser)(void* parser);
    /// Frees the parser's buffers when they have grown beyond `budget` bytes.
    void (*trimParser)(void* parser, size_t budget);
    /// Fills `object` (reset first) from `json`, followed by `padding` readable bytes; false with `error`
    /// on a problem. Counts the transliterated texts in `*transliterated`, or transliterates none (null).
    bool (*parse)(void* parser, std::string_view json, size_t padding, CSwdeObject& object,
                  std::string& error, int* transliterated);
};

enum class JsonKernelId { Baseline, Haswell, Icelake };

/// The kernel `id`, or null when this build does not have it or the processor does not run it.
const CJsonKernel* JsonKernelOf(JsonKernelId id);
/// The best kernel the processor runs.
const CJsonKernel& JsonBestKernel();

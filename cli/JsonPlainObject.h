// One pass over the bytes of a JSON object line of the usual shape, before the JSON kernels: the members
// the exporter knows, each given once; strings without escapes; numbers as JSON spells them. A line of
// any other shape, valid or not, makes the pass give up, and the kernel parses the line again, which also
// words every problem. The pass therefore accepts only what a kernel accepts, and fills the object as the
// kernel does.
#pragma once

#include "swde20/CSwdeObject.h"
#include "swde20/legacy.h"

#include <string_view>

/// Fills `object` (reset first) from `json`, which is followed by at least kJsonPadding bytes of zeros.
/// False when the line is not of the usual shape; `object` then holds what was read of it. Counts the
/// texts given their ASCII forms in `*transliterated`, or transliterates none (null), as a kernel does.
bool JsonParsePlainObject(std::string_view json, CSwdeObject& object, int* transliterated);

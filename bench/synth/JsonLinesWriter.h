// The JSON Lines form of an object, as swde-export reads it: one object per line, texts in UTF-8.
#pragma once

#include "swde20/CSwdeObject.h"
#include "swde20/legacy.h"

#include <string>

namespace swdesynth {

/// Appends `object` (texts in Windows-1250) as one JSON line with its line end to `out`.
void AppendJsonLine(const CSwdeObject& object, std::string& out);

} // namespace swdesynth

// Definitions and object types collected from the exported records for the SP and ST sections.
#pragma once

#include "sections/LayerSections.h"

#include "swde20/COrvArray.h"
#include "swde20/COrvString.h"

#include <cstdint>

namespace swde20 {

/// Kinds of a collected definition.
enum SwdeSPKind { kSPRelation = 1, kSPAttribute = 2 };

/// One attribute or relation definition used by a record.
struct CSwdeSPInfo {
    int32_t kind = 0;
    COrvString name;
    int32_t type = 0; // attribute type code for attributes; not used for relations
};

/// One object type of the ST section.
struct CSwdeSTInfo {
    int32_t appTypeNum = 0;
    int32_t baseType = 0;
    COrvArray<COrvString> attrNames;
    COrvArray<COrvString> relNames;
};

} // namespace swde20

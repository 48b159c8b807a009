// Attribute values computed before an object is exported: identifiers built with CFileSWDE20::BuildIDD and
// land-use values derived with CFileSWDE20::GetUtilAttrib, from inputs that the attribute's configured
// parameters name. Built on the exporter's public interface only, so any host or tool can call it.
#pragma once

#include "swde20/COrvError.h"
#include "swde20/SwdeApi.h"

namespace swde20 {

class CFileSWDE20;
class CSwdeObject;
struct CSwgCodeConv;

/// True for the creation methods whose value is computed here: identifiers (102 to 106, 116, 119) and
/// land-use values (111 to 115, 117).
SWDE20_API bool SwdeIsValueMethod(int method);

/// Fills or overwrites, in configuration order, every attribute of `object` whose method in `codeConv` is
/// a value method, as text. Each of param1 to param5 is empty (the empty text), "=TEXT" or "=\"TEXT\""
/// (the literal TEXT), or the name of a text or number attribute of the object. The land-use cache is
/// cleared first. The first error ends the work; an error about an input names the attribute.
SWDE20_API COrvError SwdeApplyValueMethods(CFileSWDE20& exporter, const CSwgCodeConv& codeConv,
                                           CSwdeObject& object);

} // namespace swde20

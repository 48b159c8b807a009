// Included by every header of report/: a layer of the library uses only the layers it links, so a target
// below this one that includes one of its headers fails to build.
#pragma once

#if defined(SWDE20_BUILDING) && !defined(SWDE20_LAYER_REPORT)
#error "report/ lies above the layer that includes it"
#endif

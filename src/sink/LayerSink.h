// Included by every header of sink/: a layer of the library uses only the layers it links, so a target
// below this one that includes one of its headers fails to build.
#pragma once

#if defined(SWDE20_BUILDING) && !defined(SWDE20_LAYER_SINK)
#error "sink/ lies above the layer that includes it"
#endif

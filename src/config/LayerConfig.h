// Included by every header of config/: a layer of the library uses only the layers it links, so a target
// below this one that includes one of its headers fails to build.
#pragma once

#if defined(SWDE20_BUILDING) && !defined(SWDE20_LAYER_CONFIG)
#error "config/ lies above the layer that includes it"
#endif

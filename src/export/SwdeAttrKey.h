// SwdeAttrKey: an attribute name of up to sixteen bytes as two zero-padded words, so the record writer
// compares names of the object and of its conversion without reading their fields again.
#pragma once

#include <cstddef>
#include <cstdint>

struct SwdeAttrKey {
    uint64_t low = 0;
    uint64_t high = 0;
    size_t length = 0; // 0: the name is empty or longer than sixteen bytes
};

// Point and arc line texts of the geometry writers.
#include "geometry/SwdeGeometryText.h"

#include <cmath>
#include <cstring>

namespace {
size_t Put(char* buf, size_t at, const char* text) {
    size_t len = std::strlen(text);
    std::memcpy(buf + at, text, len + 1);
    return at + len;
}
} // namespace

size_t SwdeFormatPointLine(const CSwdeOutVertex& vertex, char* buf) {
    // x and y are written as they are, the null value included (the record writer refuses points whose x
    // or y is not finite); only z may stay empty, as it does when it is not finite either.
    size_t n = Put(buf, 0, "  P, G,");
    n += SwdeFormatG15(vertex.pos.x, buf + n);
    n = Put(buf, n, ",");
    n += SwdeFormatG15(vertex.pos.y, buf + n);
    n = Put(buf, n, ",");
    if (std::isfinite(vertex.pos.z) && !SwdeIsNoValue(vertex.pos.z))
        n += SwdeFormatG15(vertex.pos.z, buf + n);
    return Put(buf, n, ";\n");
}

size_t SwdeFormatArcLine(const CSwdeOutVertex& vertex, char* buf) {
    const char* word = nullptr;
    if (vertex.segType == kSegSmallArc)
        word = "  OAM, ";
    else if (vertex.segType == kSegLargeArc)
        word = "  OAD, ";
    if (!word) {
        buf[0] = '\0';
        return 0;
    }
    size_t n = Put(buf, 0, word);
    n += SwdeFormatG15(vertex.arcRadius, buf + n);
    return Put(buf, n, ";\n");
}

// Point and arc line texts of the geometry writers.
#include "records/SwdeGeometryText.h"

#include <cmath>
#include <cstring>

namespace swde20 {

namespace {
// Literal texts with their terminating zero, copied as blocks of known size.
template <size_t N> size_t Put(char* buf, size_t at, const char (&text)[N]) {
    std::memcpy(buf + at, text, N);
    return at + N - 1;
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
    size_t n = 0;
    if (vertex.segType == kSegSmallArc) {
        n = Put(buf, 0, "  OAM, ");
    } else if (vertex.segType == kSegLargeArc) {
        n = Put(buf, 0, "  OAD, ");
    } else {
        buf[0] = '\0';
        return 0;
    }
    n += SwdeFormatG15(vertex.arcRadius, buf + n);
    return Put(buf, n, ";\n");
}

} // namespace swde20

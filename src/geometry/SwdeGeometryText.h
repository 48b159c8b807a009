// The text of the geometry lines that carry numbers: the point line and the arc line. They are the
// hottest lines of an export, so they are built with SwdeFormatG15, which writes exactly what "%.15lg"
// writes, instead of going through printf.
#pragma once

#include "common/SwdeNumFormat.h"
#include "geometry/CSwdeOutVertex.h"

#include <cstddef>

/// Room for a point line or an arc line with its terminating zero.
constexpr size_t kSwdeGeomLineBuf = 3 * kSwdeNumBuf + 16;

/// "  P, G,x,y,z;\n" with an empty z when it is the null value; returns the length.
size_t SwdeFormatPointLine(const CSwdeOutVertex& vertex, char* buf);
/// "  OAM, r;\n" or "  OAD, r;\n" for an arc vertex; 0 (nothing) for a straight one.
size_t SwdeFormatArcLine(const CSwdeOutVertex& vertex, char* buf);

// CSwdeOutVertex: one prepared vertex of a line or area geometry, ready to be written.
#pragma once

#include "common/COrvTypes.h"
#include "common/SwdeText.h"

#include <cstdint>

/// Segment types of a prepared vertex.
enum SwdeSegType { kSegStraight = 1, kSegSmallArc = 2, kSegLargeArc = 3 };
/// Prepared-vertex flags: the vertex begins a line or an outer contour ("K,+"), or an inner one ("K,-").
constexpr uint32_t kOutBeginsOuter = 1;
constexpr uint32_t kOutBeginsInner = 2;

struct CSwdeOutVertex {
    char pointId[33] = {0};
    COrvPoint3 pos;
    int16_t kind = 0;
    int32_t segType = kSegStraight;
    double arcRadius = 0;
    uint32_t flags = 0;
};

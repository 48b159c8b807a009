// CSwdeOutVertex: one prepared vertex of a line or area geometry, ready to be written.
#pragma once

#include "records/LayerRecords.h"

#include "common/SwdeText.h"
#include "swde20/COrvTypes.h"
#include "swde20/CSwdeObject.h"

#include <cstdint>
#include <cstring>

namespace swde20 {

/// Segment types of a prepared vertex: the segment that starts at it is straight, an arc of less than
/// half a turn ("OAM") or an arc of half a turn or more ("OAD").
enum SwdeSegType { kSegStraight = 1, kSegSmallArc = 2, kSegLargeArc = 3 };
/// Prepared-vertex flags: the vertex begins a line or an outer contour ("K,+"), or an inner one ("K,-").
constexpr uint32_t kOutBeginsOuter = 1;
constexpr uint32_t kOutBeginsInner = 2;

/// A vertex as the geometry writers take it: the input vertex's identifier, coordinates and kind, with
/// the segment that starts at it and the contour it begins.
struct CSwdeOutVertex {
    CSwdeOutVertex() = default;
    /// The prepared form of `vertex`; its identifier is copied bounded to the field.
    CSwdeOutVertex(const CSwdeVertex& vertex, int32_t segType_, double arcRadius_, uint32_t flags_)
        : pos(vertex.pos), kind(vertex.kind), segType(segType_), arcRadius(arcRadius_), flags(flags_) {
        // The bounded copy of the field in one block: a full field keeps its first 32 bytes.
        static_assert(sizeof pointId == sizeof vertex.pointId, "point identifiers of one width");
        std::memcpy(pointId, vertex.pointId, sizeof pointId - 1);
        pointId[sizeof pointId - 1] = '\0';
    }

    char pointId[33] = {0};
    COrvPoint3 pos;
    int16_t kind = 0;
    int32_t segType = kSegStraight;
    double arcRadius = 0; // signed radius, for the arc types only
    uint32_t flags = 0;
};

} // namespace swde20

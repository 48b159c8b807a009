// The host object model: one object handed to the exporter is a fixed general part followed by its
// vertices, attribute values and relations. Text fields are fixed-width Windows-1250 arrays that the
// library reads as zero-terminated texts, never past their width.
#pragma once

#include "swde20/COrvArray.h"
#include "swde20/COrvTypes.h"
#include "swde20/SwdeApi.h"

#include <cstdint>

namespace swde20 {

/// Vertex flag: an arc runs from this vertex through the next one to the one after.
constexpr int16_t kVertexArcStart = 0x0008;
/// Vertex flag: this vertex begins an outer contour.
constexpr int16_t kVertexOuterContour = 0x0100;
/// Vertex flag: this vertex begins an inner contour.
constexpr int16_t kVertexInnerContour = 0x0200;

/// One point of an object's geometry.
struct CSwdeVertex {
    char pointId[33] = {0};
    COrvPoint3 pos;
    int16_t kind = 0;
    int16_t flags = 0;
};

/// Attribute value kinds.
enum SwdeValueKind { kValueText = 1, kValueNumber = 3, kValueDate = 4 };

/// One attribute value of an object.
struct CSwdeAttr {
    char name[33] = {0};
    int32_t valueKind = 0; // 1 text, 3 number, 4 date; any other value writes an empty value
    char text[256] = {0};
    int32_t hostData = 0;
    double number = 0;
    COrvDateTime date;
    bool hostFlag = true;
};

/// One relation of an object to another object.
struct CSwdeRel {
    char name[33] = {0};
    char globalId1[33] = {0};
    char globalId2[33] = {0};
    char localId[33] = {0}; // when not empty the relation is written as a local reference
};

/// The general part of a host object.
class SWDE20_API CSwdeGenObject {
public:
    CSwdeGenObject();
    CSwdeGenObject(const CSwdeGenObject&) = default;
    CSwdeGenObject& operator=(const CSwdeGenObject& other);

    char appCode[16];
    char ident[64];
    char ident2[33];
    bool headerFlag;
    uint32_t hostData1[4];
    bool hostFlag1;
    uint32_t hostData2[4];
    bool hostFlag2;
};

/// One object handed to the exporter: the general part, then geometry, attribute values and relations.
class SWDE20_API CSwdeObject : public CSwdeGenObject {
public:
    CSwdeObject();
    CSwdeObject(const CSwdeObject& other);
    CSwdeObject& operator=(const CSwdeObject& other);
    ~CSwdeObject();

    COrvArray<CSwdeVertex> vertices;
    COrvArray<CSwdeAttr> attrs;
    COrvArray<CSwdeRel> rels;
};

} // namespace swde20

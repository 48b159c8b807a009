// Construction and copying of the host object model.
#include "swde20/CSwdeObject.h"

#include "common/SwdeText.h"

#include <cstring>

namespace swde20 {

CSwdeGenObject::CSwdeGenObject()
    : appCode{}, ident{}, ident2{}, headerFlag(false), hostFlag1(true), hostFlag2(true) {
    // hostData1 and hostData2 belong to the host and are left as they are; zero them so that copies of a
    // default object compare equal and no uninitialised bytes are read.
    std::memset(hostData1, 0, sizeof hostData1);
    std::memset(hostData2, 0, sizeof hostData2);
}

CSwdeGenObject& CSwdeGenObject::operator=(const CSwdeGenObject& other) {
    if (this == &other)
        return *this;
    std::memcpy(appCode, other.appCode, sizeof appCode);
    std::memcpy(ident, other.ident, sizeof ident);
    SwdeCopyField(ident2, SwdeField(other.ident2));
    headerFlag = other.headerFlag;
    std::memcpy(hostData1, other.hostData1, sizeof hostData1);
    hostFlag1 = other.hostFlag1;
    std::memcpy(hostData2, other.hostData2, sizeof hostData2);
    hostFlag2 = other.hostFlag2;
    return *this;
}

CSwdeObject::CSwdeObject() {
    // Room for 100 elements each, as hosts fill objects of that size without reallocation.
    vertices.Reserve(100);
    attrs.Reserve(100);
    rels.Reserve(100);
}

CSwdeObject::CSwdeObject(const CSwdeObject& other)
    : CSwdeGenObject(other), vertices(other.vertices), attrs(other.attrs), rels(other.rels) {}

CSwdeObject& CSwdeObject::operator=(const CSwdeObject& other) {
    if (this == &other)
        return *this;
    CSwdeGenObject::operator=(other);
    vertices = other.vertices;
    attrs = other.attrs;
    rels = other.rels;
    return *this;
}

CSwdeObject::~CSwdeObject() = default;

} // namespace swde20

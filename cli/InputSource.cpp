// What every input source shares.
#include "InputSource.h"

#include <cstring>
#include <vector>

// The texts are cleared whole: the copy of the defaults stops at their terminators, and what a line left
// past them would stay in the fields of the objects after it.
void ResetSwdeObject(CSwdeObject& object) {
    static_cast<CSwdeGenObject&>(object) = CSwdeGenObject();
    std::memset(object.appCode, 0, sizeof object.appCode);
    std::memset(object.ident, 0, sizeof object.ident);
    std::memset(object.ident2, 0, sizeof object.ident2);
    object.vertices.RemoveAll();
    object.attrs.RemoveAll();
    object.rels.RemoveAll();
}

size_t SwdeObjectBytes(const CSwdeObject& object) {
    return object.vertices.Vector().size() * sizeof(CSwdeVertex) +
           object.attrs.Vector().size() * sizeof(CSwdeAttr) + object.rels.Vector().size() * sizeof(CSwdeRel);
}

size_t SwdeObjectCapacity(const CSwdeObject& object) {
    return object.vertices.Vector().capacity() * sizeof(CSwdeVertex) +
           object.attrs.Vector().capacity() * sizeof(CSwdeAttr) +
           object.rels.Vector().capacity() * sizeof(CSwdeRel);
}

void TrimSwdeObject(CSwdeObject& object, size_t budget) {
    if (SwdeObjectCapacity(object) <= budget)
        return;
    std::vector<CSwdeVertex>().swap(object.vertices.Vector());
    std::vector<CSwdeAttr>().swap(object.attrs.Vector());
    std::vector<CSwdeRel>().swap(object.rels.Vector());
}

void HandOverSwdeObject(CSwdeObject& from, CSwdeObject& to) {
    static_cast<CSwdeGenObject&>(to) = from;
    to.vertices.Vector().swap(from.vertices.Vector());
    to.attrs.Vector().swap(from.attrs.Vector());
    to.rels.Vector().swap(from.rels.Vector());
}

// What every input source shares.
#include "InputSource.h"

void ResetSwdeObject(CSwdeObject& object) {
    static_cast<CSwdeGenObject&>(object) = CSwdeGenObject();
    object.vertices.RemoveAll();
    object.attrs.RemoveAll();
    object.rels.RemoveAll();
}

void HandOverSwdeObject(CSwdeObject& from, CSwdeObject& to) {
    static_cast<CSwdeGenObject&>(to) = from;
    to.vertices.Vector().swap(from.vertices.Vector());
    to.attrs.Vector().swap(from.attrs.Vector());
    to.rels.Vector().swap(from.rels.Vector());
}

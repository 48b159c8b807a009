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

namespace {
inline void Prefetch(const void* at) {
#if defined(__GNUC__) || defined(__clang__)
    __builtin_prefetch(at);
#else
    (void)at;
#endif
}
} // namespace

void PrefetchSwdeObject(const CSwdeObject& object) {
    Prefetch(&object);
    for (const CSwdeAttr& attr : object.attrs) {
        Prefetch(attr.name); // the name, the kind and the start of the text
        Prefetch(attr.text + 24);
        Prefetch(&attr.number);
    }
    for (const CSwdeVertex& vertex : object.vertices)
        Prefetch(&vertex.pos);
    for (const CSwdeRel& rel : object.rels) {
        Prefetch(rel.name);
        Prefetch(rel.localId);
    }
}

// What every input source shares.
#include "InputSource.h"

void ResetSwdeObject(CSwdeObject& object) {
    static_cast<CSwdeGenObject&>(object) = CSwdeGenObject();
    object.vertices.RemoveAll();
    object.attrs.RemoveAll();
    object.rels.RemoveAll();
}

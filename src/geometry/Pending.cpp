// Placeholders until line and area geometry are built: preparing a geometry fails with a clear error.
#include "export/CFileSWDE20.h"

static COrvError NotBuilt() {
    return COrvError("geometry writer not built yet", nullptr, 1, false);
}

COrvError CFileSWDE20::PrepareLineGeometry(COrvArray<CSwdeVertex>&, COrvArray<CSwdeOutVertex>&) {
    return ORV_ERR(NotBuilt());
}

COrvError CFileSWDE20::WriteLineGeometry(COrvArray<CSwdeOutVertex>&) {
    return ORV_ERR(NotBuilt());
}

COrvError CFileSWDE20::WritePntRef(const CSwdeOutVertex&) {
    return ORV_ERR(NotBuilt());
}

COrvError CFileSWDE20::PrepareAreaGeometry(COrvArray<CSwdeVertex>&, COrvArray<CSwdeOutVertex>&) {
    return ORV_ERR(NotBuilt());
}

COrvError CFileSWDE20::WriteAreaGeometry(COrvArray<CSwdeOutVertex>&) {
    return ORV_ERR(NotBuilt());
}

// Placeholder until the record writer is built: every object is refused with a clear error.
#include "export/CFileSWDE20.h"

COrvError CFileSWDE20::Export(CSwdeObject&) {
    return ORV_ERR(COrvError("record writer not built yet", nullptr, 1, false));
}

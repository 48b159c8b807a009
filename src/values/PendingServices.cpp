// Placeholders until the land-use synthesis and the identifier builder are built.
#include "export/CFileSWDE20.h"

// Gives both value services one shared error to return; the output text is not touched, so a
// caller has to look at the returned error before using that text.
static COrvError NotBuilt() {
    return COrvError("value services not built yet", nullptr, 1, false);
}

COrvError CFileSWDE20::GetUtilAttrib(const CString&, int, CString&, const CString&, const char*, int,
                                     const CString&, const char*, int, const CString&, const char*, int) {
    return ORV_ERR(NotBuilt());
}

COrvError CFileSWDE20::BuildIDD(int, const char*, const char*, const char*, const char*, const char*,
                                const char*, CString&) {
    return ORV_ERR(NotBuilt());
}

// Placeholders until dictionary translation is built: lookups fail with a clear error.
#include "export/CFileSWDE20.h"

// Answers each dictionary and date lookup below with one and the same error. The parameters are
// left unnamed, so the caller's texts and flags keep the values they had. Internal linkage keeps
// this helper apart from its namesake in PendingServices.cpp.
static COrvError NotBuilt() {
    return COrvError("dictionary translation not built yet", nullptr, 1, false);
}

COrvError CFileSWDE20::GetDictMultiVal(const CString&, const CString&, int, const char*, const char*,
                                       CString&, bool&, bool*) {
    return ORV_ERR(NotBuilt());
}

COrvError CFileSWDE20::GetDictVal(const CString&, const CString&, int, const char*, CString&, bool&, bool*) {
    return ORV_ERR(NotBuilt());
}

COrvError CFileSWDE20::GetReverseDictFldContent(int, const CString&, const CString&, bool&, bool*, CString*,
                                                CString*, CString*) {
    return ORV_ERR(NotBuilt());
}

COrvError CFileSWDE20::GetDateVal(const CSwgAttrConv&, const COrvDateTime&, CString&) {
    return ORV_ERR(NotBuilt());
}

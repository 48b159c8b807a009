// Placeholders until the configuration reader is built: reading fails with a clear error.
#include "export/CFileSWDE20.h"

static COrvError NotBuilt() {
    return COrvError("configuration reader not built yet", nullptr, 1, false);
}

COrvError CFileSWDE20IniRead::ReadCfg(const CString&, const CString&, const CString&, CString&) {
    return ORV_ERR(NotBuilt());
}

COrvError CFileSWDE20IniRead::ReadAppNum(const CString&, const CString&, CString&) {
    return ORV_ERR(NotBuilt());
}

COrvError CFileSWDE20::ReadCfg(const CString& sysDir, const CString& altDir, const CString& idFile) {
    COrvError err = CFileSWDE20IniRead::ReadCfg(sysDir, altDir, idFile, snZR);
    return ORV_ERR(err);
}

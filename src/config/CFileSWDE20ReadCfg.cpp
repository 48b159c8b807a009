// The exporter's entry to the configuration reader: the identification number file may replace snZR.
#include "export/CFileSWDE20.h"

COrvError CFileSWDE20::ReadCfg(const CString& sysDir, const CString& altDir, const CString& idFile) {
    COrvError err = CFileSWDE20IniRead::ReadCfg(sysDir, altDir, idFile, snZR);
    return ORV_ERR(err);
}

// Placeholders until the SN, SP and ST writers are built. The collectors keep nothing and the writers
// write nothing; the assembled file then holds no header sections.
#include "export/CFileSWDE20.h"

COrvError CFileSWDE20::WriteSNSection(const CString&, const CString&) {
    return COrvError();
}

COrvError CFileSWDE20::StoreSPInfo(COrvArray<CSwdeSPInfo>&) {
    return COrvError();
}

COrvError CFileSWDE20::StoreSTInfo(COrvArray<CSwdeSPInfo>&, const CSwgCodeConv&) {
    return COrvError();
}

COrvError CFileSWDE20::WriteSPSection() {
    return COrvError();
}

COrvError CFileSWDE20::WriteSTSection() {
    return COrvError();
}

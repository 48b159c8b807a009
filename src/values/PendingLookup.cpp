// Placeholders until the code lookup is built.
#include "export/CFileSWDE20.h"

COrvError CFileSWDE20::GetCodeConvByAppType(const char*, int& convIndex) {
    convIndex = -1;
    return COrvError();
}

COrvError CFileSWDE20::GetBaseType(const CSwgCodeConv&, CString&) {
    return COrvError();
}

char* CFileSWDE20::GetCodeName(const COrvId&) {
    static char empty[1] = {0};
    return empty;
}

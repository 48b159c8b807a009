// Placeholder until the application-type cache of the ST collector is built.
#include "export/CFileSWDE20.h"

int CFileSWDE20::CacheGetAppTypeNum(const CString&) {
    return -1;
}

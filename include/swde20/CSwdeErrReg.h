// CSwdeErrReg: one entry of the error register, which lets each distinct message through once.
#pragma once

#include <cstdint>

namespace swde20 {

struct CSwdeErrReg {
    int32_t code = 0;
    char objCode[33] = {0};
    char item[33] = {0};
};

} // namespace swde20

// CSwdeCodeName: an identifier and its short code name (a table the host may fill).
#pragma once

#include "common/COrvTypes.h"

struct CSwdeCodeName {
    COrvId id;
    char name[8] = {0};
};

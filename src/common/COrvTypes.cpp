// Keyword table searches.
#include "swde20/COrvTypes.h"

#include <cstring>

namespace swde20 {

// Searches keyword tables from the front by text or by value, so the first of equal entries wins,
// and returns its index or -1. A null text is searched as an empty word.
int16_t COrvToken::FindStr(const COrvToken* table, int count, const char* text) {
    const char* word = text ? text : "";
    for (int i = 0; i < count; ++i) {
        if (std::strcmp(table[i].text, word) == 0)
            return static_cast<int16_t>(i);
    }
    return -1;
}

int16_t COrvToken::FindVal(const COrvToken* table, int count, int value) {
    for (int i = 0; i < count; ++i) {
        if (table[i].value == value)
            return static_cast<int16_t>(i);
    }
    return -1;
}

} // namespace swde20

// COrvError construction and source positions.
#include "common/COrvError.h"

#include <cstring>

COrvError::COrvError(const COrvString& message_, const char* detail_, int code_, bool warning)
    : kind(warning ? 1 : 0), code(code_), message(message_), detail(detail_) {}

COrvError& COrvError::SetErrFileAndLine(const char* sourceFile, int sourceLine) {
    // Keep the first position: an error passed up through several callers names where it arose.
    if (line != 0 || code == 0)
        return *this;
    const char* base = sourceFile ? sourceFile : "";
    for (const char* p = base; *p; ++p) {
        if (*p == '/' || *p == '\\')
            base = p + 1;
    }
    file = base;
    line = sourceLine;
    return *this;
}

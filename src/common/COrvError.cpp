// COrvError construction and source positions.
#include "swde20/COrvError.h"

#include <cstring>

namespace swde20 {

// Keeps an error's two texts in one heap block, allocated only when the message or the detail
// holds something, so an error with a code alone needs no block and the getters answer with a
// shared empty string. CopyTexts clones the block and DeleteTexts frees one.
struct COrvError::Texts {
    COrvString message;
    COrvString detail;
};

COrvError::COrvError(const COrvString& message_, const char* detail_, int code_, bool warning)
    : kind(warning ? 1 : 0), code(code_) {
    if (!message_.IsEmpty() || (detail_ && *detail_))
        texts = new Texts{message_, COrvString(detail_)};
}

COrvError::Texts* COrvError::CopyTexts(const Texts& texts) {
    return new Texts(texts);
}

void COrvError::DeleteTexts(Texts* texts) {
    delete texts;
}

namespace {
const COrvString& EmptyText() {
    static const COrvString empty;
    return empty;
}
} // namespace

const COrvString& COrvError::GetMessage() const {
    return texts ? texts->message : EmptyText();
}

const COrvString& COrvError::GetDetail() const {
    return texts ? texts->detail : EmptyText();
}

void COrvError::RecordPosition(const char* sourceFile, int sourceLine) {
    const char* base = sourceFile ? sourceFile : "";
    // Each slash or backslash moves the start past it, so "src/common/a.cpp" leaves "a.cpp"; a
    // null path gives an empty name.
    for (const char* p = base; *p; ++p) {
        if (*p == '/' || *p == '\\')
            base = p + 1;
    }
    file = base;
    line = sourceLine;
}

} // namespace swde20

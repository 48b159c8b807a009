// COrvString: formatting, trimming, case and the field tokenizers.
#include "swde20/COrvString.h"

#include "common/SwdeText.h"
#include "swde20/SwdeMessages.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace swde20 {

// Wraps a std::string with printf-style formatting, trimming, upper-casing and a tokenizer. StrTok
// and StrTokQuot share NextField, which keeps its place in the string object itself: the first
// call for a string must pass first = true, and later calls continue from there until one returns
// false.
COrvString::COrvString(MsgNo id) : str(SwdeMessage(id.id).std()) {}

int COrvString::Compare(const char* other) const {
    return std::strcmp(str.c_str(), other ? other : "");
}

int COrvString::CompareNoCase(const char* other) const {
    return SwdeCompareNoCase(str, SwdeView(other));
}

void COrvString::Format(const char* pattern, ...) {
    va_list args;
    va_start(args, pattern);
    // The first vsnprintf uses up args, so the second pass that long texts need works on this
    // copy.
    va_list again;
    va_copy(again, args);
    char small[256];
    int n = std::vsnprintf(small, sizeof small, pattern, args);
    va_end(args);
    if (n < 0) {
        str.clear();
    } else if (static_cast<size_t>(n) < sizeof small) {
        str.assign(small, static_cast<size_t>(n));
    } else {
        // A text of 255 characters still fits in small with its terminator; from 256 on, the
        // string is sized to n and the pattern is formatted again.
        str.resize(static_cast<size_t>(n));
        std::vsnprintf(&str[0], static_cast<size_t>(n) + 1, pattern, again);
    }
    va_end(again);
}

static bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

void COrvString::TrimLeft() {
    size_t i = 0;
    while (i < str.size() && IsBlank(str[i]))
        ++i;
    str.erase(0, i);
}

void COrvString::TrimRight() {
    size_t n = str.size();
    while (n > 0 && IsBlank(str[n - 1]))
        --n;
    str.resize(n);
}

void COrvString::Trim() {
    TrimRight();
    TrimLeft();
}

void COrvString::MakeUpper() {
    for (char& c : str)
        c = SwdeUpperCp1250(c);
}

bool COrvString::StrTok(char separator, COrvString& field, bool first, bool skipLeading, char quote) {
    (void)skipLeading;
    (void)quote;
    return NextField(separator, field, first, false);
}

bool COrvString::StrTokQuot(char separator, COrvString& field, bool first, bool skipLeading, char quote) {
    (void)skipLeading;
    (void)quote;
    return NextField(separator, field, first, true);
}

// Fields are trimmed of blanks and tabs, so "A=G5NRO, ZN" reads the type "ZN". An empty string holds no
// field; "a," holds two ("a" and an empty one).
bool COrvString::NextField(char separator, COrvString& field, bool first, bool quoted) {
    if (first) {
        tokPos = 0;
        tokDone = str.empty();
    }
    if (tokDone)
        return false;
    std::string out;
    size_t i = tokPos;
    bool inQuotes = false;
    for (; i < str.size(); ++i) {
        char c = str[i];
        if (quoted && c == '"') {
            // Quotes are dropped and only switch the separator off, so "a,b",c gives a,b and then
            // c.
            inQuotes = !inQuotes;
            continue;
        }
        if (c == separator && !inQuotes)
            break;
        out += c;
    }
    // With "a," the first call stops at index 1 and sets tokPos to 2; the second finds nothing
    // left, sets tokDone and still returns an empty field.
    if (i >= str.size()) {
        tokDone = true;
    } else {
        tokPos = i + 1;
    }
    field = COrvString(std::move(out));
    field.Trim();
    return true;
}

} // namespace swde20

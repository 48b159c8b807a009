// COrvString: the string value of the library (text is Windows-1250 bytes), a thin layer over
// std::string with the operations the exporter and the configuration reader call. COrvString is the same
// type.
#pragma once

#include "swde20/SwdeApi.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace swde20 {

/// A message number of the module's message table; a COrvString built from one holds that message.
struct MsgNo {
    int id;
};

/// String value in the host's 8-bit code page.
class SWDE20_API COrvString {
public:
    COrvString() = default;
    COrvString(const char* text) : str(text ? text : "") {}
    COrvString(const char* text, size_t length) : str(text ? std::string(text, length) : std::string()) {}
    COrvString(std::string text) : str(std::move(text)) {}
    COrvString(std::string_view text) : str(text) {}
    /// Loads message `id` of the message table (Windows-1250 bytes).
    explicit COrvString(MsgNo id);

    operator const char*() const { return str.c_str(); }
    const char* c_str() const { return str.c_str(); }
    const std::string& std() const { return str; }
    std::string& std() { return str; }
    std::string_view view() const { return str; }

    bool IsEmpty() const { return str.empty(); }
    int GetLength() const { return static_cast<int>(str.size()); }
    size_t size() const { return str.size(); }
    void Empty() { str.clear(); }

    /// Case-sensitive comparison: <0, 0, >0 as strcmp.
    int Compare(const char* other) const;
    /// Comparison ignoring ASCII case.
    int CompareNoCase(const char* other) const;

    COrvString& operator=(const char* text) {
        str = text ? text : "";
        return *this;
    }
    COrvString& operator+=(const char* text) {
        str += text ? text : "";
        return *this;
    }
    COrvString& operator+=(const COrvString& other) {
        str += other.str;
        return *this;
    }
    COrvString& operator+=(char c) {
        str += c;
        return *this;
    }
    friend COrvString operator+(const COrvString& a, const COrvString& b) {
        return COrvString(a.str + b.str);
    }
    friend COrvString operator+(const COrvString& a, const char* b) {
        return COrvString(a.str + (b ? b : ""));
    }
    friend bool operator==(const COrvString& a, const COrvString& b) { return a.str == b.str; }
    friend bool operator!=(const COrvString& a, const COrvString& b) { return a.str != b.str; }

    /// printf-style formatting (our own patterns only); never truncates.
    void Format(const char* pattern, ...)
#if defined(__GNUC__)
        __attribute__((format(printf, 2, 3)))
#endif
        ;

    /// Removes blanks, tabs and line ends at both ends.
    void Trim();
    void TrimLeft();
    void TrimRight();
    /// Converts ASCII and Windows-1250 letters to upper case.
    void MakeUpper();
    /// The first `count` characters (or all of them).
    COrvString Left(size_t count) const {
        return COrvString(str.substr(0, count));
    }

    /// Splits at `separator`: with `first` set the first field, then one field per call. An empty field
    /// between two separators is returned as an empty text with result true; false when no field is left.
    bool StrTok(char separator, COrvString& field, bool first, bool skipLeading = true, char quote = '\0');
    /// As StrTok, but a field enclosed in double quotes may hold the separator; the quotes are removed.
    bool StrTokQuot(char separator, COrvString& field, bool first, bool skipLeading = true,
                    char quote = '\0');

private:
    bool NextField(char separator, COrvString& field, bool first, bool quoted);

    std::string str;
    size_t tokPos = 0;   // position of the next field for StrTok/StrTokQuot
    bool tokDone = true; // no field left
};

} // namespace swde20

// COrvError: the result of every operation of the library. Errors are values, never exceptions; the
// ORV_ERR macro records the source position where an error is raised or passed on.
#pragma once

#include "swde20/COrvString.h"
#include "swde20/SwdeApi.h"

namespace swde20 {

/// What an error means for the run, so a host can react without comparing texts.
enum class SwdeErrorCategory {
    None,          ///< no error, or one raised outside the exporter's operations
    Configuration, ///< the configuration cannot be read or used; nothing is written
    Object,        ///< the object was rejected; the export goes on with the next one
    Write,         ///< a file could not be opened, written or closed; the output is closed
    Usage,         ///< an operation called out of order
};

// <windows.h> makes GetMessage a macro for GetMessageA or GetMessageW: the class keeps the name from it,
// and gives the two forms a host's call may become, so a host links whatever the order of its includes.
#pragma push_macro("GetMessage")
#undef GetMessage

/// Result of an operation: code 0 means success; every test for an error reads only the code. Every
/// successful call of the library returns one, so a result without texts holds none: it is made, moved,
/// copied and destroyed without touching a string.
class SWDE20_NODISCARD_API COrvError {
public:
    COrvError() = default;
    /// An error from a message, an optional detail (may be null), a code and the warning flag.
    COrvError(const COrvString& message, const char* detail, int code, bool warning);
    COrvError(const COrvError& other)
        : kind(other.kind), code(other.code), category(other.category), file(other.file), line(other.line),
          texts(other.texts ? CopyTexts(*other.texts) : nullptr) {}
    COrvError(COrvError&& other) noexcept
        : kind(other.kind), code(other.code), category(other.category), file(other.file), line(other.line),
          texts(other.texts) {
        other.texts = nullptr;
    }
    COrvError& operator=(const COrvError& other) {
        if (this != &other)
            *this = COrvError(other);
        return *this;
    }
    COrvError& operator=(COrvError&& other) noexcept {
        if (this != &other) {
            if (texts)
                DeleteTexts(texts);
            kind = other.kind, code = other.code, category = other.category;
            file = other.file, line = other.line;
            texts = other.texts;
            other.texts = nullptr;
        }
        return *this;
    }
    ~COrvError() {
        if (texts)
            DeleteTexts(texts);
    }

    int GetCode() const { return code; }
    bool IsWarning() const { return kind == 1; }
    /// True when the code is not 0 and the error is not a warning: the error ends the work.
    bool IsFatal() const { return code != 0 && !IsWarning(); }
    const COrvString& GetMessage() const;
    const COrvString& GetDetail() const;
    const char* GetFile() const { return file; }
    int GetLine() const { return line; }
    SwdeErrorCategory GetCategory() const { return category; }

    /// Gives an error its category unless it has one already (a success has none); returns the error.
    COrvError& SetCategory(SwdeErrorCategory what) {
        if (code != 0 && category == SwdeErrorCategory::None)
            category = what;
        return *this;
    }

    /// Records where the error arose (the file's base name) and returns the error. The first position is
    /// kept: an error passed up through several callers names where it arose; a success has none.
    COrvError& SetErrFileAndLine(const char* sourceFile, int sourceLine) {
        if (line == 0 && code != 0)
            RecordPosition(sourceFile, sourceLine);
        return *this;
    }
#if defined(_WIN32)
    const COrvString& GetMessageA() const {
        return GetMessage();
    }
    const COrvString& GetMessageW() const {
        return GetMessage();
    }
#endif

private:
    struct Texts;
    static Texts* CopyTexts(const Texts& texts);
    static void DeleteTexts(Texts* texts);
    void RecordPosition(const char* sourceFile, int sourceLine);

    int kind = 0;
    int code = 0;
    SwdeErrorCategory category = SwdeErrorCategory::None;
    const char* file = "";
    int line = 0;
    Texts* texts = nullptr; // null while message and detail are empty
};
#pragma pop_macro("GetMessage")

/// Applies SetErrFileAndLine with the current source position.
#define ORV_ERR(error) ((error).SetErrFileAndLine(__FILE__, __LINE__))

} // namespace swde20

// COrvError: the result of every operation of the library. Errors are values, never exceptions; the
// ORV_ERR macro records the source position where an error is raised or passed on.
#pragma once

#include "common/COrvString.h"
#include "common/SwdeApi.h"

/// Result of an operation: code 0 means success; every test for an error reads only the code.
class SWDE20_NODISCARD_API COrvError {
public:
    /// No error. User-provided, so that `COrvError()` runs the member initialisers alone instead of
    /// zero-filling the whole object first: every successful call of the library returns one.
    COrvError() {}
    /// An error from a message, an optional detail (may be null), a code and the warning flag.
    COrvError(const COrvString& message, const char* detail, int code, bool warning);

    int GetCode() const { return code; }
    bool IsWarning() const { return kind == 1; }
    /// True when the code is not 0 and the error is not a warning: the error ends the work.
    bool IsFatal() const { return code != 0 && !IsWarning(); }
    const COrvString& GetMessage() const { return message; }
    const COrvString& GetDetail() const { return detail; }
    const char* GetFile() const { return file; }
    int GetLine() const { return line; }

    /// Records where the error arose (the file's base name) and returns the error.
    COrvError& SetErrFileAndLine(const char* sourceFile, int sourceLine);

private:
    int kind = 0;
    int code = 0;
    COrvString message;
    COrvString detail;
    const char* file = "";
    int line = 0;
};

/// Applies SetErrFileAndLine with the current source position.
#define ORV_ERR(error) ((error).SetErrFileAndLine(__FILE__, __LINE__))

// CSwdeReport: the report file of an export run, its banner, the two ways of printing a message and the
// error register that lets each distinct message through once.
#pragma once

#include "report/LayerReport.h"

#include "report/CSwdeErrRegIndex.h"
#include "swde20/COrvArray.h"
#include "swde20/COrvError.h"
#include "swde20/COrvString.h"
#include "swde20/COrvTypes.h"
#include "swde20/CSwdeErrReg.h"
#include "swde20/CSwdeFileIO.h"

#include <cstdio>
#include <string>

namespace swde20 {

class CSwdeReport {
public:
    CSwdeReport(CSwdeFileIO& io, const COrvString& path);
    /// Closes the report when it is still open, reporting nothing.
    ~CSwdeReport();
    CSwdeReport(const CSwdeReport&) = delete;
    CSwdeReport& operator=(const CSwdeReport&) = delete;

    /// Opens the file for appending (message 3001 when it cannot be); an empty path opens nothing.
    COrvError Open();
    /// Closes the file (message 3002 when the close fails); a report that is not open is success.
    COrvError Close();
    /// True while the report is open: after Open, until Close or a failed write to it.
    bool IsOpen() const { return file != nullptr; }
    /// Writes the dated banner; a failed write closes the report and gives message 3006.
    COrvError PrintHead(const COrvDateTime& now);

    /// Prints an error object under its caption, once per code and keys (compared over 32 characters;
    /// null keys match any).
    void PrintError(const COrvError& error, const char* objCode, const char* item, bool warning);
    /// Prints a ready text, trimmed in place, once per code and keys (compared over 33 characters).
    void PrintText(COrvString& text, int code, const char* objCode, const char* item, bool newLine);
    /// True when PrintText would print nothing for this code and these keys, so a caller can spare
    /// formatting a message that the register holds back.
    bool IsTextSuppressed(int code, const char* objCode, const char* item) const;
    /// The messages printed so far, one entry per distinct code and keys.
    const COrvArray<CSwdeErrReg>& Register() const { return reg; }

private:
    bool Registers(int code, const char* objCode, const char* item, size_t keyChars);
    void Write(const std::string& text);

    CSwdeFileIO& io;
    COrvString path;
    FILE* file = nullptr;
    COrvArray<CSwdeErrReg> reg;
    CSwdeErrRegIndex index;
};

} // namespace swde20

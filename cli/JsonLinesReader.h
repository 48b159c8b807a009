// The input of swde-export: JSON Lines, one host object per line, with the object model's field names as
// member names. CJsonObjectParser turns one JSON text into a CSwdeObject; CJsonLinesReader streams a file
// line by line through it, so memory does not grow with the number of objects.
#pragma once

#include "InputSource.h"
#include "export/CSwdeObject.h"

#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>

/// Parses the JSON text of one object into a host object. Strict: unknown or repeated members, wrong
/// types, out-of-range integers, and texts that do not fit their fields in Windows-1250 are errors.
class CJsonObjectParser {
public:
    CJsonObjectParser();
    ~CJsonObjectParser();
    CJsonObjectParser(const CJsonObjectParser&) = delete;
    CJsonObjectParser& operator=(const CJsonObjectParser&) = delete;

    /// Fills `object` (reset first) from `json`. The parser pads `json` in place (it may reallocate).
    /// On failure returns false; `error` names the member and the problem.
    bool Parse(std::string& json, CSwdeObject& object, std::string& error);

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

/// Reads objects from a JSON Lines stream. Blank lines are skipped; a UTF-8 byte order mark at the start
/// and CR LF line ends are accepted. Error: the line is not a valid object; ReadError: the stream failed.
class CJsonLinesReader : public CInputSource {
public:
    /// Lines longer than this are errors (the rest of such a line is skipped, never held in memory).
    static constexpr size_t kDefaultMaxLine = 64u << 20;

    /// `displayName` is the file name used in messages.
    CJsonLinesReader(std::FILE* stream, std::string displayName, size_t maxLine = kDefaultMaxLine);

    Status Next(CSwdeObject& object) override;
    /// 1-based number of the line last read.
    long LineNumber() const { return lineNumber; }
    /// "<file>:<line>"; Message() after Error or ReadError is "<file>:<line>: <problem>".
    std::string Where() const override;
    std::string PositionKey() const override { return std::to_string(lineNumber); }
    const char* UnitName() const override { return "line"; }
    /// With the stream's size known (SetSize), the share of its bytes read so far.
    double Fraction() const override;
    /// The size of the stream in bytes, when it is a file of known size.
    void SetSize(long long bytes) { size = bytes; }

private:
    enum class LineResult { Line, TooLong, End, Failed };
    LineResult ReadLine();
    bool Refill();
    Status Fail(const std::string& problem);

    std::FILE* stream;
    std::string displayName;
    size_t maxLine;
    std::string buffer; // bytes read from the stream, from `bufferPos` on not yet consumed
    size_t bufferPos = 0;
    bool eof = false;
    int readErrno = 0;
    std::string line;
    long lineNumber = 0;
    long long bytesRead = 0;
    long long size = -1;
    CJsonObjectParser parser;
};

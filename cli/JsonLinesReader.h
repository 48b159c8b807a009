// The input of swde-export: JSON Lines, one host object per line, with the object model's field names as
// member names. CJsonObjectParser turns one JSON text into a CSwdeObject; CJsonLinesReader streams a file
// line by line through it, so memory does not grow with the number of objects.
#pragma once

#include "InputSource.h"
#include "swde20/CSwdeObject.h"
#include "swde20/legacy.h"

#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

/// Parses the JSON text of one object into a host object. Strict: unknown or repeated members, wrong
/// types, out-of-range integers, and texts that do not fit their fields in Windows-1250 are errors.
struct CJsonKernel;

class CJsonObjectParser {
public:
    /// A parser on the best JSON kernel the processor runs.
    CJsonObjectParser();
    /// A parser on `kernel` (JsonKernels.h), which the processor must run.
    explicit CJsonObjectParser(const CJsonKernel& kernel);
    ~CJsonObjectParser();
    CJsonObjectParser(const CJsonObjectParser&) = delete;
    CJsonObjectParser& operator=(const CJsonObjectParser&) = delete;

    /// Bytes the parser may read past the end of a text.
    static constexpr size_t kPadding = 64;

    /// Fills `object` (reset first) from `json`. The parser pads `json` in place (it may reallocate).
    /// On failure returns false; `error` names the member and the problem.
    bool Parse(std::string& json, CSwdeObject& object, std::string& error);
    /// Parse for a text followed by at least kPadding readable bytes of zeros.
    bool ParsePadded(std::string_view json, CSwdeObject& object, std::string& error);

    /// Lines of the usual shape are read by one pass over their bytes before the kernel (JsonPlainObject.h);
    /// off, every line takes the kernel's way, against which the pass is tested.
    void SetPlainPass(bool on);
    /// Texts holding characters the SWDE file cannot hold are given their ASCII forms where they have one
    /// (ToolTextToCp1250), instead of refusing the object.
    void SetTransliterate(bool on);
    bool Transliterates() const;
    /// The texts of the last object parsed that were given their ASCII forms.
    int Transliterated() const;
    /// Frees the parser's buffers when they have grown beyond `budget` bytes (for a long line).
    void Trim(size_t budget);
    /// The name of the JSON kernel it parses with.
    const char* KernelName() const;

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

    /// What NextLine found.
    enum class LineKind {
        Text,    ///< a line that is not blank
        TooLong, ///< a line longer than the limit; ProblemOf() describes it
        Failed,  ///< the stream failed; ProblemOf() describes it
        End,     ///< no more lines
    };
    /// The reading half of Next: skips blank lines and appends the next line's text (without its line
    /// end) to `text`. LineNumber() and Fraction() then describe that line.
    LineKind NextLine(std::string& text);
    /// The problem of a TooLong or Failed line, as Message() would give it after Next.
    std::string ProblemOf(LineKind kind) const;
    /// "<where>: <problem>" for the line `number`, as Message() gives it.
    std::string MessageAt(long number, const std::string& problem) const;
    /// Where(), for the line `number`.
    std::string WhereAt(long number) const;
    /// The bytes of the stream read so far and its size (negative when not known).
    long long BytesRead() const { return bytesRead; }
    long long Size() const { return size; }
    /// The share `bytes` is of `size`, as Fraction() gives it.
    static double FractionOf(long long bytes, long long size);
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
    /// The parser of the reader's lines (and the model of the parsers that read them on other threads).
    CJsonObjectParser& Parser() { return parser; }

private:
    enum class LineResult { Line, TooLong, End, Failed };
    LineResult ReadLine(std::string& text);
    bool Refill();

    std::FILE* stream;
    std::string displayName;
    size_t maxLine;
    std::string buffer; // bytes read from the stream, from `bufferPos` on not yet consumed
    size_t bufferPos = 0;
    bool eof = false;
    bool waitsForInput = false; ///< a pipe or a terminal, read as its bytes come
    bool failed = false;        ///< a read of such a stream failed
    int readErrno = 0;
    std::string line;
    long lineNumber = 0;
    long long bytesRead = 0;
    long long size = -1;
    CJsonObjectParser parser;
};

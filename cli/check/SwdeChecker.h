// The reader behind swde-check: validates an SWDE 2.0 file line by line (header line, order of the
// sections, syntax of every line, declarations in SP and ST, checksum) and counts its records by object
// type. It shares no code with the library's writer, so it can judge what the writer produces.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

/// Kinds of problems; each has one message text (SwdeCheckMessageText) and a fixed severity.
enum class SwdeCheckCode {
    BadHeader,
    ControlChar,
    NonIsoByte,
    Syntax,
    UnknownLine,
    LineOutsideSection,
    MissingSection,
    SectionStartMissing,
    SectionOrder,
    SectionNotClosed,
    TypeNotClosed,
    RecordNotClosed,
    UnexpectedEnd,
    UnknownAttrType,
    DuplicateDecl,
    DuplicateType,
    UndeclaredAttr,
    UndeclaredRel,
    AttrNotListed,
    RelNotListed,
    UnknownObjectType,
    BaseMismatch,
    GeometryNotAllowed,
    GeometryOrder,
    RecordOrder,
    FewPoints,
    NoGeometry,
    EmptyId,
    ValueType,
    LongCode,
    LongValue,
    MissingChecksum,
    BadChecksum,
    TextAfterChecksum,
    Count
};

/// The message pattern of a problem kind, English, with %1, %2, ... for its arguments.
const char* SwdeCheckMessageText(SwdeCheckCode code);
/// True for the kinds that make a file invalid; the others are warnings.
bool SwdeCheckIsError(SwdeCheckCode code);
/// Text of an ISO-8859-2 field for display: UTF-8, control bytes as \xNN, cut to `maxChars` characters.
std::string SwdeCheckDisplay(std::string_view iso, size_t maxChars = 60);
/// Folds ASCII and ISO-8859-2 letters to upper case, so codes compare as the writer's upper-casing sees them.
std::string SwdeCheckFoldCase(std::string_view iso);

/// One problem found: its kind, the 1-based line it was found on and its formatted UTF-8 text.
struct SwdeCheckProblem {
    SwdeCheckCode code = SwdeCheckCode::Count;
    size_t line = 0;
    std::string text;
    bool IsError() const { return SwdeCheckIsError(code); }
};

/// Records of one object type: the type as the file spells it (UTF-8), its base type and the count.
struct SwdeTypeCount {
    std::string type;
    std::string base;
    size_t records = 0;
};

/// Validates one SWDE 2.0 file fed to it line by line.
class CSwdeChecker {
public:
    /// Keeps the first `keepLimit` errors and the first `keepLimit` warnings (0: all); all are counted.
    explicit CSwdeChecker(size_t keepLimit = 0);
    ~CSwdeChecker();
    CSwdeChecker(const CSwdeChecker&) = delete;
    CSwdeChecker& operator=(const CSwdeChecker&) = delete;

    /// Checks the next line, given without its LF; CR bytes in it are ignored.
    void CheckLine(std::string_view line);
    /// Ends the input and reports what the file lacks at its end. Call once, after the last line.
    void Finish();

    bool IsValid() const { return ErrorCount() == 0; }
    size_t ErrorCount() const;
    size_t WarningCount() const;
    /// The problems kept, in the order found.
    const std::vector<SwdeCheckProblem>& Problems() const;
    size_t LineCount() const;
    size_t RecordCount() const;
    /// Records by base type, in the order RD, RP, RL, RO.
    std::array<size_t, 4> BaseCounts() const;
    /// Records by object type, in the order of each type's first record.
    std::vector<SwdeTypeCount> TypeCounts() const;
    /// True when a well-formed checksum line was read; then StatedChecksum() holds its number.
    bool HasChecksum() const;
    uint32_t StatedChecksum() const;
    /// The checksum of what was read from the header line up to the comma of "SWDEXC,".
    uint32_t ComputedChecksum() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

/// Feeds every line of `in` to the checker and finishes it. Returns false on a read error.
bool SwdeCheckStream(std::istream& in, CSwdeChecker& checker);

/// How a report is printed: only errors when `quiet`, the file's name before every line.
struct SwdeReportOptions {
    std::string fileName;
    bool quiet = false;
};

/// The report of a finished check: the problems kept, a note of those not shown, and, unless quiet, the
/// verdict and the counts of records by base type and by object type.
std::string SwdeCheckReport(const CSwdeChecker& checker, const SwdeReportOptions& options);

// The checks of swde-check over the items the reader hands on: declarations in SP and ST, the records'
// types, attributes, relations and values, identifiers and relation targets across the file, and the
// shape of every contour. Findings go to a sink as they are found; nothing of them is kept.
#pragma once

#include "reader/SwdeReader.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

/// Kinds of findings beyond the reader's; each has a stable name, a severity and one message text.
enum class SwdeCheckCode {
    DuplicateDecl,
    DuplicateType,
    UndeclaredAttr,
    UndeclaredRel,
    AttrNotListed,
    RelNotListed,
    UnknownObjectType,
    BaseMismatch,
    FewPoints,
    NoGeometry,
    EmptyId,
    ValueType,
    LongCode,
    LongValue,
    DuplicateIdent,
    MissingTarget,
    EmptyGlobalRef,
    FewDistinctPoints,
    SelfIntersection,
    InnerOutside,
    OuterOverlap,
    RepeatedVertex,
    OutOfRange,
    Count
};
const SwdeCodeInfo& SwdeCheckCodeInfo(SwdeCheckCode code);

/// One finding: its stable code name, severity, 1-based line and UTF-8 text.
struct SwdeFinding {
    const char* code = "";
    bool error = false;
    size_t line = 0;
    std::string text;
};
using SwdeFindingSink = std::function<void(const SwdeFinding&)>;

/// Records of one object type: the type as the file spells it (UTF-8), its base type and the count.
struct SwdeTypeCount {
    std::string type;
    std::string base;
    size_t records = 0;
};

/// What to check beyond the syntax, sections, declarations and the checksum.
struct SwdeCheckOptions {
    bool identifiers = true; // duplicate identifiers, relation targets
    bool geometry = true;    // contours, repeated vertices, coordinate ranges
};

/// Whether this build checks the shapes of contours (self-intersection, holes, overlaps): it needs GEOS.
bool SwdeCheckHasShapeChecks();

/// Checks one SWDE 2.0 file.
class CSwdeChecker {
public:
    explicit CSwdeChecker(SwdeFindingSink sink, SwdeCheckOptions options = {});
    ~CSwdeChecker();
    CSwdeChecker(const CSwdeChecker&) = delete;
    CSwdeChecker& operator=(const CSwdeChecker&) = delete;

    /// Reads the whole input and checks it. Returns false on a read error. Call once.
    bool Check(CSwdeLineSource source);

    bool IsValid() const { return ErrorCount() == 0; }
    size_t ErrorCount() const;
    size_t WarningCount() const;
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

/// Checks the lines of `in`. Returns false on a read error.
bool SwdeCheckStream(std::istream& in, CSwdeChecker& checker);

// CSwdeReader: one pass over an SWDE 2.0 file that hands on its parts one at a time: the items of SN, the
// declarations of SP, the object types of ST and each record of SO with its geometry, attributes and
// relations. It judges the syntax and the order of sections, records and geometry lines and verifies the
// checksum; what the parts mean to each other (declarations, identifiers, shapes) is for its callers.
// Memory is bounded by the longest line and the largest record, whatever the size of the file.
#pragma once

#include "SwdeLineSource.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

/// Problems the reader finds; each has a stable name, a fixed severity and a message pattern.
enum class SwdeReadCode {
    BadHeader,
    ControlChar,
    NonIsoByte,
    LoneCr,
    CrLineEnds,
    LineTooLong,
    MergedLines,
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
    GeometryNotAllowed,
    GeometryOrder,
    RecordOrder,
    MissingChecksum,
    BadChecksum,
    TextAfterChecksum,
    Count
};

struct SwdeCodeInfo {
    const char* name; // stable, for tools and scripts: "bad-checksum"
    bool error;
    const char* text; // English, with %1, %2, ... for the arguments
};
const SwdeCodeInfo& SwdeReadCodeInfo(SwdeReadCode code);

/// A problem found while reading: its kind, its line and its arguments (text from the file, ISO-8859-2).
struct SwdeReadProblem {
    SwdeReadCode code = SwdeReadCode::Count;
    size_t line = 0;
    std::vector<std::string> args;
};

/// Text of an ISO-8859-2 field for display: UTF-8, control bytes as \xNN, cut to `maxChars` characters.
std::string SwdeDisplayText(std::string_view iso, size_t maxChars = 60);
/// Folds ASCII and ISO-8859-2 letters to upper case: codes compare as writers' upper-casing sees them.
std::string SwdeFoldCase(std::string_view iso);
/// Replaces %1 to %9 by the arguments; a placeholder without an argument stays as it is.
std::string SwdeFormatMessage(const char* pattern, const std::vector<std::string>& args);

enum class SwdeBase { RD, RP, RL, RO };
const char* SwdeBaseName(SwdeBase base);

/// Attribute type words in the order of this table; kSwdeUnknownType for any other word.
enum SwdeTypeWord {
    kSwdeWordZN,
    kSwdeWordFL,
    kSwdeWordNO,
    kSwdeWordUL,
    kSwdeWordLN,
    kSwdeWordDN,
    kSwdeWordHR,
    kSwdeWordDH,
    kSwdeWordSL
};
constexpr int kSwdeUnknownType = -1;
const char* SwdeAttrTypeName(int type);

/// An "NS" (standard) or "NU" (user) item of SN.
struct SwdeSnItem {
    bool user = false;
    std::string name, value;
    size_t line = 0;
};

/// A "B" (attribute, with its type) or "W" (relation) line of SP.
struct SwdeDecl {
    bool relation = false;
    std::string name;
    int type = kSwdeUnknownType;
    size_t line = 0;
};

struct SwdeNamedLine {
    std::string name;
    size_t line = 0;
};

/// An object type of ST: its "TD" line and its "TP" and "WR" lines.
struct SwdeTypeDef {
    std::string name;
    int base = -1; // a SwdeBase, or -1 when the word is unknown
    size_t line = 0;
    std::vector<SwdeNamedLine> attrs, rels;
};

/// A point line. A missing coordinate (allowed in point records) is NaN.
struct SwdePoint {
    double x = 0, y = 0, z = 0;
    bool hasZ = false;
    size_t line = 0;
};

enum class SwdeArc { None, Minor, Major }; // "OAM": less than half a turn; "OAD": half a turn or more

/// A point of a line or contour and the segment from it to the next point (of a contour: to its first
/// point after the last). A positive radius turns right (clockwise as seen on the map), a negative left.
struct SwdeVertex {
    SwdePoint point;
    SwdeArc arc = SwdeArc::None;
    double radius = 0;
};

enum class SwdeGroupKind { Line, Outer, Inner };

/// One "GL;" ... "GX;" group: a line, or a contour ("K,+;" outer, "K,-;" inner).
struct SwdeGroup {
    SwdeGroupKind kind = SwdeGroupKind::Line;
    size_t line = 0;
    std::vector<SwdeVertex> vertices;
};

struct SwdeAttrValue {
    std::string name, value; // the value as it runs to the end of its line, blanks kept
    size_t line = 0;
};

/// A "WL" (local: `id1` is the target's identifier) or "WG" (global: `id1` and `id2`) line.
struct SwdeRelation {
    bool global = false;
    std::string name, id1, id2;
    size_t line = 0;
};

/// A record of SO. Parts that a malformed line could not give are left out; `wellFormed` tells whether
/// the header line was.
struct SwdeRecord {
    SwdeBase base = SwdeBase::RD;
    std::string type, ident, ident2, state;
    bool wellFormed = false;
    size_t line = 0;
    uint64_t offset = 0;
    bool closed = false; // by "X;" (or "XC,n;")
    bool hasPoint = false;
    SwdePoint point; // of a point record: its first point line
    std::vector<SwdeGroup> groups;
    std::vector<SwdeAttrValue> attrs;
    std::vector<SwdeRelation> rels;
};

class CSwdeReader {
public:
    enum class Item { SnItem, Decl, TypeDef, Record, End };
    using ProblemSink = std::function<void(const SwdeReadProblem&)>;

    /// Problems go to `sink` as they are found, in the order of the lines. Without a sink the reader only
    /// hands on the items (to read records again after a first pass): it computes no checksum and does
    /// not look for control characters, non-ISO bytes or lines run together.
    CSwdeReader(CSwdeLineSource source, ProblemSink sink);
    ~CSwdeReader();
    CSwdeReader(const CSwdeReader&) = delete;
    CSwdeReader& operator=(const CSwdeReader&) = delete;

    /// Reads up to the next complete item; End after the last one. The item stays valid until the next
    /// call.
    Item Next();
    const SwdeSnItem& SnItem() const;
    const SwdeDecl& Decl() const;
    const SwdeTypeDef& TypeDef() const;
    const SwdeRecord& Record() const;

    /// Goes on reading at the record whose first line starts at `offset` and is numbered `line` (as a
    /// record read before gave them): the next item is that record, then the records after it. For
    /// reading records again after a first pass; the checksum no longer covers the file then.
    bool SeekRecord(uint64_t offset, size_t line);

    /// Whether the section (0 SN, 1 SP, 2 ST, 3 SO) has been met so far.
    bool SectionSeen(int section) const;
    size_t LineCount() const;
    bool ReadFailed() const;
    /// True when a well-formed checksum line was read; then StatedChecksum() holds its number.
    bool HasChecksum() const;
    uint32_t StatedChecksum() const;
    /// The checksum of what was read from the header line up to the comma of "SWDEXC," (all of it when
    /// there is no checksum line).
    uint32_t ComputedChecksum() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

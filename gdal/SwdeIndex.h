// CSwdeIndex: the first pass over an SWDE file. It gathers what the header sections declare, the
// attributes and relations each object type's records use and the types their values have, the shapes
// of their geometry, and where each record lies, so that a layer per object type can be offered before
// its features are read, and its records read again in any order. Memory grows by one entry per record.
#pragma once

#include "OgrSwdeGeometry.h"
#include "SwdeReader.h"
#include "SwdeValues.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

/// An attribute of an object type: as SP declares it and as its values turned out.
struct SwdeAttrPlan {
    std::string name;                         ///< as the file spells it (ISO-8859-2)
    std::string key;                          ///< folded to upper case, as codes compare
    int typeWord = kSwdeUnknownType;          ///< its SP type; unknown when SP does not declare it
    SwdeFieldKind kind = SwdeFieldKind::Text; ///< the field it becomes: text when a value misfits its type
    size_t misfitLine = 0;                    ///< the first value that is not of its type; 0 none
};

/// A relation of an object type and the kinds of its lines.
struct SwdeRelPlan {
    std::string name, key;
    bool local = false;  ///< "WL" lines seen
    bool global = false; ///< "WG" lines seen
};

/// Where a record begins.
struct SwdeRecordRef {
    uint64_t offset = 0;
    size_t line = 0;
};

/// An object type: its ST definition (or its records, when ST lacks it), with every attribute and
/// relation its records use, in the order of ST and then of first use.
struct SwdeTypePlan {
    std::string name, key;
    SwdeBase base = SwdeBase::RD;
    bool declared = false; ///< by a "TD" line of ST
    std::vector<SwdeAttrPlan> attrs;
    std::vector<SwdeRelPlan> rels;
    std::vector<SwdeRecordRef> records;
    SwdeShapeSummary shape;

    /// The attribute or relation named `code`, looked for at `hint` first (records of one type list their
    /// lines in one order), else by its spelling, else ignoring case; -1 when the type has none.
    int FindAttr(std::string_view code, size_t hint) const;
    int FindRel(std::string_view code, size_t hint) const;

    /// Where each name and each folded name stands in `attrs` and `rels`.
    struct Names {
        std::unordered_map<std::string, int> byName, byKey;
    };
    Names attrNames, relNames;
};

/// The attributes (and the relations) of one object type that become fields; further ones are left out
/// with a note, as no GIS format takes a table that wide.
constexpr size_t kSwdeMaxFields = 10000;

class CSwdeIndex {
public:
    /// A finding of the pass: the reader's problems and the index's own notes, in the order of the lines.
    struct Note {
        SwdeReadCode code = SwdeReadCode::Count; ///< the reader's problem; Count for a note of the index
        size_t line = 0;
        std::string text; ///< English, UTF-8
    };
    using NoteSink = std::function<void(const Note&)>;

    /// Reads the whole of `source`. False when the input could not be read.
    bool Build(CSwdeLineSource source, const NoteSink& notes);

    const std::vector<SwdeSnItem>& SnItems() const { return snItems; }
    const std::vector<SwdeTypePlan>& Types() const { return types; }
    /// The type a record belongs to, as the pass assigned it; -1 for a record without a usable type.
    int TypeOf(const SwdeRecord& record) const;

    bool HasChecksum() const { return hasChecksum; }
    uint32_t StatedChecksum() const { return stated; }
    uint32_t ComputedChecksum() const { return computed; }

private:
    void Declare(const SwdeDecl& decl);
    void DefineType(const SwdeTypeDef& def);
    int AddType(std::string_view name, SwdeBase base, bool declared, size_t line);
    void AddRecord(const SwdeRecord& record);
    void AddAttrs(SwdeTypePlan& type, const SwdeRecord& record);
    void AddRels(SwdeTypePlan& type, const SwdeRecord& record);
    int AddAttr(SwdeTypePlan& type, std::string_view name, size_t line, bool declared);
    int AddRel(SwdeTypePlan& type, std::string_view name, size_t line, bool declared);
    bool TooMany(const SwdeTypePlan& type, size_t count, size_t line);
    void Finish();
    void Tell(size_t line, std::string text);

    NoteSink sink;
    std::vector<SwdeSnItem> snItems;
    std::unordered_map<std::string, int> attrTypes; ///< SP's attribute types by folded name
    std::vector<SwdeTypePlan> types;
    std::unordered_map<std::string, int> typeByKey;
    mutable int lastType = -1; ///< records come in runs of one type
    std::vector<char> seen;    ///< per attribute of the record's type: given by the record so far
    std::unordered_set<std::string> tooManyTold;
    bool hasChecksum = false;
    uint32_t stated = 0, computed = 0;
};

// CSwdeCfgReader: one pass of the configuration reader over a loaded and merged INI buffer. It walks
// the sections, turns their keys into the records of the configuration tables, and at the end sorts the
// object conversions and merges the attribute tables into them.
#pragma once

#include "config/LayerConfig.h"

#include "swde20/CFileSWDE20IniRead.h"
#include "swde20/COrvError.h"
#include "swde20/COrvString.h"
#include "swde20/SwdeConfigRecords.h"

#include <vector>

namespace swde20 {

class COrvIniFileBuff;
class CSwdeValueFields;

/// Reads the sections of `ini` into the tables of `config`; errors name the file and line of the key.
class CSwdeCfgReader {
public:
    /// `configPath` is the path of the last copy merged, named when an object's origin is unknown.
    CSwdeCfgReader(CFileSWDE20IniRead& config, COrvIniFileBuff& ini, const COrvString& configPath);

    /// Reads every section, then sorts the objects and merges their attribute tables. The first error
    /// ends the reading; the tables keep what was appended before it.
    COrvError ReadSections();

private:
    using KeyReader = COrvError (CSwdeCfgReader::*)();

    /// Where a key was read: the file it came from and its 1-based line.
    struct SourcePos {
        COrvString file;
        int line = 0;
    };

    KeyReader FindKeyReader(const COrvString& sectionName) const;
    COrvError ReadSection(KeyReader reader);
    COrvError FlushPending();
    COrvError Finish();
    void SortObjects();
    COrvError MergeGroups();
    COrvError CheckBaseTypes() const;
    COrvString WhereObject(size_t index) const;
    void MergeGroup(CSwgCodeConv& object, const CSwgCodeConv& group);

    // [OBJECT] and [GROUP] (CSwdeCfgObjectKeys.cpp).
    COrvError ReadObjectKey();
    COrvError ReadObjectDef();
    COrvError ReadObjectDefTail(CSwdeValueFields& fields);
    COrvError ReadAttr(CSwgAttrConv& attr);
    COrvError ReadAttrMethod(const COrvString& field, CSwgAttrConv& attr);
    COrvError ReadRel(CSwgRelConv& rel);
    COrvError ReadGroupKey();

    // [DICTIONARY], [COORDINATE SYSTEM] and [SN SECTION] (CSwdeCfgTableKeys.cpp).
    COrvError ReadDictKey();
    COrvError ReadDictNumber();
    void ReadDictEntry(CDictField& entry);
    COrvError ReadCoordKey();
    COrvError ReadSnKey();

    /// An error of the current key: `message`, with the key's file and line as the detail.
    COrvError KeyError(const COrvString& message) const;
    static COrvString Where(const SourcePos& pos);
    SourcePos CurrentPos() const;
    int Line() const;

    CFileSWDE20IniRead& cfg;
    COrvIniFileBuff& ini;
    COrvString configPath;
    CSwgCodeConv pending;
    bool objectFlag = false;
    SourcePos pendingPos;             // the pending object's "C" key
    std::vector<SourcePos> objectPos; // parallel to cfg.objects; empty for objects of an earlier read
    int curGroup = -1;
    int curDict = -1;
};

} // namespace swde20

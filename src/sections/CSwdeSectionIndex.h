// CSwdeSectionIndex: lookup tables beside the exporter's SP and ST lists. The collectors run once per
// record, so finding whether a definition or a type's name is already listed must not cost a scan of
// everything collected so far. The lists stay the only source of truth: an index that does not cover its
// list (a copied exporter, a list filled by other means) is rebuilt from the list before it is used.
#pragma once

#include "common/COrvArray.h"
#include "common/COrvString.h"
#include "config/SwdeConfigRecords.h"
#include "sections/CSwdeSPInfo.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

/// True when both texts are equal after upper-casing (Windows-1250 letters included).
bool SwdeEqualIgnoringCase(std::string_view a, std::string_view b);

/// Membership tests for the SP list and for the attribute and relation lists of each ST record.
class CSwdeSectionIndex {
public:
    enum class STList { Attributes, Relations };

    /// Appends `entry` to `spInfo` unless an entry of the same kind and name (case-sensitive) is there.
    void AddSPUnlessListed(COrvArray<CSwdeSPInfo>& spInfo, const CSwdeSPInfo& entry);
    /// Appends `name` to the list `which` of ST record `record` unless a name equal to it ignoring case
    /// is listed there already.
    void AddSTNameUnlessListed(COrvArray<CSwdeSTInfo>& stInfo, int record, STList which, const CString& name);

    /// Position of the first entry of `appTypes` equal to `appType` ignoring case, or -1.
    int FindAppType(const COrvArray<CSWDEAppType>& appTypes, std::string_view appType);
    /// Position of the first record of `stInfo` for the application type `appTypeNum`, or -1.
    int FindSTRecord(const COrvArray<CSwdeSTInfo>& stInfo, int appTypeNum);

    /// True when the same collection (kinds and names, in order) was merged before into the same place
    /// (`place`: 0 the SP list, r + 1 the ST record r), so merging it again changes nothing: the lists
    /// only grow. Otherwise the collection is remembered and the caller merges it. Records of one type
    /// mostly repeat a few collections, which this spares the lookups of every name. Forgets everything
    /// when the lists are not the ones the index has followed.
    bool MergedBefore(const COrvArray<CSwdeSPInfo>& spInfo, const COrvArray<CSwdeSTInfo>& stInfo,
                      uint64_t place, const COrvArray<CSwdeSPInfo>& collection);

private:
    struct NameSet {
        std::unordered_set<std::string> keys;
        int covered = 0; // names of the list that `keys` holds, counted from the start of the list
    };
    struct RecordNames {
        NameSet attrs;
        NameSet rels;
    };

    void SyncSP(const COrvArray<CSwdeSPInfo>& spInfo);
    static void SyncNames(NameSet& set, const COrvArray<CString>& names);

    std::unordered_map<int32_t, std::unordered_set<std::string>> spNames; // by kind
    int spCovered = 0;
    std::vector<RecordNames> stNames; // parallel to stInfo

    // Application types and ST records by key, for runs with many object types; a few are scanned.
    static constexpr int kScannedTypes = 16;
    std::unordered_map<std::string, int> appTypeNumbers; // upper-cased type -> first position
    int appTypesCovered = 0;
    std::unordered_map<int, int> stRecords; // application type number -> first ST record
    int stRecordsCovered = 0;

    // Collections merged so far, each serialised into one text (place, then kind, length and name of
    // each entry), by hash; bounded, so memory stays flat on any run.
    static constexpr size_t kMergedLimit = 4096;
    std::unordered_multimap<uint64_t, std::string> merged;
    std::string serialised; // the collection being looked up
    int mergedSpSize = 0;   // sizes of the lists when the memo was last used
    int mergedStSize = 0;
};

// Lookup tables of the SP and ST collectors, kept in step with the lists they index.
#include "sections/CSwdeSectionIndex.h"

#include "common/SwdeText.h"

#include <algorithm>
#include <cstring>

// The sizes may be compared first because the case folding maps one byte to one byte, so texts of
// different length can never be equal. Two empty texts are equal.
bool SwdeEqualIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (SwdeUpperCp1250(a[i]) != SwdeUpperCp1250(b[i]))
            return false;
    }
    return true;
}

// The number of entries is the only sign of change checked here. A list that grew or shrank
// elsewhere is read again in full, while entries replaced at the same length go unnoticed, so
// callers must only append.
void CSwdeSectionIndex::SyncSP(const COrvArray<CSwdeSPInfo>& spInfo) {
    if (spCovered == spInfo.GetSize())
        return;
    spNames.clear();
    for (const CSwdeSPInfo& entry : spInfo)
        spNames[entry.kind].insert(entry.name.std());
    spCovered = spInfo.GetSize();
}

void CSwdeSectionIndex::AddSPUnlessListed(COrvArray<CSwdeSPInfo>& spInfo, const CSwdeSPInfo& entry) {
    SyncSP(spInfo);
    // One insert both tests and registers the key. The kind selects the set, so an attribute and a
    // relation may share a name.
    if (!spNames[entry.kind].insert(entry.name.std()).second)
        return;
    spInfo.Add(entry);
    // Counts the entry just added as covered; otherwise the next call would take the list for a
    // changed one and rebuild every key.
    spCovered = spInfo.GetSize();
}

void CSwdeSectionIndex::SyncNames(NameSet& set, const COrvArray<CString>& names) {
    if (set.covered == names.GetSize())
        return;
    // The covered count follows the list and not the set, because a list may hold repeats: "Ab"
    // and "AB" give one key but two covered names.
    set.keys.clear();
    for (const CString& name : names)
        set.keys.insert(SwdeUpperKey(name.view()));
    set.covered = names.GetSize();
}

void CSwdeSectionIndex::AddSTNameUnlessListed(COrvArray<CSwdeSTInfo>& stInfo, int record, STList which,
                                              const CString& name) {
    // New slots start empty with nothing covered, so SyncNames below fills them from names the
    // record already lists. The record must be a valid position in stInfo.
    if (stNames.size() != static_cast<size_t>(stInfo.GetSize()))
        stNames.resize(static_cast<size_t>(stInfo.GetSize()));
    RecordNames& recordNames = stNames[static_cast<size_t>(record)];
    bool relation = which == STList::Relations;
    NameSet& set = relation ? recordNames.rels : recordNames.attrs;
    COrvArray<CString>& names = relation ? stInfo[record].relNames : stInfo[record].attrNames;
    SyncNames(set, names);
    if (!set.keys.insert(SwdeUpperKey(name.view())).second)
        return;
    names.Add(name);
    set.covered = names.GetSize();
}

namespace {
int ScanAppTypes(const COrvArray<CSWDEAppType>& appTypes, std::string_view appType) {
    for (int i = 0; i < appTypes.GetSize(); ++i) {
        if (SwdeEqualIgnoringCase(appTypes[i].text.view(), appType))
            return i;
    }
    return -1;
}

int ScanSTRecords(const COrvArray<CSwdeSTInfo>& stInfo, int appTypeNum) {
    for (int i = 0; i < stInfo.GetSize(); ++i) {
        if (stInfo[i].appTypeNum == appTypeNum)
            return i;
    }
    return -1;
}
} // namespace

// Both lookups trust the index for what the list gained by appending; a hit that the list contradicts
// (an entry changed by other means) falls back to the scan and has the index rebuilt.
int CSwdeSectionIndex::FindAppType(const COrvArray<CSWDEAppType>& appTypes, std::string_view appType) {
    // Up to 16 types are scanned and the map is left untouched; from the 17th on, the loop below
    // catches up with everything added meanwhile.
    if (appTypes.GetSize() <= kScannedTypes)
        return ScanAppTypes(appTypes, appType);
    if (appTypesCovered > appTypes.GetSize()) {
        appTypeNumbers.clear();
        appTypesCovered = 0;
    }
    // emplace leaves an existing key alone, so of several equal types the first position stays,
    // the same answer the scan gives.
    for (; appTypesCovered < appTypes.GetSize(); ++appTypesCovered)
        appTypeNumbers.emplace(SwdeUpperKey(appTypes[appTypesCovered].text.view()), appTypesCovered);
    auto found = appTypeNumbers.find(SwdeUpperKey(appType));
    if (found == appTypeNumbers.end())
        return -1;
    // The position is within the list, since no more entries are covered here than the list holds.
    // The text is still compared, because the entry may have changed after it was indexed.
    if (SwdeEqualIgnoringCase(appTypes[found->second].text.view(), appType))
        return found->second;
    appTypesCovered = appTypes.GetSize() + 1;
    return ScanAppTypes(appTypes, appType);
}

// Works like FindAppType, with the type number as the key. StoreSTInfo takes -1 as the sign to
// create the type's record.
int CSwdeSectionIndex::FindSTRecord(const COrvArray<CSwdeSTInfo>& stInfo, int appTypeNum) {
    if (stInfo.GetSize() <= kScannedTypes)
        return ScanSTRecords(stInfo, appTypeNum);
    if (stRecordsCovered > stInfo.GetSize()) {
        stRecords.clear();
        stRecordsCovered = 0;
    }
    for (; stRecordsCovered < stInfo.GetSize(); ++stRecordsCovered)
        stRecords.emplace(stInfo[stRecordsCovered].appTypeNum, stRecordsCovered);
    auto found = stRecords.find(appTypeNum);
    if (found == stRecords.end())
        return -1;
    if (stInfo[found->second].appTypeNum == appTypeNum)
        return found->second;
    stRecordsCovered = stInfo.GetSize() + 1;
    return ScanSTRecords(stInfo, appTypeNum);
}

namespace {

// Writes `value` at `out` byte for byte and returns the position after it.
template <typename T> char* Put(char* out, const T& value) {
    // memcpy is used because names of any length leave the next number at an unaligned position.
    std::memcpy(out, &value, sizeof value);
    return out + sizeof value;
}

// The collection as one text: the place, then the kind, the length and the bytes of every name.
void Serialise(uint64_t place, const COrvArray<CSwdeSPInfo>& collection, std::string& out) {
    // The size is computed first, so the buffer is not reallocated while p points into it. One
    // entry with a three-byte name needs 8 + 4 + 4 + 3 = 19 bytes.
    size_t size = sizeof place;
    for (const CSwdeSPInfo& entry : collection)
        size += sizeof entry.kind + sizeof(uint32_t) + entry.name.size();
    out.resize(size);
    char* p = Put(&out[0], place);
    for (const CSwdeSPInfo& entry : collection) {
        p = Put(p, entry.kind);
        // The length keeps the names apart: "AB", "C" and "A", "BC" would otherwise give the same
        // bytes. The attribute type is left out, as it plays no part in deciding whether an entry
        // is listed.
        p = Put(p, static_cast<uint32_t>(entry.name.size()));
        std::memcpy(p, entry.name.c_str(), entry.name.size());
        p += entry.name.size();
    }
}

} // namespace

bool CSwdeSectionIndex::MergedBefore(const COrvArray<CSwdeSPInfo>& spInfo,
                                     const COrvArray<CSwdeSTInfo>& stInfo, uint64_t place,
                                     const COrvArray<CSwdeSPInfo>& collection) {
    // Merges only add entries: lists that are shorter than last time were changed by other means.
    if (spInfo.GetSize() < mergedSpSize || stInfo.GetSize() < mergedStSize)
        merged.clear();
    // These are the sizes before the caller merges; the growth that follows passes the test above
    // on the next call.
    mergedSpSize = spInfo.GetSize();
    mergedStSize = stInfo.GetSize();
    Serialise(place, collection, serialised);
    const uint64_t hash = std::hash<std::string>()(serialised);
    // Different collections can share a hash, so only equal text counts as a repeat.
    auto range = merged.equal_range(hash);
    for (auto it = range.first; it != range.second; ++it) {
        if (it->second == serialised)
            return true;
    }
    // Once 4096 collections are held, new ones are merged each time they come; that costs lookups
    // but adds no duplicates. A remembered collection counts as merged from here on, so the caller
    // must not skip the merge after false.
    if (merged.size() < kMergedLimit)
        merged.emplace(hash, serialised);
    return false;
}

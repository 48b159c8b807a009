// Lookup tables of the SP and ST collectors, kept in step with the lists they index.
#include "sections/CSwdeSectionIndex.h"

#include "common/SwdeText.h"

std::string SwdeUpperKey(std::string_view text) {
    std::string key(text);
    for (char& c : key)
        c = SwdeUpperCp1250(c);
    return key;
}

bool SwdeEqualIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (SwdeUpperCp1250(a[i]) != SwdeUpperCp1250(b[i]))
            return false;
    }
    return true;
}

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
    if (!spNames[entry.kind].insert(entry.name.std()).second)
        return;
    spInfo.Add(entry);
    spCovered = spInfo.GetSize();
}

void CSwdeSectionIndex::SyncNames(NameSet& set, const COrvArray<CString>& names) {
    if (set.covered == names.GetSize())
        return;
    set.keys.clear();
    for (const CString& name : names)
        set.keys.insert(SwdeUpperKey(name.view()));
    set.covered = names.GetSize();
}

void CSwdeSectionIndex::AddSTNameUnlessListed(COrvArray<CSwdeSTInfo>& stInfo, int record, STList which,
                                              const CString& name) {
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
template <typename T> void AppendBytes(std::string& out, const T& value) {
    out.append(reinterpret_cast<const char*>(&value), sizeof value);
}
} // namespace

bool CSwdeSectionIndex::MergedBefore(const COrvArray<CSwdeSPInfo>& spInfo,
                                     const COrvArray<CSwdeSTInfo>& stInfo, uint64_t place,
                                     const COrvArray<CSwdeSPInfo>& collection) {
    // Merges only add entries: lists that are shorter than last time were changed by other means.
    if (spInfo.GetSize() < mergedSpSize || stInfo.GetSize() < mergedStSize) {
        merged.clear();
        mergedCount = 0;
    }
    mergedSpSize = spInfo.GetSize();
    mergedStSize = stInfo.GetSize();
    serialised.clear();
    AppendBytes(serialised, place);
    for (const CSwdeSPInfo& entry : collection) {
        AppendBytes(serialised, entry.kind);
        AppendBytes(serialised, entry.name.size());
        serialised += entry.name.std();
    }
    const uint64_t hash = std::hash<std::string>()(serialised);
    auto found = merged.find(hash);
    if (found != merged.end()) {
        for (const std::string& known : found->second) {
            if (known == serialised)
                return true;
        }
    }
    if (mergedCount < kMergedLimit) {
        merged[hash].push_back(serialised);
        ++mergedCount;
    }
    return false;
}
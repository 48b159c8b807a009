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

// The SP and ST sections: the collectors that take in what each complete record used, and the writers
// that list the definitions and the object types when the export is closed.
#include "config/SwdeKeywords.h"
#include "export/CFileSWDE20.h"

namespace {

// The type field of a "B" line: the word, then one comma, except two after "FL" and none after "SL".
CString AttrTypeText(int32_t type) {
    CString text = SwdeTokenWord(kAttrTypeTokens, kAttrTypeCount, type);
    if (type == kAttrFL)
        text += ",";
    if (type != kAttrSL)
        text += ",";
    return text;
}

CString Upper(const CString& text) {
    CString upper = text;
    upper.MakeUpper();
    return upper;
}

} // namespace

COrvError CFileSWDE20::StoreSPInfo(COrvArray<CSwdeSPInfo>& collection) {
    if (sectionIndex.MergedBefore(spInfo, stInfo, 0, collection))
        return COrvError();
    for (const CSwdeSPInfo& entry : collection)
        sectionIndex.AddSPUnlessListed(spInfo, entry);
    return COrvError();
}

COrvError CFileSWDE20::StoreSTInfo(COrvArray<CSwdeSPInfo>& collection, const CString& appType, int baseType) {
    int number = CacheGetAppTypeNum(appType);
    const int typeIndex = sectionIndex.FindSTRecord(stInfo, number);
    if (typeIndex < 0) {
        // The first record of a type lists its names as they came, repeats included.
        CSwdeSTInfo added;
        added.appTypeNum = number;
        added.baseType = baseType;
        for (const CSwdeSPInfo& entry : collection) {
            if (entry.kind == kSPAttribute)
                added.attrNames.Add(entry.name);
            else if (entry.kind == kSPRelation)
                added.relNames.Add(entry.name);
        }
        stInfo.Add(std::move(added));
        return COrvError();
    }
    if (sectionIndex.MergedBefore(spInfo, stInfo, static_cast<uint64_t>(typeIndex) + 1, collection))
        return COrvError();
    using List = CSwdeSectionIndex::STList;
    for (const CSwdeSPInfo& entry : collection) {
        if (entry.kind == kSPAttribute)
            sectionIndex.AddSTNameUnlessListed(stInfo, typeIndex, List::Attributes, entry.name);
        else if (entry.kind == kSPRelation)
            sectionIndex.AddSTNameUnlessListed(stInfo, typeIndex, List::Relations, entry.name);
    }
    return COrvError();
}

// All attribute lines come before all relation lines, whatever the order of first use.
COrvError CFileSWDE20::WriteSPSection() {
    COrvError err = OutPrintfCRC("\nSP;\n", true);
    for (int i = 0; i < spInfo.GetSize() && err.GetCode() == 0; ++i) {
        const CSwdeSPInfo& entry = spInfo[i];
        if (entry.kind == kSPAttribute)
            err = OutPrintfCRC(true, "  B, %s, %s;\n", Upper(entry.name).c_str(),
                               AttrTypeText(entry.type).c_str());
    }
    for (int i = 0; i < spInfo.GetSize() && err.GetCode() == 0; ++i) {
        if (spInfo[i].kind == kSPRelation)
            err = OutPrintfCRC(true, "  W, %s;\n", Upper(spInfo[i].name).c_str());
    }
    if (err.GetCode() == 0)
        err = OutPrintfCRC("SX;\n", true);
    if (err.GetCode() != 0)
        return ORV_ERR(err);
    return COrvError();
}

// The stored names are upper-cased in place: they stay so after the section is written.
COrvError CFileSWDE20::WriteSTSection() {
    COrvError err = OutPrintfCRC("\nST;\n", true);
    for (int i = 0; i < stInfo.GetSize() && err.GetCode() == 0; ++i) {
        CSwdeSTInfo& type = stInfo[i];
        CString appType = type.appTypeNum >= 0 && type.appTypeNum < appTypes.GetSize()
                              ? Upper(appTypes[type.appTypeNum].text)
                              : CString();
        err = OutPrintfCRC(true, "TD, %s, %s;\n", appType.c_str(),
                           SwdeTokenWord(kBaseTypeTokens, kBaseTypeCount, type.baseType));
        for (int a = 0; a < type.attrNames.GetSize() && err.GetCode() == 0; ++a) {
            type.attrNames[a].MakeUpper();
            err = OutPrintfCRC(true, "  TP, %s;\n", type.attrNames[a].c_str());
        }
        for (int r = 0; r < type.relNames.GetSize() && err.GetCode() == 0; ++r) {
            type.relNames[r].MakeUpper();
            err = OutPrintfCRC(true, "  WR, %s;\n", type.relNames[r].c_str());
        }
        if (err.GetCode() == 0)
            err = OutPrintfCRC("X;\n", true);
    }
    if (err.GetCode() == 0)
        err = OutPrintfCRC("SX;\n", true);
    if (err.GetCode() != 0)
        return ORV_ERR(err);
    return COrvError();
}

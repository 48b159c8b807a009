// The SP and ST collectors and writers.
#include "sections/CSwdeSections.h"

#include "common/SwdeText.h"
#include "swde20/SwdeKeywords.h"

namespace swde20 {

namespace {

// The type field of a "B" line: the type's word and the commas after it (one for a code that is no type).
std::string AttrTypeText(int32_t type) {
    // A code without a rule gives a lone comma, so the finished line reads "  B, NAME, ,;".
    const SwdeAttrTypeRule* rule = SwdeAttrTypeOf(type);
    return rule ? std::string(rule->word) + rule->spCommas : std::string(",");
}

std::string Upper(const COrvString& text) {
    return SwdeUpperKey(text.c_str()); // as "%s" prints it: up to its first zero byte
}

} // namespace

// Offers the next free position as the number of a new type: with three types listed, an unseen
// one gets 3. If the key is known, emplace changes nothing and the earlier number is returned. The
// map's number and the position in appTypes must agree, because WriteST uses the number as an
// index.
int CSwdeSections::AppTypeNumber(const COrvString& appType) {
    auto known = typeNumbers.emplace(SwdeUpperKey(appType.view()), appTypes.GetSize());
    if (!known.second)
        return known.first->second;
    CSWDEAppType added;
    added.text = appType;
    return appTypes.Add(added);
}

// The first spelling is the one kept; later ones that differ only in case are dropped.
void CSwdeSections::AddName(COrvArray<COrvString>& names, std::unordered_set<std::string>& keys,
                            const COrvString& name) {
    if (keys.insert(SwdeUpperKey(name.view())).second)
        names.Add(name);
}

// Takes in what one record used: first the definitions for SP, then the names for the record's
// object type in ST. SP keys keep their case, while type and ST name keys are upper-cased.
void CSwdeSections::Take(const COrvArray<CSwdeSPInfo>& used, const COrvString& appType, int baseType) {
    for (const CSwdeSPInfo& entry : used) {
        if (spKeys[entry.kind].insert(entry.name.std()).second)
            spInfo.Add(entry);
    }
    const int number = AppTypeNumber(appType);
    auto record = typeRecords.find(number);
    if (record == typeRecords.end()) {
        // The first record of a type lists its names as they came, repeats included.
        CSwdeSTInfo added;
        added.appTypeNum = number;
        // The base type is fixed by the first record of the type; the value passed with later
        // records is not looked at.
        added.baseType = baseType;
        TypeNames names;
        for (const CSwdeSPInfo& entry : used) {
            if (entry.kind == kSPAttribute) {
                added.attrNames.Add(entry.name);
                // The key is stored even though repeats stay in the list, so that later records
                // add only names that are new to the type.
                names.attrs.insert(SwdeUpperKey(entry.name.view()));
            } else if (entry.kind == kSPRelation) {
                added.relNames.Add(entry.name);
                names.rels.insert(SwdeUpperKey(entry.name.view()));
            }
        }
        // stInfo and stNames must grow together, since one position from typeRecords indexes both.
        typeRecords.emplace(number, stInfo.Add(std::move(added)));
        stNames.push_back(std::move(names));
        return;
    }
    // Both references stay valid through the loop, because only the name lists inside them grow,
    // not stInfo or stNames.
    CSwdeSTInfo& type = stInfo[record->second];
    TypeNames& names = stNames[static_cast<size_t>(record->second)];
    for (const CSwdeSPInfo& entry : used) {
        if (entry.kind == kSPAttribute)
            AddName(type.attrNames, names.attrs, entry.name);
        else if (entry.kind == kSPRelation)
            AddName(type.relNames, names.rels, entry.name);
    }
}

// All attribute lines come before all relation lines, whatever the order of first use.
COrvError CSwdeSections::WriteSP(CSwdeLineSink& out) const {
    // Each loop tests the error before its next line, so the first failed line stops the section
    // and its error is the one returned.
    COrvError err = out.Line("\nSP;\n");
    for (int i = 0; i < spInfo.GetSize() && err.GetCode() == 0; ++i) {
        if (spInfo[i].kind == kSPAttribute)
            err = out.Line("  B, " + Upper(spInfo[i].name) + ", " + AttrTypeText(spInfo[i].type) + ";\n");
    }
    for (int i = 0; i < spInfo.GetSize() && err.GetCode() == 0; ++i) {
        if (spInfo[i].kind == kSPRelation)
            err = out.Line("  W, " + Upper(spInfo[i].name) + ";\n");
    }
    if (err.GetCode() == 0)
        err = out.Line("SX;\n");
    return ORV_ERR(err);
}

// Not const, unlike WriteSP, because the names are upper-cased where they are stored.
COrvError CSwdeSections::WriteST(CSwdeLineSink& out) {
    COrvError err = out.Line("\nST;\n");
    for (int i = 0; i < stInfo.GetSize() && err.GetCode() == 0; ++i) {
        CSwdeSTInfo& type = stInfo[i];
        // A number outside appTypes gives an empty type field, and the line starts "TD, , ".
        const std::string appType = type.appTypeNum >= 0 && type.appTypeNum < appTypes.GetSize()
                                        ? Upper(appTypes[type.appTypeNum].text)
                                        : std::string();
        err = out.Line("TD, " + appType + ", " +
                       SwdeTokenWord(kBaseTypeTokens, kBaseTypeCount, type.baseType) + ";\n");
        for (int a = 0; a < type.attrNames.GetSize() && err.GetCode() == 0; ++a) {
            type.attrNames[a].MakeUpper();
            // Going through c_str() ends the name at its first zero byte, as Upper does for the
            // type.
            err = out.Line("  TP, " + std::string(type.attrNames[a].c_str()) + ";\n");
        }
        for (int r = 0; r < type.relNames.GetSize() && err.GetCode() == 0; ++r) {
            type.relNames[r].MakeUpper();
            err = out.Line("  WR, " + std::string(type.relNames[r].c_str()) + ";\n");
        }
        // "X;" ends one type and "SX;" the whole section; neither is written after an error.
        if (err.GetCode() == 0)
            err = out.Line("X;\n");
    }
    if (err.GetCode() == 0)
        err = out.Line("SX;\n");
    return ORV_ERR(err);
}

} // namespace swde20

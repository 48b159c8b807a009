// CSwdeSections: the SP and ST sections. It collects, from every complete record, the attribute and
// relation definitions it used and its object type, numbers the object types in the order they are met,
// and writes both sections when the SWDE file is assembled.
#pragma once

#include "sections/LayerSections.h"

#include "sections/CSwdeLineSink.h"
#include "sections/CSwdeSPInfo.h"
#include "swde20/COrvArray.h"
#include "swde20/COrvError.h"
#include "swde20/COrvString.h"
#include "swde20/SwdeConfigRecords.h"

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace swde20 {

class CSwdeSections {
public:
    /// Takes in what one complete record used, in its order: attribute definitions (kind 2) and relation
    /// definitions (kind 1), and the record's object type with its base type. SP lists each definition
    /// once (kind and name compared case-sensitively); ST lists each object type once (types compared
    /// ignoring case, spelled as first met), the first record of a type giving its names as they came
    /// and later records adding the names it does not list ignoring case.
    void Take(const COrvArray<CSwdeSPInfo>& used, const COrvString& appType, int baseType);
    /// The number of an object type (ignoring case), appending it when it is new; numbers follow first use.
    int AppTypeNumber(const COrvString& appType);

    const COrvArray<CSwdeSPInfo>& SP() const { return spInfo; }
    const COrvArray<CSwdeSTInfo>& ST() const { return stInfo; }
    const COrvArray<CSWDEAppType>& AppTypes() const { return appTypes; }

    /// "SP;": every attribute definition ("B"), then every relation ("W"), names upper-cased, and "SX;".
    COrvError WriteSP(CSwdeLineSink& out) const;
    /// "ST;": per object type "TD", its attributes ("TP") and relations ("WR"), "X;", and "SX;". The stored
    /// names are upper-cased in place.
    COrvError WriteST(CSwdeLineSink& out);

private:
    struct TypeNames {
        std::unordered_set<std::string> attrs; // upper-cased
        std::unordered_set<std::string> rels;
    };
    void AddName(COrvArray<COrvString>& names, std::unordered_set<std::string>& keys, const COrvString& name);

    COrvArray<CSwdeSPInfo> spInfo;
    COrvArray<CSwdeSTInfo> stInfo;
    COrvArray<CSWDEAppType> appTypes;
    std::unordered_map<int32_t, std::unordered_set<std::string>> spKeys; // names listed in SP, by kind
    std::unordered_map<std::string, int> typeNumbers;                    // upper-cased object type -> number
    std::unordered_map<int, int> typeRecords;                            // object type number -> ST record
    std::vector<TypeNames> stNames;                                      // parallel to stInfo
};

} // namespace swde20

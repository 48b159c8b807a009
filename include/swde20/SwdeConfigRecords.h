// The records of the configuration tables: object code conversions with their attribute and relation
// lists, dictionaries, coordinate systems, configured SN items and the application-type cache entry.
#pragma once

#include "swde20/COrvArray.h"
#include "swde20/COrvString.h"

#include <cstdint>

namespace swde20 {

/// One attribute of a code conversion.
struct CSwgAttrConv {
    COrvString name;    // SWDE attribute code, matched case-sensitively against the host attribute
    int32_t type = 0;   // attribute type code 15..23 (ZN .. SL)
    int32_t method = 0; // 0 none; 1..30 dictionary number; 101..120 creation method
    COrvString param1, param2, param3, param4, param5;
    COrvString param6; // never filled by the reader
};

/// One relation of a code conversion.
struct CSwgRelConv {
    COrvString name;
    int32_t type = 0; // 49 E, 50 R, 51 S, 63 A, 0 for an empty word
    COrvString param1, param2;
    COrvString param3; // never filled by the reader
};

/// One object code conversion; the same record holds an attribute table of a [GROUP] section.
struct CSwgCodeConv {
    COrvArray<CSwgAttrConv> attrs;
    COrvArray<CSwgRelConv> rels;
    char hostCode[9] = {0};
    char name[33] = {0};
    int32_t tableNo = -1;
    char appType[33] = {0};
    int32_t baseType = 0; // 1 RD, 2 RP, 3 RL, 4 RO
    int32_t membership = 0;
    COrvString param1, param2, param3, param4;
};

/// One dictionary entry.
struct CDictField {
    COrvString swdeValue;
    int32_t code1 = 0;
    COrvString hostValue1;
    int32_t code2 = 0;
    COrvString hostValue2;
    int32_t code3 = 0;
    COrvString extra;
};

/// One dictionary of a [DICTIONARY] section.
struct CDict {
    int32_t number = 0;
    int32_t method = 0;
    COrvArray<CDictField> fields;
};

/// One coordinate system of a [COORDINATE SYSTEM] section.
struct CCoorSyst {
    COrvString code;        // written as the SN item "UX"
    COrvString description; // written as "OS"
    COrvString name;        // selected by the exporter's coordinate-system name, ignoring case
};

/// One configured SN item.
struct CSwdeItemVal {
    COrvString name;
    COrvString value;
};

/// One entry of the exporter's cache of application types; its position is the type's number.
struct CSWDEAppType {
    COrvString text;
};

} // namespace swde20

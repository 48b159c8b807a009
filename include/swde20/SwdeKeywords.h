// Keyword tables that turn configuration words into numbers and back. The first entry of every table
// is the empty word with the value 0. Words are compared case-sensitively.
#pragma once

#include "swde20/COrvTypes.h"

namespace swde20 {

/// Record base types, searched with count 5: "" 0, "RD" 1, "RP" 2, "RO" 4, "RL" 3.
inline constexpr COrvToken kBaseTypeTokens[] = {{"", 0}, {"RD", 1}, {"RP", 2}, {"RO", 4}, {"RL", 3}};
inline constexpr int kBaseTypeCount = 5;

/// Attribute types, searched with count 10.
inline constexpr COrvToken kAttrTypeTokens[] = {{"", 0},    {"ZN", 15}, {"FL", 16}, {"NO", 17}, {"UL", 18},
                                                {"LN", 19}, {"DN", 20}, {"HR", 21}, {"DH", 22}, {"SL", 23}};
inline constexpr int kAttrTypeCount = 10;

/// Relation types, searched with count 5.
inline constexpr COrvToken kRelTypeTokens[] = {{"", 0}, {"E", 49}, {"R", 50}, {"S", 51}, {"A", 63}};
inline constexpr int kRelTypeCount = 5;

/// Boundary point prefixes, searched with count 8; the values count down from 73 to 67.
inline constexpr COrvToken kPointPrefixTokens[] = {{"", 0},   {"D", 73}, {"O", 72}, {"J", 71},
                                                   {"G", 70}, {"P", 69}, {"W", 68}, {"PL", 67}};
inline constexpr int kPointPrefixCount = 8;

/// Attribute type codes.
enum SwdeAttrType { kAttrZN = 15, kAttrFL, kAttrNO, kAttrUL, kAttrLN, kAttrDN, kAttrHR, kAttrDH, kAttrSL };
/// Relation type codes.
enum SwdeRelType { kRelE = 49, kRelR = 50, kRelS = 51, kRelA = 63 };
/// Record base type codes.
enum SwdeBaseType { kBaseRD = 1, kBaseRP = 2, kBaseRL = 3, kBaseRO = 4 };

/// The word of `value` in a keyword table. A value outside the table (the reader admits none, but the
/// conversions are plain data) gives the empty word instead of reading before the table.
inline const char* SwdeTokenWord(const COrvToken* table, int count, int value) {
    const int16_t pos = COrvToken::FindVal(table, count, value);
    return pos < 0 ? "" : table[pos].text;
}

} // namespace swde20

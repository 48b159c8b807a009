// The words and numbers of the configuration, each defined once: record base types, attribute types
// with the way each writes its values, relation types, the creation methods of attributes and the
// boundary point prefixes. The keyword tables the reader searches are made from these; the first entry of
// every keyword table is the empty word with the value 0, and words are compared case-sensitively.
#pragma once

#include "swde20/COrvTypes.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace swde20 {

/// Record base type codes.
enum SwdeBaseType { kBaseRD = 1, kBaseRP = 2, kBaseRL = 3, kBaseRO = 4 };
/// Relation type codes.
enum SwdeRelType { kRelE = 49, kRelR = 50, kRelS = 51, kRelA = 63 };
/// Attribute type codes.
enum SwdeAttrType { kAttrZN = 15, kAttrFL, kAttrNO, kAttrUL, kAttrLN, kAttrDN, kAttrHR, kAttrDH, kAttrSL };

/// How an attribute type writes a number value, and a date value.
enum class SwdeNumberForm : uint8_t { None, G15, Whole };
enum class SwdeDateForm : uint8_t { None, Date, DateTime };

/// An attribute type and the way it writes its values.
struct SwdeAttrTypeRule {
    const char* word;
    const char* spCommas; ///< what follows the word in the "B" line of SP
    int16_t code;
    SwdeNumberForm number; ///< a number: "%.15lg", whole ("%.lf") or no value (with a warning)
    SwdeDateForm date;     ///< a date: the date, date and time, or no value (with a warning)
    bool textIsDate;       ///< a text is normalised as a date in the date form
};

/// The attribute types, in the order the reader searches them. A new type is one entry here (and its
/// code above).
inline constexpr SwdeAttrTypeRule kSwdeAttrTypes[] = {
    {"ZN", ",", kAttrZN, SwdeNumberForm::G15, SwdeDateForm::Date, false},
    {"FL", ",,", kAttrFL, SwdeNumberForm::G15, SwdeDateForm::None, false},
    {"NO", ",", kAttrNO, SwdeNumberForm::Whole, SwdeDateForm::None, false},
    {"UL", ",", kAttrUL, SwdeNumberForm::None, SwdeDateForm::None, false},
    {"LN", ",", kAttrLN, SwdeNumberForm::None, SwdeDateForm::None, false},
    {"DN", ",", kAttrDN, SwdeNumberForm::None, SwdeDateForm::Date, true},
    {"HR", ",", kAttrHR, SwdeNumberForm::None, SwdeDateForm::None, false},
    {"DH", ",", kAttrDH, SwdeNumberForm::None, SwdeDateForm::DateTime, true},
    {"SL", "", kAttrSL, SwdeNumberForm::None, SwdeDateForm::None, false},
};

/// The rule of an attribute type, or null for a code that is no type.
inline const SwdeAttrTypeRule* SwdeAttrTypeOf(int code) {
    for (const SwdeAttrTypeRule& rule : kSwdeAttrTypes) {
        if (rule.code == code)
            return &rule;
    }
    return nullptr;
}

/// Creation methods of attributes (101 to 120; 1 to 30 name dictionaries): what each does.
enum SwdeMethod {
    kMethodPrefixedId = 102,   ///< unit.precinct.prefix.number
    kMethodUnitNumberId = 103, ///< unit.number, the number zero-filled
    kMethodParcelId = 104,     ///< unit.precinct[.AR_sheet].number
    kMethodBuildingId = 105,   ///< unit.precinct[.AR_sheet].number_BUD
    kMethodUnitPrefixId = 106, ///< unit.prefix.number
    kMethodWholeNumber = 108,  ///< numbers written without decimals
    kMethodUseFirst = 111,     ///< land use: the first of the three values
    kMethodUseSecond = 112,
    kMethodUseThird = 113,
    kMethodUseCheck1 = 114, ///< land use looked up, the attribute left as it is
    kMethodUseCheck2 = 115,
    kMethodPointId = 116,      ///< boundary point identifier by its prefix
    kMethodUseFirstAlt = 117,  ///< land use through the alternative class dictionary: the first value
    kMethodNumberOnlyId = 119, ///< the number alone
};
/// The dictionary numbers of methods and the method numbers of the land-use dictionaries. The record
/// builder reads any method up to kLastDictMethod as a dictionary; the configuration accepts dictionary
/// numbers up to kLastConfigDictMethod and creation methods from kFirstCreationMethod to
/// kLastCreationMethod.
constexpr int kFirstDictMethod = 1;
constexpr int kLastDictMethod = 100;
constexpr int kLastConfigDictMethod = 30;
constexpr int kFirstCreationMethod = 101;
constexpr int kLastCreationMethod = 120;
enum SwdeDictMethod { kDictUseClasses = 101, kDictSimplifiedUse = 102, kDictUseClassesAlt = 103 };

/// What a creation method computes before the export; its rule lives where its kind is made (identifiers
/// in BuildIDD, land use in GetUtilAttrib).
enum class SwdeMethodKind : uint8_t { Identifier, LandUse, Format };
struct SwdeMethodRule {
    int16_t number;
    SwdeMethodKind kind;
    bool checksOnly = false; ///< a land-use method that looks the values up and leaves the attribute
};

/// The creation methods with an effect. A new method is one entry here and its rule.
inline constexpr SwdeMethodRule kSwdeMethods[] = {
    {kMethodPrefixedId, SwdeMethodKind::Identifier},   {kMethodUnitNumberId, SwdeMethodKind::Identifier},
    {kMethodParcelId, SwdeMethodKind::Identifier},     {kMethodBuildingId, SwdeMethodKind::Identifier},
    {kMethodUnitPrefixId, SwdeMethodKind::Identifier}, {kMethodWholeNumber, SwdeMethodKind::Format},
    {kMethodUseFirst, SwdeMethodKind::LandUse},        {kMethodUseSecond, SwdeMethodKind::LandUse},
    {kMethodUseThird, SwdeMethodKind::LandUse},        {kMethodUseCheck1, SwdeMethodKind::LandUse, true},
    {kMethodUseCheck2, SwdeMethodKind::LandUse, true}, {kMethodPointId, SwdeMethodKind::Identifier},
    {kMethodUseFirstAlt, SwdeMethodKind::LandUse},     {kMethodNumberOnlyId, SwdeMethodKind::Identifier},
};

/// The rule of a creation method, or null for a number without one.
inline const SwdeMethodRule* SwdeMethodOf(int number) {
    for (const SwdeMethodRule& rule : kSwdeMethods) {
        if (rule.number == number)
            return &rule;
    }
    return nullptr;
}

namespace swde_keywords {
template <size_t N>
constexpr std::array<COrvToken, N + 1> AttrTypeTokens(const SwdeAttrTypeRule (&types)[N]) {
    std::array<COrvToken, N + 1> tokens{};
    tokens[0] = {"", 0};
    for (size_t i = 0; i < N; ++i)
        tokens[i + 1] = {types[i].word, types[i].code};
    return tokens;
}
inline constexpr auto kAttrTypeTokenArray = AttrTypeTokens(kSwdeAttrTypes);
} // namespace swde_keywords

/// Record base types, searched with count 5: "" 0, "RD" 1, "RP" 2, "RO" 4, "RL" 3.
inline constexpr COrvToken kBaseTypeTokens[] = {
    {"", 0}, {"RD", kBaseRD}, {"RP", kBaseRP}, {"RO", kBaseRO}, {"RL", kBaseRL}};
inline constexpr int kBaseTypeCount = 5;

/// Attribute types, searched with count 10: the empty word, then the words of kSwdeAttrTypes.
inline constexpr const COrvToken* kAttrTypeTokens = swde_keywords::kAttrTypeTokenArray.data();
inline constexpr int kAttrTypeCount = static_cast<int>(swde_keywords::kAttrTypeTokenArray.size());

/// Relation types, searched with count 5.
inline constexpr COrvToken kRelTypeTokens[] = {
    {"", 0}, {"E", kRelE}, {"R", kRelR}, {"S", kRelS}, {"A", kRelA}};
inline constexpr int kRelTypeCount = 5;

/// Boundary point prefixes, searched with count 8; the values count down from 73 to 67.
inline constexpr COrvToken kPointPrefixTokens[] = {{"", 0},   {"D", 73}, {"O", 72}, {"J", 71},
                                                   {"G", 70}, {"P", 69}, {"W", 68}, {"PL", 67}};
inline constexpr int kPointPrefixCount = 8;

/// The word of `value` in a keyword table. A value outside the table (the reader admits none, but the
/// conversions are plain data) gives the empty word instead of reading before the table.
inline const char* SwdeTokenWord(const COrvToken* table, int count, int value) {
    const int16_t pos = COrvToken::FindVal(table, count, value);
    return pos < 0 ? "" : table[pos].text;
}

} // namespace swde20

// CSwdeCompiledConfig: the configuration as an export run uses it. FileExpOpen compiles the public tables
// once into this immutable model: conversions with their attributes resolved to value rules, the
// relations they write and declare, the reason a conversion cannot be written, and dictionaries by
// number. Edits of the tables after that take effect at the next FileExpOpen.
#pragma once

#include "config/LayerConfig.h"

#include "swde20/CFileSWDE20IniRead.h"
#include "swde20/COrvString.h"
#include "swde20/SwdeKeywords.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace swde20 {

/// How an attribute's value is made from the host's value.
enum class SwdeValueRule {
    Plain,      ///< a text as it is; numbers and dates formatted by the attribute's type
    Dictionary, ///< a text translated through the dictionary the method names (methods 1 to 100)
    DateText,   ///< a text normalised as a date (the date types, without a dictionary)
};

/// One attribute of a compiled conversion.
struct CSwdeCompiledAttr {
    std::string name; ///< the SWDE code, matched case-sensitively against the host attribute's name
    int32_t type = 0; ///< attribute type code, 15 (ZN) to 23 (SL)
    int32_t method = 0;
    SwdeValueRule rule = SwdeValueRule::Plain;
    SwdeNumberForm number = SwdeNumberForm::None; ///< the type's, or whole numbers for method 108
    SwdeDateForm date = SwdeDateForm::None;
};

/// One relation of a compiled conversion.
struct CSwdeCompiledRel {
    std::string name;
    int32_t type = 0;
    bool written = false; ///< types R, S and A are written as WL or WG lines; E only declared
};

/// One object code conversion as the run writes it.
struct CSwdeCompiledConversion {
    std::string appType; ///< the text of the record header and of ST
    int32_t baseType = 0;
    std::vector<CSwdeCompiledAttr> attrs;
    std::vector<CSwdeCompiledRel> rels;
    std::vector<int> declaredRels; ///< positions in `rels` of the "E" relations, declared by every record
    bool distinctNames = true;     ///< no two attributes share a name
    /// Why records of this conversion cannot be written (message 3037), or empty.
    COrvString unwritable;

    /// The position in `rels` of the first relation called `name` (case-sensitive), or -1.
    int FindRel(std::string_view name) const;
};

/// One dictionary: host values to SWDE values, the first entry of a host value winning.
struct CSwdeCompiledDict {
    int32_t number = 0;
    std::unordered_map<std::string, std::string> byHostValue;
};

/// The position of the application type `key` among `count` types sorted by the locale's collation,
/// `typeAt(i)` giving the i-th as a terminated text: a binary search with the comparison that sorted them
/// (over the key's first 32 characters; upper and lower case differ), or -1.
template <typename TypeAt> int SwdeSearchAppType(int count, TypeAt typeAt, std::string_view key);

class CSwdeCompiledConfig {
public:
    /// Compiles the tables; the conversions keep the order of `objects`.
    void Compile(const CFileSWDE20IniRead& tables);

    /// The position of the conversion for the application type `appCode`, found as the sorted `objects`
    /// table is searched (the locale's collation over 33 characters; upper and lower case differ), or -1.
    /// When several conversions share the type, any one of them is found.
    int Find(std::string_view appCode) const;
    const CSwdeCompiledConversion& Conversion(int index) const {
        return conversions[static_cast<size_t>(index)];
    }
    int ConversionCount() const { return static_cast<int>(conversions.size()); }
    /// The first dictionary numbered `number`, or null.
    const CSwdeCompiledDict* Dict(int number) const;
    /// The configuration file name messages quote.
    const COrvString& IniName() const { return iniName; }

private:
    COrvString iniName;
    std::vector<std::string> appTypes; ///< of `conversions`, as bounded terminated texts for the search
    std::vector<CSwdeCompiledConversion> conversions;
    std::vector<CSwdeCompiledDict> dicts;
};

template <typename TypeAt> int SwdeSearchAppType(int count, TypeAt typeAt, std::string_view appType) {
    char key[33];
    const size_t n = appType.size() < 32 ? appType.size() : 32;
    appType.copy(key, n);
    key[n] = '\0';
    int low = 0;
    int high = count - 1;
    while (low <= high) {
        const int mid = low + (high - low) / 2;
        const int order = std::strcoll(typeAt(mid), key);
        if (order == 0)
            return mid;
        if (order < 0)
            low = mid + 1;
        else
            high = mid - 1;
    }
    return -1;
}

} // namespace swde20

// Synthetic but realistic registry data for the benchmarks: a county of parcels (4 to 60 vertices, some
// with an arc or a hole), buildings (some with a courtyard), boundary points and addresses, each with 10
// to 20 attributes (texts, numbers, dates, dictionary-coded values) and relations, plus the configuration
// that exports them. Object i depends only on the seed and i, so every writer (JSON Lines, GeoPackage,
// the in-memory driver) produces the same objects without keeping them.
#pragma once

#include "swde20/CSwdeObject.h"
#include "swde20/legacy.h"

#include <cstdint>
#include <string>
#include <vector>

namespace swdesynth {

/// The value an attribute holds, in the form a GIS source would keep it.
enum class FieldKind { Text, Integer, Real, DateText, DateTime, Dictionary };

/// One attribute of an object type: its SWDE code, type word, dictionary number (0 none) and source form.
struct SynthAttr {
    const char* name;
    const char* type;
    int dict;
    FieldKind kind;
};

/// One object type of the data set.
struct SynthType {
    const char* appType; // SWDE object code, also the layer name of the GeoPackage
    const char* hostCode;
    const char* baseType; // RD, RP, RO
    std::vector<SynthAttr> attrs;
    std::vector<std::pair<const char*, const char*>> rels; // code and relation type word
};

/// One dictionary of the configuration: its number, title and entries (SWDE value, host value in UTF-8).
struct Dictionary {
    int number;
    const char* title;
    std::vector<std::pair<const char*, const char*>> entries;
};

/// The dictionaries of the configuration.
const std::vector<Dictionary>& Dictionaries();

/// The object types in the order of the configuration; the attributes of the shared group come last.
const std::vector<SynthType>& Types();
/// The attribute `name` of `type`, or null.
const SynthAttr* FindAttr(const SynthType& type, const char* name);

/// The configuration (Windows-1250) and the identification number file of the data set.
std::string ConfigText();
std::string IdFileText();

/// Generator of the data set's objects.
class CSynthData {
public:
    /// With `fullPrecision`, every coordinate carries all the digits of a double, as reprojected data does,
    /// instead of centimetres.
    explicit CSynthData(uint64_t seed_, bool fullPrecision_ = false)
        : seed(seed_), fullPrecision(fullPrecision_) {}
    /// Fills `object` (texts in Windows-1250) with object `index` of the data set.
    void Make(uint64_t index, CSwdeObject& object) const;
    /// The object type of object `index`.
    static const SynthType& TypeOf(uint64_t index);

private:
    void MakeSurveyed(uint64_t index, CSwdeObject& object) const;

    uint64_t seed;
    bool fullPrecision;
};

} // namespace swdesynth

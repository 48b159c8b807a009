// The fields of a GIS layer as the general part, the attributes and the relations of host objects. The
// plan is made once per layer from its field definitions; each feature is then read through it.
//
// Without a mapping, fields named like the code, ident, ident2 and header flag fields (ignoring case, as
// OGR compares field names) fill the general part. A field "L_<code>" holds local references of the
// relation <code>, one per blank-separated identifier; "G_<code>" holds global references, pairs of
// blank-separated identifiers. Every other field is an attribute of its name. A null field is absent.
// With the configuration's names, only the attributes the object's conversion writes are read.
//
// With a mapping (LayerMapping.h), the fields it names give the identifiers, the header flag, the
// attributes and the relations, and no other field is read. Its names match a field exactly, else
// ignoring case; a name the layer lacks is a mistake of the mapping.
#pragma once

#include "ConfigNames.h"
#include "ExportOptions.h"
#include "swde20/CSwdeObject.h"
#include "swde20/legacy.h"

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class OGRFeature;
class OGRFeatureDefn;
struct SwdeMapLayer;
struct SwdeMapValue;

/// The values of one feature's fields that a plan reads (COgrFieldMap::Capture), copied out of it: they
/// can be converted on another thread once the feature is gone, and nothing of the feature or of its
/// layer is shared with that thread. They are given as OGR gives them.
class COgrFieldValues {
public:
    bool IsSet(int index) const { return At(index).set; }
    int Type(int index) const { return At(index).type; } ///< its OGRFieldType
    /// A text field's text, or an integer field's number as text.
    std::string Text(int index) const;
    long long Integer64(int index) const { return At(index).integer; }
    double Real(int index) const;
    /// The parts of a date, time or date and time field.
    void DateTime(int index, int& year, int& month, int& day, int& hour, int& minute, float& second,
                  int& zone) const;
    /// The memory its values take.
    size_t Bytes() const { return values.size() * sizeof(Value) + texts.size(); }

    /// Filled from elsewhere than a feature: `fields` values, none set, then those that are.
    void Begin(size_t fields);
    void SetInteger(int index, int type, long long value);
    void SetReal(int index, double value);
    void SetText(int index, std::string_view text);
    /// `parts`: year, month, day, hour, minute, zone.
    void SetDate(int index, int type, const int (&parts)[6], float second);

private:
    friend class COgrFieldMap;
    struct Value {
        bool set = false;
        int type = 0; // OGRFieldType
        long long integer = 0;
        double real = 0;
        size_t at = 0, length = 0; // of a text in `texts`
        int date[6] = {};          // year, month, day, hour, minute, zone
        float second = 0;
    };
    const Value& At(int index) const { return values[static_cast<size_t>(index)]; }

    std::vector<Value> values; // by field index; only the plan's fields are captured
    std::string texts;
};

/// How the fields of one layer fill host objects.
class COgrFieldMap {
public:
    /// Plans the fields of `defn` without a mapping, leaving out the ignored ones; the layer's name
    /// (UTF-8) gives the object code of its features when the layer has no code field.
    COgrFieldMap(const OGRFeatureDefn& defn, const std::string& layerName, const GisOptions& options);

    /// Plans the fields `layer` of the mapping `mapFile` names. False, with the problem naming the
    /// mapping's line, when `defn` lacks one of them or a constant cannot be written.
    static bool Mapped(const OGRFeatureDefn& defn, const SwdeMapLayer& layer, const std::string& mapFile,
                       bool transliterate, std::unique_ptr<COgrFieldMap>& plan, std::string& problem);

    /// The field of `defn` that `name` names: the one of that name, else the one of that name ignoring
    /// case. -1 when there is none, -2 when several differ only in case.
    static int FindField(const OGRFeatureDefn& defn, const std::string& name);
    /// "its fields: a, b, c" for messages.
    static std::string FieldList(const OGRFeatureDefn& defn);

    /// Copies the values of `feature` that the plan reads into `values`.
    void Capture(const OGRFeature& feature, COgrFieldValues& values) const;
    /// Fills the general part, the attributes and the relations of `object` (already reset) from the
    /// captured values of a feature. On failure returns false and describes the problem, naming the field.
    bool Fill(const COgrFieldValues& feature, CSwdeObject& object, std::string& problem) const;
    bool Fill(const OGRFeature& feature, CSwdeObject& object, std::string& problem) const;
    /// The texts of the last object filled that were transliterated to ASCII (--transliterate).
    int Transliterated() const { return transliterated; }
    /// The fields the plan reads; the others need not be fetched.
    std::vector<int> UsedFields() const;

private:
    enum class Role { Code, Ident, Ident2, HeaderFlag, LocalRel, GlobalRel, GlobalPair, Attr };
    /// Where a value comes from: a field (index >= 0) or a constant.
    struct Source {
        int index = -1;
        std::string constant; // UTF-8
    };
    struct Field {
        Field(Role role_, int index, std::string name_) : role(role_), name(std::move(name_)) {
            value.index = index;
        }
        Role role;
        Source value, value2;    // value2: the second identifier of a GlobalPair
        std::string name;        // the field's name (UTF-8), or the mapping's place, for messages
        std::string code;        // the attribute's or relation's code, Windows-1250
        std::string codeProblem; // why the name cannot be that code; reported once the field holds a value
    };

    COgrFieldMap() = default;
    void PlanField(int index, const std::string& name);
    bool PlanMapped(const OGRFeatureDefn& defn, Role role, const std::string& code, const SwdeMapValue& value,
                    const SwdeMapValue* value2, const std::string& where, std::string& problem);
    bool FillLayerCode(CSwdeObject& object, std::string& problem) const;
    bool FillField(const COgrFieldValues& feature, const Field& field, CSwdeObject& object,
                   std::string& problem) const;
    bool FillGeneral(const COgrFieldValues& feature, const Field& field, CSwdeObject& object,
                     std::string& problem) const;
    bool FillAttr(const COgrFieldValues& feature, const Field& field, CSwdeAttr& attr,
                  std::string& problem) const;
    bool FillRels(const COgrFieldValues& feature, const Field& field, CSwdeObject& object,
                  std::string& problem) const;
    bool FillPair(const COgrFieldValues& feature, const Field& field, CSwdeObject& object,
                  std::string& problem) const;
    bool Convert(const std::string& utf8, size_t width, const std::string& name, std::string& out,
                 std::string& problem) const;
    bool ConvertLineField(const std::string& utf8, size_t width, const std::string& name, std::string& out,
                          std::string& problem) const;
    bool Exported(const Field& field, std::string_view appCode) const;

    void PlanTypes(const OGRFeatureDefn& defn);
    const std::string& NameOf(int index) const { return fieldNames[static_cast<size_t>(index)]; }

    std::vector<Field> fields;
    // Of every field of the layer, by index, and the fields captured.
    std::vector<std::string> fieldNames;
    std::vector<int> fieldTypes;
    std::vector<int> captured;
    bool hasCodeField = false;
    std::string layerCode;        // Windows-1250
    std::string layerCodeProblem; // why the layer's name cannot be the code
    bool transliterate = false;
    mutable int transliterated = 0;
    // Without a mapping: the configuration's names, by which only the attributes that are written are read
    // (null: every field is read), and the entry of the last object code looked up.
    std::shared_ptr<const SwdeConfigNames> configNames;
    mutable std::string lastCode;
    mutable const SwdeConfigNames::Object* lastObject = nullptr;
    mutable bool lastLooked = false;
    mutable std::vector<signed char> exportedByField; // for that code: 1 written, 0 not, -1 not asked yet
};

// Field values of OGR features as host object parts. OGR hands texts over in UTF-8 (drivers recode
// from the source's encoding), so each text goes through the tool's UTF-8 rules into Windows-1250.
#include "OgrFields.h"

#include "ToolText.h"
#include "common/SwdeText.h"

#include <ogr_feature.h>

#include <cmath>
#include <cstdio>

namespace {

// A double holds every integer up to 2^53 exactly.
constexpr GIntBig kExactIntegers = GIntBig(1) << 53;

std::string Quoted(const std::string& name) {
    return "'" + ToolTextShown(name) + "'";
}

std::string FieldLabel(const std::string& name) {
    return "field " + Quoted(name);
}

OGRFieldType TypeOf(const OGRFeature& feature, int index) {
    return feature.GetFieldDefnRef(index)->GetType();
}

std::string TypeName(OGRFieldType type) {
    return OGRFieldDefn::GetFieldTypeName(type);
}

bool StartsWithNoCase(const std::string& text, const char* prefix) {
    size_t length = std::char_traits<char>::length(prefix);
    return text.size() > length && EQUALN(text.c_str(), prefix, length);
}

bool Listed(const std::vector<std::string>& names, const std::string& name) {
    for (const std::string& listed : names) {
        if (EQUAL(listed.c_str(), name.c_str()))
            return true;
    }
    return false;
}

// Splits at blanks and tabs; runs of them separate as one.
std::vector<std::string> Words(const std::string& text) {
    std::vector<std::string> words;
    size_t start = text.find_first_not_of(" \t");
    while (start != std::string::npos) {
        size_t end = text.find_first_of(" \t", start);
        words.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        start = end == std::string::npos ? end : text.find_first_not_of(" \t", end);
    }
    return words;
}

/// A field's value as text for the general part and the relations: text and integer fields only.
bool FieldText(const OGRFeature& feature, int index, const std::string& name, const char* purpose,
               std::string& utf8, std::string& problem) {
    OGRFieldType type = TypeOf(feature, index);
    if (type != OFTString && type != OFTInteger && type != OFTInteger64) {
        problem = FieldLabel(name) + " of type " + TypeName(type) + " cannot give " + purpose +
                  "; a text or integer field can";
        return false;
    }
    utf8 = feature.GetFieldAsString(index);
    return true;
}

/// Converts a UTF-8 value into a field of `width` bytes, naming the source field on failure.
bool Convert(const std::string& utf8, size_t width, const std::string& name, std::string& out,
             std::string& problem) {
    std::string why;
    if (ToolTextToCp1250(utf8, width, out, why))
        return true;
    problem = FieldLabel(name) + ": " + why;
    return false;
}

/// Convert for an identifier or a reference: a field of the record line, which ',' or ';' would end.
bool ConvertLineField(const std::string& utf8, size_t width, const std::string& name, std::string& out,
                      std::string& problem) {
    std::string why;
    if (!Convert(utf8, width, name, out, problem))
        return false;
    if (ToolCheckLineField(out, why))
        return true;
    problem = FieldLabel(name) + ": " + why;
    return false;
}

bool HeaderFlag(const OGRFeature& feature, int index, const std::string& name, bool& flag,
                std::string& problem) {
    std::string text;
    if (!FieldText(feature, index, name, "the header flag", text, problem))
        return false;
    bool yes = text == "1" || EQUAL(text.c_str(), "true");
    bool no = text == "0" || EQUAL(text.c_str(), "false");
    if (!yes && !no) {
        problem = FieldLabel(name) + ": '" + ToolTextShown(text) + "' is not a flag (0, 1, true or false)";
        return false;
    }
    flag = yes;
    return true;
}

bool Number(const OGRFeature& feature, int index, const std::string& name, double& number,
            std::string& problem) {
    OGRFieldType type = TypeOf(feature, index);
    if (type == OFTInteger64) {
        GIntBig value = feature.GetFieldAsInteger64(index);
        number = static_cast<double>(value);
        if (value > kExactIntegers || value < -kExactIntegers) {
            problem = FieldLabel(name) + ": the integer " + std::to_string(value) +
                      " is too large to be written exactly (at most 2^53)";
            return false;
        }
        return true;
    }
    number = feature.GetFieldAsDouble(index);
    if (std::isfinite(number) && std::fabs(number) < kSwdeNoValue)
        return true;
    char shown[32];
    std::snprintf(shown, sizeof shown, "%.15g", number);
    problem =
        FieldLabel(name) + ": the number " + shown + " cannot be written (numbers are finite and below 1e30)";
    return false;
}

bool Date(const OGRFeature& feature, int index, const std::string& name, COrvDateTime& date,
          std::string& problem) {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, zone = 0;
    float second = 0;
    feature.GetFieldAsDateTime(index, &year, &month, &day, &hour, &minute, &second, &zone);
    if (year < 1 || year > 9999) {
        problem = FieldLabel(name) + ": the year " + std::to_string(year) + " cannot be written (1 to 9999)";
        return false;
    }
    // The format holds whole seconds; the time is written as the source holds it, in its own zone.
    int whole = static_cast<int>(second);
    date = SwdeDateTime(year, month, day, hour, minute, whole > 59 ? 59 : whole);
    return true;
}

std::string TimeText(const OGRFeature& feature, int index) {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, zone = 0;
    feature.GetFieldAsDateTime(index, &year, &month, &day, &hour, &minute, &second, &zone);
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", hour % 100, minute % 100, second % 100);
    return text;
}

} // namespace

COgrFieldMap::COgrFieldMap(const OGRFeatureDefn& defn, const std::string& layerName,
                           const GisOptions& options) {
    std::string why;
    if (!ToolTextToCp1250(layerName, sizeof CSwdeGenObject().appCode, layerCode, why))
        layerCodeProblem = "the layer's name cannot be the object code: " + why +
                           "; give the code in a field (--code-field)";
    int special[4] = {
        defn.GetFieldIndex(options.codeField.c_str()), defn.GetFieldIndex(options.identField.c_str()),
        defn.GetFieldIndex(options.ident2Field.c_str()), defn.GetFieldIndex(options.headerFlagField.c_str())};
    const Role roles[4] = {Role::Code, Role::Ident, Role::Ident2, Role::HeaderFlag};
    for (int i = 0; i < defn.GetFieldCount(); ++i) {
        const OGRFieldDefn& fieldDefn = *defn.GetFieldDefn(i);
        std::string name = fieldDefn.GetNameRef();
        if (fieldDefn.IsIgnored() || Listed(options.ignoredFields, name))
            continue;
        Role role = Role::Attr;
        // A field named by two of the options takes the first one's role.
        for (int k = 3; k >= 0; --k) {
            if (special[k] == i)
                role = roles[k];
        }
        if (role == Role::Attr) {
            PlanField(i, name);
            continue;
        }
        hasCodeField = hasCodeField || role == Role::Code;
        fields.push_back({i, role, name, std::string(), std::string()});
    }
}

void COgrFieldMap::PlanField(int index, const std::string& name) {
    Field field{index, Role::Attr, name, std::string(), std::string()};
    std::string code = name;
    if (StartsWithNoCase(name, "L_") || StartsWithNoCase(name, "G_")) {
        field.role = name[0] == 'L' || name[0] == 'l' ? Role::LocalRel : Role::GlobalRel;
        code = name.substr(2);
    }
    std::string why;
    if (!ToolTextToCp1250(code, sizeof CSwdeAttr().name, field.code, why))
        field.codeProblem = FieldLabel(name) + ": its name cannot be " +
                            (field.role == Role::Attr ? "an attribute" : "a relation") + " code: " + why +
                            " (--ignore-field " + ToolTextShown(name) + " leaves it out)";
    fields.push_back(field);
}

bool COgrFieldMap::FillLayerCode(CSwdeObject& object, std::string& problem) const {
    if (hasCodeField)
        return true;
    if (!layerCodeProblem.empty()) {
        problem = layerCodeProblem;
        return false;
    }
    SwdeCopyField(object.appCode, layerCode);
    return true;
}

bool COgrFieldMap::Fill(const OGRFeature& feature, CSwdeObject& object, std::string& problem) const {
    if (!FillLayerCode(object, problem))
        return false;
    for (const Field& field : fields) {
        bool set = feature.IsFieldSetAndNotNull(field.index);
        if (field.role == Role::Code && !set) {
            problem = FieldLabel(field.name) + " is null; every object needs its code";
            return false;
        }
        if (set && !FillField(feature, field, object, problem))
            return false;
    }
    return true;
}

bool COgrFieldMap::FillField(const OGRFeature& feature, const Field& field, CSwdeObject& object,
                             std::string& problem) const {
    std::string text, converted;
    switch (field.role) {
    case Role::Code:
        if (!FieldText(feature, field.index, field.name, "the object code", text, problem) ||
            !Convert(text, sizeof object.appCode, field.name, converted, problem))
            return false;
        if (converted.empty()) {
            problem = FieldLabel(field.name) + " is empty; every object needs its code";
            return false;
        }
        SwdeCopyField(object.appCode, converted);
        return true;
    case Role::Ident:
    case Role::Ident2: {
        bool first = field.role == Role::Ident;
        size_t width = first ? sizeof object.ident : sizeof object.ident2;
        if (!FieldText(feature, field.index, field.name, first ? "the ident" : "the ident2", text, problem) ||
            !ConvertLineField(text, width, field.name, converted, problem))
            return false;
        SwdeCopyField(first ? object.ident : object.ident2, width, converted);
        return true;
    }
    case Role::HeaderFlag:
        return HeaderFlag(feature, field.index, field.name, object.headerFlag, problem);
    default:
        break;
    }
    if (!field.codeProblem.empty()) {
        problem = field.codeProblem;
        return false;
    }
    if (field.role != Role::Attr)
        return FillRels(feature, field, object, problem);
    CSwdeAttr attr;
    if (!FillAttr(feature, field, attr, problem))
        return false;
    SwdeCopyField(attr.name, field.code);
    object.attrs.Add(attr);
    return true;
}

bool COgrFieldMap::FillAttr(const OGRFeature& feature, const Field& field, CSwdeAttr& attr,
                            std::string& problem) const {
    OGRFieldType type = TypeOf(feature, field.index);
    std::string converted;
    switch (type) {
    case OFTString:
    case OFTWideString:
    case OFTTime: {
        std::string utf8 =
            type == OFTTime ? TimeText(feature, field.index) : feature.GetFieldAsString(field.index);
        if (!Convert(utf8, sizeof attr.text, field.name, converted, problem))
            return false;
        SwdeCopyField(attr.text, converted);
        attr.valueKind = kValueText;
        return true;
    }
    case OFTInteger:
    case OFTInteger64:
    case OFTReal:
        attr.valueKind = kValueNumber;
        return Number(feature, field.index, field.name, attr.number, problem);
    case OFTDate:
    case OFTDateTime:
        attr.valueKind = kValueDate;
        return Date(feature, field.index, field.name, attr.date, problem);
    default:
        problem = FieldLabel(field.name) + " of type " + TypeName(type) +
                  " cannot be written as an attribute (--ignore-field " + ToolTextShown(field.name) +
                  " leaves it out)";
        return false;
    }
}

bool COgrFieldMap::FillRels(const OGRFeature& feature, const Field& field, CSwdeObject& object,
                            std::string& problem) const {
    bool local = field.role == Role::LocalRel;
    std::string text;
    if (!FieldText(feature, field.index, field.name, "relations", text, problem))
        return false;
    std::vector<std::string> ids = Words(text);
    if (!local && ids.size() % 2 != 0) {
        problem = FieldLabel(field.name) + ": a global reference is a pair of identifiers, but '" +
                  ToolTextShown(text) + "' holds " + std::to_string(ids.size());
        return false;
    }
    std::vector<std::string> converted(ids.size());
    for (size_t i = 0; i < ids.size(); ++i) {
        if (!ConvertLineField(ids[i], sizeof CSwdeRel().localId, field.name, converted[i], problem))
            return false;
    }
    for (size_t i = 0; i < converted.size(); i += local ? 1 : 2) {
        CSwdeRel rel;
        SwdeCopyField(rel.name, field.code);
        if (local) {
            SwdeCopyField(rel.localId, converted[i]);
        } else {
            SwdeCopyField(rel.globalId1, converted[i]);
            SwdeCopyField(rel.globalId2, converted[i + 1]);
        }
        object.rels.Add(rel);
    }
    return true;
}

// Field values of OGR features as host object parts. OGR hands texts over in UTF-8 (drivers recode
// from the source's encoding), so each text goes through the tool's UTF-8 rules into Windows-1250.
#include "OgrFields.h"

#include "LayerMapping.h"
#include "ToolText.h"
#include "common/SwdeText.h"
#include "swde20/legacy.h"

#include <ogr_feature.h>

#include <algorithm>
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

// The captured values keep the type as a plain int, so it is cast back here for the comparisons
// and switches on OGR's enum.
OGRFieldType TypeOf(const COgrFieldValues& feature, int index) {
    return static_cast<OGRFieldType>(feature.Type(index));
}

std::string TypeName(OGRFieldType type) {
    return OGRFieldDefn::GetFieldTypeName(type);
}

// The text must be longer than the prefix, so a field named just "L_" does not match and stays an
// attribute instead of becoming a relation with an empty code. Case is ignored.
bool StartsWithNoCase(const std::string& text, const char* prefix) {
    size_t length = std::char_traits<char>::length(prefix);
    return text.size() > length && EQUALN(text.c_str(), prefix, length);
}

// Names compare without regard to case, so an ignored "uwagi" also leaves out a field spelt
// "UWAGI".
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
    // Starting at the first non-blank drops leading blanks. "12  34" is cut at 0 to 2, then at 4
    // to the end; a text of blanks only gives no words, so no relation.
    size_t start = text.find_first_not_of(" \t");
    while (start != std::string::npos) {
        size_t end = text.find_first_of(" \t", start);
        words.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        start = end == std::string::npos ? end : text.find_first_not_of(" \t", end);
    }
    return words;
}

/// A field's value as text for the general part and the relations: text and integer fields only.
bool FieldText(const COgrFieldValues& feature, int index, const std::string& name, const char* purpose,
               std::string& utf8, std::string& problem) {
    OGRFieldType type = TypeOf(feature, index);
    // Only these types are accepted because Text() has something to give for them: integers are
    // formatted, texts are a slice of the captured buffer. A real or a date is stored elsewhere in
    // the value and has no such slice.
    if (type != OFTString && type != OFTInteger && type != OFTInteger64) {
        problem = FieldLabel(name) + " of type " + TypeName(type) + " cannot give " + purpose +
                  "; a text or integer field can";
        return false;
    }
    utf8 = feature.Text(index);
    return true;
}

// An integer field works too, since FieldText turns its 1 into "1". The digits must match exactly,
// so "01" is refused, while "TRUE" passes. `flag` is left untouched on failure.
bool HeaderFlag(const COgrFieldValues& feature, int index, const std::string& name, bool& flag,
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

bool Number(const COgrFieldValues& feature, int index, const std::string& name, double& number,
            std::string& problem) {
    OGRFieldType type = TypeOf(feature, index);
    // Only 64-bit integers need the range check. A 32-bit one fits a double exactly and takes the
    // path through Real() below.
    if (type == OFTInteger64) {
        GIntBig value = feature.Integer64(index);
        number = static_cast<double>(value);
        // Beyond 2^53 neighbouring integers share a double: 2^53 + 1 would come out as 2^53, and
        // the file would silently hold another number. Both limits themselves are still accepted.
        if (value > kExactIntegers || value < -kExactIntegers) {
            problem = FieldLabel(name) + ": the integer " + std::to_string(value) +
                      " is too large to be written exactly (at most 2^53)";
            return false;
        }
        return true;
    }
    number = feature.Real(index);
    // NaN and the infinities fail the first test; a magnitude equal to kSwdeNoValue fails the
    // second, so only values strictly below it pass.
    if (std::isfinite(number) && std::fabs(number) < kSwdeNoValue)
        return true;
    // The longest text "%.15g" gives is 22 characters (sign, 15 digits, point, "e+308"), so 32
    // bytes hold it with the terminator.
    char shown[32];
    std::snprintf(shown, sizeof shown, "%.15g", number);
    problem =
        FieldLabel(name) + ": the number " + shown + " cannot be written (numbers are finite and below 1e30)";
    return false;
}

bool Date(const COgrFieldValues& feature, int index, const std::string& name, COrvDateTime& date,
          std::string& problem) {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, zone = 0;
    float second = 0;
    feature.DateTime(index, year, month, day, hour, minute, second, zone);
    if (year < 1 || year > 9999) {
        problem = FieldLabel(name) + ": the year " + std::to_string(year) + " cannot be written (1 to 9999)";
        return false;
    }
    // The format holds whole seconds; the time is written as the source holds it, in its own zone.
    int whole = static_cast<int>(second);
    // Fractions are cut, not rounded, so 12.9 becomes 12 and cannot carry into the next minute. A
    // leap second such as 60.5 is held at 59.
    date = SwdeDateTime(year, month, day, hour, minute, whole > 59 ? 59 : whole);
    return true;
}

// Whole seconds, cut as OGR cuts them when it gives them as an integer.
std::string TimeText(const COgrFieldValues& feature, int index) {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, zone = 0;
    float fraction = 0;
    feature.DateTime(index, year, month, day, hour, minute, fraction, zone);
    const int second = static_cast<int>(fraction);
    char text[16];
    // The remainders keep each part to two digits, with at most a sign before them, so the text
    // fits its 16 bytes whatever the source holds.
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", hour % 100, minute % 100, second % 100);
    return text;
}

} // namespace

// Plans a layer without a mapping file: each field that is not ignored gets one entry, in the
// layer's own order, with its role taken from the options or from its name. A layer name that
// cannot be a code is only noted here, since a code field makes it irrelevant; FillLayerCode
// reports it when it is needed.
COgrFieldMap::COgrFieldMap(const OGRFeatureDefn& defn, const std::string& layerName,
                           const GisOptions& options)
    : transliterate(options.transliterate), configNames(options.configNames) {
    std::string why;
    if (!ToolTextToCp1250(layerName, sizeof CSwdeGenObject().appCode, layerCode, why))
        layerCodeProblem = "the layer's name cannot be the object code: " + why +
                           "; give the code in a field (--code-field)";
    // GetFieldIndex gives -1 for a name the layer lacks, which equals no index in the loop below,
    // so such an option has no effect on this layer.
    int special[4] = {
        defn.GetFieldIndex(options.codeField.c_str()), defn.GetFieldIndex(options.identField.c_str()),
        defn.GetFieldIndex(options.ident2Field.c_str()), defn.GetFieldIndex(options.headerFlagField.c_str())};
    const Role roles[4] = {Role::Code, Role::Ident, Role::Ident2, Role::HeaderFlag};
    for (int i = 0; i < defn.GetFieldCount(); ++i) {
        const OGRFieldDefn& fieldDefn = *defn.GetFieldDefn(i);
        std::string name = fieldDefn.GetNameRef();
        // Ignoring comes before the roles: a field that is both ignored and named as the code
        // field is dropped, hasCodeField stays unset, and the layer's name gives the code.
        if (fieldDefn.IsIgnored() || Listed(options.ignoredFields, name))
            continue;
        Role role = Role::Attr;
        // A field named by two of the options takes the first one's role.
        for (int k = 3; k >= 0; --k) {
            // Counting down lets the lowest match win by overwriting. If the same field is named
            // for code and ident, k = 1 sets Ident and k = 0 then replaces it with Code.
            if (special[k] == i)
                role = roles[k];
        }
        if (role == Role::Attr) {
            PlanField(i, name);
            continue;
        }
        // Once a code field is planned, FillLayerCode leaves the code to it and neither uses the
        // layer's name nor reports a problem with it.
        hasCodeField = hasCodeField || role == Role::Code;
        fields.emplace_back(role, i, name);
    }
    // Must follow the loop, because the list of fields to capture is worked out from the finished
    // plan.
    PlanTypes(defn);
}

// Plans a field that has no special role. The prefix decides the kind: "L_G5RDZE" or "l_G5RDZE" is
// a local relation with code G5RDZE, "G_G5RDZE" a global one, and anything else an attribute under
// its full name.
void COgrFieldMap::PlanField(int index, const std::string& name) {
    Field field(Role::Attr, index, name);
    std::string code = name;
    if (StartsWithNoCase(name, "L_") || StartsWithNoCase(name, "G_")) {
        field.role = name[0] == 'L' || name[0] == 'l' ? Role::LocalRel : Role::GlobalRel;
        code = name.substr(2);
    }
    // A name that does not convert is recorded instead of failing the layer. FillField raises it
    // only when a feature has a value there and no configuration is given.
    std::string why;
    if (!ToolTextToCp1250(code, sizeof CSwdeAttr().name, field.code, why))
        field.codeProblem = FieldLabel(name) + ": its name cannot be " +
                            (field.role == Role::Attr ? "an attribute" : "a relation") + " code: " + why +
                            " (--ignore-field " + ToolTextShown(name) + " leaves it out)";
    fields.push_back(field);
}

// Returns the field's index, -1 when there is none and -2 when several differ only in case. An
// exact spelling wins wherever it stands: with fields "ID" and "Id", "Id" gives 1 but "id" gives
// -2. A third candidate keeps -2, since only -1 is replaced by an index.
int COgrFieldMap::FindField(const OGRFeatureDefn& defn, const std::string& name) {
    int found = -1;
    for (int i = 0; i < defn.GetFieldCount(); ++i) {
        const char* candidate = defn.GetFieldDefn(i)->GetNameRef();
        if (name == candidate)
            return i;
        if (EQUAL(name.c_str(), candidate))
            found = found == -1 ? i : -2;
    }
    return found;
}

std::string COgrFieldMap::FieldList(const OGRFeatureDefn& defn) {
    std::string list;
    for (int i = 0; i < defn.GetFieldCount(); ++i)
        list += (i ? ", " : "") + ToolTextShown(defn.GetFieldDefn(i)->GetNameRef());
    return defn.GetFieldCount() == 0 ? "it has no fields" : "its fields: " + list;
}

bool COgrFieldMap::Mapped(const OGRFeatureDefn& defn, const SwdeMapLayer& layer, const std::string& mapFile,
                          bool transliterate, std::unique_ptr<COgrFieldMap>& plan, std::string& problem) {
    // `plan` is replaced before anything is checked, so after a failure it holds an incomplete
    // plan; use it only when the result is true.
    plan.reset(new COgrFieldMap());
    plan->transliterate = transliterate;
    std::string why;
    if (!ToolTextToCp1250(layer.code, sizeof CSwdeGenObject().appCode, plan->layerCode, why)) {
        problem = mapFile + ":" + std::to_string(layer.codeLine) + ": code: " + why;
        return false;
    }
    // Builds the start of a message, such as "map.toml:7: layer 'dzialki': ", with the line of the
    // item at fault and not that of the layer's header.
    auto at = [&](int line) { return mapFile + ":" + std::to_string(line) + ": " + layer.Label() + ": "; };
    const std::pair<Role, const SwdeMapValue*> general[] = {
        {Role::Ident, &layer.ident}, {Role::Ident2, &layer.ident2}, {Role::HeaderFlag, &layer.headerFlag}};
    const char* names[] = {"ident", "ident2", "header_flag"};
    for (size_t i = 0; i < 3; ++i) {
        if (general[i].second->Given() &&
            !plan->PlanMapped(defn, general[i].first, names[i], *general[i].second, nullptr,
                              at(general[i].second->line), problem))
            return false;
    }
    for (const SwdeMapItem& item : layer.attributes) {
        if (!plan->PlanMapped(defn, Role::Attr, item.code, item.value, nullptr, at(item.line), problem))
            return false;
    }
    for (const SwdeMapItem& item : layer.relations) {
        if (!plan->PlanMapped(defn, Role::LocalRel, item.code, item.value, nullptr, at(item.line), problem))
            return false;
    }
    for (const SwdeMapItem& item : layer.globalRelations) {
        // With two values each side is a single identifier, handled by FillPair. With one, the
        // value may hold several blank-separated pairs, which FillRels splits.
        bool pair = item.value2.Given();
        if (!plan->PlanMapped(defn, pair ? Role::GlobalPair : Role::GlobalRel, item.code, item.value,
                              pair ? &item.value2 : nullptr, at(item.line), problem))
            return false;
    }
    plan->PlanTypes(defn);
    return true;
}

// One value of the mapping: the field it names must be the layer's, a constant one the file can hold.
bool COgrFieldMap::PlanMapped(const OGRFeatureDefn& defn, Role role, const std::string& code,
                              const SwdeMapValue& value, const SwdeMapValue* value2, const std::string& where,
                              std::string& problem) {
    // For the general roles `code` is the key's name in the file, such as "ident", and serves
    // messages only. For attributes and relations it is the SWDE code and has to convert to fit
    // the record.
    bool general = role == Role::Ident || role == Role::Ident2 || role == Role::HeaderFlag;
    Field field(role, -1, std::string());
    std::string what = (general ? code : (role == Role::Attr ? "attribute " : "relation ") + code) + ": ";
    if (!general && !Convert(code, sizeof CSwdeAttr().name, code, field.code, problem))
        return false;
    field.name = "=" + value.text; // a constant's; a field's own name below
    Source* sources[] = {&field.value, &field.value2};
    const SwdeMapValue* values[] = {&value, value2};
    // Ends early when `value2` is null, which is so for all but global pairs.
    for (size_t i = 0; i < 2 && values[i]; ++i) {
        if (values[i]->isConstant) {
            // A constant is not converted at this point; that happens for each feature, where the
            // width of the target member is known. An index below zero is what tells the filling
            // methods to use the constant.
            sources[i]->constant = values[i]->text;
            continue;
        }
        int index = FindField(defn, values[i]->text);
        // The two negative results need different advice: for a missing field the message lists
        // the layer's fields, for an ambiguous one it asks for the exact spelling.
        if (index < 0) {
            problem = where + what +
                      (index == -1 ? "the layer has no field " : "the layer has several fields ") +
                      Quoted(values[i]->text) +
                      (index == -1 ? " (" + FieldList(defn) + ")"
                                   : " differing only in case; name one as it is spelt");
            return false;
        }
        sources[i]->index = index;
        // Messages show the layer's own spelling of the field, not the mapping's. Only the first
        // value sets it; FillPair names each side of a pair by itself.
        if (i == 0)
            field.name = defn.GetFieldDefn(index)->GetNameRef();
    }
    fields.push_back(std::move(field));
    return true;
}

// Keeps the names and types by OGR field index, so that later steps need no layer definition. It
// has to run after all entries are planned, because UsedFields reads them.
void COgrFieldMap::PlanTypes(const OGRFeatureDefn& defn) {
    for (int i = 0; i < defn.GetFieldCount(); ++i) {
        fieldNames.push_back(defn.GetFieldDefn(i)->GetNameRef());
        fieldTypes.push_back(defn.GetFieldDefn(i)->GetType());
    }
    captured = UsedFields();
}

// Each value is taken as the conversion asks for it: texts and numbers as they are, dates in parts.
void COgrFieldMap::Capture(const OGRFeature& feature, COgrFieldValues& out) const {
    // Sized for all the layer's fields, so that OGR's indexes work directly, but only the captured
    // entries are written. The others may still hold an earlier feature's data when `out` is
    // reused, so read only fields that the plan uses.
    out.values.resize(fieldTypes.size());
    out.texts.clear();
    for (int index : captured) {
        COgrFieldValues::Value& value = out.values[static_cast<size_t>(index)];
        value.type = fieldTypes[static_cast<size_t>(index)];
        // Both unset and null fields count as not set. The type is stored before this test, so it
        // is right for them as well.
        value.set = feature.IsFieldSetAndNotNull(index);
        if (!value.set)
            continue;
        switch (value.type) {
        case OFTString:
        case OFTWideString: {
            const char* text = feature.GetFieldAsString(index);
            // Texts share one buffer and are kept as offset and length, because a pointer would
            // dangle when the buffer grows. After "ab", the text "cde" is stored at 2 with length
            // 3.
            value.at = out.texts.size();
            out.texts += text;
            value.length = out.texts.size() - value.at;
            break;
        }
        case OFTInteger:
        case OFTInteger64:
            value.integer = feature.GetFieldAsInteger64(index);
            break;
        case OFTReal:
            value.real = feature.GetFieldAsDouble(index);
            break;
        case OFTDate:
        case OFTTime:
        case OFTDateTime: {
            int* d = value.date;
            // The zone goes to slot 5, after the minute, and the seconds to their own member
            // because they are fractional. DateTime() relies on this order.
            feature.GetFieldAsDateTime(index, &d[0], &d[1], &d[2], &d[3], &d[4], &value.second, &d[5]);
            break;
        }
        // The type and the set mark are kept, which is enough for FillAttr to refuse the field by
        // name and type.
        default:
            break; // no conversion takes such a value
        }
    }
}

bool COgrFieldMap::Fill(const OGRFeature& feature, CSwdeObject& object, std::string& problem) const {
    COgrFieldValues values;
    Capture(feature, values);
    return Fill(values, object, problem);
}

// Starts a feature that is filled through the Set methods instead of Capture. Every entry is
// reset, so a field that no Set call follows does not carry over the previous feature's value.
// Each index given to a Set call must be below `fields`.
void COgrFieldValues::Begin(size_t fields) {
    values.assign(fields, Value());
    texts.clear();
}

// `type` should tell OFTInteger from OFTInteger64, since Number checks the 2^53 limit for the
// latter only.
void COgrFieldValues::SetInteger(int index, int type, long long value) {
    Value& to = values[static_cast<size_t>(index)];
    to.set = true;
    to.type = type;
    to.integer = value;
}

void COgrFieldValues::SetReal(int index, double value) {
    Value& to = values[static_cast<size_t>(index)];
    to.set = true;
    to.type = OFTReal;
    to.real = value;
}

// The bytes are copied into the shared buffer, so the caller's view may end after the call. The
// offset has to be taken before the append.
void COgrFieldValues::SetText(int index, std::string_view text) {
    Value& to = values[static_cast<size_t>(index)];
    to.set = true;
    to.type = OFTString;
    to.at = texts.size();
    to.length = text.size();
    texts.append(text);
}

// `parts` holds year, month, day, hour, minute and zone, in the same order as Capture stores them.
void COgrFieldValues::SetDate(int index, int type, const int (&parts)[6], float second) {
    Value& to = values[static_cast<size_t>(index)];
    to.set = true;
    to.type = type;
    std::copy(std::begin(parts), std::end(parts), std::begin(to.date));
    to.second = second;
}

// An unset field gives an empty string, and integers are written in decimal. For other types the
// slice is meaningful only if a text was stored, which FieldText makes sure of by checking the
// type first.
std::string COgrFieldValues::Text(int index) const {
    const Value& value = At(index);
    if (!value.set)
        return std::string();
    if (value.type == OFTInteger || value.type == OFTInteger64)
        return std::to_string(value.integer);
    return texts.substr(value.at, value.length);
}

// Anything that is not a real is read as an integer; this is how 32-bit integer fields reach
// Number.
double COgrFieldValues::Real(int index) const {
    const Value& value = At(index);
    return value.type == OFTReal ? value.real : static_cast<double>(value.integer);
}

void COgrFieldValues::DateTime(int index, int& year, int& month, int& day, int& hour, int& minute,
                               float& second, int& zone) const {
    const Value& value = At(index);
    year = value.date[0];
    month = value.date[1];
    day = value.date[2];
    hour = value.date[3];
    minute = value.date[4];
    zone = value.date[5];
    second = value.second;
}

// Lists each source field once, however many entries use it, so that Capture fetches it once.
// Constants have a negative index and are passed over.
std::vector<int> COgrFieldMap::UsedFields() const {
    std::vector<int> used;
    for (const Field& field : fields) {
        for (const Source* source : {&field.value, &field.value2}) {
            if (source->index >= 0)
                used.push_back(source->index);
        }
    }
    // unique() removes only neighbouring duplicates, so the sort has to come first: 3, 1, 3
    // becomes 1, 3, 3 and then 1, 3.
    std::sort(used.begin(), used.end());
    used.erase(std::unique(used.begin(), used.end()), used.end());
    return used;
}

/// Converts a UTF-8 value into a field of `width` bytes, naming the source field on failure.
bool COgrFieldMap::Convert(const std::string& utf8, size_t width, const std::string& name, std::string& out,
                           std::string& problem) const {
    std::string why;
    bool changed = false;
    if (ToolTextToCp1250(utf8, width, out, why, transliterate ? &changed : nullptr)) {
        // Counts values, not characters: a text with five replaced letters adds one. Without
        // transliteration `changed` is never passed on, so nothing is added.
        transliterated += changed ? 1 : 0;
        return true;
    }
    problem = FieldLabel(name) + ": " + why;
    return false;
}

/// Convert for an identifier or a reference: a field of the record line, which ',' or ';' would end.
bool COgrFieldMap::ConvertLineField(const std::string& utf8, size_t width, const std::string& name,
                                    std::string& out, std::string& problem) const {
    std::string why;
    if (!Convert(utf8, width, name, out, problem))
        return false;
    // The check looks at the converted bytes, as those are what the record line will hold.
    if (ToolCheckLineField(out, why))
        return true;
    problem = FieldLabel(name) + ": " + why;
    return false;
}

// Runs before the fields of each feature. With a code field it does nothing, and the field's own
// entry sets the code.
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

// Fills the code first and then each planned field in order, stopping at the first problem. The
// object is then partly filled and should not be used. The count of transliterated values starts
// anew for each feature.
bool COgrFieldMap::Fill(const COgrFieldValues& feature, CSwdeObject& object, std::string& problem) const {
    transliterated = 0;
    if (!FillLayerCode(object, problem))
        return false;
    for (const Field& field : fields) {
        // Constants count as set for every feature. A pair is let through even with a null field,
        // because FillPair looks at its two sides itself; other null fields are skipped, except
        // the code, which is an error.
        bool set =
            field.role == Role::GlobalPair || field.value.index < 0 || feature.IsSet(field.value.index);
        if (field.role == Role::Code && !set) {
            problem = FieldLabel(field.name) + " is null; every object needs its code";
            return false;
        }
        if (set && !FillField(feature, field, object, problem))
            return false;
    }
    return true;
}

// Without a mapping every field is planned, but only the attributes the object's conversion writes are
// read: a field nobody exports can hold any text. The code is known once the general part is filled,
// which comes first in the plan's order of roles only when the code is a field; so each field asks.
bool COgrFieldMap::Exported(const Field& field, std::string_view appCode) const {
    if (!configNames)
        return true;
    // Features of one layer often share a code, so the last lookup is kept and repeated only when
    // the code changes. lastLooked marks the first call, when lastCode holds no real answer yet.
    if (!lastLooked || lastCode != appCode) {
        lastCode.assign(appCode);
        // The object holds its code in Windows-1250 while the configuration is searched in UTF-8,
        // hence the conversion here and for the field's code below.
        lastObject = configNames->Find(SwdeCp1250ToUtf8(appCode));
        lastLooked = true;
        // Whether the conversion writes a field is asked for every feature: remembered for the code.
        exportedByField.assign(fields.size(), -1);
    }
    if (!lastObject)
        return false; // the exporter rejects the object for its code whatever it holds
    // The position is worked out from the address, so `field` must be an element of `fields` and
    // not a copy. The entry is -1 while not yet asked, then 0 or 1.
    signed char& exported = exportedByField[static_cast<size_t>(&field - fields.data())];
    if (exported < 0) {
        std::string code = SwdeCp1250ToUtf8(field.code);
        exported = (field.role == Role::Attr ? lastObject->HasAttr(code) : lastObject->HasRel(code)) ? 1 : 0;
    }
    return exported == 1;
}

bool COgrFieldMap::FillField(const COgrFieldValues& feature, const Field& field, CSwdeObject& object,
                             std::string& problem) const {
    switch (field.role) {
    case Role::Code:
    case Role::Ident:
    case Role::Ident2:
    case Role::HeaderFlag:
        return FillGeneral(feature, field, object, problem);
    case Role::GlobalPair:
        return FillPair(feature, field, object, problem);
    default:
        break;
    }
    // A name that cannot be a code is no attribute the configuration writes.
    if (!field.codeProblem.empty()) {
        // With a configuration such a field is simply left out; without one every field is meant
        // for output, so it stops the feature.
        if (configNames)
            return true;
        problem = field.codeProblem;
        return false;
    }
    if (!Exported(field, SwdeField(object.appCode))) {
        // A relation the object's conversion lacks is still named, so that the exporter warns of it as it
        // warns of any such relation; its identifiers, never written, are not read.
        if (field.role != Role::Attr && lastObject) {
            CSwdeRel& rel = object.rels[object.rels.Add(CSwdeRel())];
            SwdeCopyField(rel.name, field.code);
        }
        return true;
    }
    if (field.role != Role::Attr)
        return FillRels(feature, field, object, problem);
    // Built apart and added only after its value converts, so a failure leaves no half-filled
    // attribute in the object.
    CSwdeAttr attr;
    if (!FillAttr(feature, field, attr, problem))
        return false;
    SwdeCopyField(attr.name, field.code);
    object.attrs.Add(attr);
    return true;
}

bool COgrFieldMap::FillGeneral(const COgrFieldValues& feature, const Field& field, CSwdeObject& object,
                               std::string& problem) const {
    std::string text, converted;
    const int index = field.value.index;
    switch (field.role) {
    case Role::Code:
        if (!FieldText(feature, index, field.name, "the object code", text, problem) ||
            !Convert(text, sizeof object.appCode, field.name, converted, problem))
            return false;
        // Fill has already refused a null code; this catches a text that is present but empty.
        if (converted.empty()) {
            problem = FieldLabel(field.name) + " is empty; every object needs its code";
            return false;
        }
        SwdeCopyField(object.appCode, converted);
        return true;
    case Role::Ident:
    case Role::Ident2: {
        // The two identifiers share one path, so the width is picked along with the target and
        // passed explicitly to the copy.
        bool first = field.role == Role::Ident;
        size_t width = first ? sizeof object.ident : sizeof object.ident2;
        if (!FieldText(feature, index, field.name, first ? "the ident" : "the ident2", text, problem) ||
            !ConvertLineField(text, width, field.name, converted, problem))
            return false;
        SwdeCopyField(first ? object.ident : object.ident2, width, converted);
        return true;
    }
    // FillField sends only the four general roles here, so what remains is the header flag.
    default:
        return HeaderFlag(feature, index, field.name, object.headerFlag, problem);
    }
}

bool COgrFieldMap::FillAttr(const COgrFieldValues& feature, const Field& field, CSwdeAttr& attr,
                            std::string& problem) const {
    std::string converted;
    // A constant is written as text even when it looks like a number: "=12" gives the text 12, not
    // a numeric value.
    if (field.value.index < 0) {
        if (!Convert(field.value.constant, sizeof attr.text, field.name, converted, problem))
            return false;
        SwdeCopyField(attr.text, converted);
        attr.valueKind = kValueText;
        return true;
    }
    const int index = field.value.index;
    OGRFieldType type = TypeOf(feature, index);
    switch (type) {
    case OFTString:
    case OFTWideString:
    case OFTTime: {
        // A time without a date is written as text, such as "07:05:00"; only dates and date-times
        // become date values.
        std::string utf8 = type == OFTTime ? TimeText(feature, index) : feature.Text(index);
        if (!Convert(utf8, sizeof attr.text, field.name, converted, problem))
            return false;
        SwdeCopyField(attr.text, converted);
        attr.valueKind = kValueText;
        return true;
    }
    case OFTInteger:
    case OFTInteger64:
    case OFTReal:
        // The kind is set before the value is checked, which does no harm because the caller drops
        // the attribute on failure.
        attr.valueKind = kValueNumber;
        return Number(feature, index, field.name, attr.number, problem);
    case OFTDate:
    case OFTDateTime:
        attr.valueKind = kValueDate;
        return Date(feature, index, field.name, attr.date, problem);
    default:
        problem = FieldLabel(field.name) + " of type " + TypeName(type) +
                  " cannot be written as an attribute (--ignore-field " + ToolTextShown(field.name) +
                  " leaves it out)";
        return false;
    }
}

bool COgrFieldMap::FillRels(const COgrFieldValues& feature, const Field& field, CSwdeObject& object,
                            std::string& problem) const {
    bool local = field.role == Role::LocalRel;
    // Begins with the constant; when the entry has a field, FieldText replaces it with the field's
    // text.
    std::string text = field.value.constant;
    if (field.value.index >= 0 &&
        !FieldText(feature, field.value.index, field.name, "relations", text, problem))
        return false;
    std::vector<std::string> ids = Words(text);
    // Pairs are taken two by two, so an odd count such as "A B C" would leave the last identifier
    // without a partner. Zero is even, and an empty text gives no references.
    if (!local && ids.size() % 2 != 0) {
        problem = FieldLabel(field.name) + ": a global reference is a pair of identifiers, but '" +
                  ToolTextShown(text) + "' holds " + std::to_string(ids.size());
        return false;
    }
    // All identifiers are converted before the first relation is added, so a bad one at the end
    // does not leave the earlier ones in the object.
    std::vector<std::string> converted(ids.size());
    for (size_t i = 0; i < ids.size(); ++i) {
        if (!ConvertLineField(ids[i], sizeof CSwdeRel().localId, field.name, converted[i], problem))
            return false;
    }
    // Local references advance by one, global ones by two: "A B C D" gives four local relations,
    // or the two global ones A with B and C with D. The even count checked above keeps i + 1 in
    // range.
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

// A global reference of the mapping: its two identifiers, each a field or a constant. A null or empty
// field gives no reference, as a null field gives no attribute.
bool COgrFieldMap::FillPair(const COgrFieldValues& feature, const Field& field, CSwdeObject& object,
                            std::string& problem) const {
    std::string ids[2];
    const Source* sources[] = {&field.value, &field.value2};
    for (size_t i = 0; i < 2; ++i) {
        const Source& source = *sources[i];
        std::string text = source.constant;
        // Each side gets its own name for messages, since the entry's name covers only the first
        // value. A constant is shown with its "=", as in the mapping file.
        const std::string name = source.index >= 0 ? NameOf(source.index) : "=" + source.constant;
        if (source.index >= 0 && feature.IsSet(source.index) &&
            !FieldText(feature, source.index, name, "a reference", text, problem))
            return false;
        // Both sides are converted before either is tested for emptiness, so an identifier that
        // cannot be written is reported even if the other side is missing.
        if (!ConvertLineField(text, sizeof CSwdeRel().globalId1, name, ids[i], problem))
            return false;
    }
    // One empty side drops the whole reference: a constant first identifier with a null field as
    // the second adds nothing.
    if (ids[0].empty() || ids[1].empty())
        return true;
    CSwdeRel& rel = object.rels[object.rels.Add(CSwdeRel())];
    SwdeCopyField(rel.name, field.code);
    SwdeCopyField(rel.globalId1, ids[0]);
    SwdeCopyField(rel.globalId2, ids[1]);
    return true;
}

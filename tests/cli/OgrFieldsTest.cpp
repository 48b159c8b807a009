// GIS fields as host object parts: the general part from the named fields or the layer's name,
// attributes by field type, relations by the field-name convention, and the values that cannot be held.
#include "OgrFields.h"
#include "LayerMapping.h"

#include <cpl_string.h>
#include <gtest/gtest.h>
#include <ogr_feature.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Test name generator for the parametrised suites: googletest appends the returned text to the
// test's name, so each case's `name` must be unique within its suite and hold only letters, digits
// and underscores.
template <typename Case> std::string CaseName(const ::testing::TestParamInfo<Case>& param) {
    return param.param.name;
}

// One field of a test feature, with its value given as text. OGR converts the text to the field's
// type when it is set, so an integer field is written "7"; a binary value is given as hexadecimal
// digits instead.
struct FieldValue {
    const char* name;
    OGRFieldType type;
    const char* value; // nullptr: null
    OGRFieldSubType subType = OFSTNone;
};

/// One layer definition and one feature of it.
class FeatureOf {
public:
    // Adds every field to the definition before the feature is made, because an OGRFeature sizes
    // its value slots from the definition when it is constructed. Field i of the definition is
    // values[i], so one index serves both in the second loop.
    FeatureOf(const std::string& layer, const std::vector<FieldValue>& values)
        : defn(new OGRFeatureDefn(layer.c_str())) {
        // A new OGRFeatureDefn starts with a count of zero. This reference belongs to the fixture
        // and is given back by Release() in the destructor.
        defn->Reference();
        for (const FieldValue& v : values) {
            OGRFieldDefn field(v.name, v.type);
            field.SetSubType(v.subType);
            defn->AddFieldDefn(&field);
        }
        feature = std::make_unique<OGRFeature>(defn);
        for (size_t i = 0; i < values.size(); ++i) {
            // Three outcomes: "0102" in a binary field becomes the bytes 01 and 02, other text is
            // converted by SetField, and nullptr makes the field null. An empty string is not
            // nullptr, so it stays a value, which the empty text and empty code cases depend on.
            if (values[i].value && values[i].type == OFTBinary)
                SetBinary(static_cast<int>(i), values[i].value);
            else if (values[i].value)
                feature->SetField(static_cast<int>(i), values[i].value);
            else
                feature->SetFieldNull(static_cast<int>(i));
        }
    }
    // The feature points to the definition, so it is destroyed explicitly first; left to its own
    // member destruction it would go only after this body, and so after Release().
    ~FeatureOf() {
        feature.reset();
        defn->Release();
    }
    // A copy would hold the same raw definition pointer and release the one reference twice.
    FeatureOf(const FeatureOf&) = delete;
    FeatureOf& operator=(const FeatureOf&) = delete;

    /// Maps the feature; the problem, if any, is kept in `problem`.
    bool Fill(CSwdeObject& object, const GisOptions& options = GisOptions()) {
        // The field map is built anew on each call, so one feature can be filled under different
        // options, as the last test does. The layer name given to the constructor comes back here
        // as the map's layer name.
        COgrFieldMap map(*defn, defn->GetName(), options);
        return map.Fill(*feature, object, problem);
    }
    OGRFeatureDefn& Defn() { return *defn; }
    const OGRFeature* Feature() const { return feature.get(); }

    std::string problem;

private:
    // CPLHexToBinary allocates the buffer and SetField copies the bytes into the feature, so the
    // buffer is freed here with CPLFree.
    void SetBinary(int index, const char* hex) {
        int size = 0;
        GByte* bytes = CPLHexToBinary(hex, &size);
        feature->SetField(index, size, bytes);
        CPLFree(bytes);
    }

    // A raw pointer because the definition is reference counted by OGR and must be released rather
    // than deleted.
    OGRFeatureDefn* defn;
    std::unique_ptr<OGRFeature> feature;
};

// The attributes as "NAME=t:text", "NAME=n:number" or "NAME=d:YYYY-MM-DD hh:mm:ss".
std::string Attrs(const CSwdeObject& o) {
    std::string out;
    // Attributes are listed in array order, so the expected strings check the order as well as the
    // values.
    for (const CSwdeAttr& a : o.attrs) {
        // The longest text the mapping accepts is 255 characters; with "t:" and the terminator
        // that makes 258, which fits, and snprintf would cut anything longer. Numbers are shown
        // with 15 significant digits, so 0.1 prints as 0.1 and 9007199254740992 as
        // 9.00719925474099e+15.
        char value[300];
        if (a.valueKind == kValueText)
            std::snprintf(value, sizeof value, "t:%s", a.text);
        else if (a.valueKind == kValueNumber)
            std::snprintf(value, sizeof value, "n:%.15g", a.number);
        else
            std::snprintf(value, sizeof value, "d:%04d-%02d-%02d %02d:%02d:%02d", a.date.year, a.date.month,
                          a.date.day, a.date.hour, a.date.minute, a.date.second);
        out += (out.empty() ? "" : " ") + std::string(a.name) + "=" + value;
    }
    return out;
}

// Lists relations in array order as "NAME=L:id" for a local reference or "NAME=G:first/second" for
// a global one. A non-empty localId decides which, so a relation holding no identifiers at all
// prints as "NAME=G:/".
std::string Rels(const CSwdeObject& o) {
    std::string out;
    for (const CSwdeRel& r : o.rels) {
        out += (out.empty() ? "" : " ") + std::string(r.name) + "=";
        out += r.localId[0] ? std::string("L:") + r.localId
                            : std::string("G:") + r.globalId1 + "/" + r.globalId2;
    }
    return out;
}

TEST(OgrFields, NamedFieldsFillTheGeneralPartAndTheRestAreAttributesAndRelations) {
    // The layer's name "parcels" must not become the code here, because an appCode field is
    // present. Mixed spellings such as "IDENT" and "g_" check that both general names and relation
    // prefixes are matched ignoring case.
    FeatureOf f("parcels", {{"appCode", OFTString, "G5DZE"},
                            {"IDENT", OFTString, "DZ.1"},
                            {"ident2", OFTInteger, "7"},
                            {"headerFlag", OFTInteger, "1", OFSTBoolean},
                            {"G5IDD", OFTString, "106101_1.0003.12/3"},
                            {"L_G5RADR", OFTString, " ADR.1  ADR.2 "},
                            {"g_G5RKRG", OFTString, "PL.PZGiK.1061 P.1061.2015.42"},
                            {"L_G5RJDR", OFTInteger, "12"},
                            {"G5PEW", OFTReal, "4800.5"}});
    CSwdeObject o;
    ASSERT_TRUE(f.Fill(o)) << f.problem;
    EXPECT_STREQ(o.appCode, "G5DZE");
    EXPECT_STREQ(o.ident, "DZ.1") << "field names compare ignoring case, as OGR compares them";
    // An integer field may give an identifier: the number 7 arrives as the text "7".
    EXPECT_STREQ(o.ident2, "7");
    EXPECT_TRUE(o.headerFlag);
    EXPECT_EQ(Attrs(o), "G5IDD=t:106101_1.0003.12/3 G5PEW=n:4800.5");
    // A local field is split at blanks into one relation per identifier, and leading, doubled or
    // trailing blanks add none, so " ADR.1  ADR.2 " gives two. A global field takes identifiers in
    // pairs, so its two words give one relation. The integer 12 becomes the local identifier "12".
    EXPECT_EQ(Rels(o), "G5RADR=L:ADR.1 G5RADR=L:ADR.2 G5RKRG=G:PL.PZGiK.1061/P.1061.2015.42 G5RJDR=L:12");
}

TEST(OgrFields, TheLayersNameIsTheCodeWithoutACodeField) {
    FeatureOf f("G5PZG", {{"ident", OFTString, "PZG.1"}});
    CSwdeObject o;
    ASSERT_TRUE(f.Fill(o)) << f.problem;
    EXPECT_STREQ(o.appCode, "G5PZG");
    EXPECT_FALSE(o.headerFlag);
    // The ident field was used up by the general part, so nothing is left over to become an
    // attribute.
    EXPECT_EQ(o.attrs.GetSize(), 0);
}

TEST(OgrFields, RenamedFieldsAndIgnoredFields) {
    FeatureOf f("x", {{"KOD", OFTString, "G5BUD"},
                      {"NR", OFTString, "BUD.1"},
                      {"NR2", OFTString, "B"},
                      {"TAK", OFTString, "false"},
                      {"ident", OFTString, "an attribute now"},
                      {"photo", OFTBinary, "0102"}});
    // The names in the options also match ignoring case: "kod" finds KOD and "PHOTO" leaves out
    // photo. Ignoring photo is needed for Fill to succeed, since a binary field is otherwise
    // refused.
    GisOptions options;
    options.codeField = "kod";
    options.identField = "NR";
    options.ident2Field = "NR2";
    options.headerFlagField = "TAK";
    options.ignoredFields = {"PHOTO"};
    CSwdeObject o;
    ASSERT_TRUE(f.Fill(o, options)) << f.problem;
    EXPECT_STREQ(o.appCode, "G5BUD");
    EXPECT_STREQ(o.ident, "BUD.1");
    EXPECT_STREQ(o.ident2, "B");
    EXPECT_FALSE(o.headerFlag);
    // Once identField names NR, the field "ident" loses its special meaning and is written like
    // any other attribute.
    EXPECT_EQ(Attrs(o), "ident=t:an attribute now");
}

// A feature with a single field and what must come of it, either the attributes or the start of
// the refusal.
struct ValueCase {
    const char* name;
    FieldValue field;
    // Text goes in as UTF-8 and is expected in Windows-1250, so "Łód" is spelt \xA3\xF3 and then
    // d. The literal is split before that d because a hexadecimal escape takes in every following
    // hex digit and would swallow it.
    const char* attrs; // Attrs() of the object, or the start of the problem
    bool ok = true;
};

// googletest finds this by argument-dependent lookup and uses it to print the parameter; without
// it a failure would show the struct's raw bytes.
void PrintTo(const ValueCase& c, std::ostream* os) {
    *os << c.name;
}

class OgrFieldValue : public ::testing::TestWithParam<ValueCase> {};

TEST_P(OgrFieldValue, BecomesItsAttributeOrIsRefused) {
    const ValueCase& c = GetParam();
    // No case has an appCode field, so the layer's name G5DZE supplies a valid code and the
    // outcome depends on the one field alone.
    FeatureOf f("G5DZE", {c.field});
    CSwdeObject o;
    ASSERT_EQ(f.Fill(o), c.ok) << f.problem;
    // Attributes are compared whole, but a problem only by its beginning: rfind(text, 0) can match
    // at position 0 only, so it returns 0 when the message starts with the text and npos
    // otherwise.
    if (c.ok)
        EXPECT_EQ(Attrs(o), c.attrs);
    else
        EXPECT_EQ(f.problem.rfind(c.attrs, 0), 0u) << f.problem;
}

// Several cases sit at a limit. 9007199254740992 is 2^53 and is accepted, while the next integer
// has no exact double and is refused. The long text is 4 x 61 + 16 = 260 characters against a
// limit of 255. Fractions of a second are cut, not rounded, so 59.75 becomes 59. A field name
// unfit as an attribute code is refused only when the field has a value; while it is null the
// field is passed over.
INSTANTIATE_TEST_SUITE_P(
    Types, OgrFieldValue,
    ::testing::Values(
        ValueCase{"text_in_windows_1250",
                  {"G5NAZ", OFTString, "Łódź, ul. Świętej Anny"},
                  "G5NAZ=t:\xA3\xF3"
                  "d\x9F, ul. \x8Cwi\xEAtej Anny"},
        ValueCase{"empty_text_is_a_value", {"G5NAZ", OFTString, ""}, "G5NAZ=t:"},
        ValueCase{"null_is_no_attribute", {"G5NAZ", OFTString, nullptr}, ""},
        ValueCase{"integer", {"G5ZRD", OFTInteger, "-3"}, "G5ZRD=n:-3"},
        ValueCase{
            "integer64_exact", {"G5ZRD", OFTInteger64, "9007199254740992"}, "G5ZRD=n:9.00719925474099e+15"},
        ValueCase{"real", {"G5PEW", OFTReal, "0.1"}, "G5PEW=n:0.1"},
        ValueCase{"boolean", {"G5LN", OFTInteger, "1", OFSTBoolean}, "G5LN=n:1"},
        ValueCase{"date", {"G5DWR", OFTDate, "2014-05-12"}, "G5DWR=d:2014-05-12 00:00:00"},
        ValueCase{"date_time_whole_seconds",
                  {"G5DTW", OFTDateTime, "2015-03-02T08:00:59.75Z"},
                  "G5DTW=d:2015-03-02 08:00:59"},
        ValueCase{"time_as_text", {"G5GOD", OFTTime, "10:20:30"}, "G5GOD=t:10:20:30"},
        ValueCase{"text_not_in_windows_1250",
                  {"G5NAZ", OFTString, "Київ"},
                  "field 'G5NAZ': character 'К' (U+041A) at position 1 cannot be written in Windows-1250",
                  false},
        ValueCase{"text_too_long",
                  {"G5NAZ", OFTString,
                   "0123456789012345678901234567890123456789012345678901234567890"
                   "0123456789012345678901234567890123456789012345678901234567890"
                   "0123456789012345678901234567890123456789012345678901234567890"
                   "0123456789012345678901234567890123456789012345678901234567890"
                   "0123456789012345"},
                  "field 'G5NAZ': text of 260 characters is longer than the field's limit of 255",
                  false},
        ValueCase{"text_with_a_line_end",
                  {"G5NAZ", OFTString, "a\nb"},
                  "field 'G5NAZ': text holds a line end",
                  false},
        ValueCase{"integer64_beyond_doubles",
                  {"G5ZRD", OFTInteger64, "9007199254740993"},
                  "field 'G5ZRD': the integer 9007199254740993 is too large to be written exactly",
                  false},
        ValueCase{"real_at_the_no_value_mark",
                  {"G5PEW", OFTReal, "1e30"},
                  "field 'G5PEW': the number 1e+30 cannot be written",
                  false},
        ValueCase{"binary",
                  {"photo", OFTBinary, "0102"},
                  "field 'photo' of type Binary cannot be written as an attribute (--ignore-field photo "
                  "leaves it out)",
                  false},
        ValueCase{"string_list",
                  {"tags", OFTStringList, "(2:a,b)"},
                  "field 'tags' of type StringList cannot",
                  false},
        ValueCase{"name_not_a_code",
                  {"G5NAZ_OF_THIS_VERY_LONG_ATTRIBUTE_NAME", OFTString, "x"},
                  "field 'G5NAZ_OF_THIS_VERY_LONG_ATTRIBUTE_NAME': its name cannot be an attribute code: "
                  "text of 38 "
                  "characters is longer than the field's limit of 32",
                  false},
        ValueCase{"name_not_a_code_is_no_problem_while_null", {"Назва", OFTString, nullptr}, ""},
        ValueCase{"odd_global_reference",
                  {"G_G5RKRG", OFTString, "PL.1 P.2 P.3"},
                  "field 'G_G5RKRG': a global reference is a pair of identifiers, but 'PL.1 P.2 P.3' holds 3",
                  false},
        ValueCase{"relation_from_a_real",
                  {"L_G5RADR", OFTReal, "1.5"},
                  "field 'L_G5RADR' of type Real cannot give relations; a text or integer field can",
                  false},
        ValueCase{"relation_identifier_too_long",
                  {"L_G5RADR", OFTString, "ADR.0123456789012345678901234567890"},
                  "field 'L_G5RADR': text of 35 characters is longer than the field's limit of 32",
                  false},
        ValueCase{
            "relation_identifier_with_a_separator",
            {"G_G5RKRG", OFTString, "PL.1 P;2"},
            "field 'G_G5RKRG': text holds ';' at character 2, which would end its field of the record line",
            false}),
    CaseName<ValueCase>);

// A whole feature whose general part cannot be filled. The fields are a vector so that a case may
// have none and leave the code to the layer's name.
struct GeneralCase {
    const char* name;
    std::string layer;
    std::vector<FieldValue> fields;
    const char* problem;
};

void PrintTo(const GeneralCase& c, std::ostream* os) {
    *os << c.name;
}

class OgrGeneralPart : public ::testing::TestWithParam<GeneralCase> {};

// Only the start of each message is compared, so a case can stop before the wording that follows.
TEST_P(OgrGeneralPart, RefusesWhatTheGeneralPartCannotHold) {
    const GeneralCase& c = GetParam();
    FeatureOf f(c.layer, c.fields);
    CSwdeObject o;
    EXPECT_FALSE(f.Fill(o));
    EXPECT_EQ(f.problem.rfind(c.problem, 0), 0u) << f.problem;
}

// A null or empty appCode is an error even though the layer's name G5DZE would be a valid code:
// the name is used only when there is no code field. Lengths are checked per field, 15 for the
// code (the 19 characters of "dzialki_ewidencyjne" fail) and 32 for ident2. Positions in messages
// count from 1, so the comma of "DZ,1" is at character 3.
INSTANTIATE_TEST_SUITE_P(
    Fields, OgrGeneralPart,
    ::testing::Values(
        GeneralCase{
            "layer_name_too_long_for_a_code",
            "dzialki_ewidencyjne",
            {},
            "the layer's name cannot be the object code: text of 19 characters is longer than the field's "
            "limit of 15; give the code in a field (--code-field)"},
        GeneralCase{"null_code", "G5DZE", {{"appCode", OFTString, nullptr}}, "field 'appCode' is null"},
        GeneralCase{"empty_code", "G5DZE", {{"appCode", OFTString, ""}}, "field 'appCode' is empty"},
        GeneralCase{
            "real_code", "G5DZE", {{"appCode", OFTReal, "1.5"}}, "field 'appCode' of type Real cannot give"},
        GeneralCase{"ident_too_long",
                    "G5DZE",
                    {{"ident2", OFTString, "0123456789012345678901234567890123"}},
                    "field 'ident2': text of 34 characters is longer than the field's limit of 32"},
        GeneralCase{
            "ident_with_a_separator",
            "G5DZE",
            {{"ident", OFTString, "DZ,1"}},
            "field 'ident': text holds ',' at character 3, which would end its field of the record line"},
        GeneralCase{"header_flag_not_a_flag",
                    "G5DZE",
                    {{"headerFlag", OFTInteger, "2"}},
                    "field 'headerFlag': '2' is not a flag"}),
    CaseName<GeneralCase>);

} // namespace

namespace {

// A mapping's names find their fields exactly, else ignoring case, and are refused when there is no such
// field or several that differ only in case.
TEST(OgrFields, MappedNamesFindTheirFields) {
    // The order matters, since the expectations below use field indexes: NR is 0, Uwagi 2, UWAGI
    // 3, zrodlo 4, operat 5 and pary 6.
    FeatureOf f("punkty", {{"NR", OFTString, "101"},
                           {"nr_stary", OFTString, "7"},
                           {"Uwagi", OFTString, "a"},
                           {"UWAGI", OFTString, "b"},
                           {"zrodlo", OFTInteger, "1"},
                           {"operat", OFTString, nullptr},
                           {"pary", OFTString, "PL.1 P.2 PL.3 P.4"}});
    EXPECT_EQ(COgrFieldMap::FindField(f.Defn(), "NR"), 0);
    EXPECT_EQ(COgrFieldMap::FindField(f.Defn(), "nr"), 0) << "ignoring case";
    EXPECT_EQ(COgrFieldMap::FindField(f.Defn(), "Uwagi"), 2) << "the exact one first";
    EXPECT_EQ(COgrFieldMap::FindField(f.Defn(), "uwagi"), -2) << "two differ only in case";
    // The two failures have their own negative results, -1 for no such field and -2 for an
    // ambiguous name, so callers must test for a negative value before using the index.
    EXPECT_EQ(COgrFieldMap::FindField(f.Defn(), "numer"), -1);

    CLayerMapping mapping;
    std::string problem;
    // In the mapping a plain string names a field, while one starting with "=" is a constant. A
    // global relation is given either as a list of two identifiers or as one field that holds the
    // pairs itself.
    ASSERT_TRUE(mapping.Parse(R"([[layer]]
source = "punkty"
code = "G5PZG"
ident = "nr"
[layer.attributes]
G5NRP = "Nr"
G5STB = "=2"
G5ZRD = "ZRODLO"
[layer.global_relations]
G5RKRG = ["=PL.PZGiK.1061", "operat"]
G5RJDR = "pary"
)",
                              "map.toml", problem))
        << problem;
    std::unique_ptr<COgrFieldMap> plan;
    ASSERT_TRUE(COgrFieldMap::Mapped(f.Defn(), mapping.Layers()[0], "map.toml", false, plan, problem))
        << problem;
    // NR serves both ident and G5NRP but is listed once, and constants need no field. Fields 1, 2
    // and 3 are named nowhere, so the clash between Uwagi and UWAGI does no harm here.
    EXPECT_EQ(plan->UsedFields(), (std::vector<int>{0, 4, 5, 6})) << "only the fields named are fetched";
    CSwdeObject o;
    ASSERT_TRUE(plan->Fill(*f.Feature(), o, problem)) << problem;
    EXPECT_STREQ(o.appCode, "G5PZG");
    EXPECT_STREQ(o.ident, "101");
    // The constant "=2" gives the text 2, not a number; G5ZRD is a number because its field is an
    // integer.
    EXPECT_EQ(Attrs(o), "G5NRP=t:101 G5STB=t:2 G5ZRD=n:1");
    // G5RKRG needs both halves: its first is a constant, but operat is null, so no relation is
    // made. The four words in pary are taken two by two and give two relations.
    EXPECT_EQ(Rels(o), "G5RJDR=G:PL.1/P.2 G5RJDR=G:PL.3/P.4")
        << "a null identifier gives no global reference";

    mapping.Parse("[[layer]]\nsource = \"punkty\"\ncode = \"G5PZG\"\n[layer.attributes]\nG5NRP = \"uwagi\"\n",
                  "map.toml", problem);
    EXPECT_FALSE(COgrFieldMap::Mapped(f.Defn(), mapping.Layers()[0], "map.toml", false, plan, problem));
    EXPECT_EQ(problem,
              "map.toml:5: layer 'punkty': attribute G5NRP: the layer has several fields 'uwagi' differing "
              "only in case; name one as it is spelt");
}

// Without a mapping, the configuration's names decide what is read: an attribute no conversion writes is
// not converted (whatever it holds), a relation the object's conversion lacks is named for the exporter's
// warning without its identifiers.
TEST(OgrFields, OnlyTheAttributesTheConfigurationWritesAreRead) {
    // "Київ" cannot be written in Windows-1250, so it shows what is read: if uwagi or the
    // identifiers in L_G5RXYZ were converted, Fill would fail.
    FeatureOf f("G5ADR", {{"ident", OFTString, "ADR.1"},
                          {"G5MSC", OFTString, "Łódź"},
                          {"uwagi", OFTString, "Київ"},
                          {"L_G5RXYZ", OFTString, "Київ"},
                          {"L_G5RADR", OFTString, "A.2"}});
    auto names = std::make_shared<SwdeConfigNames>();
    // The names are looked up by object code, which here comes from the layer's name, G5ADR.
    names->objects["G5ADR"].attrs = {"G5MSC"};
    names->objects["G5ADR"].rels = {"G5RADR"};
    GisOptions options;
    options.configNames = names;
    CSwdeObject o;
    ASSERT_TRUE(f.Fill(o, options)) << f.problem;
    EXPECT_EQ(Attrs(o), "G5MSC=t:\xA3\xF3"
                        "d\x9F");
    // G5RXYZ is kept with both identifiers empty, which Rels() shows as "G:/", while the
    // configured G5RADR keeps its identifier.
    EXPECT_EQ(Rels(o), "G5RXYZ=G:/ G5RADR=L:A.2");
    // Default options carry no configuration names, so the same feature now fails on the text that
    // was skipped above.
    EXPECT_FALSE(f.Fill(o)) << "without the names every field is read";
}

} // namespace

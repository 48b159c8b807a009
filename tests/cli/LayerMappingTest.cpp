// The mapping file: what a valid file gives, each mistake named with its line, and the check of its
// codes against a configuration.
#include "LayerMapping.h"
#include "ConfigNames.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const char* const kMapping = R"(# parcels and the buildings on them
[[layer]]
source = "dzialki"
code = "G5DZE"
ident = "id"
where = "obreb = '0001'"
srs = "EPSG:2177"
[layer.attributes]
G5NOS = "numer"
G5ZRD = "=1"
G5PEW = "pow"
[layer.relations]
G5RADR = "adres_id"
[layer.global_relations]
G5RKRG = ["=PL.PZGiK.1061", "operat"]
G5RJDR = "jednostki"

[[layer]]
sql = "SELECT * FROM budynki WHERE stan = 1"
code = "G5BUD"
ident2 = "nr"
header_flag = "archiwalny"
)";

TEST(LayerMapping, ReadsLayersWithTheirLines) {
    CLayerMapping mapping;
    std::string problem;
    ASSERT_TRUE(mapping.Parse(kMapping, "map.toml", problem)) << problem;
    // A fatal assertion, since the references taken below index into the list and would be out of
    // range if a layer were missing.
    ASSERT_EQ(mapping.Layers().size(), 2u);
    const SwdeMapLayer& parcels = mapping.Layers()[0];
    EXPECT_EQ(parcels.line, 2);
    EXPECT_EQ(parcels.source, "dzialki");
    EXPECT_EQ(parcels.code, "G5DZE");
    // The code keeps a line of its own besides the layer's: Check reports an unknown object at the
    // code's line, not at the [[layer]] header.
    EXPECT_EQ(parcels.codeLine, 4);
    EXPECT_EQ(parcels.ident.text, "id");
    EXPECT_EQ(parcels.ident.line, 5);
    // The first layer has no ident2 key, and an absent key shows as a value that is not Given.
    EXPECT_FALSE(parcels.ident2.Given());
    EXPECT_EQ(parcels.where, "obreb = '0001'");
    EXPECT_EQ(parcels.srs, "EPSG:2177");
    ASSERT_EQ(parcels.attributes.size(), 3u);
    // The file lists G5NOS, G5ZRD, G5PEW. Sorting by code would put G5PEW second, so the checks on
    // indexes 1 and 2 fail if file order is lost.
    EXPECT_EQ(parcels.attributes[0].code, "G5NOS") << "in the order of the file";
    EXPECT_EQ(parcels.attributes[1].code, "G5ZRD");
    EXPECT_TRUE(parcels.attributes[1].value.isConstant);
    // The leading "=" marks a constant and is not part of its text: "=1" gives isConstant true and
    // text "1".
    EXPECT_EQ(parcels.attributes[1].value.text, "1");
    EXPECT_EQ(parcels.attributes[2].line, 11);
    ASSERT_EQ(parcels.relations.size(), 1u);
    EXPECT_EQ(parcels.relations[0].value.text, "adres_id");
    ASSERT_EQ(parcels.globalRelations.size(), 2u);
    // A global relation given as a single string fills value and leaves value2 not Given; the
    // two-element array fills both. Here too the order is the file's, as sorting would put G5RJDR
    // before G5RKRG.
    EXPECT_EQ(parcels.globalRelations[1].value.text, "jednostki") << "a field holding pairs";
    EXPECT_FALSE(parcels.globalRelations[1].value2.Given());
    EXPECT_EQ(parcels.globalRelations[0].value.text, "PL.PZGiK.1061");
    EXPECT_TRUE(parcels.globalRelations[0].value.isConstant);
    EXPECT_EQ(parcels.globalRelations[0].value2.text, "operat");
    // Each half of a pair is judged alone, so a constant first identifier can go with a second one
    // read from a field.
    EXPECT_FALSE(parcels.globalRelations[0].value2.isConstant);
    const SwdeMapLayer& buildings = mapping.Layers()[1];
    EXPECT_EQ(buildings.sql, "SELECT * FROM budynki WHERE stan = 1");
    // A layer with no source is labelled by its sql and header line; one with a source is named by
    // it, as in "layer 'dzialki'" in the messages below.
    EXPECT_EQ(buildings.Label(), "layer of sql (line 18)");
    EXPECT_EQ(buildings.ident2.text, "nr");
    EXPECT_EQ(buildings.headerFlag.text, "archiwalny");
}

struct MistakeCase {
    const char* name;
    std::string text;
    std::string problem;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// MistakeCase. Failures then show the case's short name.
void PrintTo(const MistakeCase& c, std::ostream* os) {
    *os << c.name;
}

class LayerMappingMistake : public ::testing::TestWithParam<MistakeCase> {};

// Each case must fail, give exactly the expected message, and leave no layers behind.
TEST_P(LayerMappingMistake, IsNamedWithItsLine) {
    CLayerMapping mapping;
    std::string problem;
    EXPECT_FALSE(mapping.Parse(GetParam().text, "map.toml", problem));
    EXPECT_EQ(problem, GetParam().problem);
    // Many cases begin with a valid head, so this also shows that a mistake further down discards
    // what was read before it.
    EXPECT_TRUE(mapping.Layers().empty());
}

const std::string kHead = "[[layer]]\nsource = \"dzialki\"\ncode = \"G5DZE\"\n";

INSTANTIATE_TEST_SUITE_P(
    Files, LayerMappingMistake,
    ::testing::Values(
        MistakeCase{
            "not_toml", kHead + "ident = \n",
            "map.toml:4: not valid TOML: Error while parsing key-value pair: expected value, saw '\\n'"},
        MistakeCase{"no_layer", "# nothing\n",
                    "map.toml:1: no [[layer]] table: the mapping names no layer to read"},
        MistakeCase{"unknown_top_key", "layers = 1\n" + kHead,
                    "map.toml:1: unknown key 'layers'; the file holds [[layer]] tables"},
        MistakeCase{"layer_not_a_list", "[layer]\nsource = \"a\"\n",
                    "map.toml:1: 'layer' is not a list of tables; write each one as [[layer]]"},
        MistakeCase{
            "unknown_key", kHead + "idnet = \"id\"\n",
            "map.toml:4: unknown key 'idnet' (a layer has source, sql, code, ident, ident2, header_flag, "
            "where, srs, attributes, relations and global_relations)"},
        MistakeCase{"no_source", "[[layer]]\ncode = \"G5DZE\"\n",
                    "map.toml:1: the layer needs source = \"<layer or table>\" or sql = \"<query>\""},
        MistakeCase{"source_and_sql", kHead + "sql = \"SELECT 1\"\n",
                    "map.toml:1: the layer has both source and sql; give one of them"},
        MistakeCase{"no_code", "[[layer]]\nsource = \"dzialki\"\n",
                    "map.toml:1: layer 'dzialki': no code = \"<SWDE object code>\""},
        MistakeCase{
            "code_too_long", "[[layer]]\nsource = \"a\"\ncode = \"G5DZE_BARDZO_DLUGI\"\n",
            "map.toml:3: code 'G5DZE_BARDZO_DLUGI': text of 18 characters is longer than the field's limit "
            "of 15"},
        MistakeCase{
            "code_with_a_blank", "[[layer]]\nsource = \"a\"\ncode = \"G5 DZE\"\n",
            "map.toml:3: code 'G5 DZE': not a code an SWDE file can hold (codes have no blanks, ',' or ';')"},
        MistakeCase{"number_for_a_field", kHead + "ident = 7\n",
                    "map.toml:4: ident: expected a field's name in quotes, or "
                    "\"=text\" for a constant"},
        MistakeCase{"constant_for_a_field", kHead + "ident = \"=DZ\"\n",
                    "map.toml:4: ident: names a field; a constant (\"=...\") cannot be given here"},
        MistakeCase{"empty_where", kHead + "where = \"\"\n", "map.toml:4: where: the text is empty"},
        MistakeCase{
            "attributes_not_a_table", kHead + "attributes = \"numer\"\n",
            "map.toml:4: attributes: expected a table ([layer.attributes] with CODE = \"field\" lines)"},
        MistakeCase{"attribute_without_field", kHead + "[layer.attributes]\nG5NOS = \"\"\n",
                    "map.toml:5: attribute G5NOS: names no field (\"=\" gives an empty constant)"},
        MistakeCase{
            "attribute_code_with_a_letter_the_file_changes",
            kHead + "[layer.attributes]\n\"G5NOŠ\" = \"a\"\n",
            "map.toml:5: attribute 'G5NOŠ': character 'Š' (U+0160) at position 5 cannot be written in an "
            "SWDE file, which is ISO-8859-2"},
        MistakeCase{
            "global_relation_of_three_values",
            kHead + "[layer.global_relations]\nG5RKRG = [\"a\", \"b\", \"c\"]\n",
            "map.toml:5: relation G5RKRG: expected two values, [\"<first identifier>\", \"<second>\"], each "
            "a field or \"=text\""}),
    [](const ::testing::TestParamInfo<MistakeCase>& param) { return std::string(param.param.name); });

TEST(LayerMapping, CodesAreCheckedAgainstTheConfiguration) {
    SwdeConfigNames names;
    names.objects["G5DZE"].attrs = {"G5NOS", "G5ZRD", "G5PEW"};
    // Plain and global relations are both looked up in rels, so codes from both tables of the
    // mapping are listed here.
    names.objects["G5DZE"].rels = {"G5RADR", "G5RKRG", "G5RJDR"};
    // Indexing alone creates the entry. An object without attributes or relations is enough, as
    // the second layer maps none.
    names.objects["G5BUD"];
    CLayerMapping mapping;
    std::string problem;
    ASSERT_TRUE(mapping.Parse(kMapping, "map.toml", problem)) << problem;
    EXPECT_TRUE(mapping.Check(names, "swde.ini", problem)) << problem;

    names.objects.erase("G5BUD");
    EXPECT_FALSE(mapping.Check(names, "swde.ini", problem));
    EXPECT_EQ(problem,
              "map.toml:20: layer of sql (line 18): the configuration swde.ini has no object of the code "
              "'G5BUD'");
    // Puts the object back so that the next failure can only come from the missing attribute.
    names.objects["G5BUD"];
    // G5ZRD is mapped to a constant, yet its code must still exist in the configuration.
    names.objects["G5DZE"].attrs = {"G5NOS", "G5PEW"};
    EXPECT_FALSE(mapping.Check(names, "swde.ini", problem));
    EXPECT_EQ(problem,
              "map.toml:10: layer 'dzialki': G5DZE of the configuration swde.ini has no attribute 'G5ZRD'");
    names.objects["G5DZE"].attrs.push_back("G5ZRD");
    names.objects["G5DZE"].rels = {"G5RADR"};
    EXPECT_FALSE(mapping.Check(names, "swde.ini", problem));
    EXPECT_EQ(problem,
              "map.toml:15: layer 'dzialki': G5DZE of the configuration swde.ini has no relation 'G5RKRG'");
}

TEST(LayerMapping, AMissingFileIsNamed) {
    CLayerMapping mapping;
    std::string problem;
    EXPECT_FALSE(mapping.Load("no/such/map.toml", problem));
    // With no text to point into, the message carries the path but no line.
    EXPECT_EQ(problem, "no/such/map.toml: cannot be read");
}

} // namespace

namespace {

// A parcel of the golden configuration: its identifier is built from three attributes of the object, which
// a mapping (or a layer's fields) may give although they are not written themselves; its group's
// attributes are its own.
TEST(ConfigNames, HoldTheAttributesWrittenAndThoseTheirMethodsRead) {
    swdetest::ExporterFixture fixture;
    fixture.exporter->SetIniFName("swde.ini");
    std::string dir = swdetest::DataPath("golden/");
    COrvError err = fixture.exporter->ReadCfg(dir.c_str(), "", "swde-id.ini");
    // Stops here if the configuration fails to load, as the names below are collected from the
    // exporter it fills.
    ASSERT_EQ(err.GetCode(), 0) << err.GetMessage().c_str();
    SwdeConfigNames names = SwdeConfigNames::Of(*fixture.exporter);
    const SwdeConfigNames::Object* parcel = names.Find("G5DZE");
    ASSERT_NE(parcel, nullptr);
    // One expectation serves the whole list, so the streamed code tells which attribute was
    // missing.
    for (const char* attr : {"G5IDD", "JEDN", "OBREB", "NUMER", "G5NOS", "G5PEW", "G5DTW"})
        EXPECT_TRUE(parcel->HasAttr(attr)) << attr;
    EXPECT_FALSE(parcel->HasAttr("G5IDB"));
    EXPECT_TRUE(parcel->HasRel("G5RPWŁ")) << "names in UTF-8";
    EXPECT_FALSE(parcel->HasRel("G5RDZE"));
    // An unknown object code gives a null pointer, which is why the other lookups are asserted
    // before use.
    EXPECT_EQ(names.Find("G5XYZ"), nullptr);
    const SwdeConfigNames::Object* point = names.Find("G5PZG");
    ASSERT_NE(point, nullptr);
    EXPECT_TRUE(point->HasAttr("PREFIKS"));
    EXPECT_FALSE(point->HasAttr("=1465")) << "a literal is no attribute";
}

} // namespace

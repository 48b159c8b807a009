// The record builder on its own: an object and a compiled conversion in, the record's text, what it uses
// and its warnings out, without an exporter or a file.
#include "TestBuilders.h"

#include "config/CSwdeCompiledConfig.h"
#include "records/CSwdeRecordBuilder.h"
#include "swde20/SwdeKeywords.h"
#include "swde20/legacy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

using namespace swdetest;

namespace {

// A compiled configuration of the conversions given, in the sorted order the reader leaves.
CSwdeCompiledConfig Compiled(const std::vector<CSwgCodeConv>& conversions,
                             const std::vector<CDict>& dicts = {}) {
    CFileSWDE20IniRead tables;
    tables.SetIniFName("swde.ini");
    for (const CSwgCodeConv& conv : conversions)
        tables.objects.Add(conv);
    for (const CDict& dict : dicts)
        tables.dicts.Add(dict);
    SortConversions(tables.objects);
    CSwdeCompiledConfig config;
    config.Compile(tables);
    return config;
}

TEST(RecordBuilder, BuildsTheTextAndTheNamesARecordUses) {
    CSwdeCompiledConfig config =
        Compiled({CodeConv("G5DZE", kBaseRD, {AttrConv("G5NOS", kAttrZN), AttrConv("G5OFU", kAttrZN, 3)},
                           {RelConv("G5RADR", kRelR), RelConv("G5RJDR", kRelE)})},
                 {MakeDict(3, 0, {{"R", "grunty orne", "", ""}})});
    CSwdeObject object = Object("G5DZE", "DZ.1");
    object.attrs.Add(TextAttr("G5OFU", "grunty orne"));
    object.attrs.Add(TextAttr("G5NOS", "12/3"));
    object.rels.Add(Rel("G5RADR", "ADR.1"));
    object.rels.Add(Rel("G5RXXX", "X"));
    object.rels.Add(Rel("G5RADR", "")); // names no target: neither written nor used
    CSwdeRecord record;
    const int at = config.Find("G5DZE");
    ASSERT_GE(at, 0);
    ASSERT_EQ(CSwdeRecordBuilder::Build(object, config.Conversion(at), config, record).GetCode(), 0);
    EXPECT_EQ(record.text.str(), "RD,,G5DZE,DZ.1,,12;\n  D, G5NOS, D,12/3\n  D, G5OFU, D,R\n"
                                 "  WL, G5RADR, ADR.1;\nX;\n");
    EXPECT_EQ(record.attrsUsed, (std::vector<int>{0, 1}));
    EXPECT_EQ(record.relsUsed, (std::vector<int>{0}));
    ASSERT_EQ(record.warnings.size(), 2u);
    EXPECT_EQ(record.warnings[0].kind, CSwdeRecordWarning::Kind::MissingRel);
    EXPECT_EQ(record.warnings[0].item, "G5RXXX");
    EXPECT_EQ(record.warnings[1].kind, CSwdeRecordWarning::Kind::NoTarget);
    EXPECT_EQ(record.warnings[1].index, 0);
    EXPECT_EQ(record.warnings[1].item, "DZ.1");
}

// Configured names looked for among objects that mostly hold them in that order: some missing, some
// swapped, some twice, some names configured twice. Each line takes the object's first attribute of its
// name, as a scan from the front finds it.
TEST(RecordBuilder, EachConfiguredAttributeTakesTheFirstOfItsNameInAnyOrder) {
    std::mt19937 rng(37);
    CSwdeRecord record; // one for all rounds, as for all records of a run
    for (int round = 0; round < 3000; ++round) {
        std::vector<std::string> configured;
        const size_t count = 1 + rng() % 40;
        for (size_t i = 0; i < count; ++i)
            configured.push_back(rng() % 12 == 0 && i > 0 ? configured[rng() % i] : "G5" + std::to_string(i));
        std::vector<std::string> names;
        for (const std::string& name : configured) {
            if (rng() % 6 != 0)
                names.push_back(name);
            if (rng() % 25 == 0)
                names.push_back(configured[rng() % configured.size()]);
        }
        for (int swaps = static_cast<int>(rng() % 3); swaps > 0 && names.size() > 1; --swaps)
            std::swap(names[rng() % names.size()], names[rng() % names.size()]);
        std::vector<CSwgAttrConv> attrs;
        attrs.reserve(configured.size());
        for (const std::string& name : configured)
            attrs.push_back(AttrConv(name.c_str(), kAttrZN));
        CSwdeCompiledConfig config = Compiled({CodeConv("T", kBaseRD, attrs)});
        CSwdeObject object = Object("T", "1");
        std::string expected = "RD,,T,1,,12;\n";
        for (size_t i = 0; i < names.size(); ++i)
            object.attrs.Add(TextAttr(names[i].c_str(), std::to_string(i)));
        for (const std::string& wanted : configured) {
            const auto first = std::find(names.begin(), names.end(), wanted);
            if (first != names.end())
                expected += "  D, " + wanted + ", D," + std::to_string(first - names.begin()) + "\n";
        }
        ASSERT_EQ(CSwdeRecordBuilder::Build(object, config.Conversion(0), config, record).GetCode(), 0);
        ASSERT_EQ(record.text.str(), expected + "X;\n") << "round " << round;
    }
}

TEST(CompiledConfig, FindsConversionsAsTheSortedTableIsSearchedAndKnowsWhatCannotBeWritten) {
    CSwdeCompiledConfig config = Compiled({CodeConv("G5DZE", kBaseRO), CodeConv("G5 BUD", kBaseRO),
                                           CodeConv("G5ADR", 0), CodeConv("G5KLU", kBaseRD)});
    EXPECT_LT(config.Find("g5dze"), 0);
    EXPECT_LT(config.Find(""), 0);
    const int dze = config.Find("G5DZE");
    ASSERT_GE(dze, 0);
    EXPECT_TRUE(config.Conversion(dze).unwritable.IsEmpty());
    EXPECT_EQ(
        Utf8(config.Conversion(config.Find("G5 BUD")).unwritable),
        "Konwersji obiektu 'G5 BUD' z pliku 'swde.ini' nie można zapisać w pliku SWDE: niedozwolony kod "
        "'G5 BUD'! Obiekt został odrzucony.");
    EXPECT_FALSE(config.Conversion(config.Find("G5ADR")).unwritable.IsEmpty());
    // The first 32 characters are the key.
    EXPECT_EQ(config.Find(std::string(40, 'x')), -1);
}

// The compiled model is a copy: the tables may change while it is used.
TEST(CompiledConfig, EditsOfTheTablesDoNotReachACompiledModel) {
    CFileSWDE20IniRead tables;
    tables.objects.Add(CodeConv("G5DZE", kBaseRD, {AttrConv("G5NOS", kAttrZN)}));
    CSwdeCompiledConfig config;
    config.Compile(tables);
    tables.objects[0].attrs[0].name = "G5XXX";
    tables.objects.RemoveAll();
    ASSERT_EQ(config.ConversionCount(), 1);
    EXPECT_EQ(config.Conversion(0).attrs[0].name, "G5NOS");
}

} // namespace

// Code lookup: the conversion of an application type in the sorted table, the record base type words and
// the table of code names.
#include "TestBuilders.h"
#include "TestSupport.h"

#include "common/SwdeText.h"
#include "config/SwdeKeywords.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace swdetest;

struct LookupTag;
template <> struct CFileSWDE20Peer<LookupTag> {
    static COrvError Find(CFileSWDE20& e, const char* appType, int& index) {
        return e.GetCodeConvByAppType(appType, index);
    }
    static COrvError BaseType(CFileSWDE20& e, const CSwgCodeConv& conv, CString& text) {
        return e.GetBaseType(conv, text);
    }
    static char* CodeName(CFileSWDE20& e, const COrvId& id) { return e.GetCodeName(id); }
    static COrvArray<CSwdeCodeName>& CodeNames(CFileSWDE20& e) { return e.codeNames; }
};
using Peer = CFileSWDE20Peer<LookupTag>;

namespace {

class LookupTest : public ::testing::Test {
protected:
    ExporterFixture fx;
    CFileSWDE20& exporter() { return *fx.exporter; }

    // Fills `objects` sorted by application type and host code, as the configuration reader leaves it.
    void Objects(const std::vector<std::pair<std::string, std::string>>& appTypeAndHostCode) {
        for (const auto& entry : appTypeAndHostCode) {
            CSwgCodeConv conv;
            SwdeCopyField(conv.appType, entry.first);
            SwdeCopyField(conv.hostCode, entry.second);
            exporter().objects.Add(conv);
        }
        SortConversions(exporter().objects);
    }

    // The index found for `appType` (-1 when none); the lookup itself never fails.
    int Find(const char* appType) {
        int index = 12345;
        COrvError err = Peer::Find(exporter(), appType, index);
        EXPECT_EQ(err.GetCode(), 0);
        return index;
    }

    std::string AppTypeAt(int index) { return std::string(SwdeField(exporter().objects[index].appType)); }
};

TEST_F(LookupTest, FindsEveryConfiguredTypeAndOnlyWithItsExactCase) {
    Objects(
        {{"G5DZE", "DZ"}, {"G5BUD", "BU"}, {"G5ADR", "AD"}, {"G5PZG", "PZ"}, {"G5KLU", "KL"}, {"dze", "dz"}});
    for (const char* appType : {"G5ADR", "G5BUD", "G5DZE", "G5KLU", "G5PZG", "dze"}) {
        int index = Find(appType);
        ASSERT_GE(index, 0) << appType;
        EXPECT_EQ(AppTypeAt(index), appType);
    }
    EXPECT_EQ(Find("g5dze"), -1);
    EXPECT_EQ(Find("G5DZ"), -1);
    EXPECT_EQ(Find("G5DZEX"), -1);
    EXPECT_EQ(Find(""), -1);
    EXPECT_EQ(Find(nullptr), -1);
    EXPECT_EQ(Find("A"), -1) << "before the first";
    EXPECT_EQ(Find("zzz"), -1) << "after the last";
}

TEST_F(LookupTest, AnEmptyTableFindsNothing) {
    EXPECT_EQ(Find("G5DZE"), -1);
    EXPECT_EQ(Find(nullptr), -1);
}

TEST_F(LookupTest, BinarySearchFindsEachOfManyTypes) {
    std::vector<std::pair<std::string, std::string>> many;
    for (int i = 0; i < 997; ++i)
        many.push_back({"T" + std::to_string(i * 7919 % 997), ""});
    Objects(many);
    for (int i = 0; i < 997; ++i) {
        std::string appType = "T" + std::to_string(i);
        int index = Find(appType.c_str());
        ASSERT_GE(index, 0) << appType;
        EXPECT_EQ(AppTypeAt(index), appType);
        EXPECT_EQ(Find((appType + "x").c_str()), -1);
    }
}

TEST_F(LookupTest, TypesSharedByTwoConversionsFindOneOfThem) {
    Objects({{"G5DZE", "B"}, {"G5BUD", "X"}, {"G5DZE", "A"}, {"G5ADR", "X"}});
    int index = Find("G5DZE");
    ASSERT_GE(index, 0);
    EXPECT_EQ(AppTypeAt(index), "G5DZE");
}

TEST_F(LookupTest, TheKeyIsCutToThirtyTwoCharactersAndFieldsAreReadWithinTheirWidth) {
    const std::string full(32, 'K');
    Objects({{full, ""}, {"M", ""}});
    int index = Find((full + "tail that the key drops").c_str());
    ASSERT_GE(index, 0);
    EXPECT_EQ(AppTypeAt(index), full);
    // A field filled to its width without a terminating zero is compared over its width only.
    CSwgCodeConv& unterminated = exporter().objects[1];
    std::memset(unterminated.appType, 'M', sizeof unterminated.appType);
    EXPECT_EQ(Find(std::string(33, 'M').c_str()), -1);
    EXPECT_EQ(Find(full.c_str()), 0);
}

TEST_F(LookupTest, BaseTypeWordsAndOtherValuesLeaveTheTextAsItWas) {
    struct Case {
        int baseType;
        const char* text;
    };
    for (const Case& c : std::vector<Case>{{kBaseRD, "RD"},
                                           {kBaseRP, "RP"},
                                           {kBaseRL, "RL"},
                                           {kBaseRO, "RO"},
                                           {0, "before"},
                                           {5, "before"},
                                           {-1, "before"}}) {
        CSwgCodeConv conv;
        conv.baseType = c.baseType;
        CString text("before");
        EXPECT_EQ(Peer::BaseType(exporter(), conv, text).GetCode(), 0);
        EXPECT_EQ(text, CString(c.text)) << c.baseType;
    }
}

TEST_F(LookupTest, CodeNamesAreFoundByBothWordsOfTheIdentifier) {
    EXPECT_STREQ(Peer::CodeName(exporter(), COrvId{1, 2}), "") << "empty table";
    CSwdeCodeName a;
    a.id = COrvId{1, 2};
    SwdeCopyField(a.name, "ALPHA");
    CSwdeCodeName b;
    b.id = COrvId{2, 1};
    SwdeCopyField(b.name, "BETA");
    CSwdeCodeName full;
    full.id = COrvId{7, 7};
    std::memcpy(full.name, "12345678", 8);
    for (const CSwdeCodeName& entry : {a, b, full})
        Peer::CodeNames(exporter()).Add(entry);
    EXPECT_STREQ(Peer::CodeName(exporter(), COrvId{1, 2}), "ALPHA");
    EXPECT_STREQ(Peer::CodeName(exporter(), COrvId{2, 1}), "BETA");
    EXPECT_STREQ(Peer::CodeName(exporter(), COrvId{1, 1}), "");
    EXPECT_STREQ(Peer::CodeName(exporter(), COrvId{2, 2}), "");
    EXPECT_STREQ(Peer::CodeName(exporter(), COrvId{7, 7}), "1234567") << "a name is at most 7 characters";
}

} // namespace

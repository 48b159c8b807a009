// Code lookup: the conversion of an application type in the sorted table, found by the binary search
// that Export and the compiled configuration make.
#include "TestBuilders.h"
#include "TestSupport.h"

#include "common/SwdeText.h"
#include "swde20/SwdeKeywords.h"
#include "swde20/legacy.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace swdetest;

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

    // The index found for `appType` (-1 when none): the search Export and the compiled configuration
    // make, over the tables as the host sees them.
    int Find(const char* appType) {
        const CSwgCodeConv* found = exporter().FindCodeConv(appType);
        return found ? static_cast<int>(found - exporter().objects.GetData()) : -1;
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
    many.reserve(997);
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

} // namespace

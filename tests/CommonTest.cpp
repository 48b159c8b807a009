// The common layer: checksum, code pages, tokenizer, keyword tables and bounded field copies.
#include "common/CCRC32.h"
#include "common/SwdeText.h"
#include "swde20/COrvString.h"
#include "swde20/COrvTypes.h"
#include "swde20/SwdeKeywords.h"
#include "swde20/legacy.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>
#if SWDE20_HAVE_ZLIB
#include <zlib.h>
#endif

namespace {

// Checks the low-level text and checksum helpers on fixed and seeded random input, so a failure
// repeats on the next run. Crc wraps the raw register the way CRC-32 defines it: all ones in, the
// bytes fed one at a time or as one block, the result inverted. The code page tests start from
// UTF-8 literals, convert them to single-byte text, work on that and convert back to compare. The
// later tests fix the contracts of the tokenizer, the keyword lookups, the fixed-width fields and
// the ids. The tests share no state.
uint32_t Crc(const std::string& bytes, bool charByChar) {
    CCRC32 crc;
    crc.reg = 0xFFFFFFFFu;
    if (charByChar) {
        // The cast makes bytes from 0x80 up negative even where plain char is unsigned, for
        // example 0xFF becomes -1, so this path is also tested with negative arguments.
        for (char c : bytes)
            crc.CalculateCRC32(static_cast<signed char>(c));
    } else {
        crc.Update(bytes.data(), bytes.size());
    }
    return ~crc.reg;
}

TEST(Crc32, MatchesTheStandardCheckValue) {
    EXPECT_EQ(Crc("123456789", true), 0xCBF43926u);
    EXPECT_EQ(Crc("123456789", false), 0xCBF43926u);
}

#if SWDE20_HAVE_ZLIB
TEST(Crc32, AgreesWithZlibOnRandomBytesIncludingHighOnes) {
    std::mt19937 rng(7);
    for (int round = 0; round < 200; ++round) {
        // Lengths run from 0 to 2999, so an empty input can occur too.
        std::string bytes(rng() % 3000, '\0');
        for (char& c : bytes)
            c = static_cast<char>(rng() & 0xFF);
        // zlib applies the initial and final inversion itself, so its start value 0 matches the
        // all-ones seed and the final ~ in Crc.
        uLong expected =
            crc32(0L, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size()));
        ASSERT_EQ(Crc(bytes, true), expected);
        ASSERT_EQ(Crc(bytes, false), expected);
    }
}
#endif

// Joining the register of the bytes before a split with the register of the bytes after it, started
// from zero, gives the register of the whole, at every split (empty halves included), by multiplication
// with and without carry-less instructions.
TEST(Crc32, CombinedRegistersEqualTheRegisterOfTheWhole) {
    for (SwdeCrcTier tier : {SwdeCrcTier::Table, SwdeCrcTier::Clmul}) {
        // A tier that is not available is passed over rather than failed, so a run may cover only
        // the other one.
        if (!CCRC32::HasTier(tier))
            continue;
        std::mt19937 rng(11);
        for (int round = 0; round < 300; ++round) {
            // The first 250 rounds use up to 1999 bytes, the last 50 up to 199999.
            std::string bytes(rng() % (round < 250 ? 2000 : 200000), '\0');
            for (char& c : bytes)
                c = static_cast<char>(rng() & 0xFF);
            // The modulus is size + 1 so that the split can fall at the very end, leaving the
            // second half empty.
            const size_t split = bytes.empty() ? 0 : rng() % (bytes.size() + 1);
            CCRC32 first, second;
            first.reg = static_cast<uint32_t>(rng());
            // The copy is taken before any byte is fed, so whole and first start from the same
            // random register. second keeps its constructed register, which the join needs to be
            // zero.
            CCRC32 whole = first;
            whole.Update(bytes.data(), bytes.size());
            first.Update(bytes.data(), split);
            second.Update(bytes.data() + split, bytes.size() - split);
            // The length passed is that of the second half, since it tells how far the first
            // register has to be moved on.
            ASSERT_EQ(CCRC32::Combine(first.reg, second.reg, bytes.size() - split, tier), whole.reg) << round;
        }
        // A register started from zero stays zero over zeros, so joining zero bytes is feeding them; long
        // runs are checked by splitting them, which reaches every bit of a 64-bit length.
        const std::string zeros(70000, '\0');
        CCRC32 fed;
        fed.reg = 0x12345678u;
        fed.Update(zeros.data(), zeros.size());
        EXPECT_EQ(CCRC32::Combine(0x12345678u, 0, zeros.size(), tier), fed.reg);
        // The sum stays below 2^64, so a + b does not wrap and both sides cover the same number of
        // zeros.
        const uint64_t a = (1ull << 40) + 12345, b = (1ull << 62) + 987654321;
        EXPECT_EQ(CCRC32::Combine(CCRC32::Combine(0x9ABCDEFu, 0, a, tier), 0, b, tier),
                  CCRC32::Combine(0x9ABCDEFu, 0, a + b, tier));
        // 2^63 plus 2^63 - 1 is 2^64 - 1, the longest length, with all 64 bits set.
        EXPECT_EQ(
            CCRC32::Combine(0x9ABCDEFu, 0, ~0ull, tier),
            CCRC32::Combine(CCRC32::Combine(0x9ABCDEFu, 0, 1ull << 63, tier), 0, (1ull << 63) - 1, tier));
    }
}

TEST(CodePages, SixLettersChangeFromWindows1250ToIso88592AndNothingElse) {
    const std::vector<std::pair<int, int>> changed = {{0x8C, 0xA6}, {0x8F, 0xAC}, {0x9C, 0xB6},
                                                      {0x9F, 0xBC}, {0xA5, 0xA1}, {0xB9, 0xB1}};
    for (int b = 0; b < 256; ++b) {
        // A byte not listed as a source must map to itself. None of the six targets is also a
        // source, which is why a second conversion leaves the text alone.
        int expected = b;
        for (auto [from, to] : changed) {
            if (b == from)
                expected = to;
        }
        EXPECT_EQ(kCp1250ToIso88592[b], expected) << "byte " << b;
        // Converting twice changes nothing more.
        EXPECT_EQ(kCp1250ToIso88592[kCp1250ToIso88592[b]], expected) << "byte " << b;
    }
}

TEST(CodePages, Utf8RoundTripsThroughWindows1250) {
    const std::string polish = "Zażółć gęślą jaźń ŁÓDŹ ŚĄ";
    std::string cp;
    ASSERT_TRUE(SwdeUtf8ToCp1250(polish, cp));
    // 25 characters give 25 bytes, one each, although the UTF-8 text is longer.
    EXPECT_EQ(cp.size(), 25u);
    EXPECT_EQ(static_cast<unsigned char>(cp[2]), 0xBF); // ż
    EXPECT_EQ(SwdeCp1250ToUtf8(cp), polish);
    std::string iso = cp;
    // The conversion works in place and keeps the length. The sentence contains all six letters
    // whose codes differ between the two pages.
    SwdeToIso88592(iso.data(), iso.size());
    EXPECT_EQ(SwdeIso88592ToUtf8(iso), polish);
}

TEST(CodePages, RejectsWhatWindows1250CannotHoldAndMalformedUtf8) {
    // Each number is the offset of the first byte of the character that cannot be converted; npos
    // marks text that must convert.
    const std::vector<std::pair<std::string, size_t>> cases = {
        {"abc\xE2\x82\xAC", std::string::npos}, // euro sign: representable
        {"ab\xE4\xB8\xAD", 2},                  // CJK character
        {"x\xC3", 1},                           // truncated sequence
        {"\xC0\x80", 0},                        // overlong NUL
        {"ok\xED\xA0\x80", 2},                  // surrogate
        {"\xF0\x9F\x98\x80", 0},                // emoji
    };
    for (const auto& [text, bad] : cases) {
        std::string out;
        // 999 is no expected offset, so a failure that leaves it unset is noticed.
        size_t offset = 999;
        bool ok = SwdeUtf8ToCp1250(text, out, &offset);
        EXPECT_EQ(ok, bad == std::string::npos) << text;
        if (!ok) {
            EXPECT_EQ(offset, bad) << text;
        }
    }
}

TEST(CodePages, UpperCaseCoversPolishLetters) {
    std::string cp;
    ASSERT_TRUE(SwdeUtf8ToCp1250("g5rpwł ąćęłńóśźż", cp));
    COrvString s(cp);
    s.MakeUpper();
    EXPECT_EQ(SwdeCp1250ToUtf8(s.std()), "G5RPWŁ ĄĆĘŁŃÓŚŹŻ");
}

TEST(StrTok, SplitsFieldsKeepingEmptyOnesAndTrimmingBlanks) {
    struct Case {
        const char* value;
        std::vector<std::string> fields;
    };
    const std::vector<Case> cases = {
        {"", {}},
        {"a", {"a"}},
        {"a,", {"a", ""}},
        {",", {"", ""}},
        {"DZ,Parcel,G5DZE,1,RO,1,,,,,,", {"DZ", "Parcel", "G5DZE", "1", "RO", "1", "", "", "", "", "", ""}},
        {" G5NRO , ZN ", {"G5NRO", "ZN"}},
    };
    for (const Case& c : cases) {
        COrvString value(c.value);
        COrvString field;
        std::vector<std::string> got;
        // first is true only for the opening call, which starts at the beginning; later calls go
        // on after the previous field. An empty text gives no field at all, while "a," gives two.
        for (bool first = true; value.StrTok(',', field, first, true, '\0'); first = false)
            got.push_back(field.std());
        EXPECT_EQ(got, c.fields) << c.value;
    }
}

TEST(StrTok, QuotedFieldMayHoldTheSeparator) {
    COrvString value("1,\"a,b\",x");
    COrvString field;
    std::vector<std::string> got;
    for (bool first = true; value.StrTokQuot(',', field, first, true, '\0'); first = false)
        got.push_back(field.std());
    EXPECT_EQ(got, (std::vector<std::string>{"1", "a,b", "x"}));
}

TEST(Keywords, FindStrAndFindValReadTheTablesInTheirOrder) {
    // FindStr returns an index into the table, negative when the text is absent, so the value is
    // read through that index.
    EXPECT_EQ(kBaseTypeTokens[COrvToken::FindStr(kBaseTypeTokens, kBaseTypeCount, "RO")].value, 4);
    EXPECT_EQ(kBaseTypeTokens[COrvToken::FindStr(kBaseTypeTokens, kBaseTypeCount, "RL")].value, 3);
    EXPECT_EQ(COrvToken::FindStr(kBaseTypeTokens, kBaseTypeCount, ""), 0);
    EXPECT_LT(COrvToken::FindStr(kBaseTypeTokens, kBaseTypeCount, "XX"), 0);
    // The search is case-sensitive.
    EXPECT_LT(COrvToken::FindStr(kAttrTypeTokens, kAttrTypeCount, "zn"), 0);
    EXPECT_STREQ(kAttrTypeTokens[COrvToken::FindVal(kAttrTypeTokens, kAttrTypeCount, 23)].text, "SL");
    EXPECT_EQ(kPointPrefixTokens[COrvToken::FindStr(kPointPrefixTokens, kPointPrefixCount, "PL")].value, 67);
    // "PL" is the eighth entry: a search over fewer entries does not find it.
    EXPECT_LT(COrvToken::FindStr(kPointPrefixTokens, 7, "PL"), 0);
}

TEST(Fields, BoundedCopyAlwaysTerminatesAndReadsNeverPassTheWidth) {
    char field[5];
    SwdeCopyField(field, "abcdefgh");
    EXPECT_STREQ(field, "abcd");
    // Without a closing NUL, the read has to stop at the array width of 4.
    char unterminated[4] = {'w', 'x', 'y', 'z'};
    EXPECT_EQ(SwdeField(unterminated), "wxyz");
    // A default string_view has a null data pointer and length 0; the copy must still write the
    // terminator.
    SwdeCopyField(field, std::string_view());
    EXPECT_STREQ(field, "");
}

TEST(Ids, OrderAsUnsigned64BitNumbersWithTheSecondWordHigh) {
    // The first word is the low one: a is 4294967295 and b is 4294967296, so comparing the first
    // words first would give the wrong order.
    COrvId a{0xFFFFFFFFu, 0}, b{0, 1};
    EXPECT_TRUE(a < b);
    EXPECT_FALSE(b < a);
    EXPECT_TRUE((COrvId{3, 4} == COrvId{3, 4}));
}

} // namespace

namespace {
TEST(CodePages, ComparisonIgnoringCaseFoldsPolishLettersToo) {
    std::string lower, upper;
    ASSERT_TRUE(SwdeUtf8ToCp1250("g5rpwł ąśż", lower));
    ASSERT_TRUE(SwdeUtf8ToCp1250("G5RPWŁ ĄŚŻ", upper));
    EXPECT_EQ(COrvString(lower).CompareNoCase(upper.c_str()), 0);
    EXPECT_NE(COrvString(lower).Compare(upper.c_str()), 0);
    // Without folding, 'a' (0x61) would sort after 'A' (0x41) and the sign would flip.
    EXPECT_LT(COrvString("abc").CompareNoCase("ABD"), 0);
    EXPECT_GT(COrvString("abcd").CompareNoCase("ABC"), 0);
}
} // namespace

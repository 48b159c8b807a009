// The fast paths of the output channel and of the lookups beside the exporter's lists keep the behaviour
// of their plain forms: each is compared with a direct implementation of the rule it speeds up (the
// checksum byte by byte, printf, the conversion table, the scan of the error register, the merge of the
// SP and ST collections) on tables of edge cases and on random input.
#include "TestSupport.h"

#include "common/CCRC32.h"
#include "common/SwdeNumFormat.h"
#include "common/SwdeText.h"
#include "sections/CSwdeSections.h"
#include "swde20/CSwdeFileIO.h"
#include "swde20/SwdeKeywords.h"
#include "swde20/legacy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>
#if SWDE20_HAVE_ZLIB
#include <zlib.h>
#endif

using namespace swdetest;

namespace {

// --- Checksum and code page ------------------------------------------------------------------------

// One test per tier, so a run shows which tiers this processor ran and which it skipped.
class FastChecksumTier : public ::testing::TestWithParam<SwdeCrcTier> {};

// The reference register takes the 4000 random bytes one at a time; the same bytes then go through
// Update once for each piece length, with the register carried from call to call. This checks not
// just the result of one call but that the next call can continue from it.
TEST_P(FastChecksumTier, BulkUpdateInPiecesOfEveryLengthEqualsTheByteWiseRegister) {
    const SwdeCrcTier tier = GetParam();
    if (!CCRC32::HasTier(tier))
        GTEST_SKIP() << "this processor lacks the tier";
    std::mt19937 rng(11);
    std::string all(256, '\0');
    for (int i = 0; i < 256; ++i)
        all[static_cast<size_t>(i)] = static_cast<char>(i);
    const std::string data = RandomBytes(rng, 4000, all);
    CCRC32 byteWise;
    byteWise.reg = 0xFFFFFFFFu;
    for (char c : data)
        byteWise.CalculateCRC32(static_cast<signed char>(c));
    // Pieces of 0 to 40 bytes start at every alignment and end in every tail of the sliced loop; pieces
    // from 64 bytes on go by carry-less multiplication where the processor has it, with every tail, and
    // from 256 bytes on by its 256-bit form where it has that.
    std::vector<size_t> pieces;
    for (size_t piece = 0; piece <= 40; ++piece)
        pieces.push_back(piece);
    // Lengths stand below, at and above 64, 128 and 256 bytes, and 383 and 384 do the same for 256
    // + 128. A length that does not divide 4000 leaves a short last call: 3999 is followed by a
    // single byte.
    for (size_t piece : std::vector<size_t>{63, 64, 65, 79, 80, 127, 128, 129, 200, 255, 256, 257, 271, 383,
                                            384, 400, 1000, 3999})
        pieces.push_back(piece);
    for (size_t piece : pieces) {
        CCRC32 bulk;
        bulk.reg = 0xFFFFFFFFu;
        size_t at = 0;
        // Piece 0 stands for growing lengths, since a fixed length of zero would never advance.
        // Its calls take 0, 1, 2 and so on to 88 bytes, 3916 in sum, and the call at step 89 is
        // cut by min to the 84 bytes left.
        for (size_t step = 0; at < data.size(); ++step) {
            const size_t n = std::min(data.size() - at, piece == 0 ? step % 300 : piece);
            bulk.Update(data.data() + at, n, tier);
            at += n;
        }
        ASSERT_EQ(bulk.reg, byteWise.reg) << "pieces of " << piece;
    }
}

// gtest takes letters, digits and underscores in these names and wants them distinct. A tier
// without a branch here falls through to wide_clmul, so a new tier in the list below needs its
// own.
std::string CrcTierName(const ::testing::TestParamInfo<SwdeCrcTier>& param) {
    return param.param == SwdeCrcTier::Table   ? "table"
           : param.param == SwdeCrcTier::Clmul ? "clmul"
                                               : "wide_clmul";
}
INSTANTIATE_TEST_SUITE_P(Tiers, FastChecksumTier,
                         ::testing::Values(SwdeCrcTier::Table, SwdeCrcTier::Clmul, SwdeCrcTier::WideClmul),
                         CrcTierName);

TEST(FastCodePage, ConversionOfEveryLengthAndPositionEqualsTheTable) {
    std::mt19937 rng(5);
    // The first six high bytes have other codes in ISO 8859-2, the last four the same code in both
    // pages, so a conversion that changes too much shows as well as one that changes too little.
    const std::string alphabet = std::string("abc;, \n") + "\x8C\x8F\x9C\x9F\xA5\xB9\xA3\xB3\xE6\xAF";
    for (size_t length = 0; length <= 40; ++length) {
        for (int round = 0; round < 50; ++round) {
            std::string text = RandomBytes(rng, length, alphabet);
            std::string expected = text;
            for (char& c : expected)
                c = static_cast<char>(kCp1250ToIso88592[static_cast<unsigned char>(c)]);
            SwdeToIso88592(text.data(), text.size());
            ASSERT_EQ(text, expected) << "length " << length;
        }
    }
}

// Text mode puts a carriage return before each line feed and looks at nothing else: a "\r\n"
// already in the text becomes "\r\r\n". The alphabet has both characters so that such pairs turn
// up, and the lengths lie around 8 and 64 bytes, with an empty write first.
TEST(FastFileIO, CrLfWritesEqualTheLineEndRule) {
    std::mt19937 rng(3);
    ScratchDir dir;
    for (size_t length : {0u, 1u, 7u, 8u, 9u, 63u, 64u, 65u, 1000u}) {
        const std::string text = RandomBytes(rng, length, "ab\n\r;");
        std::string expected;
        for (char c : text) {
            if (c == '\n')
                expected += '\r';
            expected += c;
        }
        CSwdeFileIO io;
        FILE* f = io.Open(dir.File("crlf.txt").c_str(), "wt");
        ASSERT_NE(f, nullptr);
        ASSERT_TRUE(io.Write(f, text.data(), text.size()));
        ASSERT_TRUE(io.Close(f));
        EXPECT_EQ(ReadFile(dir.File("crlf.txt")), expected) << "length " << length;
    }
}

std::string Printf(const char* pattern, ...) __attribute__((format(printf, 1, 2)));
std::string Printf(const char* pattern, ...) {
    va_list args;
    va_start(args, pattern);
    std::vector<char> buf(20000);
    // vsnprintf returns the full length even when it cuts the text, and n becomes the string's
    // length, so a formatted text must stay shorter than the buffer.
    const int n = std::vsnprintf(buf.data(), buf.size(), pattern, args);
    va_end(args);
    return std::string(buf.data(), static_cast<size_t>(n));
}

// --- The copy of the temporary file and its checksum ----------------------------------------------

TEST(FastCodePage, CodeCheckByWordsEqualsTheRuleForEveryByteAndLength) {
    auto rule = [](const std::string& code) {
        if (code.empty())
            return false;
        for (char ch : code) {
            const auto c = static_cast<unsigned char>(ch);
            // strchr also finds the terminator of its own string, so a zero byte is refused here
            // already. The comparison needs the unsigned value: a signed char from 0x80 up would
            // be below 0x20 and count as a control character.
            if (std::strchr(" \t,;", ch) || c < 0x20 || c == 0x7F || !SwdeIsoKeeps(ch))
                return false;
        }
        return true;
    };
    std::mt19937 rng(31);
    for (int c = 0; c < 256; ++c) { // one byte of every value at every position of codes of 1 to 20
        for (size_t length = 1; length <= 20; ++length) {
            for (size_t at = 0; at < length; ++at) {
                // The filler holds nothing the rule refuses, so the one planted byte decides the
                // answer. That makes 256 values at 210 places, 53760 codes.
                std::string code = RandomBytes(rng, length, "G5ADZ01_");
                code[at] = static_cast<char>(c);
                ASSERT_EQ(SwdeIsWritableCode(code), rule(code)) << c << " at " << at << " of " << length;
            }
        }
    }
    EXPECT_FALSE(SwdeIsWritableCode(""));
}

// The scan by words of a value for its first control character, against the rule byte by byte.
TEST(FastCodePage, ControlCharacterScanFindsTheFirstAsTheRule) {
    std::mt19937 rng(41);
    for (size_t length = 0; length <= 40; ++length) {
        for (int round = 0; round < 200; ++round) {
            std::string text = RandomBytes(rng, length, "abcdefgh\xB9\x8C \xFF\x80");
            // Up to two marks are planted, possibly both at one place; length > 0 keeps the modulo
            // below from dividing by zero. Tab, 0x20 and 0x7E among the seven marks are allowed
            // neighbours of the refused characters.
            for (int marks = static_cast<int>(rng() % 3); marks > 0 && length > 0; --marks)
                text[rng() % length] = "\t\n\x01\x7F\x1F\x20\x7E"[rng() % 7];
            size_t expected = std::string_view::npos;
            for (size_t k = 0; k < text.size() && expected == std::string_view::npos; ++k) {
                const auto c = static_cast<unsigned char>(text[k]);
                if ((c < 0x20 && c != '\t') || c == 0x7F)
                    expected = k;
            }
            ASSERT_EQ(SwdeFindControlChar(text), expected) << length << " round " << round;
        }
    }
}

// With zero == N the field has no terminator and its whole width counts. A failed ASSERT returns
// from this function alone, so the caller still goes on to the next width.
template <size_t N> void CheckFieldEnds() {
    char field[N];
    for (size_t zero = 0; zero <= N; ++zero) { // the first zero at every place, or none
        std::memset(field, 'a', N);
        // Further zeros follow, so a search that finds a zero but not the first gives itself away:
        // with N = 8 and zero = 2 the field is a a 0 b b 0 b b, and the length must be 2, not 5.
        for (size_t k = zero; k < N; ++k)
            field[k] = (k - zero) % 3 == 0 ? '\0' : 'b'; // whatever follows the terminator
        ASSERT_EQ(SwdeField(field).size(), zero) << "field of " << N;
        ASSERT_EQ(SwdeField(field).data(), field);
    }
}

TEST(FastCodePage, FieldsOfEveryWidthEndAtTheirFirstZero) {
    CheckFieldEnds<1>();
    CheckFieldEnds<8>();
    CheckFieldEnds<15>();
    CheckFieldEnds<16>();
    CheckFieldEnds<17>();
    CheckFieldEnds<33>();
    CheckFieldEnds<47>();
    CheckFieldEnds<64>();
    CheckFieldEnds<65>();
}

// --- The error register ----------------------------------------------------------------------------

// The register as a scan, the rule the index must answer exactly.
struct ScanRegister {
    struct Entry {
        int code;
        std::string obj, item;
    };
    std::vector<Entry> entries;
    // Tells whether a message is printed: it is held back when an entry has the same code and both
    // keys agree, a null key agreeing with anything. Code 0 is printed and not entered. With chars
    // = 33 a key of 34 characters does not meet its own entry, which ends after 32 where the key
    // has a 33rd; with chars = 32 it does.
    bool Print(int code, const char* obj, const char* item, size_t chars) {
        if (code == 0)
            return true;
        for (const Entry& e : entries) {
            if (e.code == code && (!obj || std::strncmp(e.obj.c_str(), obj, chars) == 0) &&
                (!item || std::strncmp(e.item.c_str(), item, chars) == 0))
                return false;
        }
        // A null key is entered as an empty one, so later it meets an empty or a null key but no
        // other: null matches anything when asked for, not when kept.
        entries.push_back(
            {code, std::string(obj ? obj : "").substr(0, 32), std::string(item ? item : "").substr(0, 32)});
        return true;
    }
};

// Keys of 30 to 34 characters from a small alphabet meet each other and their shortened copies, null
// keys match anything, and both forms (33 and 32 characters) are mixed.
TEST(FastRegister, IndexDecidesAsTheScanOverThousandsOfMessages) {
    std::mt19937 rng(23);
    ExporterFixture fx;
    CFileSWDE20& e = *fx.exporter;
    ScanRegister scan;
    std::vector<std::string> keys;
    keys.reserve(80);
    // 30 to 34 times K plus one or two letters gives 31 to 36 characters, so lengths fall on both
    // sides of the 32 an entry keeps, and keys with 32 or more K differ only past that.
    for (int i = 0; i < 60; ++i)
        keys.push_back(std::string(30 + rng() % 5, 'K') + RandomBytes(rng, 1 + rng() % 2, "ab"));
    for (int i = 0; i < 20; ++i)
        keys.push_back(RandomBytes(rng, rng() % 4, "ab"));
    for (int step = 0; step < 20000; ++step) {
        const int code = static_cast<int>(rng() % 4);
        const char* obj = rng() % 5 == 0 ? nullptr : keys[rng() % keys.size()].c_str();
        const char* item = rng() % 5 == 0 ? nullptr : keys[rng() % keys.size()].c_str();
        const bool textForm = rng() % 2 == 0;
        const size_t before = static_cast<size_t>(e.GetErrReg().GetSize());
        if (textForm) {
            CString text = "x";
            e.PrintErrMsg(text, code, obj, item, true);
        } else {
            e.PrintErrMsg(COrvError("x", nullptr, code, false), obj, item, false);
        }
        const bool printed = scan.Print(code, obj, item, textForm ? 33 : 32);
        // The register's growth stands for the decision to print: a new message adds one entry, a
        // repeated one none. Code 0 is taken out, as the scan reports it printed without an entry.
        ASSERT_EQ(static_cast<size_t>(e.GetErrReg().GetSize()) - before, printed && code != 0 ? 1u : 0u)
            << "step " << step;
    }
    EXPECT_GT(scan.entries.size(), 1000u);
}

// --- The SP and ST collectors ----------------------------------------------------------------------

// The merge rules as plain scans.
struct ScanCollectors {
    std::vector<CSwdeSPInfo> sp;
    struct Type {
        std::string appType;
        int baseType;
        std::vector<std::string> attrs, rels;
    };
    std::vector<Type> st;
    static bool SameNoCase(const std::string& a, const std::string& b) {
        return SwdeCompareNoCase(a, b) == 0 && a.size() == b.size();
    }
    // Two separate merges. sp takes an entry whose kind and exact name are new, so the type of the
    // first one stays. st finds the application type ignoring case: a new type takes the
    // collection as it comes, repeats included, a known one adds just the names it lacks, ignoring
    // case. A first collection of the attributes G5IDD, g5idd, G5IDD leaves two entries in sp and
    // three names under the type; a second one with g5idd adds nothing.
    void Store(const std::vector<CSwdeSPInfo>& collection, const std::string& appType, int baseType) {
        for (const CSwdeSPInfo& entry : collection) {
            bool listed = false;
            for (const CSwdeSPInfo& known : sp)
                listed = listed || (known.kind == entry.kind && known.name.std() == entry.name.std());
            if (!listed)
                sp.push_back(entry);
        }
        Type* type = nullptr;
        for (Type& t : st)
            type = type ? type : (SameNoCase(t.appType, appType) ? &t : nullptr);
        if (!type) {
            st.push_back({appType, baseType, {}, {}});
            for (const CSwdeSPInfo& entry : collection)
                (entry.kind == kSPAttribute ? st.back().attrs : st.back().rels).push_back(entry.name.std());
            return;
        }
        for (const CSwdeSPInfo& entry : collection) {
            std::vector<std::string>& names = entry.kind == kSPAttribute ? type->attrs : type->rels;
            bool listed = false;
            for (const std::string& name : names)
                listed = listed || SameNoCase(name, entry.name.std());
            if (!listed)
                names.push_back(entry.name.std());
        }
    }
};

// Forty object types (beyond the few the collectors scan), codes that differ in letter case, and
// collections that repeat and vary, as the records of a county do.
TEST(FastCollectors, ListsEqualThePlainMergeOverManyTypesAndRepeatedCollections) {
    std::mt19937 rng(31);
    CSwdeSections e;
    ScanCollectors scan;
    const std::vector<std::string> names = {"G5IDD", "g5idd", "G5NOS", "G5PEW", "G5DTW", "G5RKRG", "g5rkrg"};
    for (int record = 0; record < 6000; ++record) {
        CSwgCodeConv conv;
        const int type = static_cast<int>(rng() % 40);
        // T5 and t5 are one type, and the list has to show the spelling that came first. baseType
        // follows from the number, so records of one type agree on it.
        SwdeCopyField(conv.appType, (rng() % 3 == 0 ? "t" : "T") + std::to_string(type));
        conv.baseType = 1 + type % 4;
        COrvArray<CSwdeSPInfo> collection;
        std::vector<CSwdeSPInfo> plain;
        // Zero to five entries; an empty collection adds no name but still enters its type. Both
        // lists get the same entries in the same order, on which the merged lists depend.
        for (int k = static_cast<int>(rng() % 6); k > 0; --k) {
            CSwdeSPInfo entry;
            entry.kind = rng() % 3 == 0 ? kSPRelation : kSPAttribute;
            entry.name = names[rng() % names.size()];
            entry.type = kAttrZN + static_cast<int>(rng() % 3);
            collection.Add(entry);
            plain.push_back(entry);
        }
        e.Take(collection, CString(SwdeField(conv.appType)), conv.baseType);
        scan.Store(plain, std::string(SwdeField(conv.appType)), conv.baseType);
    }
    const auto& sp = e.SP();
    ASSERT_EQ(static_cast<size_t>(sp.GetSize()), scan.sp.size());
    for (size_t i = 0; i < scan.sp.size(); ++i) {
        EXPECT_EQ(sp[static_cast<int>(i)].kind, scan.sp[i].kind);
        EXPECT_EQ(sp[static_cast<int>(i)].name, scan.sp[i].name);
        EXPECT_EQ(sp[static_cast<int>(i)].type, scan.sp[i].type);
    }
    const auto& st = e.ST();
    ASSERT_EQ(static_cast<size_t>(st.GetSize()), scan.st.size());
    for (size_t i = 0; i < scan.st.size(); ++i) {
        const CSwdeSTInfo& type = st[static_cast<int>(i)];
        EXPECT_EQ(e.AppTypes()[type.appTypeNum].text.std(), scan.st[i].appType);
        EXPECT_EQ(type.baseType, scan.st[i].baseType);
        ASSERT_EQ(static_cast<size_t>(type.attrNames.GetSize()), scan.st[i].attrs.size());
        for (size_t a = 0; a < scan.st[i].attrs.size(); ++a)
            EXPECT_EQ(type.attrNames[static_cast<int>(a)].std(), scan.st[i].attrs[a]);
        ASSERT_EQ(static_cast<size_t>(type.relNames.GetSize()), scan.st[i].rels.size());
        for (size_t r = 0; r < scan.st[i].rels.size(); ++r)
            EXPECT_EQ(type.relNames[static_cast<int>(r)].std(), scan.st[i].rels[r]);
    }
}

// Numbers run from 0 in order of first use, and another letter case gets the number already given.
// The final size of 3001 shows that asking for known names added nothing.
TEST(FastCollectors, ApplicationTypesAreNumberedIgnoringCaseAmongThousands) {
    CSwdeSections e;
    for (int i = 0; i < 3000; ++i)
        ASSERT_EQ(e.AppTypeNumber(("Typ" + std::to_string(i)).c_str()), i);
    EXPECT_EQ(e.AppTypeNumber("TYP2999"), 2999);
    EXPECT_EQ(e.AppTypeNumber("typ17"), 17);
    EXPECT_EQ(e.AppTypeNumber("\xA3\xD3\xAF"), 3000); // ŁÓŻ
    EXPECT_EQ(e.AppTypeNumber("\xB3\xF3\xBF"), 3000); // łóż, the same type
    EXPECT_EQ(e.AppTypes().GetSize(), 3001);
}

// --- Dates ----------------------------------------------------------------------------------------

TEST(FastDates, DateTextsEqualPrintfForEveryKindOfField) {
    // printf widths are minimums, not limits: -1 as a year gives -001, 10000 keeps its five digits
    // and a month of 100 its three. The 16-bit limits are among the cases too.
    const std::vector<std::vector<int16_t>> cases = {
        {2014, 5, 12, 10, 20, 30},  {0, 0, 0, 0, 0, 0},
        {9999, 99, 99, 99, 99, 99}, {10000, 1, 1, 0, 0, 0},
        {-1, 1, 1, 0, 0, 0},        {2015, -3, 7, 9, 5, 3},
        {2015, 100, 7, 9, 5, 3},    {32767, -32768, 5, 123, 0, 7},
        {7, 3, 1, 24, 60, 61}};
    for (const auto& f : cases) {
        COrvDateTime d;
        d.year = f[0], d.month = f[1], d.day = f[2], d.hour = f[3], d.minute = f[4], d.second = f[5];
        char buf[kSwdeDateBuf];
        // The returned length ends the text, so no terminator is relied on, and this text is
        // copied out before the buffer is used again.
        std::string date(buf, SwdeFormatDate(d, false, buf));
        EXPECT_EQ(date, Printf("%04hi.%02hi.%02hi", d.year, d.month, d.day));
        std::string both(buf, SwdeFormatDate(d, true, buf));
        EXPECT_EQ(both, Printf("%04hi.%02hi.%02hi-%02hi:%02hi:%02hi", d.year, d.month, d.day, d.hour,
                               d.minute, d.second));
    }
}

} // namespace

// The output sink on its own: every tier of its text pass gives what the scalar reference gives, and the
// records it stored reach the SWDE file as they were stored, with their checksum.
#include "TestSupport.h"

#include "common/SwdeText.h"
#include "sink/CSwdeOutputSink.h"
#include "sink/SwdeTextPass.h"
#include "swde20/SwdeMessages.h"
#include "swde20/legacy.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using namespace swdetest;

namespace {

struct Pass {
    std::string text; // the converted text
    std::string stored;
    std::string kept;
    bool bareLf;
};

Pass StorePass(SwdeTextTier tier, std::string text, bool crLf, bool padded) {
    text.append(32, 'x'); // readable past the end, for a padded pass; not part of the text
    const size_t length = text.size() - 32;
    std::vector<char> out(2 * length + 32), kept(length + 32);
    const SwdeStoredText done =
        SwdeStoreText(tier, text.data(), length, crLf, out.data(), kept.data(), padded);
    return {text.substr(0, length), std::string(out.data(), done.stored), std::string(kept.data(), done.kept),
            done.bareLf};
}

// Texts of every length up to a few blocks, with line ends, CRs in values and the converted letters at
// every place of a block.
TEST(OutputSink, EveryTierOfTheTextPassGivesTheScalarResult) {
    std::mt19937 rng(7);
    const std::string alphabet = std::string("ab;, \n\r") + "\x8C\x8F\x9C\x9F\xA5\xB9\xA3\xE6";
    int compared = 0;
    for (SwdeTextTier tier : {SwdeTextTier::Sse2, SwdeTextTier::Avx2}) {
        if (!SwdeHasTextTier(tier))
            continue; // this processor lacks the tier; CI machines that have it run it
        for (size_t length = 0; length <= 100; ++length) {
            for (int round = 0; round < 20; ++round) {
                std::string text(length, ' ');
                for (char& c : text)
                    c = alphabet[rng() % (rng() % 4 == 0 ? alphabet.size() : 4)];
                for (bool crLf : {false, true}) {
                    for (bool padded : {false, true}) {
                        const Pass scalar = StorePass(SwdeTextTier::Scalar, text, crLf, padded);
                        const Pass vector = StorePass(tier, text, crLf, padded);
                        ASSERT_EQ(vector.text, scalar.text) << length;
                        ASSERT_EQ(vector.stored, scalar.stored) << length;
                        ASSERT_EQ(vector.kept, scalar.kept) << length;
                        ASSERT_EQ(vector.bareLf, scalar.bareLf) << length;
                        ++compared;
                    }
                }
            }
        }
    }
    // The scalar pass itself, against the rule.
    const Pass rule = StorePass(SwdeTextTier::Scalar, "a\x8C\nb\r\n", true, false);
    EXPECT_EQ(rule.text, "a\xA6\nb\r\n");
    EXPECT_EQ(rule.stored, "a\xA6\r\nb\r\r\n");
    EXPECT_EQ(rule.kept, "a\xA6"
                         "b");
    EXPECT_FALSE(rule.bareLf);
    EXPECT_TRUE(StorePass(SwdeTextTier::Scalar, "a\n", false, false).bareLf);
    RecordProperty("compared", compared);
}

// The close trusts the checksum of what it stored, so a temporary file that no longer holds it is a
// read error rather than a file with a wrong checksum.
TEST(OutputSink, ATemporaryFileChangedAfterItsRecordsFailsTheCopy) {
    ScratchDir dir;
    CSwdeFileIO io;
    CSwdeOutputSink sink(io);
    ASSERT_EQ(sink.OpenTemp(dir.Path().c_str()).GetCode(), 0);
    CSwdeRecordText record;
    record.append("RD,,X,1,,12;\nX;\n");
    ASSERT_TRUE(sink.StoreRecord(record));
    ASSERT_EQ(sink.Close(sink.TempPath()).GetCode(), 0);
    WriteFile(sink.TempPath().c_str(), "RD,,X,2,,12;\r\nX;\r\nmore\r\n");
    ASSERT_EQ(sink.OpenFile(dir.File("out.swd").c_str()).GetCode(), 0);
    bool writeFailed = true;
    COrvError kept;
    COrvError err = sink.CopyRecords(writeFailed, kept);
    EXPECT_FALSE(writeFailed);
    EXPECT_EQ(err.GetCode(), 1);
    EXPECT_EQ(err.GetMessage(), SwdeFormatMsg(kMsgFileRead, {sink.TempPath()}));
    EXPECT_EQ(sink.Close("out.swd").GetCode(), 0);
}

} // namespace

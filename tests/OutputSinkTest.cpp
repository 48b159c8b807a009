// The output sink on its own: every tier of its text pass and of its checksum gives what the scalar
// reference gives, and the records it stored reach the SWDE file as they were stored, with their checksum.
#include "TestSupport.h"

#include "common/SwdeText.h"
#include "sink/CSwdeBlockWriter.h"
#include "sink/CSwdeOutputSink.h"
#include "sink/SwdeTextPass.h"
#include "swde20/SwdeMessages.h"
#include "swde20/legacy.h"

#include <gtest/gtest.h>

#include <cstdio>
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

// The scalar pass against the rule.
TEST(OutputSink, TheScalarTextPassConvertsLettersAndLineEndsAndKeepsAllButLineEnds) {
    const Pass rule = StorePass(SwdeTextTier::Scalar, "a\x8C\nb\r\n", true, false);
    EXPECT_EQ(rule.text, "a\xA6\nb\r\n");
    EXPECT_EQ(rule.stored, "a\xA6\r\nb\r\r\n");
    EXPECT_EQ(rule.kept, "a\xA6"
                         "b");
    EXPECT_FALSE(rule.bareLf);
    EXPECT_TRUE(StorePass(SwdeTextTier::Scalar, "a\n", false, false).bareLf);
}

// The tiers a test forces, one test each, so a run shows which ones this processor ran and which it
// skipped.
class TextPassTier : public ::testing::TestWithParam<SwdeTextTier> {};

// Texts of every length up to a few blocks, with line ends, CRs in values and the converted letters at
// every place of a block.
TEST_P(TextPassTier, GivesTheScalarResult) {
    const SwdeTextTier tier = GetParam();
    if (!SwdeHasTextTier(tier))
        GTEST_SKIP() << "this processor lacks the tier";
    std::mt19937 rng(7);
    const std::string alphabet = std::string("ab;, \n\r") + "\x8C\x8F\x9C\x9F\xA5\xB9\xA3\xE6";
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
                }
            }
        }
    }
}

std::string TextTierName(const ::testing::TestParamInfo<SwdeTextTier>& param) {
    return param.param == SwdeTextTier::Sse2 ? "sse2" : "avx2";
}
INSTANTIATE_TEST_SUITE_P(Forced, TextPassTier, ::testing::Values(SwdeTextTier::Sse2, SwdeTextTier::Avx2),
                         TextTierName);

// The whole sink with each vector tier forced alone, the other job on its scalar reference.
struct Tiers {
    const char* what;
    SwdeTextTier text;
    SwdeCrcTier crc;
};
void PrintTo(const Tiers& c, std::ostream* os) {
    *os << c.what;
}
const Tiers kVectorTiers[] = {
    {"sse2", SwdeTextTier::Sse2, SwdeCrcTier::Table},
    {"avx2", SwdeTextTier::Avx2, SwdeCrcTier::Table},
    {"clmul", SwdeTextTier::Scalar, SwdeCrcTier::Clmul},
    {"wide_clmul", SwdeTextTier::Scalar, SwdeCrcTier::WideClmul},
};

class OutputSinkTier : public ::testing::TestWithParam<Tiers> {
protected:
    void SetUp() override {
        if (!SwdeHasTextTier(GetParam().text) || !CCRC32::HasTier(GetParam().crc))
            GTEST_SKIP() << "this processor lacks the tier";
    }
};

// The file the sink assembles at `path` as the exporter has it assembled: the header line and "SO;", the
// stored records, "SX;" and the checksum line.
std::string Assemble(CSwdeOutputSink& sink, const std::string& path) {
    EXPECT_TRUE(sink.FlushTemp());
    EXPECT_EQ(sink.Close(sink.TempPath()).GetCode(), 0);
    EXPECT_EQ(sink.OpenFile(path.c_str()).GetCode(), 0);
    sink.StartChecksum();
    std::string head = "SWDE.w.2.00.(C) GUGiK 2000;\n\nSO;\n\n";
    std::string end = "\nSX;\n\nSWDEXC,";
    EXPECT_TRUE(sink.WriteLine(head.data(), head.size(), true));
    bool writeFailed = false;
    COrvError kept;
    EXPECT_EQ(sink.CopyRecords(writeFailed, kept).GetCode(), 0);
    EXPECT_FALSE(writeFailed);
    EXPECT_TRUE(sink.WriteLine(end.data(), end.size(), true));
    EXPECT_TRUE(sink.WriteChecksumLine());
    EXPECT_EQ(sink.Close(path.c_str()).GetCode(), 0);
    return ReadFile(path);
}

std::string AssembledFile(SwdeTextTier text, SwdeCrcTier crc, const std::vector<std::string>& records) {
    ScratchDir dir;
    CSwdeFileIO io;
    CSwdeOutputSink sink(io);
    sink.SetTiers(text, crc);
    EXPECT_EQ(sink.OpenTemp(dir.Path().c_str()).GetCode(), 0);
    for (const std::string& stored : records) {
        CSwdeRecordText record;
        record.append(stored);
        EXPECT_TRUE(sink.StoreRecord(record));
    }
    return Assemble(sink, dir.File("out.swd"));
}

// Enough records for several blocks of the temporary file and several batches of the checksum.
TEST_P(OutputSinkTier, AFileAssembledWithTheTierIsTheScalarOne) {
    std::mt19937 rng(3);
    const std::string alphabet = std::string("abc ;,\r") + "\x8C\x9C\xA5\xB9";
    std::vector<std::string> records;
    for (size_t bytes = 0; bytes < 600000;) {
        std::string record = "RD,,X,1,,12;\n";
        for (int lines = static_cast<int>(rng() % 6); lines > 0; --lines) {
            record += "  D, A, D,";
            for (size_t n = rng() % 80; n > 0; --n)
                record += alphabet[rng() % alphabet.size()];
            record += "\n";
        }
        record += "X;\n";
        bytes += record.size();
        records.push_back(std::move(record));
    }
    const std::string scalar = AssembledFile(SwdeTextTier::Scalar, SwdeCrcTier::Table, records);
    ASSERT_GT(scalar.size(), 600000u);
    EXPECT_TRUE(AssembledFile(GetParam().text, GetParam().crc, records) == scalar);
}

std::string TierName(const ::testing::TestParamInfo<Tiers>& param) {
    return param.param.what;
}
INSTANTIATE_TEST_SUITE_P(Forced, OutputSinkTier, ::testing::ValuesIn(kVectorTiers), TierName);

struct CopyCase {
    const char* name;
    SwdeEol whileExporting;
    SwdeEol atClose;
    bool asRecords = false; // the texts stored as records, as Export stores them, not as lines
};
void PrintTo(const CopyCase& c, std::ostream* os) {
    *os << c.name;
}

class FastCopy : public ::testing::TestWithParam<CopyCase> {};

// Many records, so the copy takes several blocks and lines and CR LF pairs straddle their borders.
TEST_P(FastCopy, RecordsAreCopiedAsTextModeWouldAndTheChecksumCoversThemWithoutLineEnds) {
    const CopyCase& c = GetParam();
    ScratchDir dir;
    CSwdeFileIO io;
    io.eol = c.whileExporting;
    CSwdeOutputSink sink(io);
    ASSERT_EQ(sink.OpenTemp(dir.Path().c_str()).GetCode(), 0);
    std::string records;
    std::mt19937 rng(17);
    while (records.size() < 700000) {
        // The sink converts the letters itself, at every position of the line. Texts of one line and
        // of several, as records are, so line ends fall at every place of the pass's blocks.
        std::string line;
        for (int lines = rng() % 3 == 0 ? 1 + static_cast<int>(rng() % 12) : 1; lines > 0; --lines)
            line += "  D, G5NAZ, D," + RandomBytes(rng, rng() % 90, "abc \x8C\xB9\r") + "\n";
        std::string converted = line;
        SwdeToIso88592(converted.data(), converted.size());
        records += converted;
        CSwdeRecordText record;
        record.append(line);
        ASSERT_TRUE(c.asRecords ? sink.StoreRecord(record) : sink.WriteLine(line.data(), line.size(), false));
    }
    io.eol = c.atClose;
    const std::string file = Assemble(sink, dir.File("out.swd"));

    // Text mode: the records are stored with the line ends of the export, read back with those of the
    // close (CR LF becomes LF) and written again with them.
    std::string stored;
    for (char ch : records) {
        if (ch == '\n' && c.whileExporting == SwdeEol::CrLf)
            stored += '\r';
        stored += ch;
    }
    const std::string readBack = c.atClose == SwdeEol::CrLf ? ToLf(stored) : stored;
    std::string expected;
    for (char ch : readBack) {
        if (ch == '\n' && c.atClose == SwdeEol::CrLf)
            expected += '\r';
        expected += ch;
    }
    const size_t so = file.find(c.atClose == SwdeEol::CrLf ? "\r\nSO;\r\n\r\n" : "\nSO;\n\n");
    ASSERT_NE(so, std::string::npos);
    const size_t from = so + (c.atClose == SwdeEol::CrLf ? 9 : 6);
    ASSERT_GE(file.size(), from + expected.size());
    EXPECT_TRUE(file.compare(from, expected.size(), expected) == 0);

    const size_t mark = file.rfind("SWDEXC,");
    CCRC32 crc;
    crc.reg = 0xFFFFFFFFu;
    for (size_t i = 0; i < mark + 7; ++i) {
        if (file[i] != '\r' && file[i] != '\n')
            crc.CalculateCRC32(static_cast<signed char>(file[i]));
    }
    EXPECT_EQ(std::stoul(file.substr(mark + 7)), static_cast<unsigned long>(~crc.reg));
}

INSTANTIATE_TEST_SUITE_P(LineEnds, FastCopy,
                         ::testing::Values(CopyCase{"CrLfThroughout", SwdeEol::CrLf, SwdeEol::CrLf},
                                           CopyCase{"LfThroughout", SwdeEol::Lf, SwdeEol::Lf},
                                           CopyCase{"LfRecordsCrLfFile", SwdeEol::Lf, SwdeEol::CrLf},
                                           CopyCase{"CrLfRecordsLfFile", SwdeEol::CrLf, SwdeEol::Lf},
                                           CopyCase{"Records", SwdeEol::CrLf, SwdeEol::CrLf, true},
                                           CopyCase{"LfRecords", SwdeEol::Lf, SwdeEol::Lf, true}),
                         [](const ::testing::TestParamInfo<CopyCase>& p) {
                             return std::string(p.param.name);
                         });

// Records encoded ahead on other threads, in batches, stored among records passed as they are, with the
// line ends switched between batches and between encoding and storing: the file is the one of storing
// each record's text with the line ends in force when it is stored (bare LFs included), at either close;
// and every record encoded with the other line ends than the close's.
TEST(OutputSink, EncodedRecordsJoinTheFileAsTheirTextsWould) {
    struct Case {
        bool mixed; // records stored as they are among the encoded ones, the line ends switched
        SwdeEol whileExporting, atClose;
    };
    const Case cases[] = {{true, SwdeEol::CrLf, SwdeEol::CrLf},
                          {true, SwdeEol::CrLf, SwdeEol::Lf},
                          {false, SwdeEol::Lf, SwdeEol::CrLf},
                          {false, SwdeEol::CrLf, SwdeEol::Lf}};
    for (const Case& c : cases) {
        const bool mixed = c.mixed;
        ScratchDir dir;
        CSwdeFileIO io, plainIo;
        CSwdeOutputSink sink(io), plain(plainIo);
        ASSERT_EQ(sink.OpenTemp(dir.Path().c_str()).GetCode(), 0);
        ASSERT_EQ(plain.OpenTemp(dir.Path().c_str()).GetCode(), 0);
        plain.SetTiers(SwdeTextTier::Scalar, SwdeCrcTier::Table);
        io.eol = c.whileExporting;
        std::mt19937 rng(29);
        std::vector<CSwdeRecordText> texts(20);
        std::vector<CSwdeEncodedText> encoded(texts.size());
        std::vector<std::string> originals(texts.size());
        for (size_t bytes = 0; bytes < 700000;) {
            const auto random = [&rng](unsigned n) { return rng() % n; };
            if (mixed && random(5) == 0)
                io.eol = random(2) ? SwdeEol::CrLf : SwdeEol::Lf;
            const size_t batch = 1 + random(static_cast<unsigned>(texts.size()));
            for (size_t i = 0; i < batch; ++i) {
                originals[i] = "RD,,X,1,,12;\n  D, G5NAZ, D," +
                               RandomBytes(rng, random(1400), "ab ;\x8C\xB9\r\n") + "\nX;\n";
                texts[i].clear();
                texts[i].append(originals[i]);
                encoded[i].ready = false;
                if (!mixed || random(4) != 0)
                    sink.Encode(texts[i], encoded[i]);
            }
            if (mixed && random(4) == 0)
                io.eol = random(2) ? SwdeEol::CrLf : SwdeEol::Lf;
            for (size_t i = 0; i < batch; ++i) {
                ASSERT_TRUE(sink.StoreEncoded(texts[i], encoded[i]));
                plainIo.eol = io.eol;
                CSwdeRecordText text;
                text.append(originals[i]);
                ASSERT_TRUE(plain.StoreRecord(text));
                bytes += originals[i].size();
            }
        }
        io.eol = plainIo.eol = c.atClose;
        const std::string expected = Assemble(plain, dir.File("plain.swd"));
        EXPECT_TRUE(Assemble(sink, dir.File("out.swd")) == expected);
    }
}

// A record is stored whole, however long its lines: one longer than a block of the temporary file too.
TEST(OutputSink, ALineLongerThanABlockIsWrittenWhole) {
    ScratchDir dir;
    CSwdeFileIO io;
    CSwdeOutputSink sink(io);
    ASSERT_EQ(sink.OpenTemp(dir.Path().c_str()).GetCode(), 0);
    std::string value(300000, 'x');
    value[8190] = 'Y';
    CSwdeRecordText record;
    record.append("RD,,X,1,,12;\n  D, G5NAZ, D," + value + "\nX;\n");
    ASSERT_TRUE(sink.StoreRecord(record));
    const std::string file = Assemble(sink, dir.File("out.swd"));
    EXPECT_NE(file.find("\r\nRD,,X,1,,12;\r\n  D, G5NAZ, D," + value + "\r\nX;\r\n"), std::string::npos);
}

// A CR inside a value is data and survives; only the stored line end is translated.
TEST(OutputSink, ACarriageReturnInAValueStaysWithEitherLineEnd) {
    for (SwdeEol eol : {SwdeEol::CrLf, SwdeEol::Lf}) {
        ScratchDir dir;
        CSwdeFileIO io;
        io.eol = eol;
        CSwdeOutputSink sink(io);
        ASSERT_EQ(sink.OpenTemp(dir.Path().c_str()).GetCode(), 0);
        const std::string records = "RD,,X,1,,12;\n  D, A, D,a\rb\n  D, B, D,c\r\nX;\n";
        CSwdeRecordText record;
        record.append(records);
        ASSERT_TRUE(sink.StoreRecord(record));
        const std::string file = Assemble(sink, dir.File("out.swd"));
        const std::string expected =
            eol == SwdeEol::CrLf ? "RD,,X,1,,12;\r\n  D, A, D,a\rb\r\n  D, B, D,c\r\r\nX;\r\n" : records;
        EXPECT_NE(file.find(expected), std::string::npos) << (eol == SwdeEol::Lf ? "lf" : "crlf");
    }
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

// The temporary file's blocks written by the sink's thread, records of every size stored both ways,
// one longer than a block among them: the file is the one written without the thread.
TEST(OutputSink, TheWriteThreadWritesTheFileWrittenWithoutIt) {
    ScratchDir dir;
    CSwdeFileIO io, plainIo;
    CSwdeOutputSink sink(io), plain(plainIo);
    sink.SetWriteThread(true);
    ASSERT_EQ(sink.OpenTemp(dir.Path().c_str()).GetCode(), 0);
    ASSERT_EQ(plain.OpenTemp(dir.Path().c_str()).GetCode(), 0);
    std::mt19937 rng(41);
    for (size_t bytes = 0, n = 0; bytes < 1500000; ++n) {
        const size_t length = n == 300 ? 400000 : rng() % 1400;
        const std::string original =
            "RD,,X,1,,12;\n  D, G5NAZ, D," + RandomBytes(rng, length, "ab ;\x8C\xB9\r\n") + "\nX;\n";
        CSwdeRecordText text, plainText;
        text.append(original);
        plainText.append(original);
        CSwdeEncodedText encoded;
        if (n % 2 == 0)
            sink.Encode(text, encoded);
        ASSERT_TRUE(sink.StoreEncoded(text, encoded));
        ASSERT_TRUE(plain.StoreRecord(plainText));
        bytes += original.size();
    }
    const std::string expected = Assemble(plain, dir.File("plain.swd"));
    EXPECT_TRUE(Assemble(sink, dir.File("out.swd")) == expected);
}

// A write injected to fail fails the store that hands its block over, as without the thread; the
// blocks before it were written.
TEST(OutputSink, AFaultInjectedIntoAHandedBlockFailsItsStore) {
    for (long failing : {1L, 3L}) {
        ScratchDir dir;
        CSwdeFileIO io;
        io.faults.writeAt = failing;
        CSwdeOutputSink sink(io);
        sink.SetWriteThread(true);
        ASSERT_EQ(sink.OpenTemp(dir.Path().c_str()).GetCode(), 0);
        const std::string original = "RD,,X,1,,12;\n  D, G5NAZ, D," + std::string(1000, 'a') + "\nX;\n";
        bool failed = false;
        for (int i = 0; i < 2000 && !failed; ++i) {
            CSwdeRecordText text;
            text.append(original);
            failed = !sink.StoreRecord(text);
        }
        EXPECT_TRUE(failed) << failing;
        EXPECT_EQ(io.writes, failing);
        EXPECT_TRUE(sink.FlushTemp());
        EXPECT_EQ(sink.Close(sink.TempPath()).GetCode(), 0);
        const size_t written = ReadFile(sink.TempPath().c_str()).size();
        const size_t blocks = static_cast<size_t>(failing - 1);
        EXPECT_EQ(written % (original.size() + 3), 0u);
        EXPECT_LE(written, blocks << 18);
        EXPECT_GE(written, blocks * ((size_t{1} << 18) - 3 * original.size()));
    }
}

// A write that fails on the thread is told by the next hand-over or wait, once.
TEST(OutputSink, AWriteThatFailsOnTheThreadIsToldByTheNextCall) {
    FILE* full = std::fopen("/dev/full", "wb");
    if (!full)
        GTEST_SKIP() << "no /dev/full here";
    std::setvbuf(full, nullptr, _IONBF, 0);
    CSwdeBlockWriter writer;
    std::vector<char> block(1000, 'a');
    EXPECT_TRUE(writer.Submit(full, block, block.size()));
    EXPECT_EQ(block.size(), 1000u);
    EXPECT_FALSE(writer.Submit(full, block, block.size()));
    EXPECT_TRUE(writer.Wait());
    EXPECT_TRUE(writer.Submit(full, block, block.size()));
    EXPECT_FALSE(writer.Wait());
    std::fclose(full);
}

} // namespace

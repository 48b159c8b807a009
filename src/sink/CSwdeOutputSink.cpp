// The output sink: the temporary object file, the SWDE file, their conversion, line ends and checksum.
#include "sink/CSwdeOutputSink.h"

#include "common/SwdeText.h"
#include "swde20/SwdeMessages.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace swde20 {

namespace {

// The blocks in which the temporary file is written and copied into the SWDE file.
constexpr size_t kBlock = size_t{1} << 18;
// Kept bytes the checksum takes at once.
constexpr size_t kChecksumBatch = size_t{1} << 15;
// Bytes of a record's text encoded at once off the exporter's thread.
constexpr size_t kEncodePiece = 512;

COrvError FileError(int msgId, const char* path) {
    return COrvError(SwdeFormatMsg(msgId, {path}), nullptr, kErrGeneral, false);
}

// The text with a CR before every LF that follows a byte other than CR (`before` is the byte before
// the text), in `widened`: what reading the records back in text mode and writing them again gives when
// an LF was stored without its CR.
const char* WidenBareLf(const char* text, size_t length, char before, std::vector<char>& widened) {
    widened.clear();
    char previous = before;
    for (size_t i = 0; i < length; ++i) {
        if (text[i] == '\n' && previous != '\r')
            widened.push_back('\r');
        widened.push_back(text[i]);
        previous = text[i];
    }
    return widened.data();
}

} // namespace

CSwdeOutputSink::CSwdeOutputSink(CSwdeFileIO& io_)
    : io(io_), textTier(SwdeBestTextTier()), crcTier(CCRC32::BestTier()) {}

CSwdeOutputSink::~CSwdeOutputSink() {
    if (writer)
        (void)writer->Wait();
    if (out)
        (void)io.Close(out);
}

void CSwdeOutputSink::SetTiers(SwdeTextTier text, SwdeCrcTier checksum) {
    textTier = text;
    crcTier = checksum;
}

void CSwdeOutputSink::SetWriteThread(bool on) {
    if (!on)
        writer.reset();
    else if (!writer)
        writer = std::make_unique<CSwdeBlockWriter>();
}

COrvError CSwdeOutputSink::OpenTemp(const COrvString& tempDir) {
    for (int number = 0; number < 1000000; ++number) {
        tempPath.Format("%sswdeSO%d.$$$", tempDir.c_str(), number);
        FILE* opened = io.Open(tempPath, "wxtu");
        if (opened) {
            out = opened;
            outIsTemp = true;
            tempCrc.reg = 0;
            tempKept = tempBytes = keptPending = blockUsed = 0;
            if (block.size() < kBlock)
                block.resize(kBlock);
            tempBareLf = false;
            return COrvError();
        }
        if (errno != EEXIST)
            break;
    }
    return ORV_ERR(FileError(kMsgFileOpen, tempPath));
}

bool CSwdeOutputSink::StoreRecord(CSwdeRecordText& text) {
    if (!IsTemp())
        return false;
    // Room past the record's end, so that the pass may take its last bytes as a whole block.
    (void)text.Room(32);
    return StoreText(text.data(), text.size(), true);
}

// A record is passed in pieces, so that the bytes the checksum covers need only a buffer on the stack and
// the stored bytes little room beyond their size (records wait in every slot of a tool's queues); the pass
// keeps nothing from one piece to the next, as each LF gets its CR alone.
void CSwdeOutputSink::Encode(CSwdeRecordText& text, CSwdeEncodedText& encoded) const {
    const size_t length = text.size();
    (void)text.Room(32);
    if (encoded.bytes.size() < length + length / 8 + 2 * kEncodePiece + 32)
        encoded.bytes.resize(length + length / 8 + 2 * kEncodePiece + 32);
    encoded.crLf = io.eol == SwdeEol::CrLf;
    encoded.size = 0;
    encoded.keptCount = 0;
    encoded.bareLf = false;
    CCRC32 checksum;
    char kept[kEncodePiece + 32];
    for (size_t at = 0; at < length; at += kEncodePiece) {
        const size_t piece = std::min(kEncodePiece, length - at);
        if (encoded.bytes.size() < encoded.size + 2 * piece + 32)
            encoded.bytes.resize(encoded.size + 2 * piece + 32);
        const SwdeStoredText done = SwdeStoreText(textTier, text.data() + at, piece, encoded.crLf,
                                                  encoded.bytes.data() + encoded.size, kept, true);
        checksum.Update(kept, done.kept, crcTier);
        encoded.size += done.stored;
        encoded.keptCount += done.kept;
        encoded.bareLf = encoded.bareLf || done.bareLf;
    }
    encoded.crc = checksum.reg;
    encoded.ready = true;
}

// The register of the bytes kept so far is joined to the record's, the kept bytes of records stored by
// StoreRecord first.
bool CSwdeOutputSink::StoreEncoded(CSwdeRecordText& text, const CSwdeEncodedText& encoded) {
    if (!encoded.ready || encoded.crLf != (io.eol == SwdeEol::CrLf))
        return StoreRecord(text);
    if (!IsTemp())
        return false;
    if (block.size() - blockUsed < encoded.size) {
        if (!HandOver())
            return false;
        if (block.size() < encoded.size)
            block.resize(encoded.size);
    }
    std::memcpy(block.data() + blockUsed, encoded.bytes.data(), encoded.size);
    blockUsed += encoded.size;
    if (keptPending != 0)
        SettleChecksum();
    tempCrc.reg = CCRC32::Combine(tempCrc.reg, encoded.crc, encoded.keptCount, crcTier);
    tempKept += encoded.keptCount;
    tempBytes += encoded.size;
    tempBareLf = tempBareLf || encoded.bareLf;
    return true;
}

// Records are a few hundred bytes: the temporary file is written a block at a time, which spares a write
// call and a copy per record.
bool CSwdeOutputSink::StoreText(char* text, size_t length, bool padded) {
    const size_t room = 2 * length + 32;
    if (block.size() - blockUsed < room) {
        if (!HandOver())
            return false;
        if (block.size() < room)
            block.resize(room);
    }
    if (keptBytes.size() < keptPending + length + 32)
        keptBytes.resize(keptPending + length + 32);
    const SwdeStoredText done =
        SwdeStoreText(textTier, text, length, io.eol == SwdeEol::CrLf, block.data() + blockUsed,
                      keptBytes.data() + keptPending, padded);
    blockUsed += done.stored;
    keptPending += done.kept;
    if (keptPending >= kChecksumBatch)
        SettleChecksum();
    tempKept += done.kept;
    tempBytes += done.stored;
    tempBareLf = tempBareLf || done.bareLf;
    return true;
}

// A block that fails is dropped: the temporary file cannot be completed, and the output is closed.
bool CSwdeOutputSink::FlushTemp() {
    if (!IsTemp())
        return false;
    const bool before = !writer || writer->Wait();
    const size_t n = blockUsed;
    blockUsed = 0;
    return before && (n == 0 || io.WriteRaw(out, block.data(), n));
}

// The write is counted here, on the exporter's thread, so that a fault is injected into the same block
// with or without the thread.
bool CSwdeOutputSink::HandOver() {
    if (!writer)
        return FlushTemp();
    if (!IsTemp())
        return false;
    const size_t n = blockUsed;
    blockUsed = 0;
    return n == 0 || (io.CountWrite() && writer->Submit(out, block, n));
}

void CSwdeOutputSink::SettleChecksum() {
    tempCrc.Update(keptBytes.data(), keptPending, crcTier);
    keptPending = 0;
}

COrvError CSwdeOutputSink::OpenFile(const COrvString& path) {
    outIsTemp = false;
    return ORV_ERR(SwdeFileOpen(io, path, "wtu", out));
}

// Line ends never enter the checksum, so CR LF and LF files carry the same number.
bool CSwdeOutputSink::WriteLine(char* line, size_t length, bool checksum) {
    if (!out)
        return false;
    if (outIsTemp)
        return StoreText(line, length, false);
    SwdeToIso88592(line, length);
    if (!io.Write(out, line, length))
        return false;
    if (checksum) {
        for (size_t i = 0; i < length; ++i) {
            if (line[i] != '\r' && line[i] != '\n')
                crc.CalculateCRC32(static_cast<signed char>(line[i]));
        }
    }
    return true;
}

// The records go to the SWDE file as they were stored: their checksum is known already. Reading them back
// in text mode and writing them again would give the same bytes but for one case: an LF stored without
// its CR (the line ends were switched during the run) is written as CR LF, so only such an LF gets its CR.
COrvError CSwdeOutputSink::CopyRecords(bool& writeFailed, COrvError& kept) {
    writeFailed = false;
    FILE* temp = io.Open(tempPath, "rt");
    if (!temp)
        return ORV_ERR(COrvError(SwdeFormatMsg(kMsgTempOpen, {tempPath}), nullptr, kErrGeneral, false));
    SettleChecksum();
    crc.reg = CCRC32::Combine(crc.reg, tempCrc.reg, tempKept);
    const bool widen = tempBareLf && io.eol == SwdeEol::CrLf;
    block.resize(kBlock); // free now: the temporary file is written and closed
    std::vector<char> widened;
    char before = '\n';
    uint64_t copied = 0;
    for (size_t n = 0; !writeFailed && (n = std::fread(block.data(), 1, kBlock, temp)) > 0;) {
        const char* data = widen ? WidenBareLf(block.data(), n, before, widened) : block.data();
        const size_t size = widen ? widened.size() : n;
        before = block[n - 1];
        copied += n;
        writeFailed = !out || !io.WriteRaw(out, data, size);
    }
    const bool readFailed = std::ferror(temp) != 0;
    if (!io.Close(temp))
        kept = ORV_ERR(FileError(kMsgFileClose, tempPath));
    if (!writeFailed && (readFailed || copied != tempBytes))
        return ORV_ERR(COrvError(SwdeFormatMsg(kMsgFileRead, {tempPath}), nullptr, kErrGeneral, false));
    return COrvError();
}

// The checksum line and everything buffered before it must reach the file: a file without its checksum
// line is not a success.
bool CSwdeOutputSink::WriteChecksumLine() {
    char text[32];
    const int n = std::snprintf(text, sizeof text, "%u;\n\n", static_cast<unsigned>(~crc.reg));
    return out && io.Write(out, text, static_cast<size_t>(n)) && io.Flush(out);
}

COrvError CSwdeOutputSink::Close(const COrvString& name) {
    if (writer)
        (void)writer->Wait();
    blockUsed = 0; // what FlushTemp did not write is not written
    outIsTemp = false;
    return ORV_ERR(SwdeFileClose(io, out, name));
}

} // namespace swde20

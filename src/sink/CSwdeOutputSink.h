// CSwdeOutputSink: the one way into the files an export writes. It owns the temporary object file that
// collects the records, the SWDE file assembled at the close, the conversion of their text to ISO-8859-2,
// their line ends and the running checksum. The reaction to a failed write (reporting it, closing the
// output) belongs to the exporter: the writes only say whether they succeeded.
#pragma once

#include "sink/LayerSink.h"

#include "common/CCRC32.h"
#include "records/CSwdeRecordText.h"
#include "sink/CSwdeBlockWriter.h"
#include "sink/SwdeTextPass.h"
#include "swde20/COrvError.h"
#include "swde20/COrvString.h"
#include "swde20/CSwdeFileIO.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

namespace swde20 {

/// A record's text as the temporary file stores it, made off the exporter's thread by
/// CSwdeOutputSink::Encode and stored by StoreEncoded: the bytes with the file's line ends, and the
/// register, from zero, of the bytes the checksum covers.
struct CSwdeEncodedText {
    std::vector<char> bytes; ///< `size` stored bytes, and room
    size_t size = 0;
    uint64_t keptCount = 0;
    uint32_t crc = 0;
    bool bareLf = false; ///< an LF stored without a CR before it
    bool crLf = false;   ///< the line ends the bytes were made with
    bool ready = false;  ///< false: nothing was encoded, the text is stored as it is
};

class CSwdeOutputSink {
public:
    explicit CSwdeOutputSink(CSwdeFileIO& io);
    /// Closes whatever is still open, reporting nothing.
    ~CSwdeOutputSink();
    CSwdeOutputSink(const CSwdeOutputSink&) = delete;
    CSwdeOutputSink& operator=(const CSwdeOutputSink&) = delete;

    /// The tiers of the text pass and of the checksum; the best the processor runs unless a test forces
    /// others.
    void SetTiers(SwdeTextTier text, SwdeCrcTier crc);
    /// With `on`, the temporary file's full blocks are written by a thread of the sink's own while the
    /// next ones fill; a failed write is then told by a store after it, or by FlushTemp. Set it while no
    /// temporary file is open.
    void SetWriteThread(bool on);

    /// The current output: the temporary object file while records are stored, then the SWDE file.
    bool IsOpen() const { return out != nullptr; }
    bool IsTemp() const { return out != nullptr && outIsTemp; }

    /// Creates the temporary object file "<tempDir>swdeSO<n>.$$$", the first n from 0 whose name is free,
    /// exclusively (a file or link planted under the name is never written through), as the current
    /// output.
    COrvError OpenTemp(const COrvString& tempDir);
    const COrvString& TempPath() const { return tempPath; }
    /// Stores a complete record in the temporary file, its text converted in place. False when the write
    /// failed or the temporary file is not the current output.
    bool StoreRecord(CSwdeRecordText& text);
    /// The text pass of StoreRecord into `encoded`, with the line ends in force now. It reads only the
    /// sink's tiers and line ends, so records may be encoded on several threads while the exporter's
    /// thread stores others, as long as neither is changed meanwhile. `text` is converted in place.
    void Encode(CSwdeRecordText& text, CSwdeEncodedText& encoded) const;
    /// Stores a record that Encode made ready as StoreRecord stores its text. Encoded with other line ends
    /// than those in force now, the text is stored instead: converting it again changes nothing.
    bool StoreEncoded(CSwdeRecordText& text, const CSwdeEncodedText& encoded);

    /// Writes what the temporary file holds in memory; false when the write failed (what it held is then
    /// lost) or the temporary file is not the current output. Call it before closing the temporary file.
    bool FlushTemp();

    /// Opens the SWDE file at `path` as the current output (message 3001 when it cannot be created).
    COrvError OpenFile(const COrvString& path);
    /// Sets the checksum register to all ones: the file's checksum starts at the next byte.
    void StartChecksum() { crc.reg = 0xFFFFFFFFu; }
    /// Writes a line to the current output, converted in place; into the SWDE file's checksum when
    /// `checksum` (records enter it when they are copied). False when the write failed.
    bool WriteLine(char* line, size_t length, bool checksum);
    /// Copies the records of the temporary file into the SWDE file with their checksum. `writeFailed` is
    /// set when a write failed; the result is message 3021 when the temporary file cannot be opened, 3020
    /// when it cannot be read or no longer holds what was stored. A failed close of the temporary file
    /// is kept in `kept`.
    COrvError CopyRecords(bool& writeFailed, COrvError& kept);
    /// Writes the checksum's complement in decimal with ";" and the file's last line ends, neither
    /// converted nor checksummed, and flushes the file. False when a write failed.
    bool WriteChecksumLine();

    /// Closes the current output (message 3002 with `name` when the close fails).
    COrvError Close(const COrvString& name);

private:
    bool StoreText(char* text, size_t length, bool padded);
    bool HandOver();
    void SettleChecksum();

    CSwdeFileIO& io;
    SwdeTextTier textTier;
    SwdeCrcTier crcTier;
    FILE* out = nullptr;
    bool outIsTemp = false;
    COrvString tempPath;
    CCRC32 crc;
    // The temporary file as stored: the register, started from zero, of its bytes but CR and LF, their
    // count, the bytes stored, and whether an LF was stored without its CR. The close joins this register
    // to the sections written before the records instead of reading every byte again.
    CCRC32 tempCrc;
    uint64_t tempKept = 0;
    uint64_t tempBytes = 0;
    bool tempBareLf = false;
    // The stored text not yet written (`blockUsed` bytes of `block`), and the bytes but line ends of the
    // records. The checksum takes many records' kept bytes at once (its set-up costs as much as a few
    // hundred bytes); the first `keptPending` bytes of `keptBytes` are not in tempCrc yet.
    std::vector<char> block;
    size_t blockUsed = 0;
    std::vector<char> keptBytes;
    size_t keptPending = 0;
    std::unique_ptr<CSwdeBlockWriter> writer; // with SetWriteThread
};

} // namespace swde20

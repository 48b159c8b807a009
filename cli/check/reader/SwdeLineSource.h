// CSwdeLineSource: the lines of an SWDE file read in blocks, in memory bounded by the longest line the
// format allows. Lines end at LF (CR LF and LF alike); a file whose first line end is a CR alone is read
// with CR line ends. A longer line is read past and handed on with only its first bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace swde20 {
class CCRC32;
}
using swde20::CCRC32;

/// The longest line, line end excluded, that the reader takes in. The format bounds codes (32
/// characters) and asks values to stay within 255, but writers pass longer values from their
/// configuration through whole; a line beyond a mebibyte is no line of a registry's file.
constexpr size_t kSwdeMaxLineLength = (size_t(1) << 20) - 1;

/// One line as read, without its line end and without CR bytes.
struct SwdeLine {
    std::string_view text;
    size_t number = 0;   // 1-based
    uint64_t offset = 0; // of its first byte in the file
    /// Longer than kSwdeMaxLineLength: `text` holds only its first bytes and the line went to the
    /// long-line checksum as it was read.
    bool tooLong = false;
    size_t loneCrColumn = 0; // 1-based column of the first CR that is not part of the line end; 0 none
};

class CSwdeLineSource {
public:
    /// Reads up to `capacity` bytes into `buffer`; returns the count, 0 at the end, -1 on a read error.
    using ReadFn = std::function<long long(char* buffer, size_t capacity)>;
    /// Moves the input to the byte `offset`, where the next read begins; false when it cannot.
    using SeekFn = std::function<bool(uint64_t offset)>;

    /// Without `seek`, SeekTo reaches only lines still in the buffer.
    explicit CSwdeLineSource(ReadFn read, SeekFn seek = SeekFn());
    static CSwdeLineSource FromFile(std::FILE* file);
    static CSwdeLineSource FromStream(std::istream& in);
    /// `bytes` must outlive the source.
    static CSwdeLineSource FromMemory(std::string_view bytes);

    /// The next line; false at the end of the input or after a read error. The text stays valid until
    /// the next call.
    bool Next(SwdeLine& line);
    bool ReadFailed() const { return failed; }
    /// Makes the line that starts at the byte `offset` the next one, numbered `lineNumber`; `offset` must
    /// be where a line starts, as SwdeLine::offset gives it. A place still in the buffer is reached
    /// without reading again. False when the input cannot be moved there.
    bool SeekTo(uint64_t offset, size_t lineNumber);
    /// True once the first line end was a CR without LF; CR then ends lines.
    bool CrLineEnds() const { return crLineEnds; }
    /// The checksum that receives the bytes of over-long lines (CR and LF excluded) as they are read.
    void SetLongLineCrc(CCRC32* crc) { longLineCrc = crc; }

private:
    bool Fill();
    size_t FindLineEnd(size_t from) const;
    bool SkipLongLine(SwdeLine& line);
    void Deliver(SwdeLine& line, size_t length, size_t endLength);

    ReadFn read;
    SeekFn seek;
    std::vector<char> buffer;
    size_t begin = 0, end = 0;
    bool atEnd = false, failed = false;
    bool decided = false, crLineEnds = false;
    size_t lineNumber = 0;
    uint64_t offset = 0;
    std::string scratch;
    CCRC32* longLineCrc = nullptr;
};

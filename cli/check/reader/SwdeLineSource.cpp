// Lines of an SWDE file from blocks of 64 KiB. The buffer holds one block and one line of the longest
// length taken in, so memory does not grow with the input: a longer line is passed over block by block.
#include "SwdeLineSource.h"

#include "common/CCRC32.h"
#include "swde20/legacy.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <istream>
#include <memory>

namespace {

constexpr size_t kBlock = size_t(1) << 16;
constexpr size_t kNone = static_cast<size_t>(-1);
// What an over-long line keeps for its message: enough for its keyword and the start of its fields.
constexpr size_t kLongLinePrefix = 64;

void FeedWithoutCr(CCRC32* crc, const char* data, size_t size) {
    if (!crc)
        return;
    for (size_t i = 0; i < size;) {
        const void* cr = std::memchr(data + i, '\r', size - i);
        size_t stop = cr ? static_cast<size_t>(static_cast<const char*>(cr) - data) : size;
        crc->Update(data + i, stop - i);
        i = stop + 1;
    }
}

} // namespace

CSwdeLineSource::CSwdeLineSource(ReadFn readFn, SeekFn seekFn)
    : read(std::move(readFn)), seek(std::move(seekFn)), buffer(kBlock + kSwdeMaxLineLength + 2) {}

CSwdeLineSource CSwdeLineSource::FromFile(std::FILE* file) {
    return CSwdeLineSource(
        [file](char* out, size_t capacity) -> long long {
            size_t n = std::fread(out, 1, capacity, file);
            if (n == 0 && std::ferror(file))
                return -1;
            return static_cast<long long>(n);
        },
        [file](uint64_t to) {
            return to <= uint64_t(INT64_MAX) && fseeko(file, static_cast<off_t>(to), SEEK_SET) == 0;
        });
}

CSwdeLineSource CSwdeLineSource::FromStream(std::istream& in) {
    return CSwdeLineSource(
        [&in](char* out, size_t capacity) -> long long {
            in.read(out, static_cast<std::streamsize>(capacity));
            if (in.bad())
                return -1;
            return static_cast<long long>(in.gcount());
        },
        [&in](uint64_t to) {
            in.clear();
            in.seekg(static_cast<std::streamoff>(to));
            return !in.fail();
        });
}

CSwdeLineSource CSwdeLineSource::FromMemory(std::string_view bytes) {
    auto at = std::make_shared<size_t>(0);
    return CSwdeLineSource(
        [bytes, at](char* out, size_t capacity) -> long long {
            size_t n = std::min(capacity, bytes.size() - *at);
            std::memcpy(out, bytes.data() + *at, n);
            *at += n;
            return static_cast<long long>(n);
        },
        [bytes, at](uint64_t to) {
            if (to > bytes.size())
                return false;
            *at = static_cast<size_t>(to);
            return true;
        });
}

bool CSwdeLineSource::SeekTo(uint64_t to, size_t number) {
    // The buffer holds the input's bytes from `offset - begin` to `offset - begin + end`.
    const uint64_t start = offset - begin;
    if (to >= start && to - start <= end) {
        begin = static_cast<size_t>(to - start);
    } else {
        if (!seek || !seek(to))
            return false;
        begin = end = 0;
        atEnd = failed = false;
    }
    offset = to;
    lineNumber = number > 0 ? number - 1 : 0;
    return true;
}

bool CSwdeLineSource::Fill() {
    if (atEnd)
        return false;
    if (begin > 0) {
        std::memmove(buffer.data(), buffer.data() + begin, end - begin);
        end -= begin;
        begin = 0;
    }
    long long n = read(buffer.data() + end, std::min(kBlock, buffer.size() - end));
    if (n <= 0) {
        atEnd = true;
        failed = n < 0;
        return false;
    }
    end += static_cast<size_t>(n);
    return true;
}

/// The position of the byte that ends the line starting at `from`, or kNone when more input is needed
/// to tell. Decides the line ends at the first one: a CR that no LF follows makes CR the line end.
size_t CSwdeLineSource::FindLineEnd(size_t from) const {
    const char* base = buffer.data();
    const void* lf = std::memchr(base + from, '\n', end - from);
    size_t stop = lf ? static_cast<size_t>(static_cast<const char*>(lf) - base) : end;
    if (decided && !crLineEnds)
        return lf ? stop : kNone;
    const void* cr = std::memchr(base + from, '\r', stop - from);
    if (!cr)
        return lf ? stop : kNone;
    size_t at = static_cast<size_t>(static_cast<const char*>(cr) - base);
    if (at + 1 == end && !atEnd)
        return kNone; // an LF may follow in the next block
    if (at + 1 < end && base[at + 1] == '\n')
        return crLineEnds ? at : stop; // CR LF: one line end either way
    return decided ? (crLineEnds ? at : stop) : at;
}

bool CSwdeLineSource::Next(SwdeLine& line) {
    for (;;) {
        size_t stop = FindLineEnd(begin);
        if (stop != kNone) {
            size_t length = stop - begin;
            if (length > 0 && buffer[stop - 1] == '\r')
                --length;
            if (length > kSwdeMaxLineLength)
                return SkipLongLine(line);
            Deliver(line, stop - begin, 1);
            return true;
        }
        if (end - begin > kSwdeMaxLineLength + 1) // one byte more: the CR of a CR LF
            return SkipLongLine(line);
        if (!Fill()) {
            if (begin == end)
                return false;
            if (FindLineEnd(begin) == kNone) { // the last line, without a line end
                Deliver(line, end - begin, 0);
                return true;
            }
        }
    }
}

/// Hands on the `length` bytes at `begin` as a line, and steps over them and their `endLength` bytes of
/// line end (with the LF of a CR LF when CR ends lines).
void CSwdeLineSource::Deliver(SwdeLine& line, size_t length, size_t endLength) {
    const char* text = buffer.data() + begin;
    if (endLength > 0 && !decided) {
        decided = true;
        crLineEnds = text[length] == '\r' && (begin + length + 1 >= end || text[length + 1] != '\n');
    }
    if (endLength > 0 && text[length] == '\r' && begin + length + 1 < end && text[length + 1] == '\n')
        ++endLength;
    size_t kept = length;
    if (kept > 0 && text[kept - 1] == '\r')
        --kept; // the CR of CR LF
    line = SwdeLine{};
    line.number = ++lineNumber;
    line.offset = offset;
    const void* cr = std::memchr(text, '\r', kept);
    if (cr) {
        line.loneCrColumn = static_cast<size_t>(static_cast<const char*>(cr) - text) + 1;
        scratch.clear();
        for (size_t i = 0; i < kept; ++i)
            if (text[i] != '\r')
                scratch += text[i];
        line.text = scratch;
    } else {
        line.text = std::string_view(text, kept);
    }
    begin += length + endLength;
    offset += length + endLength;
}

/// Reads past a line longer than the format allows, feeding it to the long-line checksum, and hands on
/// its first bytes.
bool CSwdeLineSource::SkipLongLine(SwdeLine& line) {
    scratch.assign(buffer.data() + begin, kLongLinePrefix);
    line = SwdeLine{};
    line.number = ++lineNumber;
    line.offset = offset;
    line.tooLong = true;
    for (;;) {
        size_t stop = FindLineEnd(begin);
        size_t until = stop == kNone ? end : stop;
        FeedWithoutCr(longLineCrc, buffer.data() + begin, until - begin);
        offset += until - begin;
        begin = until;
        if (stop != kNone) {
            size_t endLength = buffer[stop] == '\r' && stop + 1 < end && buffer[stop + 1] == '\n' ? 2 : 1;
            if (!decided) {
                decided = true;
                crLineEnds = endLength == 1 && buffer[stop] == '\r';
            }
            begin += endLength;
            offset += endLength;
            break;
        }
        if (!Fill())
            break;
    }
    line.text = scratch;
    return true;
}

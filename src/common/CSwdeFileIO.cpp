// The file layer: binary streams with our own line-end translation, and fault injection for tests.
#include "common/CSwdeFileIO.h"

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>
#if defined(__linux__)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

FILE* CSwdeFileIO::Open(const char* path, const char* mode) {
    ++opens;
    if (faults.openAt != 0 && opens == faults.openAt) {
        errno = EACCES;
        return nullptr;
    }
    // Text mode is ours: the stream is binary and Write/ReadText translate line ends.
    std::string binary;
    for (const char* m = mode; *m; ++m) {
        if (*m != 't' && *m != 'b' && *m != 'x')
            binary += *m;
    }
    binary += 'b';
    if (std::strchr(mode, 'x'))
        binary += 'x';
    pendingCR = false;
    FILE* stream = std::fopen(path, binary.c_str());
    if (stream && mode[0] == 'w')
        AttachBuffer(stream);
    return stream;
}

namespace {
// As large as the blocks the assembly copies, so writing the SWDE file costs as many system calls as
// writing any file of its size.
constexpr size_t kWriteBuffer = 1 << 16;
} // namespace

void CSwdeFileIO::AttachBuffer(FILE* stream) {
    // An entry for the same stream is left from a stream that another copy of this layer closed.
    for (size_t i = 0; i < buffers.size(); ++i) {
        if (buffers[i].stream == stream) {
            buffers.erase(buffers.begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }
    }
    char* data = static_cast<char*>(std::malloc(kWriteBuffer));
    if (data && std::setvbuf(stream, data, _IOFBF, kWriteBuffer) == 0)
        buffers.push_back({stream, data});
    else
        std::free(data);
}

bool CSwdeFileIO::WriteRaw(FILE* stream, const char* data, size_t length) {
    ++writes;
    if (faults.writeAt != 0 && writes == faults.writeAt)
        return false;
    if (length == 0)
        return true;
#if defined(__GLIBC__)
    // Bytes that fit the room left in the stream's buffer go there as putc_unlocked puts a byte (the C
    // library's header gives the buffer's pointers for that macro): fwrite's general path costs several
    // times a record's copy. Streams without such room (before their first write, line-buffered ones)
    // take fwrite's path. A stream of this layer is used by one thread at a time: its lock is spared.
    char* const room = stream->_IO_write_ptr;
    if (room < stream->_IO_write_end && length <= static_cast<size_t>(stream->_IO_write_end - room)) {
        std::memcpy(room, data, length);
        stream->_IO_write_ptr = room + length;
        return true;
    }
    return fwrite_unlocked(data, 1, length, stream) == length;
#else
    return std::fwrite(data, 1, length, stream) == length;
#endif
}

// One WriteRaw per call whatever the line ends, so the fault injection counts writes as the caller made
// them.
bool CSwdeFileIO::Write(FILE* stream, const char* data, size_t length) {
    if (eol == SwdeEol::Lf)
        return WriteRaw(stream, data, length);
    if (widened.size() < 2 * length)
        widened.resize(2 * length);
    char* out = widened.data();
    const char* const end = data + length;
    for (const char* p = data; p < end;) {
        const char* lf = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
        const size_t run = static_cast<size_t>((lf ? lf : end) - p);
        std::memcpy(out, p, run);
        out += run;
        if (!lf)
            break;
        *out++ = '\r';
        *out++ = '\n';
        p = lf + 1;
    }
    return WriteRaw(stream, widened.data(), static_cast<size_t>(out - widened.data()));
}

void CSwdeFileIO::Reserve(FILE* stream, uint64_t offset, uint64_t length) {
#if defined(__linux__)
    if (stream && length > 0)
        (void)fallocate(fileno(stream), FALLOC_FL_KEEP_SIZE, static_cast<off_t>(offset),
                        static_cast<off_t>(length));
#else
    (void)stream, (void)offset, (void)length;
#endif
}

// Truncating a file to its own size frees the blocks allocated past its end.
void CSwdeFileIO::TrimReserve(FILE* stream) {
#if defined(__linux__)
    struct stat status {};
    if (stream && std::fflush(stream) == 0 && fstat(fileno(stream), &status) == 0)
        (void)ftruncate(fileno(stream), status.st_size);
#else
    (void)stream;
#endif
}

CSwdeFileIO::CopyResult CSwdeFileIO::CopyAll(FILE* out, FILE* in) {
#if defined(__linux__)
    if (!kernelCopy)
        return CopyResult::Unsupported;
    ++writes;
    if ((faults.writeAt != 0 && writes == faults.writeAt) || std::fflush(out) != 0 || std::ferror(out))
        return CopyResult::Failed;
    const int from = fileno(in);
    const int to = fileno(out);
    // The copy's room allocated at once: block by block it costs the file system a quarter more.
    struct stat source {};
    const off_t read = lseek(from, 0, SEEK_CUR);
    const off_t written = lseek(to, 0, SEEK_CUR);
    if (fstat(from, &source) == 0 && read >= 0 && written >= 0 && source.st_size > read)
        Reserve(out, static_cast<uint64_t>(written), static_cast<uint64_t>(source.st_size - read));
    bool copiedAny = false;
    for (;;) {
        const ssize_t n = copy_file_range(from, nullptr, to, nullptr, size_t{1} << 30, 0);
        if (n > 0) {
            copiedAny = true;
            continue;
        }
        if (n == 0)
            break;
        if (errno == EINTR)
            continue;
        // File systems and kernels that cannot copy between these files say so before copying anything.
        const bool unsupported = errno == EXDEV || errno == ENOSYS || errno == EOPNOTSUPP ||
                                 errno == EINVAL || errno == EBADF || errno == EPERM;
        TrimReserve(out); // an SWDE file left incomplete keeps no room for the rest
        return !copiedAny && unsupported ? CopyResult::Unsupported : CopyResult::Failed;
    }
    // The stream's idea of its position is behind the descriptor's; what it writes next follows the copy.
    return fseeko(out, 0, SEEK_END) == 0 ? CopyResult::Copied : CopyResult::Failed;
#else
    (void)out;
    (void)in;
    return CopyResult::Unsupported;
#endif
}

bool CSwdeFileIO::Flush(FILE* stream) {
    return std::fflush(stream) == 0 && !std::ferror(stream);
}

bool CSwdeFileIO::Close(FILE* stream) {
    ++closes;
    bool hadError = std::ferror(stream) != 0;
    bool closed = std::fclose(stream) == 0;
    for (size_t i = 0; i < buffers.size(); ++i) {
        if (buffers[i].stream == stream) {
            std::free(buffers[i].data);
            buffers.erase(buffers.begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }
    }
    if (faults.closeAt != 0 && closes == faults.closeAt)
        return false;
    return closed && !hadError;
}

size_t CSwdeFileIO::ReadText(FILE* stream, char* buffer, size_t capacity) {
    if (capacity < 2)
        return 0;
    for (;;) {
        size_t got = std::fread(buffer + 1, 1, capacity - 1, stream);
        if (eol == SwdeEol::Lf) {
            std::memmove(buffer, buffer + 1, got);
            return got;
        }
        size_t out = TranslateCrLf(buffer, got);
        // A block that held only a CR waiting for its LF gives nothing yet: read on.
        if (out > 0 || got == 0)
            return out;
    }
}

// Turns CR LF into '\n' in the `got` bytes at buffer + 1, writing the result from buffer[0]. A CR that
// ended the previous block is decided by this block's first byte.
size_t CSwdeFileIO::TranslateCrLf(char* buffer, size_t got) {
    size_t out = 0;
    if (pendingCR) {
        if (got == 0 || buffer[1] != '\n')
            buffer[out++] = '\r';
        pendingCR = false;
    }
    for (size_t i = 1; i <= got; ++i) {
        char c = buffer[i];
        if (c == '\r') {
            if (i == got) {
                pendingCR = true;
                continue;
            }
            if (buffer[i + 1] == '\n')
                continue;
        }
        buffer[out++] = c;
    }
    return out;
}

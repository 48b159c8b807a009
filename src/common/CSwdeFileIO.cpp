// The file layer: binary streams with our own line-end translation, and fault injection for tests.
#include "swde20/CSwdeFileIO.h"

#include "swde20/SwdeMessages.h"

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>
#endif

namespace swde20 {

namespace {

// fopen's "x" is C11, but msvcrt ignores it and truncates an existing file: there, exclusive creation goes
// through the runtime's own open with _O_EXCL. `binary` is the stdio mode without the x.
FILE* OpenExclusive(const char* path, const std::string& binary) {
#if defined(_WIN32)
    const int access = binary.find('+') != std::string::npos ? _O_RDWR : _O_WRONLY;
    int fd = -1;
    const errno_t failed =
        _sopen_s(&fd, path, _O_CREAT | _O_EXCL | _O_BINARY | access, _SH_DENYNO, _S_IREAD | _S_IWRITE);
    if (failed != 0) {
        errno = failed;
        return nullptr;
    }
    FILE* stream = _fdopen(fd, binary.c_str());
    if (!stream)
        _close(fd);
    return stream;
#else
    return std::fopen(path, (binary + 'x').c_str());
#endif
}

} // namespace

FILE* CSwdeFileIO::Open(const char* path, const char* mode) {
    ++opens;
    if (faults.openAt != 0 && opens == faults.openAt) {
        errno = EACCES;
        return nullptr;
    }
    // Text mode is ours: the stream is binary and Write/ReadText translate line ends.
    std::string binary;
    for (const char* m = mode; *m; ++m) {
        if (*m != 't' && *m != 'b' && *m != 'x' && *m != 'u')
            binary += *m;
    }
    binary += 'b';
    pendingCR = false;
    FILE* stream = std::strchr(mode, 'x') ? OpenExclusive(path, binary) : std::fopen(path, binary.c_str());
    if (stream && std::strchr(mode, 'u'))
        std::setvbuf(stream, nullptr, _IONBF, 0);
    else if (stream && mode[0] == 'w')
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
    return CountWrite() && WriteBytes(stream, data, length);
}

bool CSwdeFileIO::CountWrite() {
    ++writes;
    return faults.writeAt == 0 || writes != faults.writeAt;
}

bool CSwdeFileIO::WriteBytes(FILE* stream, const char* data, size_t length) {
    return length == 0 || std::fwrite(data, 1, length, stream) == length;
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

COrvError SwdeFileOpen(CSwdeFileIO& io, const COrvString& path, const COrvString& mode, FILE*& stream) {
    if (path.IsEmpty() || mode.IsEmpty())
        return COrvError();
    FILE* opened = io.Open(path, mode);
    if (!opened)
        return ORV_ERR(COrvError(SwdeFormatMsg(kMsgFileOpen, {path}), nullptr, kErrGeneral, false));
    stream = opened;
    return COrvError();
}

COrvError SwdeFileClose(CSwdeFileIO& io, FILE*& stream, const COrvString& name) {
    if (!stream)
        return COrvError();
    FILE* closing = stream;
    stream = nullptr;
    if (!io.Close(closing))
        return ORV_ERR(COrvError(SwdeFormatMsg(kMsgFileClose, {name}), nullptr, kErrGeneral, false));
    return COrvError();
}

} // namespace swde20

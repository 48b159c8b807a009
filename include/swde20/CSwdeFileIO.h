// CSwdeFileIO: the file layer under every file the exporter opens. Files are opened in binary mode and
// "text mode" is ours: each '\n' written is stored as CR LF (the default, as registry offices receive
// files from Windows producers) or as LF, and reading turns the stored line end back into '\n'.
// A test setting makes the n-th open, write or close fail, so every failure path can be exercised.
#pragma once

#include "swde20/COrvError.h"
#include "swde20/COrvString.h"
#include "swde20/SwdeApi.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace swde20 {

enum class SwdeEol { CrLf, Lf };

class SWDE20_API CSwdeFileIO {
public:
    /// Opens `path`. `mode` is a C mode ("wt", "rt", "a+t", ...); 't' selects our text mode, 'x' exclusive
    /// creation (fails when the file exists), 'u' a stream without a buffer of its own, for a writer that
    /// writes whole blocks itself. Returns null on failure (errno is set).
    FILE* Open(const char* path, const char* mode);
    /// Writes `length` bytes, storing each '\n' as the configured line end. False on a write error.
    bool Write(FILE* stream, const char* data, size_t length);
    /// Writes bytes verbatim (no line-end translation). False on a write error.
    bool WriteRaw(FILE* stream, const char* data, size_t length);
    /// WriteRaw in two halves, for a writer whose writes run on a thread of their own: CountWrite counts
    /// the call (false when a fault is injected into it) on the caller's thread, and WriteBytes touches
    /// nothing of this layer.
    bool CountWrite();
    static bool WriteBytes(FILE* stream, const char* data, size_t length);
    /// Flushes buffered data; false when the stream reports an error now or earlier.
    bool Flush(FILE* stream);
    /// Closes the stream; false when the close or a pending write failed. The stream is gone either way.
    bool Close(FILE* stream);
    /// Reads up to `capacity` bytes of text, turning stored line ends back into '\n'. Returns the count;
    /// 0 at the end of the file or on an error (see ferror).
    size_t ReadText(FILE* stream, char* buffer, size_t capacity);

    SwdeEol eol = SwdeEol::CrLf;

    /// Fault injection for tests: the n-th call (1-based, counted from the last reset) fails; 0 never.
    struct Faults {
        long openAt = 0;
        long writeAt = 0;
        long closeAt = 0;
    } faults;
    /// Calls counted so far.
    long opens = 0;
    long writes = 0;
    long closes = 0;
    void ResetCounters() { opens = writes = closes = 0; }

private:
    size_t TranslateCrLf(char* buffer, size_t got);

    bool pendingCR = false;    // ReadText saw a CR at the end of the previous block
    std::vector<char> widened; // Write's CR LF translation, kept to spare an allocation per write

    // Buffers of the files written: records arrive a few hundred bytes at a time, and stdio's own buffer
    // of one disk block would make a system call of every few records. A buffer lives as long as its
    // stream and is freed by Close; copies of this layer share the streams, so whichever closes a stream
    // frees its buffer.
    struct StreamBuffer {
        FILE* stream;
        char* data;
    };
    void AttachBuffer(FILE* stream);
    std::vector<StreamBuffer> buffers;
};

/// Opens `path` in `mode` into `stream` through the file layer: an empty path or mode opens nothing and
/// succeeds; a failure is message 3001 with the path.
SWDE20_API COrvError SwdeFileOpen(CSwdeFileIO& io, const COrvString& path, const COrvString& mode,
                                  FILE*& stream);
/// Closes `stream` (null is success); the stream counts as closed even when the close fails (message 3002
/// with `name`), so it is never closed a second time.
SWDE20_API COrvError SwdeFileClose(CSwdeFileIO& io, FILE*& stream, const COrvString& name);

} // namespace swde20

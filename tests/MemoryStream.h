// A stream that reads a text in memory, for the readers that take a FILE*. Windows' C library has no
// fmemopen: there the text goes through a temporary file.
#pragma once

#include <cstdio>
#include <string>

namespace swdetest {

/// A stream reading `bytes`, which must outlive it (null for an empty text where fmemopen refuses one).
inline std::FILE* ReadStreamOf(std::string& bytes) {
#if defined(_WIN32)
    std::FILE* file = std::tmpfile();
    if (file &&
        (std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size() || std::fseek(file, 0, SEEK_SET))) {
        std::fclose(file);
        return nullptr;
    }
    return file;
#else
    return fmemopen(bytes.empty() ? nullptr : &bytes[0], bytes.size(), "rb");
#endif
}

/// What `write` prints to a stream.
template <typename Write> std::string PrintedBy(Write write) {
    std::string text;
    std::FILE* out = std::tmpfile();
    if (!out)
        return text;
    write(out);
    std::fflush(out);
    std::rewind(out);
    char block[4096];
    for (size_t n; (n = std::fread(block, 1, sizeof block, out)) > 0;)
        text.append(block, n);
    std::fclose(out);
    return text;
}

} // namespace swdetest

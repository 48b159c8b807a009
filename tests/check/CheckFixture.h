// Complete SWDE files from the readable bodies under tests/data/check: the UTF-8 text becomes ISO-8859-2,
// the checksum line is appended with zlib's CRC-32 over the bytes it covers, and LF may become CR LF.
// The checksum comes from zlib, not from the code under test, so the two can disagree.
#pragma once

#include "common/SwdeText.h"
#include "swde20/legacy.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <zlib.h>

namespace checkfixture {

/// UTF-8 text as an SWDE file holds it: ISO-8859-2 bytes.
inline std::string ToIso(const std::string& utf8) {
    std::string cp1250;
    size_t bad = 0;
    if (!SwdeUtf8ToCp1250(utf8, cp1250, &bad))
        throw std::runtime_error("no Windows-1250 character at byte " + std::to_string(bad));
    SwdeToIso88592(cp1250.data(), cp1250.size());
    return cp1250;
}

/// The checksum of a file body: every byte except CR and LF, then "SWDEXC,".
inline uint32_t ChecksumOf(const std::string& isoBody) {
    std::string covered;
    for (char c : isoBody)
        if (c != '\r' && c != '\n')
            covered += c;
    covered += "SWDEXC,";
    auto crc = crc32(0L, reinterpret_cast<const Bytef*>(covered.data()), static_cast<uInt>(covered.size()));
    return static_cast<uint32_t>(crc);
}

inline std::string ToCrLf(const std::string& lf) {
    std::string out;
    for (char c : lf) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

/// The body (ISO-8859-2, LF) closed by its checksum line, with CR LF line ends when asked.
inline std::string WithChecksum(const std::string& isoBody, bool crlf = false) {
    std::string file = isoBody + "SWDEXC," + std::to_string(ChecksumOf(isoBody)) + ";\n\n";
    return crlf ? ToCrLf(file) : file;
}

/// A complete file from a UTF-8 body.
inline std::string BuildFile(const std::string& utf8Body, bool crlf = false) {
    return WithChecksum(ToIso(utf8Body), crlf);
}

} // namespace checkfixture

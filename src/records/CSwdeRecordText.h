// CSwdeRecordText: the text of the record being made. A record is appended to a few bytes at a time,
// dozens of times per object, so the appends are inline and the room is kept from one record to the next.
#pragma once

#include "records/LayerRecords.h"

#include "common/SwdeBytes.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace swde20 {

class CSwdeRecordText {
public:
    void clear() { length = 0; }
    size_t size() const { return length; }
    char* data() { return room.data(); }
    const char* data() const { return room.data(); }
    std::string str() const { return std::string(room.data(), length); }

    void append(const char* text, size_t n) {
        if (n == 0)
            return;
        if (room.size() - length < n)
            Grow(n);
        std::memcpy(room.data() + length, text, n);
        length += n;
    }
    void append(std::string_view text) { append(text.data(), text.size()); }
    /// The parts of one line (literals, views of texts) appended with one check of the room.
    template <typename... Parts> void AppendParts(const Parts&... parts) {
        char* p = Room((PartSize(parts) + ...));
        ((p = Put(p, parts)), ...);
        length = static_cast<size_t>(p - room.data());
    }
    /// Room for `n` more bytes at the end of the text, for a writer that formats in place; Added then takes
    /// the bytes it wrote into the text.
    char* Room(size_t n) {
        if (room.size() - length < n)
            Grow(n);
        return room.data() + length;
    }
    void Added(size_t n) { length += n; }

private:
    template <size_t N> static constexpr size_t PartSize(const char (&)[N]) { return N - 1; }
    static size_t PartSize(std::string_view text) { return text.size(); }
    template <size_t N> static char* Put(char* p, const char (&literal)[N]) {
        std::memcpy(p, literal, N - 1);
        return p + N - 1;
    }
    // Most parts are names and values of a few bytes: up to sixteen are copied as two words that may
    // overlap, not by a call.
    static char* Put(char* p, std::string_view text) {
        const size_t n = text.size();
        const char* from = text.data();
        if (n >= 8 && n <= 16) {
            uint64_t a, b;
            std::memcpy(&a, from, 8);
            std::memcpy(&b, from + n - 8, 8);
            std::memcpy(p, &a, 8);
            std::memcpy(p + n - 8, &b, 8);
        } else if (n >= 4 && n < 8) {
            uint32_t a, b;
            std::memcpy(&a, from, 4);
            std::memcpy(&b, from + n - 4, 4);
            std::memcpy(p, &a, 4);
            std::memcpy(p + n - 4, &b, 4);
        } else if (n > 16) {
            std::memcpy(p, from, n);
        } else {
            for (size_t k = 0; k < n; ++k) // an empty view may have no data
                p[k] = from[k];
        }
        return p + n;
    }

    void Grow(size_t n) { room.resize(2 * room.size() + n + 4096); }

    std::vector<char> room;
    size_t length = 0;
};

} // namespace swde20

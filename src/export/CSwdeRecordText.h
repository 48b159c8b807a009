// CSwdeRecordText: the text of the record being made. A record is appended to a few bytes at a time,
// dozens of times per object, so the appends are inline and the room is kept from one record to the next.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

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
    /// A literal: its length is known where it is written, so the copy needs no call.
    template <size_t N> void append(const char (&literal)[N]) {
        if (room.size() - length < N)
            Grow(N);
        std::memcpy(room.data() + length, literal, N - 1);
        length += N - 1;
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
    void Grow(size_t n) { room.resize(2 * room.size() + n + 4096); }

    std::vector<char> room;
    size_t length = 0;
};

// Byte scanning eight bytes at a time, for the output channel's hot loops: finding line ends in record
// text without looking at every byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace swde20 {

namespace swde_bytes {

constexpr uint64_t kOnes = 0x0101010101010101ull;
constexpr uint64_t kHighs = 0x8080808080808080ull;

/// Eight bytes from `p` as a little-endian word, whatever the machine's byte order, so byte k of the
/// text is bits 8k to 8k + 7.
inline uint64_t LoadWord(const char* p) {
    uint64_t w;
    std::memcpy(&w, p, sizeof w);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    w = __builtin_bswap64(w);
#endif
    return w;
}

/// Four bytes from `p` as a little-endian word, as LoadWord reads eight.
inline uint32_t LoadHalf(const char* p) {
    uint32_t w;
    std::memcpy(&w, p, sizeof w);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    w = __builtin_bswap32(w);
#endif
    return w;
}

/// The first `n` bytes (1 to 7) of a word as LoadWord gives it, the others zero.
inline uint64_t LowBytes(uint64_t w, size_t n) {
    return w & (~0ull >> (64 - 8 * n));
}

/// Stores `w` at `p` so that byte k of the text is bits 8k to 8k + 7 of the word (LoadWord's inverse).
inline void StoreWord(char* p, uint64_t w) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    w = __builtin_bswap64(w);
#endif
    std::memcpy(p, &w, sizeof w);
}

/// The high bit of every byte of `word` equal to `byte`, and possibly of bytes after such a byte; the
/// lowest marked byte is always a true match.
inline uint64_t MatchMask(uint64_t word, unsigned char byte) {
    const uint64_t x = word ^ (kOnes * byte);
    return (x - kOnes) & ~x & kHighs;
}

/// Position (0 to 7) of the lowest marked byte of a non-zero mask.
inline int FirstMarked(uint64_t mask) {
#if defined(__GNUC__) || defined(__clang__)
    return __builtin_ctzll(mask) / 8;
#else
    int k = 0;
    for (; (mask & 0x80u) == 0; mask >>= 8)
        ++k;
    return k;
#endif
}

/// Copies `n` bytes, reading and writing only inside both ranges: up to sixteen bytes in two overlapping
/// loads and stores, without a call (record fields and codes are mostly that short).
inline void CopySmall(char* dst, const char* src, size_t n) {
    if (n >= 8 && n <= 16) {
        uint64_t a, b;
        std::memcpy(&a, src, 8);
        std::memcpy(&b, src + n - 8, 8);
        std::memcpy(dst, &a, 8);
        std::memcpy(dst + n - 8, &b, 8);
    } else if (n >= 4 && n < 8) {
        uint32_t a, b;
        std::memcpy(&a, src, 4);
        std::memcpy(&b, src + n - 4, 4);
        std::memcpy(dst, &a, 4);
        std::memcpy(dst + n - 4, &b, 4);
    } else if (n > 0 && n < 4) {
        const char first = src[0], middle = src[n / 2], last = src[n - 1];
        dst[0] = first;
        dst[n / 2] = middle;
        dst[n - 1] = last;
    } else if (n > 16) {
        std::memcpy(dst, src, n);
    }
}

/// True when the `n` bytes at `a` and at `b` are the same; up to sixteen bytes without a call.
inline bool SameSmall(const char* a, const char* b, size_t n) {
    if (n >= 8 && n <= 16) {
        uint64_t a1, a2, b1, b2;
        std::memcpy(&a1, a, 8);
        std::memcpy(&b1, b, 8);
        std::memcpy(&a2, a + n - 8, 8);
        std::memcpy(&b2, b + n - 8, 8);
        return ((a1 ^ b1) | (a2 ^ b2)) == 0;
    }
    if (n >= 4 && n < 8) {
        uint32_t a1, a2, b1, b2;
        std::memcpy(&a1, a, 4);
        std::memcpy(&b1, b, 4);
        std::memcpy(&a2, a + n - 4, 4);
        std::memcpy(&b2, b + n - 4, 4);
        return ((a1 ^ b1) | (a2 ^ b2)) == 0;
    }
    if (n < 4)
        return n == 0 || (a[0] == b[0] && a[n / 2] == b[n / 2] && a[n - 1] == b[n - 1]);
    return std::memcmp(a, b, n) == 0;
}

/// The first CR or LF in [p, end), or end.
inline const char* FindLineEnd(const char* p, const char* end) {
    for (; end - p >= 8; p += 8) {
        const uint64_t w = LoadWord(p);
        const uint64_t mask = MatchMask(w, '\n') | MatchMask(w, '\r');
        if (mask != 0)
            return p + FirstMarked(mask);
    }
    while (p < end && *p != '\n' && *p != '\r')
        ++p;
    return p;
}

} // namespace swde_bytes

} // namespace swde20

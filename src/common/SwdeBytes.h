// Words of eight bytes read and written in the text's byte order (number formatting), and the compare of
// short texts without a call (names, compared dozens of times per record).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace swde20 {

namespace swde_bytes {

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

/// Stores `w` at `p` so that byte k of the text is bits 8k to 8k + 7 of the word (LoadWord's inverse).
inline void StoreWord(char* p, uint64_t w) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    w = __builtin_bswap64(w);
#endif
    std::memcpy(p, &w, sizeof w);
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

} // namespace swde_bytes

} // namespace swde20

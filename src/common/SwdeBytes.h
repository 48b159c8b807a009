// Words of eight bytes read and written in the text's byte order (number formatting) with their bit scans,
// and the compare of short texts without a call (names, compared dozens of times per record).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(_MSC_VER) && !defined(__clang__)
#include <intrin.h>
#endif

namespace swde20 {

namespace swde_bytes {

// GCC 12 merges the bytes of LoadWord into one load but leaves StoreWord's eight stores apart, in the
// number texts' hot path: a little-endian machine copies the word as it is.
#if (defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__) || defined(_M_X64) ||             \
    defined(_M_ARM64)
#define SWDE20_LITTLE_ENDIAN 1
#endif

/// Eight bytes from `p` as a little-endian word, whatever the machine's byte order, so byte k of the
/// text is bits 8k to 8k + 7.
inline uint64_t LoadWord(const char* p) {
#ifdef SWDE20_LITTLE_ENDIAN
    uint64_t w;
    std::memcpy(&w, p, sizeof w);
    return w;
#else
    const auto* b = reinterpret_cast<const unsigned char*>(p);
    return uint64_t{b[0]} | uint64_t{b[1]} << 8 | uint64_t{b[2]} << 16 | uint64_t{b[3]} << 24 |
           uint64_t{b[4]} << 32 | uint64_t{b[5]} << 40 | uint64_t{b[6]} << 48 | uint64_t{b[7]} << 56;
#endif
}

/// Stores `w` at `p` so that byte k of the text is bits 8k to 8k + 7 of the word (LoadWord's inverse).
inline void StoreWord(char* p, uint64_t w) {
#ifdef SWDE20_LITTLE_ENDIAN
    std::memcpy(p, &w, sizeof w);
#else
    auto* b = reinterpret_cast<unsigned char*>(p);
    b[0] = static_cast<unsigned char>(w), b[1] = static_cast<unsigned char>(w >> 8);
    b[2] = static_cast<unsigned char>(w >> 16), b[3] = static_cast<unsigned char>(w >> 24);
    b[4] = static_cast<unsigned char>(w >> 32), b[5] = static_cast<unsigned char>(w >> 40);
    b[6] = static_cast<unsigned char>(w >> 48), b[7] = static_cast<unsigned char>(w >> 56);
#endif
}

/// The number of zero bits below the lowest set bit of `x`, which is not 0.
inline int TrailingZeros(uint64_t x) {
#if defined(_MSC_VER) && !defined(__clang__)
    unsigned long index;
    _BitScanForward64(&index, x);
    return static_cast<int>(index);
#else
    return __builtin_ctzll(x);
#endif
}

/// The number of zero bits above the highest set bit of `x`, which is not 0.
inline int LeadingZeros(uint64_t x) {
#if defined(_MSC_VER) && !defined(__clang__)
    unsigned long index;
    _BitScanReverse64(&index, x);
    return 63 - static_cast<int>(index);
#else
    return __builtin_clzll(x);
#endif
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

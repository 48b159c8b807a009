// CCRC32: the checksum of SWDE files, the standard reflected CRC-32 (polynomial 0xEDB88320) that zlib
// computes when the register is preset to all ones and its complement is written.
#pragma once

#include "swde20/SwdeApi.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace swde20 {

namespace swde_detail {
constexpr std::array<uint32_t, 256> MakeCrcTable() {
    std::array<uint32_t, 256> t{};
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n;
        for (int k = 0; k < 8; ++k)
            c = (c & 1u) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        t[n] = c;
    }
    return t;
}
} // namespace swde_detail

/// The tiers of the bulk update: a table walk (the scalar reference), and folding by carry-less
/// multiplication on 128 or 256 bits where the processor has it. Every tier gives the same register.
enum class SwdeCrcTier { Table, Clmul, WideClmul };

class CCRC32 {
public:
    /// Updates the register with one character (a signed char widened to int is accepted).
    void CalculateCRC32(int ch) { reg = table[(reg ^ static_cast<uint32_t>(ch)) & 0xFFu] ^ (reg >> 8); }
    /// Updates the register with a run of bytes: the same register as CalculateCRC32 on each byte in turn.
    void Update(const void* data, size_t length) { Update(data, length, BestTier()); }
    void Update(const void* data, size_t length, SwdeCrcTier tier);
    /// The best tier the processor runs, and whether it runs `tier`.
    static SwdeCrcTier BestTier();
    static bool HasTier(SwdeCrcTier tier);

    /// The register after `first` (the register that preceded it fed with those bytes) followed by
    /// `length` bytes whose register, started from zero, is `secondFromZero`. The register is linear in
    /// its start, so the bytes need not be seen again: this is how records checksummed as they were
    /// made join the sections written before them.
    static uint32_t Combine(uint32_t first, uint32_t secondFromZero, uint64_t length);
    static uint32_t Combine(uint32_t first, uint32_t secondFromZero, uint64_t length, SwdeCrcTier tier);

    uint32_t reg = 0;

private:
    static constexpr std::array<uint32_t, 256> table = swde_detail::MakeCrcTable();
};

} // namespace swde20

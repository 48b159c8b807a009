// The bulk update of the checksum, slicing by sixteen: table k holds the CRC of a byte followed by k zero
// bytes, so sixteen lookups advance the register over sixteen bytes at once, several times faster than
// one lookup per byte on the long runs the assembly of an SWDE file feeds it.
#include "common/CCRC32.h"

namespace {

constexpr size_t kSlices = 16;
using SliceTables = std::array<std::array<uint32_t, 256>, kSlices>;

constexpr SliceTables MakeSliceTables() {
    SliceTables t{};
    t[0] = swde_detail::MakeCrcTable();
    for (size_t k = 1; k < kSlices; ++k) {
        for (size_t n = 0; n < 256; ++n)
            t[k][n] = (t[k - 1][n] >> 8) ^ t[0][t[k - 1][n] & 0xFFu];
    }
    return t;
}

constexpr SliceTables kTables = MakeSliceTables();

// Little-endian word from bytes, whatever the machine's byte order; compilers turn it into one load.
inline uint32_t Word(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// The contribution of a word that is followed by `after` more bytes of the step.
inline uint32_t Slice(uint32_t word, int after) {
    return kTables[static_cast<size_t>(after + 3)][word & 0xFFu] ^
           kTables[static_cast<size_t>(after + 2)][(word >> 8) & 0xFFu] ^
           kTables[static_cast<size_t>(after + 1)][(word >> 16) & 0xFFu] ^
           kTables[static_cast<size_t>(after)][word >> 24];
}

} // namespace

void CCRC32::Update(const void* data, size_t length) {
    const auto* p = static_cast<const unsigned char*>(data);
    uint32_t r = reg;
    for (; length >= 16; p += 16, length -= 16)
        r = Slice(r ^ Word(p), 12) ^ Slice(Word(p + 4), 8) ^ Slice(Word(p + 8), 4) ^ Slice(Word(p + 12), 0);
    // Record lines are short: their tails go by eight and four bytes before the last few one by one.
    if (length >= 8) {
        r = Slice(r ^ Word(p), 4) ^ Slice(Word(p + 4), 0);
        p += 8;
        length -= 8;
    }
    if (length >= 4) {
        r = Slice(r ^ Word(p), 0);
        p += 4;
        length -= 4;
    }
    for (; length > 0; ++p, --length)
        r = kTables[0][(r ^ *p) & 0xFFu] ^ (r >> 8);
    reg = r;
}

namespace {

// Polynomials over GF(2) modulo the CRC polynomial, in the register's reflected order: bit 31 is the
// coefficient of x^0. The product of a and b modulo the polynomial.
uint32_t MultiplyModPoly(uint32_t a, uint32_t b) {
    uint32_t product = 0;
    for (uint32_t bit = 1u << 31; bit != 0; bit >>= 1) {
        if (a & bit)
            product ^= b;
        b = (b & 1u) ? (b >> 1) ^ 0xEDB88320u : b >> 1;
    }
    return product;
}

// x^(2^k) modulo the polynomial for k = 0 .. 66: a length of 64 bits counts bytes, x^(8n) needs three more.
std::array<uint32_t, 67> MakePowerTable() {
    std::array<uint32_t, 67> t{};
    t[0] = 1u << 30; // x^1
    for (size_t k = 1; k < t.size(); ++k)
        t[k] = MultiplyModPoly(t[k - 1], t[k - 1]);
    return t;
}

} // namespace

uint32_t CCRC32::Combine(uint32_t first, uint32_t secondFromZero, uint64_t length) {
    static const std::array<uint32_t, 67> powers = MakePowerTable();
    // Feeding n zero bytes multiplies the register by x^(8n); 8n is taken bit by bit from x^8 upwards.
    uint32_t shift = 1u << 31; // x^0
    for (size_t k = 3; length != 0 && k < powers.size(); ++k, length >>= 1) {
        if (length & 1u)
            shift = MultiplyModPoly(powers[k], shift);
    }
    return MultiplyModPoly(shift, first) ^ secondFromZero;
}

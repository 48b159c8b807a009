// The bulk update of the checksum, slicing by sixteen: table k holds the CRC of a byte followed by k zero
// bytes, so sixteen lookups advance the register over sixteen bytes at once, several times faster than
// one lookup per byte on the long runs the assembly of an SWDE file feeds it.
#include "common/CCRC32.h"

#include "common/SwdeCpu.h"

namespace swde20 {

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

// Little-endian word from bytes, whatever the machine's byte order.
inline uint32_t Word(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// The contribution of a word that is followed by `after` more bytes of the step.
inline uint32_t Slice(uint32_t word, size_t after) {
    return kTables[after + 3][word & 0xFFu] ^ kTables[after + 2][(word >> 8) & 0xFFu] ^
           kTables[after + 1][(word >> 16) & 0xFFu] ^ kTables[after][word >> 24];
}

#ifdef SWDE20_X86_64

// Folding by carry-less multiplication: 64 bytes at a time are folded into four 128-bit remainders by
// multiplying them with x^(512 +- 32) and x^(512 + 32 + 64) modulo the polynomial (constants k1, k2), the
// four are folded into one (k3, k4 for 128 bits), the 128-bit remainder is reduced to 64 bits (k5) and
// then to the 32-bit register by Barrett reduction (the polynomial with its x^32 term, and
// mu = x^64 / P). All constants are bit-reflected, as the register is. Returns the register after the
// first `length` bytes (a multiple of 16, at least 64).
#define SWDE20_CLMUL_TARGET SWDE20_TARGET("pclmul,sse4.1")

SWDE20_CLMUL_TARGET inline __m128i Load(const unsigned char* at) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
}

// x times the two constants of `k`, the products added, and the next 128 bits added.
SWDE20_CLMUL_TARGET inline __m128i Fold(__m128i x, __m128i next, __m128i k) {
    return _mm_xor_si128(_mm_xor_si128(_mm_clmulepi64_si128(x, k, 0x00), _mm_clmulepi64_si128(x, k, 0x11)),
                         next);
}

// The fold by 128 bits (k3, k4), which every path ends with.
SWDE20_CLMUL_TARGET inline __m128i FoldBy128() {
    return _mm_set_epi64x(0x00ccaa009e, 0x01751997d0);
}

// The 128-bit remainder `x1` of the bytes before `p`, the rest folded in 16 bytes at a time and the
// whole reduced to the register.
SWDE20_CLMUL_TARGET uint32_t FoldRest(__m128i x1, const unsigned char* p, size_t length) {
    const __m128i k3k4 = FoldBy128();
    const __m128i k5 = _mm_set_epi64x(0, 0x0163cd6124);
    const __m128i polyMu = _mm_set_epi64x(0x01f7011641, 0x01db710641);
    const __m128i low32 = _mm_set_epi32(0, 0, 0, -1);
    for (; length >= 16; p += 16, length -= 16)
        x1 = Fold(x1, Load(p), k3k4);
    // 128 bits to 64: the low half times k4, added to the high half.
    __m128i x2r = _mm_clmulepi64_si128(x1, k3k4, 0x10);
    x1 = _mm_xor_si128(_mm_srli_si128(x1, 8), x2r);
    // 64 bits to 32 in front of 32 zero bits: the low 32 bits times k5.
    x2r = _mm_srli_si128(x1, 4);
    x1 = _mm_xor_si128(_mm_clmulepi64_si128(_mm_and_si128(x1, low32), k5, 0x00), x2r);
    // Barrett reduction to the register.
    x2r = _mm_clmulepi64_si128(_mm_and_si128(x1, low32), polyMu, 0x10);
    x2r = _mm_clmulepi64_si128(_mm_and_si128(x2r, low32), polyMu, 0x00);
    x1 = _mm_xor_si128(x1, x2r);
    return static_cast<uint32_t>(_mm_extract_epi32(x1, 1));
}

SWDE20_CLMUL_TARGET uint32_t FoldClmul(uint32_t r, const unsigned char* p, size_t length) {
    const __m128i k1k2 = _mm_set_epi64x(0x01c6e41596, 0x0154442bd4);
    const __m128i k3k4 = FoldBy128();
    __m128i x1 = _mm_xor_si128(Load(p), _mm_cvtsi32_si128(static_cast<int>(r)));
    __m128i x2 = Load(p + 16);
    __m128i x3 = Load(p + 32);
    __m128i x4 = Load(p + 48);
    p += 64;
    length -= 64;
    for (; length >= 64; p += 64, length -= 64) {
        x1 = Fold(x1, Load(p), k1k2);
        x2 = Fold(x2, Load(p + 16), k1k2);
        x3 = Fold(x3, Load(p + 32), k1k2);
        x4 = Fold(x4, Load(p + 48), k1k2);
    }
    x1 = Fold(x1, x2, k3k4);
    x1 = Fold(x1, x3, k3k4);
    x1 = Fold(x1, x4, k3k4);
    return FoldRest(x1, p, length);
}

// The same folding on 256-bit registers where the processor multiplies in both halves at once
// (VPCLMULQDQ): 128 bytes a step into four registers of two 128-bit remainders each, by x^(1024 +- 32)
// (each half moves on by four registers of 256 bits); the four folded into one by x^(256 +- 32), its two
// halves into one by k3, k4. Constants as above: x^n modulo the polynomial, bit-reflected, shifted by one.
#define SWDE20_WIDE_CLMUL_TARGET SWDE20_TARGET("vpclmulqdq,avx2,pclmul,sse4.1")

SWDE20_WIDE_CLMUL_TARGET inline __m256i WideLoad(const unsigned char* at) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
}

SWDE20_WIDE_CLMUL_TARGET inline __m256i WideFold(__m256i x, __m256i next, __m256i k) {
    return _mm256_xor_si256(
        _mm256_xor_si256(_mm256_clmulepi64_epi128(x, k, 0x00), _mm256_clmulepi64_epi128(x, k, 0x11)), next);
}

SWDE20_WIDE_CLMUL_TARGET uint32_t FoldWideClmul(uint32_t r, const unsigned char* p, size_t length) {
    const __m256i by1024 = _mm256_set_epi64x(0x014a7fe880, 0x01e88ef372, 0x014a7fe880, 0x01e88ef372);
    const __m256i by256 = _mm256_set_epi64x(0x015a546366, 0x00f1da05aa, 0x015a546366, 0x00f1da05aa);
    __m256i y1 =
        _mm256_xor_si256(WideLoad(p), _mm256_zextsi128_si256(_mm_cvtsi32_si128(static_cast<int>(r))));
    __m256i y2 = WideLoad(p + 32);
    __m256i y3 = WideLoad(p + 64);
    __m256i y4 = WideLoad(p + 96);
    p += 128;
    length -= 128;
    for (; length >= 128; p += 128, length -= 128) {
        y1 = WideFold(y1, WideLoad(p), by1024);
        y2 = WideFold(y2, WideLoad(p + 32), by1024);
        y3 = WideFold(y3, WideLoad(p + 64), by1024);
        y4 = WideFold(y4, WideLoad(p + 96), by1024);
    }
    y1 = WideFold(y1, y2, by256);
    y1 = WideFold(y1, y3, by256);
    y1 = WideFold(y1, y4, by256);
    const __m128i x1 = Fold(_mm256_castsi256_si128(y1), _mm256_extracti128_si256(y1, 1), FoldBy128());
    return FoldRest(x1, p, length);
}

#endif

} // namespace

bool CCRC32::HasTier(SwdeCrcTier tier) {
#ifdef SWDE20_X86_64
    const bool clmul = SwdeCpuHas(SwdeCpuFeature::Pclmul) && SwdeCpuHas(SwdeCpuFeature::Sse41);
    if (tier == SwdeCrcTier::Clmul)
        return clmul;
    if (tier == SwdeCrcTier::WideClmul)
        return clmul && SwdeCpuHas(SwdeCpuFeature::Vpclmulqdq) && SwdeCpuHas(SwdeCpuFeature::Avx2);
#endif
    return tier == SwdeCrcTier::Table;
}

SwdeCrcTier CCRC32::BestTier() {
    static const SwdeCrcTier best = HasTier(SwdeCrcTier::WideClmul) ? SwdeCrcTier::WideClmul
                                    : HasTier(SwdeCrcTier::Clmul)   ? SwdeCrcTier::Clmul
                                                                    : SwdeCrcTier::Table;
    return best;
}

void CCRC32::Update(const void* data, size_t length, SwdeCrcTier tier) {
    const auto* p = static_cast<const unsigned char*>(data);
    uint32_t r = reg;
#ifdef SWDE20_X86_64
    // Long runs go by multiplication, whose set-up pays from 64 bytes on (the wide one's from 256).
    if (length >= 64 && tier != SwdeCrcTier::Table) {
        const size_t folded = length & ~size_t{15};
        r = folded >= 256 && tier == SwdeCrcTier::WideClmul ? FoldWideClmul(r, p, folded)
                                                            : FoldClmul(r, p, folded);
        p += folded;
        length -= folded;
    }
#else
    (void)tier;
#endif
    for (; length >= 16; p += 16, length -= 16)
        r = Slice(r ^ Word(p), 12) ^ Slice(Word(p + 4), 8) ^ Slice(Word(p + 8), 4) ^ Slice(Word(p + 12), 0);
    for (; length > 0; ++p, --length)
        r = kTables[0][(r ^ *p) & 0xFFu] ^ (r >> 8);
    reg = r;
}

namespace {

// Polynomials over GF(2) modulo the CRC polynomial, in the register's reflected order: bit 31 is the
// coefficient of x^0. A product of two such polynomials, carry-less, is 63 bits whose bit k is the
// coefficient of x^(62 - k); shifted left by one, its high word is the part below x^32, as a register,
// and its low word the part from x^32, which four table steps reduce (the register of those four bytes
// fed from zero is the word times x^32 modulo the polynomial).
inline uint32_t Reduce(uint64_t product) {
    const uint64_t v = product << 1;
    return static_cast<uint32_t>(v >> 32) ^ Slice(static_cast<uint32_t>(v), 0);
}

uint32_t MultiplyPortable(uint32_t a, uint32_t b) {
    uint64_t product = 0;
    for (unsigned i = 0; i < 32; ++i)
        product ^= (uint64_t{a} << i) & (0 - static_cast<uint64_t>((b >> i) & 1u));
    return Reduce(product);
}

#ifdef SWDE20_X86_64
SWDE20_CLMUL_TARGET uint32_t MultiplyClmul(uint32_t a, uint32_t b) {
    const __m128i product = _mm_clmulepi64_si128(_mm_cvtsi32_si128(static_cast<int>(a)),
                                                 _mm_cvtsi32_si128(static_cast<int>(b)), 0x00);
    return Reduce(static_cast<uint64_t>(_mm_cvtsi128_si64(product)));
}
#endif

inline uint32_t Multiply(uint32_t a, uint32_t b, bool clmul) {
#ifdef SWDE20_X86_64
    if (clmul)
        return MultiplyClmul(a, b);
#else
    (void)clmul;
#endif
    return MultiplyPortable(a, b);
}

constexpr uint32_t kOne = 1u << 31; // x^0

// x^(8 n 256^k) modulo the polynomial for each byte n of a 64-bit length at place k: joining a record of
// a few hundred bytes takes one or two products.
using BytePowers = std::array<std::array<uint32_t, 256>, 8>;

BytePowers MakeBytePowers() {
    BytePowers t{};
    uint32_t step = 1u << 23; // x^8, one byte
    for (auto& place : t) {
        place[0] = kOne;
        for (size_t n = 1; n < 256; ++n)
            place[n] = MultiplyPortable(place[n - 1], step);
        step = MultiplyPortable(place[255], step); // x^(8 * 256^(k+1))
    }
    return t;
}

} // namespace

uint32_t CCRC32::Combine(uint32_t first, uint32_t secondFromZero, uint64_t length) {
    return Combine(first, secondFromZero, length, BestTier());
}

// Feeding n zero bytes multiplies the register by x^(8n), the product of the powers of n's bytes.
uint32_t CCRC32::Combine(uint32_t first, uint32_t secondFromZero, uint64_t length, SwdeCrcTier tier) {
    static const BytePowers powers = MakeBytePowers();
    const bool clmul = tier != SwdeCrcTier::Table;
    uint32_t shifted = first;
    for (size_t k = 0; length != 0; ++k, length >>= 8) {
        if (const auto n = static_cast<size_t>(length & 0xFFu))
            shifted = Multiply(shifted, powers[k][n], clmul);
    }
    return shifted ^ secondFromZero;
}

} // namespace swde20

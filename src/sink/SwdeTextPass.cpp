// The text pass of the output sink in its tiers. Records are mostly plain ASCII with a line end every few
// dozen bytes, so the vector tiers look at a block at a time for line ends and for bytes from 0x80 (the
// only ones the conversion may change) and copy the block whole.
#include "sink/SwdeTextPass.h"

#include "common/SwdeBytes.h"
#include "common/SwdeCpu.h"
#include "common/SwdeText.h"

#include <cstdint>

namespace swde20 {

namespace {

// The line end at `p` (CR or LF) as the file stores it.
inline void StoreLineEnd(const char*& p, char*& out, bool crLf, bool& bareLf) {
    if (*p == '\n') {
        if (crLf)
            *out++ = '\r';
        else
            bareLf = true;
    }
    *out++ = *p++;
}

// The scalar reference, and the tail of the vector tiers.
void StoreBytes(char* p, const char* end, bool crLf, char*& out, char*& keep, bool& bareLf) {
    for (; p < end; ++p) {
        *p = static_cast<char>(kCp1250ToIso88592[static_cast<unsigned char>(*p)]);
        if (*p == '\n' || *p == '\r') {
            const char* at = p;
            StoreLineEnd(at, out, crLf, bareLf);
        } else {
            *out++ = *keep++ = *p;
        }
    }
}

#ifdef SWDE20_X86_64
// The bytes of the block at `p` marked in `high` (those from 0x80) converted in place; a block holds few.
inline void ConvertMarked(char* p, unsigned high) {
    do {
        char& c = p[swde_bytes::TrailingZeros(high)];
        c = static_cast<char>(kCp1250ToIso88592[static_cast<unsigned char>(c)]);
        high &= high - 1;
    } while (high != 0);
}

// The block at `p` was stored whole at `out` and `keep`; `n` bytes of it count, then its line end.
inline void AdvanceToLineEnd(char*& p, char*& out, char*& keep, size_t n, bool crLf, bool& bareLf) {
    out += n;
    keep += n;
    p += n;
    const char* at = p;
    StoreLineEnd(at, out, crLf, bareLf);
    ++p;
}

char* StoreBlocks16(char* p, const char* end, bool crLf, char*& outEnd, char*& keepEnd, bool& bareLf) {
    char* out = outEnd;
    char* keep = keepEnd;
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i cr = _mm_set1_epi8('\r');
    while (end - p >= 16) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        if (const auto high = static_cast<unsigned>(_mm_movemask_epi8(v))) {
            ConvertMarked(p, high);
            v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        }
        const auto ends = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, lf), _mm_cmpeq_epi8(v, cr))));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), v);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(keep), v);
        if (ends == 0) {
            out += 16;
            keep += 16;
            p += 16;
        } else {
            AdvanceToLineEnd(p, out, keep, static_cast<size_t>(swde_bytes::TrailingZeros(ends)), crLf,
                             bareLf);
        }
    }
    outEnd = out;
    keepEnd = keep;
    return p;
}

// One block of 32 bytes of which those marked in `counted` belong to the text (`full` of them).
SWDE20_TARGET("avx2")
SWDE20_ALWAYS_INLINE void Step32(char*& p, char*& out, char*& keep, bool& bareLf, bool crLf, unsigned counted,
                                 ptrdiff_t full) {
    __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    if (const auto high = static_cast<unsigned>(_mm256_movemask_epi8(v)) & counted) {
        ConvertMarked(p, high);
        v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    }
    const __m256i lineEnds = _mm256_or_si256(_mm256_cmpeq_epi8(v, _mm256_set1_epi8('\n')),
                                             _mm256_cmpeq_epi8(v, _mm256_set1_epi8('\r')));
    const auto ends = static_cast<unsigned>(_mm256_movemask_epi8(lineEnds)) & counted;
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), v);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(keep), v);
    if (ends == 0) {
        out += full;
        keep += full;
        p += full;
    } else {
        AdvanceToLineEnd(p, out, keep, static_cast<size_t>(swde_bytes::TrailingZeros(ends)), crLf, bareLf);
    }
}

// A padded text's last block is taken whole, only its bytes before the end counted.
SWDE20_TARGET("avx2")
char* StoreBlocks32(char* p, const char* end, bool crLf, bool padded, char*& outEnd, char*& keepEnd,
                    bool& bareLf) {
    char* out = outEnd;
    char* keep = keepEnd;
    while (end - p >= 32)
        Step32(p, out, keep, bareLf, crLf, ~0u, 32);
    if (padded) {
        for (ptrdiff_t left = end - p; left > 0; left = end - p)
            Step32(p, out, keep, bareLf, crLf, (1u << left) - 1, left);
    }
    outEnd = out;
    keepEnd = keep;
    return p;
}
#endif

} // namespace

bool SwdeHasTextTier(SwdeTextTier tier) {
#ifdef SWDE20_X86_64
    if (tier == SwdeTextTier::Avx2)
        return SwdeCpuHas(SwdeCpuFeature::Avx2);
    return true; // SSE2 is part of x86-64
#else
    return tier == SwdeTextTier::Scalar;
#endif
}

SwdeTextTier SwdeBestTextTier() {
    static const SwdeTextTier best = SwdeHasTextTier(SwdeTextTier::Avx2)   ? SwdeTextTier::Avx2
                                     : SwdeHasTextTier(SwdeTextTier::Sse2) ? SwdeTextTier::Sse2
                                                                           : SwdeTextTier::Scalar;
    return best;
}

SwdeStoredText SwdeStoreText(SwdeTextTier tier, char* text, size_t length, bool crLf, char* out, char* kept,
                             bool padded) {
    char* const outStart = out;
    char* keep = kept;
    bool bareLf = false;
    char* p = text;
    char* const end = text + length;
#ifdef SWDE20_X86_64
    if (tier == SwdeTextTier::Avx2)
        p = StoreBlocks32(p, end, crLf, padded, out, keep, bareLf);
    if (tier != SwdeTextTier::Scalar)
        p = StoreBlocks16(p, end, crLf, out, keep, bareLf);
#else
    (void)tier, (void)padded;
#endif
    StoreBytes(p, end, crLf, out, keep, bareLf);
    return {static_cast<size_t>(out - outStart), static_cast<size_t>(keep - kept), bareLf};
}

} // namespace swde20

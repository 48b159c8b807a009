// The output channel's per-byte work: the CRC-32 of every record line (bulk and per character, with
// zlib's crc32 as the yardstick when it is available) and the six-letter ISO-8859-2 conversion.
#include "common/CCRC32.h"
#include "common/SwdeText.h"
#include "swde20/legacy.h"

#include <benchmark/benchmark.h>

#include <string>

#if defined(SWDE20_HAVE_ZLIB)
#include <zlib.h>
#endif

namespace {

// Record lines as an export writes them, with Windows-1250 Polish letters in the texts.
std::string RecordText(size_t size) {
    static const char* const kLines[] = {
        "  P, G, 5712345.67,6543210.12,;\n",
        "  C, G.1, 5712389.04,6543188.9,,5712401.7,6543175.31,,31.4159265358979,-1;\n",
        "  D, NAZ, \"Gmina \243\363d\237-\214r\363dmie\234cie, D\271browa\";\n", // octal: cp1250 letters
        "  D, PEW, 1234.5678;\n",
        "  W, G5RDZE, _ZSL_G5JDR_0001;\n",
    };
    std::string text;
    for (size_t i = 0; text.size() < size; ++i)
        text += kLines[i % (sizeof kLines / sizeof kLines[0])];
    text.resize(size);
    return text;
}

void CrcBulk(benchmark::State& state) {
    const std::string text = RecordText(static_cast<size_t>(state.range(0)));
    CCRC32 crc;
    crc.reg = 0xFFFFFFFFu;
    for (auto _ : state) {
        crc.Update(text.data(), text.size());
        benchmark::DoNotOptimize(crc.reg);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}

void CrcPerChar(benchmark::State& state) {
    const std::string text = RecordText(static_cast<size_t>(state.range(0)));
    CCRC32 crc;
    crc.reg = 0xFFFFFFFFu;
    for (auto _ : state) {
        for (char ch : text)
            crc.CalculateCRC32(ch);
        benchmark::DoNotOptimize(crc.reg);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}

#if defined(SWDE20_HAVE_ZLIB)
void CrcZlib(benchmark::State& state) {
    const std::string text = RecordText(static_cast<size_t>(state.range(0)));
    uLong crc = crc32(0L, Z_NULL, 0);
    for (auto _ : state) {
        crc = crc32(crc, reinterpret_cast<const Bytef*>(text.data()), static_cast<uInt>(text.size()));
        benchmark::DoNotOptimize(crc);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
#endif

// The conversion leaves converted text unchanged, so converting one buffer over and over does the
// same work as converting fresh lines.
void IsoConversion(benchmark::State& state) {
    std::string text = RecordText(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        SwdeToIso88592(text.data(), text.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}

} // namespace

BENCHMARK(CrcBulk)->Arg(48)->Arg(32768)->Arg(65536);
BENCHMARK(CrcPerChar)->Arg(48)->Arg(65536);
#if defined(SWDE20_HAVE_ZLIB)
BENCHMARK(CrcZlib)->Arg(48)->Arg(65536);
#endif
BENCHMARK(IsoConversion)->Arg(48)->Arg(65536);

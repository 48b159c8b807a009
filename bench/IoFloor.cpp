// swde20_io_floor: the least work an export through a temporary file can do, the yardstick of the
// whole-run benchmark. It writes a file of the SWDE file's size, reads it back, writes it again and
// computes zlib's crc32 over it, in 64 KiB blocks through stdio, as the exporter's files go.
//
//     swde20_io_floor SIZE TEMPFILE OUTFILE
#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr size_t kBlock = 1 << 16;

int Fail(const char* what, const char* path) {
    std::fprintf(stderr, "swde20_io_floor: cannot %s %s\n", what, path);
    return 1;
}

// Record text of the usual mix, so the bytes are what an SWDE file holds.
std::vector<char> SampleBlock() {
    static const char kLines[] = "RO,,G5DZE,PL.PZGiK.994.DZE.12345,,12;\r\n  GL;\r\n  K,+;\r\n"
                                 "  P, G,5612345.67,6543210.12,;\r\n  D, G5IDD, D,141201_1.0001.123/4\r\n"
                                 "  WG, G5RKRG, PL.PZGiK.994, P.1412.2015.17;\r\nX;\r\n";
    std::vector<char> block(kBlock);
    for (size_t i = 0; i < kBlock; ++i)
        block[i] = kLines[i % (sizeof kLines - 1)];
    return block;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: swde20_io_floor SIZE TEMPFILE OUTFILE\n");
        return 2;
    }
    const unsigned long long size = std::strtoull(argv[1], nullptr, 10);
    const auto start = std::chrono::steady_clock::now();
    std::vector<char> block = SampleBlock();

    FILE* temp = std::fopen(argv[2], "wb");
    if (!temp)
        return Fail("create", argv[2]);
    for (unsigned long long left = size; left > 0;) {
        size_t n = left < kBlock ? static_cast<size_t>(left) : kBlock;
        if (std::fwrite(block.data(), 1, n, temp) != n)
            return Fail("write", argv[2]);
        left -= n;
    }
    if (std::fclose(temp) != 0)
        return Fail("write", argv[2]);

    temp = std::fopen(argv[2], "rb");
    FILE* out = std::fopen(argv[3], "wb");
    if (!temp || !out)
        return Fail("open", temp ? argv[3] : argv[2]);
    uLong crc = crc32(0L, Z_NULL, 0);
    for (;;) {
        size_t n = std::fread(block.data(), 1, kBlock, temp);
        if (n == 0)
            break;
        crc = crc32(crc, reinterpret_cast<const Bytef*>(block.data()), static_cast<uInt>(n));
        if (std::fwrite(block.data(), 1, n, out) != n)
            return Fail("write", argv[3]);
    }
    std::fclose(temp);
    if (std::fclose(out) != 0)
        return Fail("write", argv[3]);
    std::remove(argv[2]);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("bytes %llu crc %lu floor_s %.3f\n", size, crc, seconds);
    return 0;
}

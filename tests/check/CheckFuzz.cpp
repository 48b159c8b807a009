// Fuzz target of the swde-check reader and checks: any bytes, read as a file, must be judged without a
// crash, a leak or undefined behaviour, and every finding must have a code and a line. Built with
// SWDE_CHECK_FUZZ_REPLAY it gets a plain main that runs the files named on its command line, so seeds
// and saved crash inputs replay as an ordinary test.
#include "SwdeCheckReport.h"
#include "SwdeChecker.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    size_t seen = 0;
    CSwdeChecker checker([&seen](const SwdeFinding& f) {
        ++seen;
        if (f.code[0] == '\0' || f.line == 0 || f.text.empty())
            std::abort();
    });
    (void)checker.Check(CSwdeLineSource::FromMemory(bytes));
    if (seen != checker.ErrorCount() + checker.WarningCount())
        std::abort();
    (void)SwdeCheckSummary(checker, "fuzz.swd");
    return 0;
}

#ifdef SWDE_CHECK_FUZZ_REPLAY
int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        std::ifstream file(argv[i], std::ios::binary);
        if (!file) {
            std::cerr << "cannot read " << argv[i] << "\n";
            return 1;
        }
        std::ostringstream bytes;
        bytes << file.rdbuf();
        const std::string input = bytes.str();
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(input.data()), input.size());
    }
    return 0;
}
#endif

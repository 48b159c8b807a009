// Fuzz target of the swde-check reader: any bytes, read as a file, must be judged without a crash, a
// leak or undefined behaviour. Built with SWDE_CHECK_FUZZ_REPLAY it gets a plain main that runs the
// files named on its command line, so seeds and saved crash inputs replay as an ordinary test.
#include "SwdeChecker.h"

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CSwdeChecker checker(20);
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    (void)SwdeCheckStream(in, checker);
    (void)SwdeCheckReport(checker, {"fuzz.swd", false});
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

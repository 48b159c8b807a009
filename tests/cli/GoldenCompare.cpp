// Compares the files of a golden run of swde-export with the expected ones, byte for byte, and prints a
// diff of each mismatch. With SWDE20_UPDATE_GOLDEN set it replaces the expected files instead.
// Usage: swde_golden_compare EXPECTED ACTUAL [EXPECTED ACTUAL ...]
#include "TestSupport.h"

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    if (argc < 3 || argc % 2 != 1) {
        std::fprintf(stderr, "usage: %s EXPECTED ACTUAL [EXPECTED ACTUAL ...]\n", argv[0]);
        return 2;
    }
    bool update = std::getenv("SWDE20_UPDATE_GOLDEN") != nullptr;
    int failures = 0;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!swdetest::FileExists(argv[i + 1])) {
            std::printf("%s was not written\n", argv[i + 1]);
            ++failures;
            continue;
        }
        std::string expected = swdetest::ReadFile(argv[i]), actual = swdetest::ReadFile(argv[i + 1]);
        if (expected == actual)
            continue;
        if (update) {
            swdetest::WriteFile(argv[i], actual);
            std::printf("updated %s\n", argv[i]);
            continue;
        }
        std::printf("%s differs from %s:\n%s\n", argv[i + 1], argv[i],
                    swdetest::Diff(expected, actual).c_str());
        ++failures;
    }
    return failures == 0 ? 0 : 1;
}

// Writes a complete SWDE file from a body of tests/data/check, for the tests that run swde-check itself.
// Usage: make_check_fixture BODY OUT [--crlf | --cr] [--checksum N]; --cr ends lines in CR alone, and
// --checksum writes N instead of the checksum.
#include "CheckFixture.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>

int main(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << "usage: make_check_fixture BODY OUT [--crlf | --cr] [--checksum N]\n";
        return 2;
    }
    bool crlf = false, cr = false;
    const char* forced = nullptr;
    for (int i = 3; i < argc; ++i) {
        if (std::strcmp(argv[i], "--crlf") == 0)
            crlf = true;
        else if (std::strcmp(argv[i], "--cr") == 0)
            cr = true;
        else if (std::strcmp(argv[i], "--checksum") == 0 && i + 1 < argc)
            forced = argv[++i];
    }
    std::ifstream in(argv[1], std::ios::binary);
    std::ostringstream body;
    body << in.rdbuf();
    try {
        std::string file = checkfixture::BuildFile(body.str(), false);
        if (forced) {
            size_t start = file.rfind("SWDEXC,") + 7;
            file.replace(start, file.find(';', start) - start, forced);
        }
        std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
        if (cr)
            std::replace(file.begin(), file.end(), '\n', '\r');
        out << (crlf ? checkfixture::ToCrLf(file) : file);
        return in && out ? 0 : 1;
    } catch (const std::exception& e) {
        std::cerr << argv[1] << ": " << e.what() << "\n";
        return 1;
    }
}

// Fuzz target of the one pass over JSON lines of the usual shape: the input bytes are one line, parsed with
// the pass and by the JSON kernel alone, transliterating and not. Any difference between the two ways,
// in the answer, the message, a byte of the object or the transliteration count, aborts.
#include "JsonBothWays.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

void Compare(swdetest::JsonBothWays& ways, std::string_view line) {
    const std::string differ = ways.Compare(line);
    if (differ.empty())
        return;
    std::fprintf(stderr, "the pass and the kernel differ in %s (%s, transliterating: %d)\n", differ.c_str(),
                 ways.kernelOnly->KernelName(), ways.plain->Transliterates() ? 1 : 0);
    std::fprintf(stderr, "with the pass: %d '%s'\nkernel alone:  %d '%s'\n", ways.withPass.ok ? 1 : 0,
                 ways.withPass.error.c_str(), ways.withoutPass.ok ? 1 : 0, ways.withoutPass.error.c_str());
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The parsers live on from input to input, as a reader's parser does from line to line.
    static swdetest::JsonBothWays verbatim(false), transliterating(true);
    const std::string_view line(reinterpret_cast<const char*>(data), size);
    Compare(verbatim, line);
    Compare(transliterating, line);
    return 0;
}

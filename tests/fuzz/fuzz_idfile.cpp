// Fuzz target: arbitrary bytes as the identification number file, read through ReadCfg before a small
// fixed configuration. The read must end with the number taken or kept, or with an error that says
// why; the number it takes is one line of text that the SN section can hold.
#include "swde20/CFileSWDE20IniRead.h"
#include "swde20/legacy.h"

#include "FuzzFiles.h"
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

void Write(const std::string& path, const void* data, size_t size) {
    std::FILE* stream = std::fopen(path.c_str(), "wb");
    if (!stream || (size > 0 && std::fwrite(data, 1, size, stream) != size))
        std::abort();
    std::fclose(stream);
}

void WriteConfigOnce(const std::string& dir) {
    static bool written = false;
    if (written)
        return;
    static const char kConfig[] = "[COORDINATE SYSTEM]\nV=2000/18,uk\xB3"
                                  "ad 2000 strefa 6,2000\n[OBJECT]\nC=DZ,Parcel,G5DZE,,RO,1\nA=G5IDD,ZN\n";
    Write(dir + "swde.ini", kConfig, sizeof kConfig - 1);
    written = true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& dir = fuzzfiles::WorkDir("swde20_fuzz_idfile");
    WriteConfigOnce(dir);
    Write(dir + "id.ini", data, size);
    CFileSWDE20IniRead cfg;
    cfg.SetIniFName("swde.ini");
    CString zr("before");
    COrvError err = cfg.ReadCfg(dir.c_str(), "", "id.ini", zr);
    if (err.GetCode() != 0) {
        if (err.GetMessage().IsEmpty())
            std::abort();
        return 0;
    }
    // The whole configuration was read after the number.
    if (cfg.objects.GetSize() != 1 || cfg.coordSyst.GetSize() != 1)
        std::abort();
    const std::string& number = zr.std();
    if (number.empty() || number.find_first_of(std::string("\n\0", 2)) != std::string::npos)
        std::abort();
    // A number that was taken is a field of the file: never longer than what was read.
    if (number != "before" && number.size() > size)
        std::abort();
    return 0;
}

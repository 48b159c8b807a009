// swde20_gen: writes the synthetic county for the whole-run benchmark: the configuration (swde.ini), the
// identification number file (swde-id.ini), the objects as JSON Lines (objects.jsonl) and, when built
// with GDAL, as a GeoPackage (objects.gpkg).
//
//     swde20_gen COUNT OUTDIR [SEED] [--no-gpkg] [--full-precision]
#include "JsonLinesWriter.h"
#include "SynthData.h"
#if defined(SWDE20_HAVE_GDAL)
#include "GpkgWriter.h"
#endif

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The file is closed even after a short write, because fclose stands first in the condition. Its
// result counts too, since buffered bytes may fail to reach the disk only then.
bool WriteWhole(const std::string& path, const std::string& text) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    return std::fclose(f) == 0 && ok;
}

int Fail(const std::string& message) {
    std::fprintf(stderr, "swde20_gen: %s\n", message.c_str());
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3)
        return Fail("usage: swde20_gen COUNT OUTDIR [SEED] [--no-gpkg] [--full-precision]");
    const unsigned long long count = std::strtoull(argv[1], nullptr, 10);
    // The directory must exist already, as nothing here creates it.
    const std::string dir = std::string(argv[2]) + "/";
    unsigned long long seed = 20150307;
    bool gpkg = true;
    bool fullPrecision = false;
    // Flags and seed may come in any order after the first two arguments; the last argument that
    // is not a flag sets the seed.
    for (int i = 3; i < argc; ++i) {
        if (std::strcmp(argv[i], "--no-gpkg") == 0)
            gpkg = false;
        else if (std::strcmp(argv[i], "--full-precision") == 0)
            fullPrecision = true;
        else
            seed = std::strtoull(argv[i], nullptr, 10);
    }
    if (!WriteWhole(dir + "swde.ini", swdesynth::ConfigText()) ||
        !WriteWhole(dir + "swde-id.ini", swdesynth::IdFileText()))
        return Fail("cannot write the configuration into " + dir);

    FILE* jsonl = std::fopen((dir + "objects.jsonl").c_str(), "wb");
    if (!jsonl)
        return Fail("cannot create " + dir + "objects.jsonl");
#if defined(SWDE20_HAVE_GDAL)
    swdesynth::CGpkgWriter writer;
    std::string error;
    // Open creates the layers as well, so a GeoPackage that cannot be set up ends the run before
    // any object is generated.
    if (gpkg && !writer.Open(dir + "objects.gpkg", error))
        return Fail(error);
#else
    (void)gpkg;
#endif
    swdesynth::CSynthData data(seed, fullPrecision);
    CSwdeObject object;
    std::string lines;
    // Both outputs take the same object in each pass, so they hold the same objects in the same
    // order.
    for (unsigned long long i = 0; i < count; ++i) {
        data.Make(i, object);
        swdesynth::AppendJsonLine(object, lines);
        // Lines are gathered and written once they exceed 1 MiB; the second condition writes the
        // remainder after the last object. With a count of 0 the loop does not run and the file
        // stays empty.
        if (lines.size() > (1u << 20) || i + 1 == count) {
            if (std::fwrite(lines.data(), 1, lines.size(), jsonl) != lines.size())
                return Fail("cannot write " + dir + "objects.jsonl");
            lines.clear();
        }
#if defined(SWDE20_HAVE_GDAL)
        if (gpkg && !writer.Add(object, error))
            return Fail(error);
#endif
    }
    if (std::fclose(jsonl) != 0)
        return Fail("cannot write " + dir + "objects.jsonl");
#if defined(SWDE20_HAVE_GDAL)
    // Closed explicitly, because the destructor would drop the error of the last commit.
    if (gpkg && !writer.Close(error))
        return Fail(error);
#endif
    return 0;
}

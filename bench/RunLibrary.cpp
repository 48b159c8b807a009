// swde20_run_library: the library row of the whole-run benchmark. It exports the synthetic county through
// the library's API, as a host would: the objects are generated in memory one at a time (the same objects
// swde20_gen writes as JSON Lines, so no parsing is timed) and handed to Export. It prints the seconds
// spent inside the library calls (and of them, in the close) and, apart, the seconds spent generating the
// objects.
//
//     swde20_run_library CONFIGDIR COUNT OUTPUT [SEED]
#include "SynthData.h"
#include "swde20/CFileSWDE20.h"
#include "swde20/legacy.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

int Fail(const char* step, const COrvError& err) {
    std::fprintf(stderr, "swde20_run_library: %s: %s\n", step, err.GetMessage().c_str());
    return 1;
}

std::string DirOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: swde20_run_library CONFIGDIR COUNT OUTPUT [SEED [full-precision]]\n");
        return 2;
    }
    const std::string sysDir = std::string(argv[1]) + "/";
    const unsigned long long count = std::strtoull(argv[2], nullptr, 10);
    const std::string output = argv[3];
    const unsigned long long seed = argc > 4 ? std::strtoull(argv[4], nullptr, 10) : 20150307;
    const bool fullPrecision = argc > 5 && std::string(argv[5]) == "full-precision";

    COrvArray<CSwdeSNItemVal> snItems;
    const int hostNumber = 0;
    int exportedCount = 0;
    Clock::duration inLibrary{}, generating{};
    Clock::time_point t0 = Clock::now();
    CFileSWDE20 exporter(output.c_str(), (output + ".log").c_str(), snItems, hostNumber, exportedCount,
                         DirOf(output).c_str(), "2000-6", "1412", "Jan Kowalski", "swde20", "0.1");
    COrvDateTime fixed;
    fixed.year = 2015, fixed.month = 3, fixed.day = 7, fixed.hour = 9, fixed.minute = 5, fixed.second = 3;
    exporter.Clock().SetFixed(fixed);
    exporter.SetIniFName("swde.ini");
    COrvError err =
        exporter.ReadCfg(sysDir.c_str(), (sysDir + "no-alternative-copy/").c_str(), "swde-id.ini");
    if (err.GetCode() != 0 && !err.IsWarning())
        return Fail("configuration", err);
    if ((err = exporter.FileRepOpen()).GetCode() != 0 || (err = exporter.PrintRepHead()).GetCode() != 0)
        return Fail("report", err);
    if ((err = exporter.FileExpOpen()).GetCode() != 0)
        return Fail("export", err);
    inLibrary += Clock::now() - t0;

    swdesynth::CSynthData data(seed, fullPrecision);
    CSwdeObject object;
    long rejected = 0;
    for (unsigned long long i = 0; i < count; ++i) {
        Clock::time_point a = Clock::now();
        data.Make(i, object);
        Clock::time_point b = Clock::now();
        err = exporter.Export(object);
        inLibrary += Clock::now() - b;
        generating += b - a;
        if (err.GetCode() != 0) {
            exporter.PrintErrMsg(err, nullptr, nullptr, false);
            ++rejected;
        }
    }
    Clock::time_point c = Clock::now();
    err = exporter.FileExpClose(true);
    (void)exporter.FileRepClose();
    Clock::duration closing = Clock::now() - c;
    inLibrary += closing;
    if (err.GetCode() != 0)
        return Fail("close", err);
    std::printf("objects %llu exported %d rejected %ld library_s %.3f close_s %.3f generate_s %.3f\n", count,
                exportedCount, rejected, Seconds(inLibrary), Seconds(closing), Seconds(generating));
    return 0;
}

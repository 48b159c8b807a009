// The exporter's hot paths: one record (Export of a typical parcel, and of the county's mix of objects),
// the output channel's line writes, the close that copies the temporary file into the SWDE file, and the
// lookups that must not grow with the run: the error register with thousands of distinct warnings and
// the code lookup and ST collector with thousands of object types.
#include "SynthData.h"
#include "common/SwdeText.h"
#include "sink/CSwdeOutputSink.h"
#include "swde20/CFileSWDE20.h"
#include "swde20/legacy.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// A scratch directory with a configuration, removed with the object.
class Scratch {
public:
    explicit Scratch(const std::string& config) {
        dir = fs::temp_directory_path() /
              ("swde20-bench-" + std::to_string(::getpid()) + "-" + std::to_string(++count));
        fs::create_directories(dir);
        Write("swde.ini", config);
        Write("swde-id.ini", swdesynth::IdFileText());
    }
    ~Scratch() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    std::string Path(const char* name) const { return (dir / name).string(); }
    std::string Dir() const { return dir.string() + "/"; }

private:
    void Write(const char* name, const std::string& text) const {
        FILE* f = std::fopen(Path(name).c_str(), "wb");
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }
    fs::path dir;
    static inline int count = 0;
};

// An exporter of the synthetic county writing into a scratch directory, its report to /dev/null.
class Run {
public:
    explicit Run(const std::string& config = swdesynth::ConfigText())
        : scratch(config),
          exporter(scratch.Path("out.swd").c_str(), "/dev/null", snItems, hostNumber, exported,
                   scratch.Dir().c_str(), "2000-6", "1412", "Jan Kowalski", "swde20", "0.1") {
        exporter.SetIniFName("swde.ini");
        error = exporter.ReadCfg(scratch.Dir().c_str(), scratch.Path("none/").c_str(), "swde-id.ini");
        if (!error.IsFatal())
            error = exporter.FileRepOpen();
        if (!error.IsFatal())
            error = exporter.FileExpOpen();
    }
    ~Run() {
        (void)exporter.FileExpClose(false);
        (void)exporter.FileRepClose();
        std::remove(exporter.GetTempPath().c_str());
    }
    bool Failed(benchmark::State& state) const {
        if (!error.IsFatal())
            return false;
        state.SkipWithError(error.GetMessage().c_str());
        return true;
    }
    // Starts the temporary file afresh, so a long benchmark does not fill the disk.
    void Restart() {
        (void)exporter.FileExpClose(false);
        std::remove(exporter.GetTempPath().c_str());
        (void)exporter.FileExpOpen();
    }

    Scratch scratch;
    COrvArray<CSwdeSNItemVal> snItems;
    int hostNumber = 0;
    int exported = 0;
    CFileSWDE20 exporter;
    COrvError error;
};

std::vector<CSwdeObject> Objects(uint64_t first, uint64_t count) {
    swdesynth::CSynthData data(20150307);
    std::vector<CSwdeObject> objects(static_cast<size_t>(count));
    for (uint64_t i = 0; i < count; ++i)
        data.Make(first + i, objects[static_cast<size_t>(i)]);
    return objects;
}

// Runs Export over `objects` in turn; bytes are those of the temporary file.
void ExportLoop(benchmark::State& state, Run& run, std::vector<CSwdeObject>& objects) {
    size_t i = 0;
    long sinceRestart = 0;
    for (auto _ : state) {
        COrvError err = run.exporter.Export(objects[i]);
        if (err.GetCode() != 0) {
            state.SkipWithError(err.GetMessage().c_str());
            break;
        }
        i = i + 1 == objects.size() ? 0 : i + 1;
        if (++sinceRestart == 200000) {
            state.PauseTiming();
            run.Restart();
            sinceRestart = 0;
            state.ResumeTiming();
        }
    }
    state.SetItemsProcessed(state.iterations());
}

// Parcels only: the first eight objects of every cycle of twenty.
void ExportParcel(benchmark::State& state) {
    Run run;
    if (run.Failed(state))
        return;
    std::vector<CSwdeObject> objects;
    for (uint64_t cycle = 0; cycle < 64; ++cycle) {
        std::vector<CSwdeObject> some = Objects(cycle * 20, 8);
        objects.insert(objects.end(), some.begin(), some.end());
    }
    ExportLoop(state, run, objects);
}

void ExportCountyMix(benchmark::State& state) {
    Run run;
    if (run.Failed(state))
        return;
    std::vector<CSwdeObject> objects = Objects(0, 1000);
    ExportLoop(state, run, objects);
}

// A header-section line through the output sink: converted, written to the file and checksummed.
void ChannelFileLine(benchmark::State& state) {
    CSwdeFileIO io;
    CSwdeOutputSink sink(io);
    if (sink.OpenFile("/dev/null").GetCode() != 0) {
        state.SkipWithError("no /dev/null");
        return;
    }
    char line[] = "  D, G5IDD, D,141201_1.0001.123/4\n";
    for (auto _ : state)
        benchmark::DoNotOptimize(sink.WriteLine(line, sizeof line - 1, true));
    (void)sink.Close("/dev/null");
    state.SetItemsProcessed(state.iterations());
}

// FileExpClose(true): the header sections, then the copy of the temporary file with its checksum.
void CloseCopy(benchmark::State& state) {
    const uint64_t count = static_cast<uint64_t>(state.range(0));
    std::vector<CSwdeObject> objects = Objects(0, 1000);
    int64_t bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto run = std::make_unique<Run>();
        if (run->Failed(state))
            return;
        for (uint64_t i = 0; i < count; ++i)
            (void)run->exporter.Export(objects[i % objects.size()]);
        state.ResumeTiming();
        COrvError err = run->exporter.FileExpClose(true);
        state.PauseTiming();
        if (err.GetCode() != 0) {
            state.SkipWithError(err.GetMessage().c_str());
            return;
        }
        bytes += static_cast<int64_t>(fs::file_size(run->scratch.Path("out.swd")));
        run.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(bytes);
}

// `distinct` different warnings, each raised twice: the register decides every time whether it has
// the message already.
void RegisterDistinctWarnings(benchmark::State& state) {
    const int distinct = static_cast<int>(state.range(0));
    std::vector<std::string> items(static_cast<size_t>(distinct));
    for (int i = 0; i < distinct; ++i)
        items[static_cast<size_t>(i)] = "G5A" + std::to_string(i);
    for (auto _ : state) {
        state.PauseTiming();
        auto run = std::make_unique<Run>();
        state.ResumeTiming();
        for (int round = 0; round < 2; ++round) {
            for (const std::string& item : items) {
                CString text = "Brak atrybutu";
                run->exporter.PrintErrMsg(text, 1002, "G5DZE", item.c_str(), true);
            }
        }
        state.PauseTiming();
        run.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * 2 * distinct);
}

// A configuration of `types` descriptive object types with ten attributes each.
std::string ManyTypesConfig(int types) {
    std::string ini = "[COORDINATE SYSTEM]\nV=2000/18,uklad 2000 strefa 6,2000-6\n";
    for (int t = 0; t < types; ++t) {
        std::string code = "T" + std::to_string(t);
        ini += "\n[OBJECT]\nC=" + code + "," + code + "," + code + ",,RD,1,,,,,,\n";
        for (int a = 0; a < 10; ++a)
            ini += "A=A" + std::to_string(a) + ",ZN,,\n";
    }
    return ini;
}

// Objects cycling over `types` object types: the code lookup and the ST collector meet a type they know,
// among thousands.
void ExportManyTypes(benchmark::State& state) {
    const int types = static_cast<int>(state.range(0));
    Run run(ManyTypesConfig(types));
    if (run.Failed(state))
        return;
    std::vector<CSwdeObject> objects(static_cast<size_t>(types));
    for (int t = 0; t < types; ++t) {
        CSwdeObject& o = objects[static_cast<size_t>(t)];
        SwdeCopyField(o.appCode, "T" + std::to_string(t));
        SwdeCopyField(o.ident, "ID." + std::to_string(t));
        for (int a = 0; a < 10; ++a) {
            CSwdeAttr attr;
            SwdeCopyField(attr.name, "A" + std::to_string(a));
            attr.valueKind = kValueText;
            SwdeCopyField(attr.text, "value");
            o.attrs.Add(attr);
        }
    }
    // Every type once, so the collectors know them all before the timing starts.
    for (CSwdeObject& o : objects)
        (void)run.exporter.Export(o);
    ExportLoop(state, run, objects);
}

} // namespace

BENCHMARK(ExportParcel);
BENCHMARK(ExportCountyMix);
BENCHMARK(ChannelFileLine);
BENCHMARK(CloseCopy)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(RegisterDistinctWarnings)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(ExportManyTypes)->Arg(10)->Arg(1000)->Arg(5000);

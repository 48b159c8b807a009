// A GIS source read on threads: one thread fetches the features from GDAL into batches of a fixed ring,
// converting threads claim the fetched batches in order and turn their features into host objects (and,
// once the run lends a builder, into records), and the run takes batch n once it is converted, unit by
// unit, with the notes GDAL gave while each was fetched and converted. The fetching thread fills slot n
// once the run has released slot n - ring size and the features in flight are within their bytes. One
// mutex guards the counters and the converted marks; a batch's contents belong to one thread at a time,
// handed on under that mutex.
#include "OgrSourceImpl.h"
#include "ToolSignals.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

namespace {

struct Batch {
    std::vector<COgrUnit> units;
    size_t count = 0;
    size_t bytes = 0;       // of its features when fetched
    bool endsLayer = false; // its last unit is a layer's end
    bool converted = false;
};

constexpr size_t kBatchUnits = 64;
constexpr size_t kBytesInFlight = 8u << 20;
constexpr size_t kKept = 1u << 20; // a unit keeps at most this much memory between features

} // namespace

struct COgrSource::Threads {
    Threads(COgrSource& source_, size_t converters)
        : source(source_), impl(*source_.impl), ring(2 * converters + 2) {
        for (Batch& batch : ring)
            batch.units.resize(kBatchUnits);
    }
    ~Threads() { Stop(); }

    Batch& At(long long seq) { return ring[static_cast<size_t>(seq) % ring.size()]; }
    void Fetch(COgrConvertRoom room);
    bool WaitToFetch(long long seq, bool layerEnded, COgrConvertRoom& room, COgrCatch& catcher);
    bool Fill(Batch& batch, COgrCatch& catcher);
    void Convert(COgrConvertRoom room);
    void ConvertBatch(Batch& batch, COgrConvertRoom& room, COgrCatch& catcher, const CRecordBuilder* used);
    const CRecordBuilder* Claim(long long& seq);
    const CRecordBuilder* ClaimLocked(long long& seq);
    void Converted(Batch& batch, const CRecordBuilder* used);
    Batch* Take();
    void Release();
    void Stop();

    COgrSource& source;
    const Impl& impl;
    std::vector<Batch> ring;

    std::mutex mutex;
    std::condition_variable fetcherWakes, converterWakes, consumerWakes, builderFree;
    long long filled = 0;   // batches fetched
    long long claimed = 0;  // batches a converting thread has taken
    long long released = 0; // batches the run is done with
    int converting = 0;     // batches claimed and not yet converted
    size_t bytesInFlight = 0;
    bool stopping = false;
    const CRecordBuilder* builder = nullptr; // lent by the run
    int building = 0;                        // batches being converted with it
    std::vector<std::thread> threads;

    // The run's side: the batch it reads and its next unit.
    Batch* current = nullptr;
    size_t next = 0;
    bool finished = false;
    Status last = Status::End;
};

// A layer begins only once every feature fetched before is converted: starting it sets the filter and
// the fetched fields of a layer that two mappings may share with the features still converted.
void COgrSource::Threads::Fetch(COgrConvertRoom room) {
    COgrCatch catcher;
    catcher.source = &source;
    PushCatch(catcher);
    bool layerEnded = false;
    for (long long seq = 0; WaitToFetch(seq, layerEnded, room, catcher); ++seq) {
        Batch& batch = At(seq);
        bool ended = Fill(batch, catcher);
        layerEnded = batch.endsLayer;
        {
            std::lock_guard<std::mutex> lock(mutex);
            bytesInFlight += batch.bytes;
            ++filled;
        }
        converterWakes.notify_one();
        if (ended)
            break;
    }
    CPLPopErrorHandler();
}

// Waits until batch `seq` may be fetched; false once the threads stop. Fetching is mostly faster than
// converting, so meanwhile the fetching thread converts fetched batches too.
bool COgrSource::Threads::WaitToFetch(long long seq, bool layerEnded, COgrConvertRoom& room,
                                      COgrCatch& catcher) {
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
        const bool slotFree = seq - released < static_cast<long long>(ring.size());
        const bool drained = !layerEnded || (claimed == filled && converting == 0);
        if (stopping)
            return false;
        if (slotFree && drained && (bytesInFlight < kBytesInFlight || seq == released))
            return true;
        if (claimed == filled) {
            fetcherWakes.wait(lock);
            continue;
        }
        long long claim = -1;
        const CRecordBuilder* used = ClaimLocked(claim);
        lock.unlock();
        ConvertBatch(At(claim), room, catcher, used);
        Converted(At(claim), used);
        lock.lock();
    }
}

// True when the source has ended or failed. A batch ends with the end of a layer.
bool COgrSource::Threads::Fill(Batch& batch, COgrCatch& catcher) {
    batch.count = 0;
    batch.bytes = 0;
    batch.endsLayer = false;
    while (batch.count < batch.units.size() && batch.bytes < kBytesInFlight / ring.size()) {
        COgrUnit& unit = batch.units[batch.count++];
        catcher.notes = &unit.notes;
        catcher.failures = &unit.failures;
        source.impl->Fetch(unit);
        batch.bytes += unit.kind == COgrUnit::Kind::Feature ? unit.bytes : 0;
        if (unit.kind == COgrUnit::Kind::End || unit.kind == COgrUnit::Kind::ReadError)
            return true;
        if (unit.kind == COgrUnit::Kind::LayerEnd) {
            batch.endsLayer = true;
            return false;
        }
    }
    return false;
}

const CRecordBuilder* COgrSource::Threads::Claim(long long& seq) {
    std::unique_lock<std::mutex> lock(mutex);
    converterWakes.wait(lock, [&] { return stopping || claimed < filled; });
    return stopping ? nullptr : ClaimLocked(seq);
}

// With the mutex held: the next fetched batch, with the builder it is converted with.
const CRecordBuilder* COgrSource::Threads::ClaimLocked(long long& seq) {
    seq = claimed++;
    ++converting;
    building += builder ? 1 : 0;
    return builder;
}

void COgrSource::Threads::Converted(Batch& batch, const CRecordBuilder* used) {
    {
        std::lock_guard<std::mutex> lock(mutex);
        batch.converted = true;
        --converting;
        building -= used ? 1 : 0;
    }
    consumerWakes.notify_one();
    fetcherWakes.notify_one();
    if (used)
        builderFree.notify_all();
}

void COgrSource::Threads::Convert(COgrConvertRoom room) {
    COgrCatch catcher;
    catcher.source = &source;
    PushCatch(catcher);
    for (;;) {
        long long seq = -1;
        const CRecordBuilder* used = Claim(seq);
        if (seq < 0)
            break;
        ConvertBatch(At(seq), room, catcher, used);
        Converted(At(seq), used);
    }
    CPLPopErrorHandler();
}

void COgrSource::Threads::ConvertBatch(Batch& batch, COgrConvertRoom& room, COgrCatch& catcher,
                                       const CRecordBuilder* used) {
    for (size_t i = 0; i < batch.count; ++i) {
        COgrUnit& unit = batch.units[i];
        if (unit.kind != COgrUnit::Kind::Feature)
            continue;
        catcher.notes = &unit.notes;
        catcher.failures = &unit.failures;
        // The object may hold the arrays of a big object the run handed back.
        TrimSwdeObject(unit.object, kKept);
        impl.Convert(unit, room, used);
    }
}

// Null when a stop signal came: a signal does not wake a waiting thread, so the wait looks at it now and
// then.
Batch* COgrSource::Threads::Take() {
    std::unique_lock<std::mutex> lock(mutex);
    while (!consumerWakes.wait_for(lock, std::chrono::milliseconds(100),
                                   [&] { return released < filled && At(released).converted; })) {
        if (ToolStopSignal() != 0)
            return nullptr;
    }
    return &At(released);
}

void COgrSource::Threads::Release() {
    Batch& batch = At(released);
    for (size_t i = 0; i < batch.count; ++i) {
        CBuiltObject& record = batch.units[i].built;
        if (record.built.record.text.size() > kKept)
            record = CBuiltObject();
    }
    {
        std::lock_guard<std::mutex> lock(mutex);
        batch.converted = false;
        bytesInFlight -= batch.bytes;
        ++released;
    }
    fetcherWakes.notify_one();
}

void COgrSource::Threads::Stop() {
    {
        std::lock_guard<std::mutex> lock(mutex);
        stopping = true;
    }
    fetcherWakes.notify_all();
    converterWakes.notify_all();
    for (std::thread& thread : threads)
        thread.join();
    threads.clear();
}

// The fetching thread starts last, so that when a thread cannot be started nothing has been fetched yet
// and the source is read in the run's thread.
void COgrSource::StartThreads(int converters) {
    threads = std::make_unique<Threads>(*this, static_cast<size_t>(converters));
    // The threads hold the pipeline itself: the source's pointer to it is cleared before it stops them.
    Threads* pipeline = threads.get();
    try {
        // The threads leave the stop signals to the run's thread, whose waits look at them.
        CSignalBlock block;
        for (int i = 0; i < converters; ++i)
            pipeline->threads.emplace_back(
                [pipeline, room = impl->MakeRoom()]() mutable { pipeline->Convert(std::move(room)); });
        pipeline->threads.emplace_back(
            [pipeline, room = impl->MakeRoom()]() mutable { pipeline->Fetch(std::move(room)); });
    } catch (const std::system_error&) {
        threads.reset();
    }
}

COgrSource::COgrSource() : impl(std::make_unique<Impl>()) {}

// The threads end before the inside of the source they read, and that before its data set.
COgrSource::~COgrSource() {
    threads.reset();
    impl.reset();
    if (handlerPushed)
        CPLPopErrorHandler();
}

CInputSource::Status COgrSource::NextFromThreads(CSwdeObject& object) {
    Threads& t = *threads;
    built = nullptr;
    if (t.finished)
        return t.last;
    for (;;) {
        if (!t.current) {
            t.current = t.Take();
            t.next = 0;
        }
        if (!t.current) {
            message = "interrupted by " + std::string(ToolSignalName(ToolStopSignal()));
            t.finished = true;
            t.last = Status::ReadError;
            return t.last;
        }
        if (t.next == t.current->count) {
            t.current = nullptr;
            t.Release();
            continue;
        }
        Status status = Status::End;
        if (!Deliver(t.current->units[t.next++], object, status))
            continue;
        if (status == Status::End || status == Status::ReadError) {
            t.finished = true;
            t.last = status;
        }
        return status;
    }
}

void COgrSource::SetRecordBuilder(const CRecordBuilder* lent) {
    if (!threads)
        return;
    std::unique_lock<std::mutex> lock(threads->mutex);
    threads->builderFree.wait(lock, [&] { return threads->building == 0; });
    threads->builder = lent;
}

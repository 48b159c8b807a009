// The batches of the pipeline move through a ring: the splitter fills the slot of batch n once the
// consumer has released batch n - ring size, a parser claims the filled batches in order, and the consumer
// takes batch n only when it is parsed. One mutex guards the counters and the parsed marks; a batch's
// contents belong to one thread at a time, handed on under that mutex. Once the run lends a record
// builder, the parsers build the records of the objects too, and the consumer takes the records.
#include "JsonLinesPipeline.h"

#include "PackedObjects.h"
#include "RecordBuilding.h"
#include "ToolSignals.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace {

using Status = CInputSource::Status;
using LineKind = CJsonLinesReader::LineKind;

/// One line of a batch and what became of it.
struct Unit {
    Status status = Status::End;
    long line = 0;
    long long bytesRead = 0;
    size_t offset = 0, length = 0; // of the line's text in the batch
    size_t packedAt = 0;           // of the object in the batch's packed objects
    int builtAt = -1;              // of the object's record in the batch's records, or -1
    int transliterated = 0;        // texts of the object given their ASCII forms
    std::string message;           // after Error and ReadError
};

struct Batch {
    std::string text; // the lines, each followed by the parser's padding
    std::vector<Unit> units;
    CPackedObjects objects; // the objects of the units parsed without a problem and not built
    std::vector<CBuiltObject> built;
    size_t count = 0;
    bool parsed = false;
};

// Each parser keeps its objects, its cache of the builder and its scratch across batches.
struct ParserRoom {
    CJsonObjectParser parser;
    CSwdeObject object; // each line's, before it is packed or built
    std::string problem;
    CRecordBuilder::Cache cache;
};

} // namespace

struct CJsonLinesPipeline::Impl {
    Impl(std::unique_ptr<CJsonLinesReader> reader_, size_t parsers_, Limits limits_)
        : reader(std::move(reader_)), limits(limits_), parsers(parsers_),
          ring(limits.batches > 0 ? limits.batches : 2 * parsers + 2) {
        for (Batch& batch : ring)
            batch.units.resize(std::max<size_t>(limits.batchLines, 1));
    }

    Batch& At(long long seq) { return ring[static_cast<size_t>(seq) % ring.size()]; }
    void Split();
    bool Fill(Batch& batch);
    void Parse();
    const CRecordBuilder* ClaimBatch(long long& seq);
    void ParseBatch(Batch& batch, const CRecordBuilder* used, ParserRoom& room);
    void Unclaim(Batch& batch, const CRecordBuilder* used);
    void Lend(const CRecordBuilder* lent);
    Batch* Take();
    void Release();
    void Stop();

    std::unique_ptr<CJsonLinesReader> reader;
    const Limits limits;
    const size_t parsers;
    std::vector<Batch> ring;

    std::mutex mutex;
    std::condition_variable splitterWakes, parserWakes, consumerWakes;
    long long filled = 0;   // batches the splitter has handed on
    long long claimed = 0;  // batches a parser has taken
    long long released = 0; // batches the consumer is done with
    size_t parsing = 0;     // batches claimed and not parsed yet
    int parsedWaiting = 0;  // batches parsed and not released
    size_t bytesInFlight = 0;
    bool stopping = false;
    const CRecordBuilder* builder = nullptr; // lent by the run
    int building = 0;                        // batches being built with it
    std::condition_variable builderFree;
    std::vector<std::thread> threads;

    // The consumer's side: the batch it reads and the line it gave last.
    Batch* current = nullptr;
    size_t next = 0;
    long line = 0;
    long long bytesRead = 0;
    bool finished = false;
    Status last = Status::End;
    bool sequential = false; // the threads could not be started: the reader is read in this thread
};

// Splits the stream into batches until it ends or fails; that last unit ends the last batch.
void CJsonLinesPipeline::Impl::Split() {
    for (long long seq = 0;; ++seq) {
        {
            std::unique_lock<std::mutex> lock(mutex);
            splitterWakes.wait(lock, [&] {
                bool slotFree = seq - released < static_cast<long long>(ring.size());
                return stopping || (slotFree && (bytesInFlight < limits.bytesInFlight || seq == released));
            });
            if (stopping)
                return;
        }
        Batch& batch = At(seq);
        bool ended = Fill(batch);
        {
            std::lock_guard<std::mutex> lock(mutex);
            bytesInFlight += batch.text.size();
            ++filled;
        }
        parserWakes.notify_one();
        if (ended)
            return;
    }
}

// True when the stream has ended or failed.
bool CJsonLinesPipeline::Impl::Fill(Batch& batch) {
    batch.text.clear();
    batch.count = 0;
    for (;;) {
        Unit& unit = batch.units[batch.count++];
        unit.offset = batch.text.size();
        LineKind kind = reader->NextLine(batch.text);
        unit.length = batch.text.size() - unit.offset;
        unit.line = reader->LineNumber();
        unit.bytesRead = reader->BytesRead();
        unit.message.clear();
        switch (kind) {
        case LineKind::Text:
            unit.status = Status::Object;
            batch.text.append(CJsonObjectParser::kPadding, '\0');
            break;
        case LineKind::TooLong:
            unit.status = Status::Error;
            unit.message = reader->MessageAt(unit.line, reader->ProblemOf(kind));
            break;
        case LineKind::Failed:
            unit.status = Status::ReadError;
            unit.message = reader->MessageAt(unit.line, reader->ProblemOf(kind));
            return true;
        case LineKind::End:
            unit.status = Status::End;
            return true;
        }
        if (batch.count == batch.units.size() || batch.text.size() >= limits.batchBytes)
            return false;
    }
}

// The builder is taken per batch: the run takes it back once no batch is built with it. The parsers build
// only while parsed batches wait for the consumer: while it waits for them, it builds faster itself. More
// than two waiting tell that it lags, more than one while a parser is idle (the parsers have time to
// spare). The batches being parsed do not count: when the parsers outrun the splitter, few batches are in
// flight however many parsed ones wait.
const CRecordBuilder* CJsonLinesPipeline::Impl::ClaimBatch(long long& seq) {
    std::unique_lock<std::mutex> lock(mutex);
    parserWakes.wait(lock, [&] { return stopping || claimed < filled; });
    if (stopping)
        return nullptr;
    // The consumer's own batch is among the parsed ones while it reads it.
    const bool idle = parsing + 1 < parsers;
    const bool behind = parsedWaiting > 2 || (idle && parsedWaiting > 1);
    seq = claimed++;
    ++parsing;
    const CRecordBuilder* used = behind ? builder : nullptr;
    building += used ? 1 : 0;
    return used;
}

void CJsonLinesPipeline::Impl::Unclaim(Batch& batch, const CRecordBuilder* used) {
    {
        std::lock_guard<std::mutex> lock(mutex);
        batch.parsed = true;
        ++parsedWaiting;
        --parsing;
        building -= used ? 1 : 0;
    }
    consumerWakes.notify_one();
    if (used)
        builderFree.notify_all();
}

void CJsonLinesPipeline::Impl::Parse() {
    ParserRoom room;
    room.parser.SetTransliterate(reader->Parser().Transliterates());
    for (;;) {
        long long seq = -1;
        const CRecordBuilder* used = ClaimBatch(seq);
        if (seq < 0)
            return;
        Batch& batch = At(seq);
        ParseBatch(batch, used, room);
        Unclaim(batch, used);
    }
}

void CJsonLinesPipeline::Impl::ParseBatch(Batch& batch, const CRecordBuilder* used, ParserRoom& room) {
    batch.objects.Clear();
    if (used && batch.built.size() < batch.count)
        batch.built.resize(batch.units.size());
    int built = 0;
    for (size_t i = 0; i < batch.count; ++i) {
        Unit& unit = batch.units[i];
        unit.builtAt = -1;
        if (unit.status != Status::Object)
            continue;
        std::string_view text(batch.text.data() + unit.offset, unit.length);
        if (room.parser.ParsePadded(text, room.object, room.problem)) {
            unit.transliterated = room.parser.Transliterated();
            if (used && used->Build(room.object, batch.built[static_cast<size_t>(built)], room.cache))
                unit.builtAt = built++;
            else
                unit.packedAt = batch.objects.Add(room.object);
        } else {
            unit.status = Status::Error;
            unit.message = reader->MessageAt(unit.line, room.problem);
        }
        // Several parsers may be parsing lines of millions of vertices at once; once packed or built, what
        // each took is given back.
        TrimSwdeObject(room.object, limits.kept);
        room.parser.Trim(limits.kept);
    }
}

void CJsonLinesPipeline::Impl::Lend(const CRecordBuilder* lent) {
    std::unique_lock<std::mutex> lock(mutex);
    builderFree.wait(lock, [&] { return building == 0; });
    builder = lent;
}

// Null when a stop signal came: a signal does not wake a waiting thread, so the wait looks at it now and
// then.
Batch* CJsonLinesPipeline::Impl::Take() {
    std::unique_lock<std::mutex> lock(mutex);
    while (!consumerWakes.wait_for(lock, std::chrono::milliseconds(100),
                                   [&] { return released < filled && At(released).parsed; })) {
        if (ToolStopSignal() != 0)
            return nullptr;
    }
    return &At(released);
}

// The splitter is woken for every slot freed: woken only once half the ring was free, it left the parsers
// without batches while the consumer waited for the oldest one. Notifying a busy splitter costs no call.
void CJsonLinesPipeline::Impl::Release() {
    Batch& batch = At(released);
    const size_t text = batch.text.size();
    // A batch that held a long line gives its memory back, so that every slot of the ring does not keep
    // one such line's worth for the rest of the run.
    if (batch.text.capacity() > limits.kept)
        std::string().swap(batch.text);
    batch.objects.Trim(limits.kept);
    for (size_t i = 0; i < batch.count && i < batch.built.size(); ++i) {
        if (batch.units[i].builtAt >= 0) {
            CBuiltObject& record = batch.built[static_cast<size_t>(batch.units[i].builtAt)];
            if (record.built.record.text.size() > limits.kept)
                record = CBuiltObject();
        }
    }
    {
        std::lock_guard<std::mutex> lock(mutex);
        batch.parsed = false;
        --parsedWaiting;
        bytesInFlight -= text;
        ++released;
    }
    splitterWakes.notify_one();
}

void CJsonLinesPipeline::Impl::Stop() {
    {
        std::lock_guard<std::mutex> lock(mutex);
        stopping = true;
    }
    splitterWakes.notify_all();
    parserWakes.notify_all();
    for (std::thread& thread : threads)
        thread.join();
}

// The splitter starts last, so that when a thread cannot be started nothing has been read yet and the
// reader serves the run in this thread.
CJsonLinesPipeline::CJsonLinesPipeline(std::unique_ptr<CJsonLinesReader> reader, int parsers, Limits limits)
    : impl(
          std::make_unique<Impl>(std::move(reader), parsers > 1 ? static_cast<size_t>(parsers) : 1, limits)) {
    try {
        // The threads leave the stop signals to the exporting thread, whose waits look at them.
        CSignalBlock block;
        for (int i = 0; i < std::max(parsers, 1); ++i)
            impl->threads.emplace_back([this] { impl->Parse(); });
        impl->threads.emplace_back([this] { impl->Split(); });
    } catch (const std::system_error&) {
        impl->Stop();
        impl->threads.clear();
        impl->sequential = true;
    }
}

CJsonLinesPipeline::~CJsonLinesPipeline() {
    impl->Stop();
}

CInputSource::Status CJsonLinesPipeline::Next(CSwdeObject& object) {
    Impl& p = *impl;
    built = nullptr;
    if (p.sequential) {
        Status status = p.reader->Next(object);
        message = p.reader->Message();
        transliterated = p.reader->Transliterated();
        return status;
    }
    if (p.finished)
        return p.last;
    for (;;) {
        if (!p.current) {
            p.current = p.Take();
            p.next = 0;
        }
        if (!p.current) {
            message = "interrupted by " + std::string(ToolSignalName(ToolStopSignal()));
            p.finished = true;
            p.last = Status::ReadError;
            return p.last;
        }
        if (p.next == p.current->count) {
            p.current = nullptr;
            p.Release();
            continue;
        }
        size_t index = p.next++;
        Unit& unit = p.current->units[index];
        p.line = unit.line;
        p.bytesRead = unit.bytesRead;
        if (unit.status == Status::Object && unit.builtAt >= 0) {
            built = &p.current->built[static_cast<size_t>(unit.builtAt)];
            transliterated = unit.transliterated;
            return Status::Object;
        }
        if (unit.status == Status::Object) {
            p.current->objects.Get(unit.packedAt, object);
            transliterated = unit.transliterated;
            return Status::Object;
        }
        message = unit.message;
        if (unit.status != Status::Error) {
            p.finished = true;
            p.last = unit.status;
        }
        return unit.status;
    }
}

std::string CJsonLinesPipeline::Where() const {
    return impl->reader->WhereAt(impl->sequential ? impl->reader->LineNumber() : impl->line);
}

std::string CJsonLinesPipeline::PositionKey() const {
    return std::to_string(impl->sequential ? impl->reader->LineNumber() : impl->line);
}

double CJsonLinesPipeline::Fraction() const {
    if (impl->sequential)
        return impl->reader->Fraction();
    return CJsonLinesReader::FractionOf(impl->bytesRead, impl->reader->Size());
}

void CJsonLinesPipeline::SetRecordBuilder(const CRecordBuilder* builder) {
    if (!impl->sequential)
        impl->Lend(builder);
}

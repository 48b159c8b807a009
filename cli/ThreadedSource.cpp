// The reading thread fills slot n once the run has released slot n - ring size; the run takes slot n once
// it is filled. One mutex guards the counters; a slot's contents belong to one thread at a time, handed on
// under that mutex.
#include "ThreadedSource.h"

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

/// One unit read and what the run may ask about it.
struct Unit {
    Status status = Status::End;
    std::string message;    // after Error and ReadError
    std::string where, key; // after Object and Error
    double fraction = -1;
    int transliterated = 0;
    std::vector<std::string> notes; // given while the unit was read
    CSwdeObject object;
};

struct Slot {
    std::vector<Unit> units;
    size_t count = 0;
    size_t bytes = 0; // of the objects of its units
};

} // namespace

struct CThreadedSource::Impl {
    Impl(std::unique_ptr<CInputSource> inner_, size_t batch, size_t slots, size_t bytes)
        : inner(std::move(inner_)), ring(slots > 0 ? slots : 1), budget(bytes),
          kept(std::max<size_t>(bytes / (ring.size() * batch + 1), 1u << 16)) {
        for (Slot& slot : ring)
            slot.units.resize(batch > 0 ? batch : 1);
    }

    Slot& At(long long seq) { return ring[static_cast<size_t>(seq) % ring.size()]; }
    void Read();
    bool Fill(Slot& slot);
    void Stop();

    std::unique_ptr<CInputSource> inner;
    std::vector<Slot> ring;
    const size_t budget;     // bytes of objects in flight
    const size_t kept;       // bytes a unit's object keeps between units
    Unit* filling = nullptr; // the reading thread's unit, which the inner source's notes join

    std::mutex mutex;
    std::condition_variable readerWakes, consumerWakes;
    long long filled = 0, released = 0;
    size_t bytesInFlight = 0;
    bool stopping = false;
    std::thread thread;

    // The run's side.
    Slot* current = nullptr;
    size_t next = 0;
    std::string where, key;
    double fraction = -1;
    bool finished = false;
    Status last = Status::End;
    bool sequential = false; // the thread could not be started: the inner source is read in this thread
};

void CThreadedSource::Impl::Read() {
    inner->AttachThread();
    for (long long seq = 0;; ++seq) {
        {
            std::unique_lock<std::mutex> lock(mutex);
            readerWakes.wait(lock, [&] {
                bool slotFree = seq - released < static_cast<long long>(ring.size());
                return stopping || (slotFree && (bytesInFlight < budget || seq == released));
            });
            if (stopping)
                break;
        }
        Slot& slot = At(seq);
        bool ended = Fill(slot);
        {
            std::lock_guard<std::mutex> lock(mutex);
            bytesInFlight += slot.bytes;
            ++filled;
        }
        consumerWakes.notify_one();
        if (ended)
            break;
    }
    inner->DetachThread();
}

// True when the source has ended or failed.
bool CThreadedSource::Impl::Fill(Slot& slot) {
    slot.count = 0;
    slot.bytes = 0;
    while (slot.count < slot.units.size() && slot.bytes < budget / ring.size()) {
        Unit& unit = slot.units[slot.count++];
        unit.notes.clear();
        // The object may hold the arrays of a big object the run handed back.
        TrimSwdeObject(unit.object, kept);
        filling = &unit;
        unit.status = inner->Next(unit.object);
        filling = nullptr;
        unit.fraction = inner->Fraction();
        unit.transliterated = inner->Transliterated();
        if (unit.status != Status::Object && unit.status != Status::End)
            unit.message = inner->Message();
        if (unit.status != Status::ReadError && unit.status != Status::End) {
            unit.where = inner->Where();
            unit.key = inner->PositionKey();
        }
        slot.bytes += SwdeObjectBytes(unit.object);
        if (unit.status == Status::End || unit.status == Status::ReadError)
            return true;
    }
    return false;
}

void CThreadedSource::Impl::Stop() {
    {
        std::lock_guard<std::mutex> lock(mutex);
        stopping = true;
    }
    readerWakes.notify_all();
    if (thread.joinable())
        thread.join();
}

CThreadedSource::CThreadedSource(std::unique_ptr<CInputSource> inner, size_t batch, size_t slots,
                                 size_t bytes)
    : impl(std::make_unique<Impl>(std::move(inner), batch, slots, bytes)) {
    impl->fraction = impl->inner->Fraction();
    impl->inner->SetNoteHandler([this](const std::string& text) {
        if (impl->filling)
            impl->filling->notes.push_back(text);
    });
    try {
        // The thread leaves the stop signals to the run's thread, whose waits look at them.
        CSignalBlock block;
        impl->thread = std::thread([this] { impl->Read(); });
    } catch (const std::system_error&) {
        impl->sequential = true;
        impl->inner->SetNoteHandler([this](const std::string& text) { Note(text); });
    }
}

CThreadedSource::~CThreadedSource() {
    impl->Stop();
    impl->inner->SetNoteHandler(nullptr);
}

CInputSource::Status CThreadedSource::Next(CSwdeObject& object) {
    Impl& p = *impl;
    if (p.sequential) {
        Status status = p.inner->Next(object);
        message = p.inner->Message();
        transliterated = p.inner->Transliterated();
        return status;
    }
    if (p.finished)
        return p.last;
    for (;;) {
        if (!p.current) {
            // A signal does not wake a waiting thread: the wait looks at it now and then.
            std::unique_lock<std::mutex> lock(p.mutex);
            while (!p.consumerWakes.wait_for(lock, std::chrono::milliseconds(100),
                                             [&] { return p.released < p.filled; })) {
                if (ToolStopSignal() != 0) {
                    message = "interrupted by " + std::string(ToolSignalName(ToolStopSignal()));
                    p.finished = true;
                    p.last = Status::ReadError;
                    return p.last;
                }
            }
            p.current = &p.At(p.released);
            p.next = 0;
        }
        if (p.next == p.current->count) {
            const size_t bytes = p.current->bytes;
            p.current = nullptr;
            {
                std::lock_guard<std::mutex> lock(p.mutex);
                p.bytesInFlight -= bytes;
                ++p.released;
            }
            p.readerWakes.notify_one();
            continue;
        }
        Unit& unit = p.current->units[p.next++];
        for (const std::string& note : unit.notes)
            Note(note);
        p.fraction = unit.fraction;
        transliterated = unit.transliterated;
        if (unit.status != Status::ReadError && unit.status != Status::End) {
            p.where.swap(unit.where);
            p.key.swap(unit.key);
        }
        if (unit.status == Status::Object || unit.status == Status::Rejected)
            HandOverSwdeObject(unit.object, object);
        if (unit.status != Status::Object && unit.status != Status::End)
            message.swap(unit.message);
        if (unit.status == Status::End || unit.status == Status::ReadError) {
            p.finished = true;
            p.last = unit.status;
        }
        return unit.status;
    }
}

std::string CThreadedSource::Where() const {
    return impl->sequential ? impl->inner->Where() : impl->where;
}

std::string CThreadedSource::PositionKey() const {
    return impl->sequential ? impl->inner->PositionKey() : impl->key;
}

const char* CThreadedSource::UnitName() const {
    return impl->inner->UnitName();
}

double CThreadedSource::Fraction() const {
    return impl->sequential ? impl->inner->Fraction() : impl->fraction;
}

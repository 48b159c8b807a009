// CSwdeBlockWriter: a thread of the sink's own that writes its full blocks while the exporter's thread
// fills the next one. The file system's part of a write (finding and clearing the file's pages) then
// leaves the exporter's thread, which has the records to store meanwhile.
#pragma once

#include "sink/LayerSink.h"

#include <condition_variable>
#include <cstddef>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

namespace swde20 {

class CSwdeBlockWriter {
public:
    /// Starts the thread, which has the signal mask of the caller's.
    CSwdeBlockWriter();
    /// Waits for the block in flight.
    ~CSwdeBlockWriter();
    CSwdeBlockWriter(const CSwdeBlockWriter&) = delete;
    CSwdeBlockWriter& operator=(const CSwdeBlockWriter&) = delete;

    /// Hands the first `size` bytes of `block` to the thread, to be written to `stream`, and gives
    /// `block` the buffer written before, of the same size at least. Waits while a block is in flight;
    /// false, with nothing handed over and errno that of the failure, when a write failed since the last
    /// Wait.
    bool Submit(FILE* stream, std::vector<char>& block, size_t size);
    /// Waits until the block in flight is written; false, with errno that of the failure, when a write
    /// failed since the last Wait.
    bool Wait();

private:
    void Run();
    bool WaitLocked(std::unique_lock<std::mutex>& lock);

    std::mutex mutex;
    std::condition_variable wakes, written;
    std::vector<char> buffer; // the block in flight, then the free one
    FILE* stream = nullptr;
    size_t size = 0;
    bool busy = false;
    bool failed = false;
    int reason = 0; // errno of the failed write
    bool stopping = false;
    std::thread thread; // last: it starts with the members above made
};

} // namespace swde20

// The sink's write thread.
#include "sink/CSwdeBlockWriter.h"

#include "swde20/CSwdeFileIO.h"

#include <cerrno>
#include <system_error>

namespace swde20 {

CSwdeBlockWriter::~CSwdeBlockWriter() {
    {
        std::lock_guard<std::mutex> lock(mutex);
        stopping = true;
    }
    wakes.notify_one();
    if (thread.joinable())
        thread.join();
}

bool CSwdeBlockWriter::WaitLocked(std::unique_lock<std::mutex>& lock) {
    written.wait(lock, [&] { return !busy; });
    if (!failed)
        return true;
    // The caller tells the system's reason as it would after a write of its own.
    errno = reason;
    failed = false;
    return false;
}

bool CSwdeBlockWriter::Wait() {
    std::unique_lock<std::mutex> lock(mutex);
    return WaitLocked(lock);
}

bool CSwdeBlockWriter::Submit(FILE* stream_, std::vector<char>& block, size_t size_) {
    {
        std::unique_lock<std::mutex> lock(mutex);
        if (!WaitLocked(lock))
            return false;
        const size_t room = block.size();
        buffer.swap(block);
        if (block.size() < room)
            block.resize(room);
        stream = stream_;
        size = size_;
        busy = true;
        if (!thread.joinable()) {
            // Without a thread the block is written here, as the sink writes without one.
            busy = false;
            failed = !CSwdeFileIO::WriteBytes(stream, buffer.data(), size);
            reason = errno;
        }
    }
    wakes.notify_one();
    return true;
}

// A thread that cannot be started leaves the writes to the caller's thread.
CSwdeBlockWriter::CSwdeBlockWriter() {
    try {
        thread = std::thread([this] { Run(); });
    } catch (const std::system_error&) {
    }
}

void CSwdeBlockWriter::Run() {
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
        wakes.wait(lock, [&] { return busy || stopping; });
        if (!busy)
            return;
        // The block is this thread's until it is marked written.
        lock.unlock();
        const bool ok = CSwdeFileIO::WriteBytes(stream, buffer.data(), size);
        const int why = errno;
        lock.lock();
        if (!ok && !failed)
            reason = why;
        failed = failed || !ok;
        busy = false;
        written.notify_one();
    }
}

} // namespace swde20

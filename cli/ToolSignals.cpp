// The handlers touch nothing but what a signal handler may: flags of type sig_atomic_t, lock-free
// atomics, unlink, write, alarm and _exit. The registered paths are fixed buffers, each published by its
// flag only once it is written.
//
// On Windows, Ctrl+C and Ctrl+Break at the console count as SIGINT, and closing the console, a logoff or
// a shutdown as SIGTERM. Windows calls the handler in a thread of its own, which waits out the grace
// period itself; there is no SIGHUP, SIGPIPE or SIGXFSZ there, and no mask to block them with.
#include "ToolSignals.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#if defined(_WIN32)
#include <io.h>
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace {

constexpr int kSlots = 8;
constexpr size_t kPathBytes = 4096;

struct Slot {
    std::atomic<bool> used{false};
    char path[kPathBytes];
};
Slot slots[kSlots];
static_assert(std::atomic<bool>::is_always_lock_free, "read by a signal handler");

volatile sig_atomic_t stopSignal = 0;

#if defined(_WIN32)
void WriteText(const char* text) {
    (void)::_write(2, text, static_cast<unsigned>(std::strlen(text)));
}
#else
const int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

void WriteText(const char* text) {
    size_t length = std::strlen(text);
    while (length > 0) {
        ssize_t n = ::write(2, text, length);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        text += n;
        length -= static_cast<size_t>(n);
    }
}
#endif

// Ends the process at once: what the run was doing is not finished, so nothing but the files registered
// is touched, and the exit skips every destructor and atexit handler.
[[noreturn]] void EndAtOnce(int signal, const char* why) {
    for (Slot& slot : slots) {
        if (slot.used.load(std::memory_order_acquire))
#if defined(_WIN32)
            (void)std::remove(slot.path);
#else
            (void)::unlink(slot.path); // remove() is not async-signal-safe
#endif
    }
    WriteText("swde-export: interrupted by ");
    WriteText(ToolSignalName(signal));
    WriteText(why);
    WriteText("; ended at once, temporary files removed; no SWDE file written\n");
    ::_exit(ToolSignalStatus(signal));
}

#if defined(_WIN32)
BOOL WINAPI OnConsoleEvent(DWORD event) {
    const int signal = event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT ? SIGINT : SIGTERM;
    if (stopSignal != 0)
        EndAtOnce(signal, " a second time");
    stopSignal = signal;
    ::Sleep(kToolSignalGrace * 1000);
    EndAtOnce(signal, ", and the run did not stop in time");
}
#else
extern "C" void OnStopSignal(int signal) {
    if (stopSignal != 0)
        EndAtOnce(signal, " a second time");
    stopSignal = signal;
    (void)::alarm(kToolSignalGrace);
}

extern "C" void OnGraceOver(int) {
    EndAtOnce(stopSignal != 0 ? static_cast<int>(stopSignal) : SIGTERM, ", and the run did not stop in time");
}

void Install(int signal, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    for (int stop : kStopSignals)
        sigaddset(&action.sa_mask, stop);
    sigaddset(&action.sa_mask, SIGALRM);
    // No SA_RESTART: a read that waits for input returns, so the run sees the signal.
    action.sa_flags = 0;
    (void)::sigaction(signal, &action, nullptr);
}
#endif

} // namespace

void ToolCatchSignals() {
#if defined(_WIN32)
    (void)::SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
#else
    for (int signal : kStopSignals)
        Install(signal, OnStopSignal);
    Install(SIGALRM, OnGraceOver);
    ::signal(SIGPIPE, SIG_IGN);
    ::signal(SIGXFSZ, SIG_IGN);
#endif
}

int ToolStopSignal() {
    return stopSignal;
}

const char* ToolSignalName(int signal) {
    switch (signal) {
    case SIGINT:
        return "SIGINT";
    case SIGTERM:
        return "SIGTERM";
#if defined(SIGHUP)
    case SIGHUP:
        return "SIGHUP";
#endif
    default:
        return "a signal";
    }
}

int ToolSignalStatus(int signal) {
    return 128 + signal;
}

int ToolRemoveOnSignal(const std::string& path) {
    if (path.empty() || path.size() >= kPathBytes)
        return -1;
    for (int i = 0; i < kSlots; ++i) {
        if (slots[i].used.load(std::memory_order_relaxed))
            continue;
        std::memcpy(slots[i].path, path.c_str(), path.size() + 1);
        slots[i].used.store(true, std::memory_order_release);
        return i;
    }
    return -1;
}

void ToolForgetOnSignal(int slot) {
    if (slot >= 0 && slot < kSlots)
        slots[slot].used.store(false, std::memory_order_release);
}

#if defined(_WIN32)
CSignalBlock::CSignalBlock() = default;

CSignalBlock::~CSignalBlock() = default;
#else
CSignalBlock::CSignalBlock() {
    sigset_t block;
    sigemptyset(&block);
    for (int signal : kStopSignals)
        sigaddset(&block, signal);
    sigaddset(&block, SIGALRM);
    (void)::pthread_sigmask(SIG_BLOCK, &block, &saved);
}

CSignalBlock::~CSignalBlock() {
    (void)::pthread_sigmask(SIG_SETMASK, &saved, nullptr);
}
#endif

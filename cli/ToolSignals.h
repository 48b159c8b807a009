// The signals that end a run early (SIGINT, SIGTERM, SIGHUP). The first one only asks the run to stop:
// it is noted here, the run looks at it between its steps and ends in order, removing its temporary
// files and saying so in the report. A second one, or a run that has not ended within a grace period
// (a source that never answers), ends the process at once from the handler, which removes the files
// registered here first.
#pragma once

#include <signal.h>
#include <string>

/// Seconds the run has to end in order after the first signal.
constexpr unsigned kToolSignalGrace = 5;

/// Installs the handlers of the stop signals, and ignores SIGPIPE and SIGXFSZ, so that a reader that
/// went away or a file size limit fails a write (which the run reports) instead of killing the process.
void ToolCatchSignals();

/// The signal that asked the run to stop, or 0.
int ToolStopSignal();
/// "SIGINT", "SIGTERM" or "SIGHUP".
const char* ToolSignalName(int signal);
/// The exit status of a run ended by `signal`: 128 plus its number (130 for SIGINT, 143 for SIGTERM).
int ToolSignalStatus(int signal);

/// Registers a file to be removed should a signal end the process at once. Returns its slot, or -1 when
/// every slot is taken or the path is too long. Register a file while the stop signals are blocked
/// (CSignalBlock) from just before its creation, so that no signal falls between the two.
int ToolRemoveOnSignal(const std::string& path);
/// The file of `slot` is gone or kept on purpose: a signal leaves it alone. -1 is ignored.
void ToolForgetOnSignal(int slot);

/// Blocks the stop signals in the calling thread while it lives. Threads started meanwhile inherit the
/// block, so a signal reaches the thread that waits for them, whose blocking calls it interrupts.
class CSignalBlock {
public:
    CSignalBlock();
    ~CSignalBlock();
    CSignalBlock(const CSignalBlock&) = delete;
    CSignalBlock& operator=(const CSignalBlock&) = delete;

#if !defined(_WIN32)
private:
    sigset_t saved; // the thread's previous mask
#endif
};

// Runs the built swde-export as a process for the end-to-end tests: in a directory of its own, with a
// controlled environment, standard input from a text (or closed, or unreadable) and both outputs captured.
#pragma once

#include <string>
#include <vector>

namespace swdetest {

struct ToolResult {
    int status = -1; ///< the exit status, or -1 when the process did not exit normally
    int signal = 0;  ///< the signal that ended the process, when one did
    long peakRssKb = 0;
    std::string out;
    std::string err;
};

/// Runs the tool with `args` in `cwd`. SOURCE_DATE_EPOCH is removed from the environment unless `env`
/// sets it ("NAME=VALUE" entries are added).
ToolResult RunTool(const std::string& cwd, const std::vector<std::string>& args,
                   const std::string& input = "", const std::vector<std::string>& env = {});

/// A run set up beyond what RunTool takes.
struct ToolLaunch {
    enum class Stdin {
        Text,      ///< standard input reads `input`
        Closed,    ///< standard input is closed
        WriteOnly, ///< standard input is a file opened only for writing
        Directory, ///< standard input is a directory
    };
    std::string cwd;
    std::vector<std::string> args;
    std::string input;
    Stdin stdinMode = Stdin::Text;
    std::vector<std::string> env;
    long fileSizeLimit = -1;   ///< RLIMIT_FSIZE in bytes; -1: none
    bool stderrClosed = false; ///< standard error closed instead of captured
};
ToolResult RunTool(const ToolLaunch& launch);

/// A run whose standard input stays open until Finish: lets a test look at the files of a run in
/// progress, which waits for its input.
class ToolRunning {
public:
    ToolRunning(const std::string& cwd, const std::vector<std::string>& args,
                const std::vector<std::string>& env = {});
    ~ToolRunning();
    ToolRunning(const ToolRunning&) = delete;
    ToolRunning& operator=(const ToolRunning&) = delete;

    /// Waits (up to 30 s) until `path` exists; false when it never appeared.
    bool WaitForFile(const std::string& path);
    /// Waits (up to 30 s) until a file whose name starts with `prefix` exists in `dir`.
    bool WaitForFileStartingWith(const std::string& dir, const std::string& prefix);
    /// Writes `input` to the run's standard input, which stays open.
    void Write(const std::string& input);
    /// Closes the run's standard input.
    void CloseInput();
    /// True while the run has not ended.
    bool Running() const;
    /// Sends `signal` to the run.
    void Signal(int signal);
    /// Writes `input`, closes standard input and waits for the exit.
    ToolResult Finish(const std::string& input);
    /// Waits for the exit, standard input left open until then.
    ToolResult Wait();

private:
#if defined(_WIN32)
    void* process = nullptr; // its HANDLE
#else
    int pid = -1;
#endif
    int stdinFd = -1;
    std::string outPath, errPath;
};

} // namespace swdetest

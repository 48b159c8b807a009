// Runs the built swde-export as a process for the end-to-end tests: in a directory of its own, with a
// controlled environment, standard input from a text and both outputs captured.
#pragma once

#include <string>
#include <vector>

namespace swdetest {

struct ToolResult {
    int status = -1; ///< the exit status, or -1 when the process did not exit normally
    std::string out;
    std::string err;
};

/// Runs the tool with `args` in `cwd`. SOURCE_DATE_EPOCH is removed from the environment unless `env`
/// sets it ("NAME=VALUE" entries are added).
ToolResult RunTool(const std::string& cwd, const std::vector<std::string>& args,
                   const std::string& input = "", const std::vector<std::string>& env = {});

/// A run whose standard input stays open until Finish: lets a test look at the files of a run in
/// progress, which waits for its input.
class ToolRunning {
public:
    ToolRunning(const std::string& cwd, const std::vector<std::string>& args);
    ~ToolRunning();
    ToolRunning(const ToolRunning&) = delete;
    ToolRunning& operator=(const ToolRunning&) = delete;

    /// Waits (up to 30 s) until `path` exists; false when it never appeared.
    bool WaitForFile(const std::string& path);
    /// Writes `input`, closes standard input and waits for the exit.
    ToolResult Finish(const std::string& input);

private:
    int pid = -1;
    int stdinFd = -1;
    std::string outPath, errPath;
};

} // namespace swdetest

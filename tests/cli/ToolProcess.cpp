// Process runs of swde-export: fork and exec with the outputs in files, so that no pipe can fill up.
#include "ToolProcess.h"

#include "TestSupport.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace swdetest {
namespace {

std::vector<std::string> Environment(const std::vector<std::string>& extra) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        if (std::strncmp(*e, "SOURCE_DATE_EPOCH=", 18) != 0)
            env.emplace_back(*e);
    }
    env.insert(env.end(), extra.begin(), extra.end());
    return env;
}

std::vector<char*> Pointers(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (std::string& t : texts)
        pointers.push_back(&t[0]);
    pointers.push_back(nullptr);
    return pointers;
}

// In the child: standard input from `stdinFd`, outputs to the two files, then the tool.
[[noreturn]] void Exec(const std::string& cwd, const std::vector<std::string>& args, int stdinFd,
                       const std::string& outPath, const std::string& errPath,
                       const std::vector<std::string>& env) {
    std::vector<std::string> argv = {SWDE_EXPORT_TOOL};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<std::string> envp = Environment(env);
    int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0 || err < 0 || ::dup2(stdinFd, 0) < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0 ||
        ::chdir(cwd.c_str()) != 0)
        ::_exit(127);
    ::execve(argv[0].c_str(), Pointers(argv).data(), Pointers(envp).data());
    ::_exit(127);
}

int Wait(int pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string CaptureDir() {
    static ScratchDir dir;
    return dir.Path();
}

std::string CapturePath(const char* kind) {
    static int counter = 0;
    return CaptureDir() + kind + std::to_string(::getpid()) + "_" + std::to_string(counter++);
}

} // namespace

ToolResult RunTool(const std::string& cwd, const std::vector<std::string>& args, const std::string& input,
                   const std::vector<std::string>& env) {
    std::string inPath = CapturePath("in"), outPath = CapturePath("out"), errPath = CapturePath("err");
    WriteFile(inPath, input);
    int inFd = ::open(inPath.c_str(), O_RDONLY);
    int pid = ::fork();
    if (pid == 0)
        Exec(cwd, args, inFd, outPath, errPath, env);
    ::close(inFd);
    ToolResult result;
    result.status = pid < 0 ? -1 : Wait(pid);
    result.out = ReadFile(outPath);
    result.err = ReadFile(errPath);
    return result;
}

ToolRunning::ToolRunning(const std::string& cwd, const std::vector<std::string>& args)
    : outPath(CapturePath("out")), errPath(CapturePath("err")) {
    // A tool that ends before reading its input must not take the test down with it.
    std::signal(SIGPIPE, SIG_IGN);
    int fds[2];
    if (::pipe(fds) != 0)
        return;
    pid = ::fork();
    if (pid == 0) {
        ::close(fds[1]);
        Exec(cwd, args, fds[0], outPath, errPath, {});
    }
    ::close(fds[0]);
    stdinFd = fds[1];
}

ToolRunning::~ToolRunning() {
    if (stdinFd >= 0)
        ::close(stdinFd);
    if (pid > 0)
        (void)Wait(pid);
}

bool ToolRunning::WaitForFile(const std::string& path) {
    for (int i = 0; i < 3000; ++i) {
        if (FileExists(path))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

ToolResult ToolRunning::Finish(const std::string& input) {
    ToolResult result;
    size_t done = 0;
    while (done < input.size()) {
        ssize_t n = ::write(stdinFd, input.data() + done, input.size() - done);
        if (n <= 0)
            break;
        done += static_cast<size_t>(n);
    }
    ::close(stdinFd);
    stdinFd = -1;
    result.status = pid > 0 ? Wait(pid) : -1;
    pid = -1;
    result.out = ReadFile(outPath);
    result.err = ReadFile(errPath);
    return result;
}

} // namespace swdetest

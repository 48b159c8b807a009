// Process runs of swde-export: fork and exec with the outputs in files, so that no pipe can fill up.
#include "ToolProcess.h"

#include "TestSupport.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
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

// In the child: standard input from `stdinFd` (closed when negative), outputs to the two files, the
// limit, then the tool.
[[noreturn]] void Exec(const std::string& cwd, const std::vector<std::string>& args, int stdinFd,
                       const std::string& outPath, const std::string& errPath,
                       const std::vector<std::string>& env, long fileSizeLimit = -1,
                       bool stderrClosed = false) {
    std::vector<std::string> argv = {SWDE_EXPORT_TOOL};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<std::string> envp = Environment(env);
    int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0 || err < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0 || ::chdir(cwd.c_str()) != 0)
        ::_exit(127);
    if (stdinFd >= 0 ? ::dup2(stdinFd, 0) < 0 : ::close(0) != 0)
        ::_exit(127);
    if (stdinFd > 2)
        ::close(stdinFd);
    if (stderrClosed)
        ::close(2);
    if (fileSizeLimit >= 0) {
        struct rlimit limit {};
        limit.rlim_cur = limit.rlim_max = static_cast<rlim_t>(fileSizeLimit);
        (void)::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ::execve(argv[0].c_str(), Pointers(argv).data(), Pointers(envp).data());
    ::_exit(127);
}

void WaitFor(int pid, ToolResult& result) {
    int status = 0;
    struct rusage usage {};
    while (::wait4(pid, &status, 0, &usage) < 0) {
    }
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    result.peakRssKb = usage.ru_maxrss;
}

std::string CaptureDir() {
    static ScratchDir dir;
    return dir.Path();
}

std::string CapturePath(const char* kind) {
    static int counter = 0;
    return CaptureDir() + kind + std::to_string(::getpid()) + "_" + std::to_string(counter++);
}

// The descriptor the child's standard input is made from; -1 for a closed one.
int StdinFor(const ToolLaunch& launch) {
    switch (launch.stdinMode) {
    case ToolLaunch::Stdin::Closed:
        return -1;
    case ToolLaunch::Stdin::WriteOnly:
        return ::open(CapturePath("wo").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    case ToolLaunch::Stdin::Directory:
        return ::open(CaptureDir().c_str(), O_RDONLY | O_DIRECTORY);
    default: {
        std::string inPath = CapturePath("in");
        WriteFile(inPath, launch.input);
        return ::open(inPath.c_str(), O_RDONLY);
    }
    }
}

} // namespace

ToolResult RunTool(const ToolLaunch& launch) {
    std::string outPath = CapturePath("out"), errPath = CapturePath("err");
    int inFd = StdinFor(launch);
    int pid = ::fork();
    if (pid == 0)
        Exec(launch.cwd, launch.args, inFd, outPath, errPath, launch.env, launch.fileSizeLimit,
             launch.stderrClosed);
    if (inFd >= 0)
        ::close(inFd);
    ToolResult result;
    if (pid > 0)
        WaitFor(pid, result);
    result.out = ReadFile(outPath);
    result.err = ReadFile(errPath);
    return result;
}

ToolResult RunTool(const std::string& cwd, const std::vector<std::string>& args, const std::string& input,
                   const std::vector<std::string>& env) {
    ToolLaunch launch;
    launch.cwd = cwd;
    launch.args = args;
    launch.input = input;
    launch.env = env;
    return RunTool(launch);
}

ToolRunning::ToolRunning(const std::string& cwd, const std::vector<std::string>& args,
                         const std::vector<std::string>& env)
    : outPath(CapturePath("out")), errPath(CapturePath("err")) {
    // A tool that ends before reading its input must not take the test down with it.
    std::signal(SIGPIPE, SIG_IGN);
    int fds[2];
    if (::pipe(fds) != 0)
        return;
    pid = ::fork();
    if (pid == 0) {
        ::close(fds[1]);
        Exec(cwd, args, fds[0], outPath, errPath, env);
    }
    ::close(fds[0]);
    stdinFd = fds[1];
}

ToolRunning::~ToolRunning() {
    if (stdinFd >= 0)
        ::close(stdinFd);
    if (pid > 0) {
        ToolResult ignored;
        WaitFor(pid, ignored);
    }
}

bool ToolRunning::WaitForFile(const std::string& path) {
    for (int i = 0; i < 3000; ++i) {
        if (FileExists(path))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

bool ToolRunning::WaitForFileStartingWith(const std::string& dir, const std::string& prefix) {
    for (int i = 0; i < 3000; ++i) {
        if (DIR* d = ::opendir(dir.c_str())) {
            bool found = false;
            while (const dirent* entry = ::readdir(d))
                found = found || std::strncmp(entry->d_name, prefix.c_str(), prefix.size()) == 0;
            ::closedir(d);
            if (found)
                return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

void ToolRunning::Write(const std::string& input) {
    size_t done = 0;
    while (done < input.size() && stdinFd >= 0) {
        ssize_t n = ::write(stdinFd, input.data() + done, input.size() - done);
        if (n <= 0)
            break;
        done += static_cast<size_t>(n);
    }
}

void ToolRunning::CloseInput() {
    if (stdinFd >= 0)
        ::close(stdinFd);
    stdinFd = -1;
}

bool ToolRunning::Running() const {
    siginfo_t info{};
    // Looks without reaping, so that Wait still gets the status.
    return pid > 0 && ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           info.si_pid == 0;
}

void ToolRunning::Signal(int signal) {
    if (pid > 0)
        ::kill(pid, signal);
}

ToolResult ToolRunning::Wait() {
    ToolResult result;
    if (pid > 0)
        WaitFor(pid, result);
    pid = -1;
    if (stdinFd >= 0)
        ::close(stdinFd);
    stdinFd = -1;
    result.out = ReadFile(outPath);
    result.err = ReadFile(errPath);
    return result;
}

ToolResult ToolRunning::Finish(const std::string& input) {
    Write(input);
    CloseInput();
    return Wait();
}

} // namespace swdetest

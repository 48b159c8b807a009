// Process runs of swde-export, with the outputs in files so that no pipe can fill up: fork and exec on
// POSIX, CreateProcessW on Windows.
#include "ToolProcess.h"

#include "TestSupport.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <io.h>
#include <windows.h>

#include <psapi.h> // after windows.h, whose types it uses
#else
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// POSIX leaves the declaration of this variable to the program.
extern char** environ;
#endif

namespace swdetest {
namespace {

#if defined(_WIN32)
std::wstring Wide(const std::string& utf8) {
    // MultiByteToWideChar treats a length of 0 as an error, so the empty text is answered here.
    if (utf8.empty())
        return std::wstring();
    // The first call only measures. As the length is passed explicitly, no terminator is counted
    // or written.
    int size = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(size), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), &wide[0], size);
    return wide;
}

// One argument of a command line, quoted so that the C runtime's parsing gives it back unchanged.
void AppendQuoted(std::wstring& line, const std::wstring& arg) {
    // Backslashes need no care here, as they are special only in front of a quote. An empty
    // argument must go on to the quoting, or it would vanish from the command line.
    if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
        line += arg;
        return;
    }
    line += L'"';
    for (size_t i = 0;; ++i) {
        size_t backslashes = 0;
        for (; i < arg.size() && arg[i] == L'\\'; ++i)
            ++backslashes;
        if (i == arg.size()) {
            line.append(backslashes * 2, L'\\');
            break;
        }
        // Before a quote the backslashes are doubled and one more escapes the quote itself: one
        // backslash and a quote become three backslashes and a quote. Before other characters they
        // stand as they are.
        line.append(arg[i] == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        line += arg[i];
    }
    line += L'"';
}

bool NameIn(const wchar_t* entry, const std::vector<std::wstring>& entries) {
    // The search starts at the second character because Windows keeps entries whose name begins
    // with '=', such as the current directories of drives. The entry must therefore not be empty.
    // The length takes in the '=', so PATH does not match PATHEXT, and case does not count.
    const wchar_t* end = std::wcschr(entry + 1, L'=');
    const size_t length = end ? static_cast<size_t>(end - entry) + 1 : std::wcslen(entry);
    for (const std::wstring& e : entries) {
        if (e.size() >= length && ::_wcsnicmp(e.c_str(), entry, length) == 0)
            return true;
    }
    return false;
}

// The process's environment without SOURCE_DATE_EPOCH and with `extra` in place of what it sets.
std::wstring EnvironmentBlock(const std::vector<std::string>& extra) {
    // The first element only names a variable to leave out. The loop that appends the new entries
    // starts at 1 and so passes over it, but an entry for it in `extra` is still added.
    std::vector<std::wstring> replaced = {L"SOURCE_DATE_EPOCH="};
    for (const std::string& e : extra)
        replaced.push_back(Wide(e));
    std::wstring block;
    wchar_t* all = ::GetEnvironmentStringsW();
    // The block is a row of zero-terminated strings closed by an empty one, which ends the loop.
    for (const wchar_t* e = all; e && *e; e += std::wcslen(e) + 1) {
        if (!NameIn(e, replaced))
            block.append(e).push_back(L'\0');
    }
    ::FreeEnvironmentStringsW(all);
    for (size_t i = 1; i < replaced.size(); ++i)
        block.append(replaced[i]).push_back(L'\0');
    // The empty string that closes the block.
    block.push_back(L'\0');
    return block;
}

HANDLE Inheritable(const std::string& path, DWORD access, DWORD creation,
                   DWORD flags = FILE_ATTRIBUTE_NORMAL) {
    // TRUE makes the handle inheritable, without which the child could not use it as a standard
    // stream. Sharing everything lets other handles to the file be opened while the child still
    // has it.
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    return ::CreateFileW(Wide(path).c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         &inherit, creation, flags, nullptr);
}

// Starts the tool with standard input `in` (none for INVALID_HANDLE_VALUE); its process, or null.
HANDLE Start(const std::string& cwd, const std::vector<std::string>& args, HANDLE in,
             const std::string& outPath, const std::string& errPath, const std::vector<std::string>& env,
             bool stderrClosed = false) {
    std::wstring line;
    AppendQuoted(line, Wide(SWDE_EXPORT_TOOL));
    for (const std::string& arg : args) {
        line += L' ';
        AppendQuoted(line, Wide(arg));
    }
    // The files are created even if the tool gets no standard error, so there is an empty one to
    // read afterwards. The parent closes its own handles once the start was tried; the child has
    // inherited its own.
    HANDLE out = Inheritable(outPath, GENERIC_WRITE, CREATE_ALWAYS);
    HANDLE err = Inheritable(errPath, GENERIC_WRITE, CREATE_ALWAYS);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in;
    startup.hStdOutput = out;
    startup.hStdError = stderrClosed ? INVALID_HANDLE_VALUE : err;
    std::wstring block = EnvironmentBlock(env), dir = Wide(cwd);
    PROCESS_INFORMATION process{};
    // CreateProcessW may write into the command line, hence the modifiable buffer. With no
    // application name given, the program is the first quoted part of that line. The flag tells
    // that the environment block is in wide characters.
    BOOL started = ::CreateProcessW(nullptr, &line[0], nullptr, nullptr, TRUE, CREATE_UNICODE_ENVIRONMENT,
                                    &block[0], dir.c_str(), &startup, &process);
    ::CloseHandle(out);
    ::CloseHandle(err);
    if (!started)
        return nullptr;
    ::CloseHandle(process.hThread);
    // The caller now owns the handle; WaitFor closes it.
    return process.hProcess;
}

// Closes the handle at the end, so it can be called once per process. The exit code and the memory
// peak can still be asked for after the process has ended, as long as the handle is open.
void WaitFor(HANDLE process, ToolResult& result) {
    ::WaitForSingleObject(process, INFINITE);
    DWORD code = 0;
    result.status = ::GetExitCodeProcess(process, &code) ? static_cast<int>(code) : -1;
    PROCESS_MEMORY_COUNTERS memory{};
    if (::GetProcessMemoryInfo(process, &memory, sizeof memory))
        result.peakRssKb = static_cast<long>(memory.PeakWorkingSetSize / 1024);
    ::CloseHandle(process);
}
#else
std::vector<std::string> Environment(const std::vector<std::string>& extra) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        if (std::strncmp(*e, "SOURCE_DATE_EPOCH=", 18) != 0)
            env.emplace_back(*e);
    }
    env.insert(env.end(), extra.begin(), extra.end());
    return env;
}

// The pointers lead into the strings themselves, so `texts` must outlive them and stay unchanged.
// The null at the end is how execve finds the end of the list.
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
    // Opened before the change of directory, so that a relative path would still be taken from the
    // test's own directory.
    int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // _exit skips the exit handlers and the output buffers that the child has copied from the test
    // process. A failed setup is seen by the parent as status 127, and so is a tool that cannot be
    // started.
    if (out < 0 || err < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0 || ::chdir(cwd.c_str()) != 0)
        ::_exit(127);
    if (stdinFd >= 0 ? ::dup2(stdinFd, 0) < 0 : ::close(0) != 0)
        ::_exit(127);
    // Its copy is at 0 by now, so the original is not passed on to the tool. A descriptor that
    // already was 0 must stay open.
    if (stdinFd > 2)
        ::close(stdinFd);
    // Closed last, after the capture file was created, so the file exists but stays empty.
    if (stderrClosed)
        ::close(2);
    if (fileSizeLimit >= 0) {
        struct rlimit limit {};
        // With the hard limit set as well, a tool without privileges cannot raise it again. The
        // limit outlives the exec and holds for every file the tool writes, the captured outputs
        // included.
        limit.rlim_cur = limit.rlim_max = static_cast<rlim_t>(fileSizeLimit);
        (void)::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ::execve(argv[0].c_str(), Pointers(argv).data(), Pointers(envp).data());
    ::_exit(127);
}

void WaitFor(int pid, ToolResult& result) {
    int status = 0;
    struct rusage usage {};
    // A wait interrupted by a signal is simply repeated. `pid` must be a child that was not waited
    // for yet, as the loop ends only when wait4 succeeds.
    while (::wait4(pid, &status, 0, &usage) < 0) {
    }
    // A tool killed by a signal has status -1 and the signal's number; one that exited has its
    // exit code and signal 0.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    result.peakRssKb = usage.ru_maxrss;
}

#endif

std::string CaptureDir() {
    // Made on first use and kept until the test process ends, so all runs share one directory.
    static ScratchDir dir;
    return dir.Path();
}

std::string CapturePath(const char* kind) {
    // One counter serves all kinds: a first run with input gets out_0, err_1 and in_2, and no
    // later run meets its files.
    static int counter = 0;
    return CaptureDir() + kind + "_" + std::to_string(counter++);
}

#if defined(_WIN32)
// The handle the child's standard input is made from; INVALID_HANDLE_VALUE for a closed one.
HANDLE StdinFor(const ToolLaunch& launch) {
    switch (launch.stdinMode) {
    case ToolLaunch::Stdin::Closed:
        return INVALID_HANDLE_VALUE;
    case ToolLaunch::Stdin::WriteOnly:
        return Inheritable(CapturePath("wo"), GENERIC_WRITE, CREATE_ALWAYS);
    case ToolLaunch::Stdin::Directory:
        // CreateFileW opens a directory only with this flag.
        return Inheritable(CaptureDir(), GENERIC_READ, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS);
    default: {
        // The whole input is in the file before the tool starts, so the test never has to feed it
        // while the tool runs.
        std::string inPath = CapturePath("in");
        WriteFile(inPath, launch.input);
        return Inheritable(inPath, GENERIC_READ, OPEN_EXISTING);
    }
    }
}
#else
// The descriptor the child's standard input is made from; -1 for a closed one.
int StdinFor(const ToolLaunch& launch) {
    switch (launch.stdinMode) {
    case ToolLaunch::Stdin::Closed:
        return -1;
    case ToolLaunch::Stdin::WriteOnly:
        // The descriptor is open but reads from it fail, unlike the closed case, where there is no
        // descriptor at all.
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

#endif

} // namespace

#if defined(_WIN32)
// A file size limit has no counterpart on Windows; the tests that need one are POSIX-only.
ToolResult RunTool(const ToolLaunch& launch) {
    std::string outPath = CapturePath("out"), errPath = CapturePath("err");
    HANDLE in = StdinFor(launch);
    HANDLE process = Start(launch.cwd, launch.args, in, outPath, errPath, launch.env, launch.stderrClosed);
    // The child has inherited its own handle, so the test's one can go.
    if (in != INVALID_HANDLE_VALUE)
        ::CloseHandle(in);
    ToolResult result;
    if (process)
        WaitFor(process, result);
    result.out = ReadFile(outPath);
    result.err = ReadFile(errPath);
    return result;
}
#else
ToolResult RunTool(const ToolLaunch& launch) {
    std::string outPath = CapturePath("out"), errPath = CapturePath("err");
    int inFd = StdinFor(launch);
    int pid = ::fork();
    // Exec does not return, so only the parent goes on below.
    if (pid == 0)
        Exec(launch.cwd, launch.args, inFd, outPath, errPath, launch.env, launch.fileSizeLimit,
             launch.stderrClosed);
    if (inFd >= 0)
        ::close(inFd);
    ToolResult result;
    // If the fork failed there is nothing to wait for, and the result keeps its initial status.
    if (pid > 0)
        WaitFor(pid, result);
    result.out = ReadFile(outPath);
    result.err = ReadFile(errPath);
    return result;
}
#endif

ToolResult RunTool(const std::string& cwd, const std::vector<std::string>& args, const std::string& input,
                   const std::vector<std::string>& env) {
    // What is not set here, such as the kind of standard input or the size limit, keeps the
    // defaults of ToolLaunch.
    ToolLaunch launch;
    launch.cwd = cwd;
    launch.args = args;
    launch.input = input;
    launch.env = env;
    return RunTool(launch);
}

#if defined(_WIN32)
ToolRunning::ToolRunning(const std::string& cwd, const std::vector<std::string>& args,
                         const std::vector<std::string>& env)
    : outPath(CapturePath("out")), errPath(CapturePath("err")) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    // Both ends are created inheritable, and the write end then loses that flag. Otherwise the
    // tool would hold a write end of its own input and never see that input end.
    HANDLE read = nullptr, write = nullptr;
    if (!::CreatePipe(&read, &write, &inherit, 0))
        return;
    ::SetHandleInformation(write, HANDLE_FLAG_INHERIT, 0);
    process = Start(cwd, args, read, outPath, errPath, env);
    ::CloseHandle(read);
    // The descriptor takes over the write handle, and closing it closes the handle too; that is
    // why there is no CloseHandle for it.
    stdinFd = ::_open_osfhandle(reinterpret_cast<intptr_t>(write), 0);
}

ToolRunning::~ToolRunning() {
    // The input is closed before the wait, so that a tool still reading meets the end of its input
    // and can finish.
    if (stdinFd >= 0)
        ::close(stdinFd);
    if (process) {
        ToolResult ignored;
        WaitFor(process, ignored);
    }
}
#else
ToolRunning::ToolRunning(const std::string& cwd, const std::vector<std::string>& args,
                         const std::vector<std::string>& env)
    : outPath(CapturePath("out")), errPath(CapturePath("err")) {
    // A tool that ends before reading its input must not take the test down with it.
    std::signal(SIGPIPE, SIG_IGN);
    int fds[2];
    if (::pipe(fds) != 0)
        return;
    // Each process closes the end it does not use. If the child kept the write end, its input
    // would not end when the test closes stdinFd.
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
    // Skipped after Wait, which sets pid to -1. Otherwise the child is reaped here, and the
    // destructor lasts until it has ended.
    if (pid > 0) {
        ToolResult ignored;
        WaitFor(pid, ignored);
    }
}
#endif

bool ToolRunning::WaitForFile(const std::string& path) {
    // 3000 rounds with 10 ms of sleep each: gives up after about 30 seconds.
    for (int i = 0; i < 3000; ++i) {
        if (FileExists(path))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

bool ToolRunning::WaitForFileStartingWith(const std::string& dir, const std::string& prefix) {
    namespace fs = std::filesystem;
    for (int i = 0; i < 3000; ++i) {
        std::error_code ec;
        // An error, such as a directory that does not exist yet, only ends this pass; the next one
        // lists the directory afresh. rfind at position 0 finds the prefix only at the start of
        // the name.
        for (fs::directory_iterator it(fs::u8path(dir), ec), end; !ec && it != end; it.increment(ec)) {
            if (it->path().filename().u8string().rfind(prefix, 0) == 0)
                return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

void ToolRunning::Write(const std::string& input) {
    size_t done = 0;
    while (done < input.size() && stdinFd >= 0) {
        // May take only a part of the text, hence the loop, and blocks while the pipe is full. It
        // fails once the tool has closed its input or ended, and the rest is then dropped without
        // a report.
        auto n = ::write(stdinFd, input.data() + done, static_cast<unsigned>(input.size() - done));
        if (n <= 0)
            break;
        done += static_cast<size_t>(n);
    }
}

void ToolRunning::CloseInput() {
    if (stdinFd >= 0)
        ::close(stdinFd);
    // Marks the descriptor as closed, so that Wait and the destructor do not close it again and
    // Write does nothing.
    stdinFd = -1;
}

#if defined(_WIN32)
bool ToolRunning::Running() const {
    return process && ::WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
}

// Windows sends no signals to another process: the run is ended as by an uncaught one.
void ToolRunning::Signal(int signal) {
    // The exit code follows the custom of shells: signal 15 gives status 143.
    if (process)
        ::TerminateProcess(process, static_cast<UINT>(128 + signal));
}

ToolResult ToolRunning::Wait() {
    ToolResult result;
    if (stdinFd >= 0)
        ::close(stdinFd);
    stdinFd = -1;
    if (process)
        WaitFor(process, result);
    // WaitFor has closed the handle, so the destructor must not wait on it again.
    process = nullptr;
    result.out = ReadFile(outPath);
    result.err = ReadFile(errPath);
    return result;
}
#else
bool ToolRunning::Running() const {
    // Must start as zeros: with WNOHANG, waitid succeeds also when the child is still running, and
    // only si_pid left at 0 tells that case from an ended child.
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
    // The process is reaped and its number may be given to another one, so Signal and the
    // destructor must no longer use it.
    pid = -1;
    if (stdinFd >= 0)
        ::close(stdinFd);
    stdinFd = -1;
    result.out = ReadFile(outPath);
    result.err = ReadFile(errPath);
    return result;
}
#endif

// Closing the input between writing and waiting matters: a tool that reads to the end of its input
// would otherwise never finish.
ToolResult ToolRunning::Finish(const std::string& input) {
    Write(input);
    CloseInput();
    return Wait();
}

} // namespace swdetest

#include "StandardStreams.h"

#include <fcntl.h>
#include <sys/stat.h>
#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

namespace {

bool wasClosed[3] = {false, false, false};

#if defined(_WIN32)
constexpr const char* kNullDevice = "NUL";

bool IsOpen(int fd) {
    return ::_get_osfhandle(fd) >= 0;
}

// Whether fd was opened for writing only (or reading only) cannot be asked on Windows: a read or write
// that it refuses fails and is reported.
int AccessMode(int) {
    return -1;
}
#else
constexpr const char* kNullDevice = "/dev/null";

bool IsOpen(int fd) {
    return ::fcntl(fd, F_GETFD) != -1;
}

int AccessMode(int fd) {
    int flags = ::fcntl(fd, F_GETFL);
    return flags == -1 ? -1 : flags & O_ACCMODE;
}
#endif

} // namespace

void ToolSettleStandardStreams() {
    for (int fd = 0; fd < 3; ++fd) {
        if (IsOpen(fd))
            continue;
        wasClosed[fd] = true;
        // The lowest free number is this one, as the lower ones are open.
        int opened = ::open(kNullDevice, O_RDWR);
        if (opened >= 0 && opened != fd) {
            (void)::dup2(opened, fd);
            ::close(opened);
        }
    }
#if defined(_WIN32)
    // Text mode would end the input at a byte 0x1A and turn every LF of an SWDE file written to
    // standard output into CR LF; messages end in LF as on every other system.
    for (int fd = 0; fd < 3; ++fd)
        (void)::_setmode(fd, _O_BINARY);
#endif
}

std::string ToolStandardInputProblem() {
    if (wasClosed[0])
        return "standard input is closed";
    if (AccessMode(0) == O_WRONLY)
        return "standard input is open only for writing";
    struct stat info {};
    if (::fstat(0, &info) == 0 && S_ISDIR(info.st_mode))
        return "standard input is a directory";
    return std::string();
}

std::string ToolStandardOutputProblem() {
    if (wasClosed[1])
        return "standard output is closed";
    if (AccessMode(1) == O_RDONLY)
        return "standard output is open only for reading";
    return std::string();
}

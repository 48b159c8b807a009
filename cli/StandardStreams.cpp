#include "StandardStreams.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool wasClosed[3] = {false, false, false};

bool IsOpen(int fd) {
    return ::fcntl(fd, F_GETFD) != -1;
}

} // namespace

void ToolSettleStandardStreams() {
    for (int fd = 0; fd < 3; ++fd) {
        if (IsOpen(fd))
            continue;
        wasClosed[fd] = true;
        // The lowest free number is this one, as the lower ones are open.
        int opened = ::open("/dev/null", O_RDWR);
        if (opened >= 0 && opened != fd) {
            (void)::dup2(opened, fd);
            ::close(opened);
        }
    }
}

std::string ToolStandardInputProblem() {
    if (wasClosed[0])
        return "standard input is closed";
    int flags = ::fcntl(0, F_GETFL);
    if (flags != -1 && (flags & O_ACCMODE) == O_WRONLY)
        return "standard input is open only for writing";
    struct stat info {};
    if (::fstat(0, &info) == 0 && S_ISDIR(info.st_mode))
        return "standard input is a directory";
    return std::string();
}

std::string ToolStandardOutputProblem() {
    if (wasClosed[1])
        return "standard output is closed";
    int flags = ::fcntl(1, F_GETFL);
    if (flags != -1 && (flags & O_ACCMODE) == O_RDONLY)
        return "standard output is open only for reading";
    return std::string();
}

// Preloaded into a timed process by run-whole.sh: when the process exits, writes the processor time of
// the thread that ends it (the main thread, which runs the export) to the file SWDE20_THREAD_TIME names,
// so that the script can tell how much of the run the exporting thread was busy.
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

__attribute__((destructor)) void WriteThreadTime() {
    const char* path = std::getenv("SWDE20_THREAD_TIME");
    timespec spent{};
    if (!path || clock_gettime(CLOCK_THREAD_CPUTIME_ID, &spent) != 0)
        return;
    if (std::FILE* out = std::fopen(path, "w")) {
        std::fprintf(out, "%.3f\n",
                     static_cast<double>(spent.tv_sec) + static_cast<double>(spent.tv_nsec) * 1e-9);
        std::fclose(out);
    }
}

} // namespace

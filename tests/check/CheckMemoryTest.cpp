// swde-check run as a process on inputs that used to take memory in proportion to them: one line of
// 64 MiB, and a file with 200 000 findings printed in full. Its peak memory must stay far below either.
#include "CheckFixture.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

extern char** environ;

namespace {

/// Runs swde-check on `file` with its output thrown away; returns its exit status and peak memory in KiB.
int RunCheck(const std::string& file, const char* option, long& peakKb) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    std::string tool = SWDE_CHECK_TOOL;
    char* argv[] = {tool.data(), const_cast<char*>(option), const_cast<char*>(file.c_str()), nullptr};
    pid_t pid = 0;
    int spawned = posix_spawn(&pid, tool.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return -1;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid)
        return -1;
    peakKb = usage.ru_maxrss;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Body() {
    return swdetest::ReadFile(swdetest::DataPath("check/sections.swd.in"));
}

void Write(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

constexpr long kBoundKb = 32 * 1024;

uLong CrcWithoutLineEnds(uLong crc, const std::string& bytes) {
    std::string covered;
    for (char c : bytes)
        if (c != '\r' && c != '\n')
            covered += c;
    return crc32(crc, reinterpret_cast<const Bytef*>(covered.data()), static_cast<uInt>(covered.size()));
}

TEST(CheckMemory, ALineOf64MiBIsReadPastAndNotKept) {
    // Written piece by piece: the child's peak memory counts this process's until it starts the tool.
    std::string body = checkfixture::ToIso(Body());
    size_t at = body.find("D,123\n") + 2;
    std::string head = body.substr(0, at), tail = body.substr(at + 3);
    std::string path = std::string(SWDE20_TEST_BINARY_DIR) + "/long-line.swd";
    std::ofstream out(path, std::ios::binary);
    out << head;
    uLong crc = CrcWithoutLineEnds(crc32(0L, Z_NULL, 0), head);
    const std::string block(1 << 16, '7');
    for (int i = 0; i < 1024; ++i) {
        out << block;
        crc = crc32(crc, reinterpret_cast<const Bytef*>(block.data()), static_cast<uInt>(block.size()));
    }
    crc = CrcWithoutLineEnds(crc, tail + "SWDEXC,");
    out << tail << "SWDEXC," << crc << ";\n";
    out.close();
    long peakKb = 0;
    EXPECT_EQ(RunCheck(path, "--max-errors=0", peakKb), 1);
    EXPECT_LT(peakKb, kBoundKb) << "peak " << peakKb << " KiB";
    std::remove(path.c_str());
}

TEST(CheckMemory, FindingsArePrintedAsTheyAreFound) {
    std::string many;
    for (int i = 0; i < 200000; ++i)
        many += "  D, G5XYZ, D,1\n";
    std::string body = Body();
    body.replace(body.find("  D, G5NRO, D,123\n"), 18, many);
    std::string path = std::string(SWDE20_TEST_BINARY_DIR) + "/many-findings.swd";
    Write(path, checkfixture::BuildFile(body));
    long peakKb = 0;
    EXPECT_EQ(RunCheck(path, "--max-errors=0", peakKb), 1);
    EXPECT_LT(peakKb, kBoundKb) << "peak " << peakKb << " KiB";
    std::remove(path.c_str());
}

} // namespace

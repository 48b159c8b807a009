// Fuzz target: arbitrary bytes read as a configuration through ReadCfg. Marker lines split the input:
// text after a line "#@users", "#@alt" or "#@id" becomes the user copy, the alternative copy or the
// identification number file; the rest is the main file. '#' starts a comment, so a seed with markers is
// still a valid configuration on its own.
#include "common/SwdeText.h"
#include "config/CFileSWDE20IniRead.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

enum Part { kMain, kUsers, kAlt, kId, kPartCount };

void RemoveWorkDir();

// One directory per process, removed at exit, so parallel fuzzing jobs and replays never meet.
const std::string& WorkDir() {
    // Never destroyed: the exit handler that removes the directory runs after static destructors.
    static const std::string& dir = *new std::string([] {
        fs::path path = fs::temp_directory_path() / ("swde20_fuzz_readcfg_" + std::to_string(::getpid()));
        fs::create_directories(path / "alt");
        std::atexit(RemoveWorkDir);
        return path.string() + "/";
    }());
    return dir;
}

void RemoveWorkDir() {
    std::error_code ignored;
    fs::remove_all(WorkDir(), ignored);
}

Part MarkerPart(std::string_view line) {
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    if (line == "#@users")
        return kUsers;
    if (line == "#@alt")
        return kAlt;
    if (line == "#@id")
        return kId;
    return kPartCount;
}

void SplitInput(std::string_view input, std::string (&parts)[kPartCount], bool (&present)[kPartCount]) {
    Part current = kMain;
    present[kMain] = true;
    while (!input.empty()) {
        size_t end = input.find('\n');
        size_t take = end == std::string_view::npos ? input.size() : end + 1;
        std::string_view line = input.substr(0, take);
        input.remove_prefix(take);
        Part marker = MarkerPart(line.substr(0, end == std::string_view::npos ? line.size() : end));
        if (marker != kPartCount) {
            current = marker;
            present[current] = true;
            continue;
        }
        parts[current].append(line);
    }
}

void WriteOrRemove(const std::string& path, const std::string& content, bool present) {
    if (!present) {
        std::error_code ignored;
        fs::remove(path, ignored);
        return;
    }
    std::FILE* stream = std::fopen(path.c_str(), "wb");
    if (!stream)
        std::abort();
    if (!content.empty() && std::fwrite(content.data(), 1, content.size(), stream) != content.size())
        std::abort();
    std::fclose(stream);
}

// What a successful read promises: sorted objects, no attribute tables left, terminated fixed fields.
void CheckTables(const CFileSWDE20IniRead& cfg) {
    if (!cfg.groups.IsEmpty())
        std::abort();
    for (int i = 0; i < cfg.objects.GetSize(); ++i) {
        const CSwgCodeConv& object = cfg.objects[i];
        if (SwdeFieldLen(object.appType, sizeof object.appType) >= sizeof object.appType ||
            SwdeFieldLen(object.hostCode, sizeof object.hostCode) >= sizeof object.hostCode ||
            SwdeFieldLen(object.name, sizeof object.name) >= sizeof object.name)
            std::abort();
        if (i > 0 && SwdeCollate(cfg.objects[i - 1].appType, object.appType, sizeof object.appType) > 0)
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string parts[kPartCount];
    bool present[kPartCount] = {};
    SplitInput(std::string_view(reinterpret_cast<const char*>(data), size), parts, present);
    if (!present[kId]) {
        parts[kId] = "[IDENTIFICATION_NUMBER]\nNUMBER=1,P.1\n";
        present[kId] = true;
    }
    const std::string& dir = WorkDir();
    WriteOrRemove(dir + "swde.ini", parts[kMain], present[kMain]);
    WriteOrRemove(dir + "Usersswde.ini", parts[kUsers], present[kUsers]);
    WriteOrRemove(dir + "alt/swde.ini", parts[kAlt], present[kAlt]);
    WriteOrRemove(dir + "id.ini", parts[kId], present[kId]);

    CFileSWDE20IniRead cfg;
    cfg.SetIniFName("swde.ini");
    CString zr;
    COrvError err = cfg.ReadCfg(dir.c_str(), (dir + "alt/").c_str(), "id.ini", zr);
    if (err.GetCode() == 0)
        CheckTables(cfg);
    else if (err.GetMessage().IsEmpty())
        std::abort();
    return 0;
}

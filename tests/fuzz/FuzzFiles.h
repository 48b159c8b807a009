// Files of the configuration fuzz targets: a work directory per process, and one input split into the
// main configuration, its user and alternative copies and the identification number file. Text after a
// line "#@users", "#@alt" or "#@id" becomes that file; the rest is the main file. '#' starts a comment,
// so a seed with markers is still a valid configuration on its own.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <unistd.h>

namespace fuzzfiles {

enum Part { kMain, kUsers, kAlt, kId, kPartCount };

/// The parts of one input; a part that is not present is a file that does not exist.
struct Parts {
    std::string text[kPartCount];
    bool present[kPartCount] = {};
};

inline std::string& WorkDirPath() {
    // Never destroyed: the exit handler that removes the directory runs after static destructors.
    static std::string& path = *new std::string();
    return path;
}

inline void RemoveWorkDir() {
    std::error_code ignored;
    std::filesystem::remove_all(WorkDirPath(), ignored);
}

/// One directory per process (with an "alt" subdirectory), removed at exit, so parallel fuzzing jobs and
/// replays never meet. `name` tells the targets apart.
inline const std::string& WorkDir(const char* name) {
    std::string& dir = WorkDirPath();
    if (dir.empty()) {
        std::filesystem::path path =
            std::filesystem::temp_directory_path() / (std::string(name) + "_" + std::to_string(::getpid()));
        std::filesystem::create_directories(path / "alt");
        std::atexit(RemoveWorkDir);
        dir = path.string() + "/";
    }
    return dir;
}

inline Part MarkerPart(std::string_view line) {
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

inline Parts SplitInput(std::string_view input) {
    Parts parts;
    Part current = kMain;
    parts.present[kMain] = true;
    while (!input.empty()) {
        size_t end = input.find('\n');
        size_t take = end == std::string_view::npos ? input.size() : end + 1;
        std::string_view line = input.substr(0, take);
        input.remove_prefix(take);
        Part marker = MarkerPart(line.substr(0, end == std::string_view::npos ? line.size() : end));
        if (marker != kPartCount) {
            current = marker;
            parts.present[current] = true;
            continue;
        }
        parts.text[current].append(line);
    }
    return parts;
}

inline void WriteOrRemove(const std::string& path, const std::string& content, bool present) {
    if (!present) {
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
        return;
    }
    std::FILE* stream = std::fopen(path.c_str(), "wb");
    if (!stream)
        std::abort();
    if (!content.empty() && std::fwrite(content.data(), 1, content.size(), stream) != content.size())
        std::abort();
    std::fclose(stream);
}

/// Writes the parts as swde.ini, Usersswde.ini, alt/swde.ini and id.ini of `dir`; without an
/// identification part, a valid identification file.
inline void WriteParts(const std::string& dir, Parts parts) {
    if (!parts.present[kId]) {
        parts.text[kId] = "[IDENTIFICATION_NUMBER]\nNUMBER=1,P.1\n";
        parts.present[kId] = true;
    }
    WriteOrRemove(dir + "swde.ini", parts.text[kMain], parts.present[kMain]);
    WriteOrRemove(dir + "Usersswde.ini", parts.text[kUsers], parts.present[kUsers]);
    WriteOrRemove(dir + "alt/swde.ini", parts.text[kAlt], parts.present[kAlt]);
    WriteOrRemove(dir + "id.ini", parts.text[kId], parts.present[kId]);
}

} // namespace fuzzfiles

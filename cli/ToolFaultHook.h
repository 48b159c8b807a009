// The test hook of swde-export: the environment variable SWDE20_FAULT makes the n-th open, write or close
// of the library's file layer fail, so tests can drive every failure path of a real run. It is read by the
// tool only, never by the library, and is meant for tests alone.
#pragma once

#include "swde20/CSwdeFileIO.h"
#include "swde20/legacy.h"

#include <cerrno>
#include <cstdlib>
#include <string>
#include <string_view>

/// The name of the hook's environment variable.
constexpr const char* kToolFaultVariable = "SWDE20_FAULT";

/// Parses the hook's value: a comma-separated list of "open:N", "write:N" and "close:N" (N from 1), or
/// "count" alone, which injects nothing. False with `problem` set for any other text.
inline bool ToolParseFaultHook(std::string_view text, CSwdeFileIO::Faults& faults, std::string& problem) {
    faults = CSwdeFileIO::Faults();
    if (text == "count")
        return true;
    while (!text.empty()) {
        size_t comma = text.find(',');
        std::string item(text.substr(0, comma));
        text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
        size_t colon = item.find(':');
        std::string kind = item.substr(0, colon);
        long* target = kind == "open"    ? &faults.openAt
                       : kind == "write" ? &faults.writeAt
                       : kind == "close" ? &faults.closeAt
                                         : nullptr;
        const char* number = colon == std::string::npos ? "" : item.c_str() + colon + 1;
        char* end = nullptr;
        errno = 0;
        long n = std::strtol(number, &end, 10);
        if (!target || *number == '\0' || *end != '\0' || errno != 0 || n < 1) {
            problem = std::string(kToolFaultVariable) + ": '" + item +
                      "' is not open:N, write:N or close:N with N from 1, nor count";
            return false;
        }
        *target = n;
    }
    return true;
}

#include "GisName.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace {

bool StartsWithNoCase(const std::string& text, size_t at, const std::string& start) {
    if (at > text.size() || text.size() - at < start.size())
        return false;
    return std::equal(
        start.begin(), start.end(), text.begin() + static_cast<std::ptrdiff_t>(at), [](char a, char b) {
            return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
        });
}

bool IsUri(const std::string& name) {
    return StartsWithNoCase(name, 3, "postgresql://") || StartsWithNoCase(name, 3, "postgres://");
}

// postgresql://user:secret@host/db: the secret between the user's colon and the '@'.
void HideUriPassword(std::string& shown) {
    size_t authority = shown.find("://");
    size_t at = authority == std::string::npos ? authority : shown.find('@', authority + 3);
    size_t slash = authority == std::string::npos ? authority : shown.find('/', authority + 3);
    if (at == std::string::npos || (slash != std::string::npos && slash < at))
        return;
    size_t colon = shown.find(':', authority + 3);
    if (colon != std::string::npos && colon < at)
        shown.replace(colon + 1, at - colon - 1, "***");
}

} // namespace

bool OgrIsPostgres(const std::string& name) {
    return StartsWithNoCase(name, 0, "PG:");
}

std::string OgrWithConnectTimeout(const std::string& name, bool& added) {
    added = false;
    std::string lower = name;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const char* env = std::getenv("PGCONNECT_TIMEOUT");
    if (!OgrIsPostgres(name) || lower.find("connect_timeout") != std::string::npos || (env && *env))
        return name;
    added = true;
    const std::string option = "connect_timeout=" + std::to_string(kOgrConnectTimeout);
    if (IsUri(name))
        return name + (name.find('?') == std::string::npos ? "?" : "&") + option;
    return name + " " + option;
}

std::string OgrDisplayName(const std::string& name) {
    std::string shown = name;
    if (OgrIsPostgres(name) && IsUri(name))
        HideUriPassword(shown);
    const std::string key = "password=";
    for (size_t at = 0; at + key.size() <= shown.size(); ++at) {
        if (!StartsWithNoCase(shown, at, key))
            continue;
        size_t start = at + key.size(), end = start;
        if (end < shown.size() && shown[end] == '\'') {
            for (++end; end < shown.size() && shown[end] != '\''; ++end)
                end += shown[end] == '\\' ? 1 : 0;
            end = std::min(end + 1, shown.size());
        } else {
            while (end < shown.size() && !std::isspace(static_cast<unsigned char>(shown[end])))
                ++end;
        }
        shown.replace(start, end - start, "***");
        at = start + 2;
    }
    return shown;
}

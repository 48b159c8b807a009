#include "GisName.h"

#include <algorithm>
#include <cctype>

namespace {

bool StartsWithNoCase(const std::string& text, size_t at, const std::string& start) {
    if (text.size() - at < start.size())
        return false;
    return std::equal(
        start.begin(), start.end(), text.begin() + static_cast<std::ptrdiff_t>(at), [](char a, char b) {
            return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
        });
}

} // namespace

std::string OgrDisplayName(const std::string& name) {
    std::string shown = name;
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

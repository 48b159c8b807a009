// The members of the JSON objects of an input line, in the order both ways of parsing a line number them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "common/SwdeBytes.h"

namespace json_members {

inline constexpr std::string_view kObject[] = {"appCode",  "ident", "ident2", "headerFlag",
                                               "vertices", "attrs", "rels"};
inline constexpr std::string_view kVertex[] = {"pointId", "x", "y", "z", "kind", "flags"};
inline constexpr std::string_view kAttr[] = {"name", "text", "number", "date", "valueKind"};
inline constexpr std::string_view kRel[] = {"name", "localId", "globalId1", "globalId2"};

/// The names of the members of one kind of JSON object, each with its first eight bytes as a key's raw
/// spelling starts (the name, then its closing quote where it is shorter), so that most keys are told by
/// one compare of a word.
template <unsigned N> struct Names {
    struct Head {
        uint64_t word = 0, mask = 0;
    };
    std::string_view names[N];
    Head heads[N];

    constexpr explicit Names(const std::string_view (&list)[N]) : names(), heads() {
        for (unsigned i = 0; i < N; ++i) {
            names[i] = list[i];
            for (size_t k = 0; k < 8 && k <= list[i].size(); ++k) {
                const auto c = static_cast<unsigned char>(k < list[i].size() ? list[i][k] : '"');
                heads[i].word |= uint64_t{c} << (8 * k);
                heads[i].mask |= uint64_t{0xFF} << (8 * k);
            }
        }
    }

    /// The index of the name that the key spelled from `raw` (after its opening quote) is, trying `first`
    /// first, or N when it is none. The names hold no escapes, so a key's raw spelling finds them. The key
    /// lies in a padded line: its first eight bytes can be read.
    unsigned Find(const char* raw, unsigned first) const {
        const uint64_t head = swde20::swde_bytes::LoadWord(raw);
        for (unsigned tried = 0, at = first; tried < N; ++tried, at = at + 1 < N ? at + 1 : 0) {
            if ((head & heads[at].mask) != heads[at].word)
                continue;
            const std::string_view name = names[at];
            if (name.size() < 8 ||
                (raw[name.size()] == '"' && std::memcmp(raw + 8, name.data() + 8, name.size() - 8) == 0))
                return at;
        }
        return N;
    }
};

} // namespace json_members

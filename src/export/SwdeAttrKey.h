// SwdeAttrKey: an attribute name of up to sixteen bytes as two zero-padded words, so the record writer
// compares names of the object and of its conversion without reading their fields again. SwdeAttrMatcher
// finds each configured attribute of a record among the object's names, walking them in the
// configuration's order and falling back to SwdeAttrIndex, the object's names by key.
#pragma once

#include "common/SwdeBytes.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <vector>

struct SwdeAttrKey {
    uint64_t low = 0;
    uint64_t high = 0;
    size_t length = 0; // 0: the name is empty or longer than sixteen bytes

    bool operator==(const SwdeAttrKey& other) const {
        return low == other.low && high == other.high && length == other.length;
    }
    /// Equality for keys of names without a zero byte, which their words alone tell apart.
    bool SameWords(const SwdeAttrKey& other) const { return low == other.low && high == other.high; }
};

constexpr size_t kSwdeAttrKeyMax = 16;

/// The key of `name`: its bytes are read in overlapping pieces that lie inside the text, never past it.
inline SwdeAttrKey SwdeMakeAttrKey(std::string_view name) {
    using swde_bytes::LoadHalf;
    SwdeAttrKey key;
    const size_t n = name.size();
    const char* d = name.data();
    if (n == 0 || n > kSwdeAttrKeyMax)
        return key;
    if (n >= 8) {
        key.low = swde_bytes::LoadWord(d);
        // Bytes n - 8 to n - 1, without those before byte 8.
        key.high = n > 8 ? swde_bytes::LoadWord(d + n - 8) >> (8 * (kSwdeAttrKeyMax - n)) : 0;
    } else if (n >= 4) {
        key.low = LoadHalf(d) | static_cast<uint64_t>(LoadHalf(d + n - 4)) << (8 * (n - 4));
    } else {
        auto byte = [d](size_t i) {
            return static_cast<uint64_t>(static_cast<unsigned char>(d[i])) << (8 * i);
        };
        key.low = byte(0) | byte(n / 2) | byte(n - 1);
    }
    key.length = n;
    return key;
}

/// True when `name` has the key `known`: SwdeMakeAttrKey(name) == known with a length of 1 to 16. Every
/// record checks each configured name so; a string of the standard library used here always has room for
/// sixteen bytes from its data (fifteen in its own buffer and the terminator, or an allocation larger than
/// that), so the first sixteen are loaded at once and those past the name masked off.
inline bool SwdeHasAttrKey(const std::string& name, const SwdeAttrKey& known) {
    const size_t n = name.size();
    if (n != known.length || n == 0)
        return false;
#if defined(__SSE2__) && defined(__GLIBCXX__)
    if (name.capacity() >= kSwdeAttrKeyMax - 1) {
        alignas(16) static constexpr unsigned char kKeep[32] = {
            0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(name.data()));
        const __m128i keep = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kKeep + kSwdeAttrKeyMax - n));
        const __m128i key =
            _mm_set_epi64x(static_cast<long long>(known.high), static_cast<long long>(known.low));
        return _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(bytes, keep), key)) == 0xFFFF;
    }
#endif
    return SwdeMakeAttrKey(name) == known;
}

/// The key of a fixed-width field (at least seventeen bytes), up to its first zero byte: the first words
/// of the field are read whole, as the field holds them.
template <size_t N> SwdeAttrKey SwdeFieldAttrKey(const char (&field)[N]) {
    static_assert(N > kSwdeAttrKeyMax, "the field holds a seventeenth byte");
    using swde_bytes::LowBytes;
    SwdeAttrKey key;
    const uint64_t first = swde_bytes::LoadWord(field);
    const uint64_t zeros = swde_bytes::MatchMask(first, 0);
    if (zeros != 0) {
        key.length = static_cast<size_t>(swde_bytes::FirstMarked(zeros));
        key.low = key.length == 0 ? 0 : LowBytes(first, key.length);
        return key;
    }
    const uint64_t second = swde_bytes::LoadWord(field + 8);
    const uint64_t zeros2 = swde_bytes::MatchMask(second, 0);
    if (zeros2 != 0) {
        const auto n = static_cast<size_t>(swde_bytes::FirstMarked(zeros2));
        key.low = first;
        key.high = n == 0 ? 0 : LowBytes(second, n);
        key.length = 8 + n;
    } else if (field[kSwdeAttrKeyMax] == '\0') {
        key.low = first;
        key.high = second;
        key.length = kSwdeAttrKeyMax;
    }
    return key;
}

/// Positions of keys added in order; Find gives the first position of a key, as a scan from the front
/// would. The first keys go to a small open-addressing table that is emptied by moving to a new stamp
/// rather than by clearing it; further keys are scanned.
class SwdeAttrIndex {
public:
    void Clear() {
        count = 0;
        overflow.clear();
        if (++stamp == 0) { // after 2^32 records: every slot is free again
            for (Slot& slot : slots)
                slot.stamp = 0;
            stamp = 1;
        }
    }

    void Add(const SwdeAttrKey& key) {
        const auto position = static_cast<int32_t>(count++);
        if (key.length == 0)
            return;
        if (count > kHashed) {
            overflow.push_back({key, position});
            return;
        }
        size_t s = SlotOf(key);
        for (; slots[s].stamp == stamp; s = (s + 1) % kSlots) {
            if (slots[s].key == key)
                return; // the first position stays
        }
        slots[s] = {key, stamp, position};
    }

    /// The first position of `key` (its length 1 to 16), or -1.
    int Find(const SwdeAttrKey& key) const {
        for (size_t s = SlotOf(key); slots[s].stamp == stamp; s = (s + 1) % kSlots) {
            if (slots[s].key == key)
                return slots[s].position;
        }
        for (const Entry& entry : overflow) {
            if (entry.key == key)
                return entry.position;
        }
        return -1;
    }

private:
    static constexpr size_t kSlots = 64;
    static constexpr size_t kHashed = 32; // at most half the slots are taken

    struct Slot {
        SwdeAttrKey key;
        uint32_t stamp = 0; // the slot is taken when it has the index's stamp
        int32_t position = 0;
    };
    struct Entry {
        SwdeAttrKey key;
        int32_t position;
    };

    static size_t SlotOf(const SwdeAttrKey& key) {
        const uint64_t mixed =
            (key.low ^ (key.high * 0x9E3779B97F4A7C15ull) ^ key.length) * 0xFF51AFD7ED558CCDull;
        return static_cast<size_t>(mixed >> 58);
    }

    Slot slots[kSlots];
    uint32_t stamp = 1; // slots start free
    size_t count = 0;
    std::vector<Entry> overflow;
};

/// Finds the configured attributes among the object's, called in the order of the configuration with
/// the object's keys. Objects mostly hold their attributes in that order, so each is looked for from where
/// the one found before ended; every answer is the first position of the key, as a scan from the front
/// would give. While the configured keys are distinct and every attribute was found where the last one
/// ended (or not at all), the positions before that point hold other names, so no earlier position can be
/// the answer. Once one is found further on, the positions it passed may hold later names, and the
/// lookups go through an index of all the object's keys.
class SwdeAttrMatcher {
public:
    /// `objectKeys` stays in place until the object's lookups are done; `distinct`: no two configured
    /// names share a key. `index` is the room for the object's keys when the walk gives up; a matcher is
    /// a local of the record's loop, so its walk stays in registers while the loop writes the record's
    /// bytes (which could alias any state kept in memory).
    SwdeAttrMatcher(const std::vector<SwdeAttrKey>& objectKeys, bool distinct, SwdeAttrIndex& index_)
        : first(objectKeys.data()), end(objectKeys.data() + objectKeys.size()), walking(distinct),
          index(index_) {}

    /// The first position of `key` (its length 1 to 16) among the object's keys, or -1.
    int Find(const SwdeAttrKey& key) {
        if (walking) {
            // Names of both sides hold no zero byte (a field's name ends at its first one, a conversion's
            // with one is never written), and a key of length 0 has zero words, which no name of length
            // 1 to 16 has: the words decide.
            const SwdeAttrKey* k = first + cursor; // at most the end: the cursor passes no name
            if (k == end)
                return -1;
            if (k->SameWords(key))
                return static_cast<int>(cursor++); // where the last one ended: the walk goes on
            for (++k; k < end; ++k) {
                if (k->SameWords(key)) {
                    walking = false;
                    cursor = static_cast<size_t>(k - first) + 1;
                    return static_cast<int>(cursor - 1);
                }
            }
            return -1;
        }
        if (!indexed) {
            index.Clear();
            for (const SwdeAttrKey* k = first; k < end; ++k)
                index.Add(*k);
            indexed = true;
        }
        return index.Find(key);
    }

private:
    const SwdeAttrKey* first;
    const SwdeAttrKey* end;
    size_t cursor = 0;
    bool walking;
    bool indexed = false;
    SwdeAttrIndex& index;
};

/// True when no two keys of length 1 to 16 among `keys` are the same.
inline bool SwdeDistinctAttrKeys(const std::vector<SwdeAttrKey>& keys) {
    for (size_t i = 0; i < keys.size(); ++i) {
        for (size_t j = i + 1; keys[i].length != 0 && j < keys.size(); ++j) {
            if (keys[i] == keys[j])
                return false;
        }
    }
    return true;
}

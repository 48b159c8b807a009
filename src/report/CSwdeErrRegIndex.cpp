// The error register's index: every entry is filed under four hashes, of its code with both keys, with
// the first key, with the second key and alone, which answer the four ways a message gives its keys.
#include "report/CSwdeErrRegIndex.h"

#include "common/SwdeText.h"

#include <cstring>
#include <string_view>

namespace swde20 {

namespace {

// Stored keys hold at most 32 characters.
constexpr size_t kStoredChars = 32;

enum KeyShape : uint64_t { kBothKeys = 1, kFirstKey = 2, kSecondKey = 3, kCodeOnly = 4 };

uint64_t Mix(uint64_t h, std::string_view text) {
    for (char c : text)
        h = (h ^ static_cast<unsigned char>(c)) * 0x100000001B3ull;
    return (h ^ 0xFF) * 0x100000001B3ull; // ends the text, so "ab"+"c" and "a"+"bc" differ
}

uint64_t Hash(KeyShape shape, int code, std::string_view first, std::string_view second) {
    uint64_t h = (0xCBF29CE484222325ull ^ shape) * 0x100000001B3ull;
    h = (h ^ static_cast<uint32_t>(code)) * 0x100000001B3ull;
    if (shape == kBothKeys || shape == kFirstKey)
        h = Mix(h, first);
    if (shape == kBothKeys || shape == kSecondKey)
        h = Mix(h, second);
    return h;
}

std::string_view Stored(const char (&field)[33]) {
    return std::string_view(field, SwdeFieldLen(field, kStoredChars));
}

// The stored text a given key can equal: over 32 characters its first 32; over 33 the key itself, which
// no stored key equals when it is longer than 32. False when no stored key can equal it.
bool Comparable(const char* key, size_t keyChars, std::string_view& text) {
    const size_t length = SwdeFieldLen(key, kStoredChars + 1);
    if (length > kStoredChars && keyChars > kStoredChars)
        return false;
    text = std::string_view(key, length > kStoredChars ? kStoredChars : length);
    return true;
}

bool Matches(const CSwdeErrReg& entry, int code, const char* objCode, const char* item, size_t keyChars) {
    return entry.code == code && (!objCode || std::strncmp(entry.objCode, objCode, keyChars) == 0) &&
           (!item || std::strncmp(entry.item, item, keyChars) == 0);
}

} // namespace

void CSwdeErrRegIndex::Add(const CSwdeErrReg& entry, int position) {
    const std::string_view first = Stored(entry.objCode), second = Stored(entry.item);
    for (KeyShape shape : {kBothKeys, kFirstKey, kSecondKey, kCodeOnly})
        positions.emplace(Hash(shape, entry.code, first, second), position);
}

bool CSwdeErrRegIndex::Contains(const COrvArray<CSwdeErrReg>& reg, int code, const char* objCode,
                                const char* item, size_t keyChars) const {
    std::string_view first, second;
    if ((objCode && !Comparable(objCode, keyChars, first)) || (item && !Comparable(item, keyChars, second)))
        return false;
    const KeyShape shape = objCode ? (item ? kBothKeys : kFirstKey) : (item ? kSecondKey : kCodeOnly);
    auto range = positions.equal_range(Hash(shape, code, first, second));
    for (auto it = range.first; it != range.second; ++it) {
        if (Matches(reg[it->second], code, objCode, item, keyChars))
            return true;
    }
    return false;
}

} // namespace swde20

// CSwdeErrRegIndex: the lookup beside the error register. Every warning of every record asks the register
// whether its message is known; with thousands of distinct messages a scan of the register would cost
// each record as much as all the warnings before it. The index answers from hashes of the keys and
// confirms every candidate on the register itself.
#pragma once

#include "report/LayerReport.h"

#include "swde20/COrvArray.h"
#include "swde20/CSwdeErrReg.h"

#include <cstddef>
#include <cstdint>
#include <unordered_map>

namespace swde20 {

class CSwdeErrRegIndex {
public:
    /// True when an entry of `reg` matches: its code equals `code`, and each key that is given (not null)
    /// equals the stored key over `keyChars` characters (32 or 33); a null key matches any stored key.
    bool Contains(const COrvArray<CSwdeErrReg>& reg, int code, const char* objCode, const char* item,
                  size_t keyChars) const;
    /// Takes in the entry appended to the register at `position`.
    void Add(const CSwdeErrReg& entry, int position);

private:
    std::unordered_multimap<uint64_t, int> positions; // hash of code and keys -> entry
};

} // namespace swde20

// Host objects packed for the hand-over between threads. A host object is mostly fixed-width text fields
// (an attribute value alone is 336 bytes, most of them past its text's end); handed over as it is, the
// exporting thread reads tens of scattered cache lines per object that another processor wrote, and waits
// for each. Packed, a batch's objects are a few contiguous kilobytes read in order, which the processor
// fetches ahead, and the exporting thread unpacks them into one object of its own, in its own cache.
#pragma once

#include "swde20/CSwdeObject.h"
#include "swde20/legacy.h"

#include <cstddef>
#include <vector>

/// Objects packed one after another: each text by its length, nothing of a field past its end.
class CPackedObjects {
public:
    void Clear() { used = 0; }
    /// Appends `object`; returns the place to unpack it from.
    size_t Add(const CSwdeObject& object);
    /// Makes `object` the one added at `at`: its arrays take the packed counts and every field its packed
    /// value. A text is its bytes up to its terminator (or the field's width); what lies past the
    /// terminator is no part of it and is left unspecified.
    void Get(size_t at, CSwdeObject& object) const;
    /// The bytes in use.
    size_t Size() const { return used; }
    /// Clears, and frees the bytes when they are more than `budget`.
    void Trim(size_t budget);

private:
    std::vector<char> bytes;
    size_t used = 0;
};

// An object packs as its general part, the counts of its arrays, then each vertex, attribute value and
// relation, every text as a 16-bit length and its bytes, every other field as its bytes.
#include "PackedObjects.h"

#include "common/SwdeText.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace {

// Texts are unpacked by copies of a fixed 16 or 32 bytes where the field has room, which may read that
// far past the last text.
constexpr size_t kSlack = 32;

template <typename T> void Put(char*& out, const T& value) {
    static_assert(std::is_trivially_copyable<T>::value, "packed as its bytes");
    std::memcpy(out, &value, sizeof value);
    out += sizeof value;
}

template <size_t N> void PutText(char*& out, const char (&field)[N]) {
    static_assert(N <= UINT16_MAX, "a text's length is 16 bits");
    auto length = static_cast<uint16_t>(SwdeField(field).size());
    Put(out, length);
    std::memcpy(out, field, length);
    out += length;
}

template <typename T> void Take(const char*& in, T& value) {
    std::memcpy(&value, in, sizeof value);
    in += sizeof value;
}

template <size_t N> void TakeText(const char*& in, char (&field)[N]) {
    uint16_t length = 0;
    Take(in, length);
    if constexpr (N >= 32) {
        if (length <= 32)
            std::memcpy(field, in, 32);
        else
            std::memcpy(field, in, length);
    } else if constexpr (N >= 16) {
        if (length <= 16)
            std::memcpy(field, in, 16);
        else
            std::memcpy(field, in, length);
    } else {
        std::memcpy(field, in, length);
    }
    if (length < N)
        field[length] = '\0';
    in += length;
}

// The most bytes an object can take packed: every text at its field's width.
size_t Bound(const CSwdeObject& object) {
    constexpr size_t kGeneral = 3 * 2 + sizeof CSwdeGenObject::appCode + sizeof CSwdeGenObject::ident +
                                sizeof CSwdeGenObject::ident2 + sizeof(CSwdeGenObject) + 3 * sizeof(uint32_t);
    constexpr size_t kVertex = 2 + sizeof(CSwdeVertex);
    constexpr size_t kAttr = 2 * 2 + sizeof(CSwdeAttr);
    constexpr size_t kRel = 4 * 2 + sizeof(CSwdeRel);
    return kGeneral + kVertex * object.vertices.Vector().size() + kAttr * object.attrs.Vector().size() +
           kRel * object.rels.Vector().size() + kSlack;
}

void PutGeneral(char*& out, const CSwdeObject& object) {
    PutText(out, object.appCode);
    PutText(out, object.ident);
    PutText(out, object.ident2);
    Put(out, object.headerFlag);
    Put(out, object.hostData1);
    Put(out, object.hostFlag1);
    Put(out, object.hostData2);
    Put(out, object.hostFlag2);
    Put(out, static_cast<uint32_t>(object.vertices.Vector().size()));
    Put(out, static_cast<uint32_t>(object.attrs.Vector().size()));
    Put(out, static_cast<uint32_t>(object.rels.Vector().size()));
}

// Returns the counts of the arrays.
void TakeGeneral(const char*& in, CSwdeObject& object, uint32_t (&counts)[3]) {
    TakeText(in, object.appCode);
    TakeText(in, object.ident);
    TakeText(in, object.ident2);
    Take(in, object.headerFlag);
    Take(in, object.hostData1);
    Take(in, object.hostFlag1);
    Take(in, object.hostData2);
    Take(in, object.hostFlag2);
    Take(in, counts);
}

} // namespace

size_t CPackedObjects::Add(const CSwdeObject& object) {
    const size_t need = used + Bound(object);
    if (bytes.size() < need)
        bytes.resize(std::max(need, 2 * bytes.size()));
    const size_t at = used;
    char* out = bytes.data() + at;
    PutGeneral(out, object);
    for (const CSwdeVertex& v : object.vertices) {
        PutText(out, v.pointId);
        Put(out, v.pos);
        Put(out, v.kind);
        Put(out, v.flags);
    }
    for (const CSwdeAttr& a : object.attrs) {
        PutText(out, a.name);
        Put(out, a.valueKind);
        PutText(out, a.text);
        Put(out, a.hostData);
        Put(out, a.number);
        Put(out, a.date);
        Put(out, a.hostFlag);
    }
    for (const CSwdeRel& r : object.rels) {
        PutText(out, r.name);
        PutText(out, r.localId);
        PutText(out, r.globalId1);
        PutText(out, r.globalId2);
    }
    used = static_cast<size_t>(out - bytes.data());
    return at;
}

void CPackedObjects::Get(size_t at, CSwdeObject& object) const {
    const char* in = bytes.data() + at;
    uint32_t counts[3] = {};
    TakeGeneral(in, object, counts);
    object.vertices.Vector().resize(counts[0]);
    for (CSwdeVertex& v : object.vertices) {
        TakeText(in, v.pointId);
        Take(in, v.pos);
        Take(in, v.kind);
        Take(in, v.flags);
    }
    object.attrs.Vector().resize(counts[1]);
    for (CSwdeAttr& a : object.attrs) {
        TakeText(in, a.name);
        Take(in, a.valueKind);
        TakeText(in, a.text);
        Take(in, a.hostData);
        Take(in, a.number);
        Take(in, a.date);
        Take(in, a.hostFlag);
    }
    object.rels.Vector().resize(counts[2]);
    for (CSwdeRel& r : object.rels) {
        TakeText(in, r.name);
        TakeText(in, r.localId);
        TakeText(in, r.globalId1);
        TakeText(in, r.globalId2);
    }
}

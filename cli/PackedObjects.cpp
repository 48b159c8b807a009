// An object packs as its general part, the counts of its arrays, then each vertex, attribute value and
// relation, every text as a 16-bit length and its bytes, every other field as its bytes.
#include "PackedObjects.h"

#include "common/SwdeText.h"
#include "swde20/legacy.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace {

// Texts are unpacked by copies of a fixed 16 or 32 bytes where the field has room, which may read that
// far past the last text.
constexpr size_t kSlack = 32;

// Packing: texts as a 16-bit length and their bytes, other fields as their bytes.
struct Writer {
    char* out;

    template <typename T> void Value(const T& value) {
        static_assert(std::is_trivially_copyable<T>::value, "packed as its bytes");
        std::memcpy(out, &value, sizeof value);
        out += sizeof value;
    }
    template <size_t N> void Text(const char (&field)[N]) {
        static_assert(N <= UINT16_MAX, "a text's length is 16 bits");
        auto length = static_cast<uint16_t>(SwdeField(field).size());
        Value(length);
        std::memcpy(out, field, length);
        out += length;
    }
};

// Unpacking, with texts copied by a fixed 16 or 32 bytes where the field has room.
struct Reader {
    const char* in;

    template <typename T> void Value(T& value) {
        std::memcpy(&value, in, sizeof value);
        in += sizeof value;
    }
    template <size_t N> void Text(char (&field)[N]) {
        uint16_t length = 0;
        Value(length);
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
};

// The fields of each part in their packed order, one list for packing (const parts) and unpacking.
template <typename Io, typename General> void GeneralFields(Io& io, General& g) {
    io.Text(g.appCode);
    io.Text(g.ident);
    io.Text(g.ident2);
    io.Value(g.headerFlag);
    io.Value(g.hostData1);
    io.Value(g.hostFlag1);
    io.Value(g.hostData2);
    io.Value(g.hostFlag2);
}

template <typename Io, typename Vertex> void VertexFields(Io& io, Vertex& v) {
    io.Text(v.pointId);
    io.Value(v.pos);
    io.Value(v.kind);
    io.Value(v.flags);
}

template <typename Io, typename Attr> void AttrFields(Io& io, Attr& a) {
    io.Text(a.name);
    io.Value(a.valueKind);
    io.Text(a.text);
    io.Value(a.hostData);
    io.Value(a.number);
    io.Value(a.date);
    io.Value(a.hostFlag);
}

template <typename Io, typename Rel> void RelFields(Io& io, Rel& r) {
    io.Text(r.name);
    io.Text(r.localId);
    io.Text(r.globalId1);
    io.Text(r.globalId2);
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

} // namespace

size_t CPackedObjects::Add(const CSwdeObject& object) {
    const size_t need = used + Bound(object);
    if (bytes.size() < need)
        bytes.resize(std::max(need, 2 * bytes.size()));
    const size_t at = used;
    Writer w{bytes.data() + at};
    GeneralFields(w, object);
    w.Value(static_cast<uint32_t>(object.vertices.Vector().size()));
    w.Value(static_cast<uint32_t>(object.attrs.Vector().size()));
    w.Value(static_cast<uint32_t>(object.rels.Vector().size()));
    for (const CSwdeVertex& v : object.vertices)
        VertexFields(w, v);
    for (const CSwdeAttr& a : object.attrs)
        AttrFields(w, a);
    for (const CSwdeRel& r : object.rels)
        RelFields(w, r);
    used = static_cast<size_t>(w.out - bytes.data());
    return at;
}

void CPackedObjects::Get(size_t at, CSwdeObject& object) const {
    Reader r{bytes.data() + at};
    GeneralFields(r, object);
    uint32_t counts[3] = {};
    r.Value(counts);
    object.vertices.Vector().resize(counts[0]);
    object.attrs.Vector().resize(counts[1]);
    object.rels.Vector().resize(counts[2]);
    for (CSwdeVertex& v : object.vertices)
        VertexFields(r, v);
    for (CSwdeAttr& a : object.attrs)
        AttrFields(r, a);
    for (CSwdeRel& rel : object.rels)
        RelFields(r, rel);
}

void CPackedObjects::Trim(size_t budget) {
    used = 0;
    if (bytes.capacity() > budget)
        std::vector<char>().swap(bytes);
}

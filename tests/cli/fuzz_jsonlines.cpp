// Fuzz target of the swde-export input: arbitrary bytes read as a JSON Lines stream. Every object that
// is accepted must fit the object model: texts terminated inside their fields, value kinds that match
// the value given; and packed for the threads' hand-over, it must unpack to the same fields.
#include "../MemoryStream.h"
#include "JsonLinesReader.h"
#include "PackedObjects.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

template <size_t N> void CheckField(const char (&field)[N]) {
    if (std::memchr(field, '\0', N) == nullptr)
        std::abort();
}

void CheckObject(const CSwdeObject& object) {
    CheckField(object.appCode);
    CheckField(object.ident);
    CheckField(object.ident2);
    for (const CSwdeVertex& vertex : object.vertices)
        CheckField(vertex.pointId);
    for (const CSwdeAttr& attr : object.attrs) {
        CheckField(attr.name);
        CheckField(attr.text);
        if (attr.text[0] != '\0' && attr.valueKind != kValueText)
            std::abort();
    }
    for (const CSwdeRel& rel : object.rels) {
        CheckField(rel.name);
        CheckField(rel.localId);
        CheckField(rel.globalId1);
        CheckField(rel.globalId2);
    }
}

template <size_t N> void CheckSame(const char (&a)[N], const char (&b)[N]) {
    if (std::strcmp(a, b) != 0)
        std::abort();
}

// The run's object unpacks every object in turn, so it holds what the objects before left in it.
void CheckPacked(const CSwdeObject& object, CSwdeObject& unpacked) {
    CPackedObjects packed;
    packed.Get(packed.Add(object), unpacked);
    CheckSame(object.appCode, unpacked.appCode);
    CheckSame(object.ident, unpacked.ident);
    CheckSame(object.ident2, unpacked.ident2);
    if (object.headerFlag != unpacked.headerFlag ||
        object.vertices.GetSize() != unpacked.vertices.GetSize() ||
        object.attrs.GetSize() != unpacked.attrs.GetSize() ||
        object.rels.GetSize() != unpacked.rels.GetSize())
        std::abort();
    for (int i = 0; i < object.vertices.GetSize(); ++i) {
        const CSwdeVertex &a = object.vertices[i], &b = unpacked.vertices[i];
        CheckSame(a.pointId, b.pointId);
        if (std::memcmp(&a.pos, &b.pos, sizeof a.pos) != 0 || a.kind != b.kind || a.flags != b.flags)
            std::abort();
    }
    for (int i = 0; i < object.attrs.GetSize(); ++i) {
        const CSwdeAttr &a = object.attrs[i], &b = unpacked.attrs[i];
        CheckSame(a.name, b.name);
        CheckSame(a.text, b.text);
        if (a.valueKind != b.valueKind || std::memcmp(&a.number, &b.number, sizeof a.number) != 0 ||
            std::memcmp(&a.date, &b.date, sizeof a.date) != 0)
            std::abort();
    }
    for (int i = 0; i < object.rels.GetSize(); ++i) {
        const CSwdeRel &a = object.rels[i], &b = unpacked.rels[i];
        CheckSame(a.name, b.name);
        CheckSame(a.localId, b.localId);
        CheckSame(a.globalId1, b.globalId1);
        CheckSame(a.globalId2, b.globalId2);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    // fmemopen refuses an empty buffer; an empty stream has no lines anyway.
    if (bytes.empty())
        return 0;
    std::FILE* stream = swdetest::ReadStreamOf(bytes);
    if (!stream)
        return 0;
    // A small line limit lets the fuzzer reach the over-long line path too.
    CJsonLinesReader reader(stream, "fuzz", 4096);
    CSwdeObject object, unpacked;
    for (;;) {
        CJsonLinesReader::Status status = reader.Next(object);
        if (status == CJsonLinesReader::Status::End || status == CJsonLinesReader::Status::ReadError)
            break;
        if (status == CJsonLinesReader::Status::Object) {
            CheckObject(object);
            CheckPacked(object, unpacked);
        } else if (reader.Message().empty())
            std::abort();
    }
    std::fclose(stream);
    return 0;
}

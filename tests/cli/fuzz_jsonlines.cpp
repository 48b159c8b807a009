// Fuzz target of the swde-export input: arbitrary bytes read as a JSON Lines stream. Every object that
// is accepted must fit the object model: texts terminated inside their fields, value kinds that match
// the value given.
#include "JsonLinesReader.h"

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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    // fmemopen refuses an empty buffer; an empty stream has no lines anyway.
    if (bytes.empty())
        return 0;
    std::FILE* stream = fmemopen(&bytes[0], bytes.size(), "rb");
    if (!stream)
        return 0;
    // A small line limit lets the fuzzer reach the over-long line path too.
    CJsonLinesReader reader(stream, "fuzz", 4096);
    CSwdeObject object;
    for (;;) {
        CJsonLinesReader::Status status = reader.Next(object);
        if (status == CJsonLinesReader::Status::End || status == CJsonLinesReader::Status::ReadError)
            break;
        if (status == CJsonLinesReader::Status::Object)
            CheckObject(object);
        else if (reader.Message().empty())
            std::abort();
    }
    std::fclose(stream);
    return 0;
}

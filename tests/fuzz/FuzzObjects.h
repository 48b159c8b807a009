// Host objects decoded from fuzz bytes, for handing to the library directly: values no JSON line can
// carry (NaN, infinities, the null value, huge and tiny numbers), any bytes in texts, any flag bits.
// Identifiers and references are made writable as swde-export makes sure they are (no ',', ';' or
// control character), since the library writes those as it is given them.
#pragma once

#include "common/SwdeText.h"
#include "swde20/CFileSWDE20IniRead.h"
#include "swde20/CSwdeObject.h"
#include "swde20/legacy.h"

#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

/// Reads the fuzz bytes from the front; past the end every read gives zeros.
class CFuzzBytes {
public:
    CFuzzBytes(const uint8_t* data_, size_t size_) : data(data_), size(size_) {}

    bool AtEnd() const { return pos >= size; }
    uint8_t Byte() { return pos < size ? data[pos++] : 0; }
    uint16_t Word() {
        uint16_t low = Byte();
        return static_cast<uint16_t>(low | Byte() << 8);
    }

    /// A number: one of the values that matter most, a coordinate near a registry's, or any 64 bits.
    double Number() {
        static const double kSpecial[] = {0.0,
                                          -0.0,
                                          1e30,
                                          1e31,
                                          9.99999999999999e29,
                                          std::numeric_limits<double>::quiet_NaN(),
                                          std::numeric_limits<double>::infinity(),
                                          -std::numeric_limits<double>::infinity(),
                                          std::numeric_limits<double>::max(),
                                          -std::numeric_limits<double>::max(),
                                          std::numeric_limits<double>::denorm_min(),
                                          1e300,
                                          1e-300,
                                          0.1,
                                          -1.5,
                                          1e15};
        uint8_t selector = Byte();
        if (selector < 64)
            return kSpecial[selector % (sizeof kSpecial / sizeof kSpecial[0])];
        if (selector < 192)
            return (selector & 1 ? 6543000.0 : 5712000.0) + static_cast<int16_t>(Word()) / 8.0;
        uint64_t bits = 0;
        for (int i = 0; i < 8; ++i)
            bits = bits << 8 | Byte();
        double value = 0;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }

    /// A text of up to `maxLength` bytes, any bytes.
    std::string Text(size_t maxLength) {
        size_t length = Byte() % (maxLength + 1);
        std::string text;
        for (size_t i = 0; i < length && !AtEnd(); ++i)
            text += static_cast<char>(Byte());
        return text;
    }

    /// A text that can be a field of a record line, as the tool's reader lets only such texts through.
    std::string LineField(size_t maxLength) {
        std::string text = Text(maxLength);
        for (char& c : text) {
            auto u = static_cast<unsigned char>(c);
            if (c == ',' || c == ';' || u < 0x20 || u == 0x7F)
                c = '_';
        }
        return text;
    }

    /// One of `names`, or any text.
    std::string Name(const std::vector<std::string>& names) {
        uint8_t pick = Byte();
        if (!names.empty() && pick < 224)
            return names[pick % names.size()];
        return Text(32);
    }

private:
    const uint8_t* data;
    size_t size;
    size_t pos = 0;
};

/// The codes of a configuration that objects may use: application types, attribute and relation codes
/// and the attributes that value methods read.
struct CFuzzNames {
    explicit CFuzzNames(const CFileSWDE20IniRead& cfg) {
        for (const CSwgCodeConv& conv : cfg.objects) {
            appTypes.emplace_back(SwdeField(conv.appType));
            for (const CSwgAttrConv& attr : conv.attrs) {
                attrs.push_back(attr.name.std());
                for (const CString* param :
                     {&attr.param1, &attr.param2, &attr.param3, &attr.param4, &attr.param5})
                    if (!param->IsEmpty() && param->std()[0] != '=')
                        attrs.push_back(param->std());
            }
            for (const CSwgRelConv& rel : conv.rels)
                rels.push_back(rel.name.std());
        }
    }
    std::vector<std::string> appTypes, attrs, rels;
};

/// Decodes the next object from `in`.
inline void FuzzDecodeObject(CFuzzBytes& in, const CFuzzNames& names, CSwdeObject& object) {
    object = CSwdeObject();
    SwdeCopyField(object.appCode, in.Name(names.appTypes));
    SwdeCopyField(object.ident, in.LineField(63));
    SwdeCopyField(object.ident2, in.LineField(32));
    object.headerFlag = (in.Byte() & 1) != 0;
    // Mostly short lists, now and then a long one.
    size_t vertices = in.Byte();
    if (vertices > 200)
        vertices = (vertices - 200) * 100;
    for (size_t i = 0; i < vertices && !in.AtEnd(); ++i) {
        CSwdeVertex& vertex = object.vertices[object.vertices.Add(CSwdeVertex())];
        SwdeCopyField(vertex.pointId, in.Text(4));
        vertex.pos.x = in.Number();
        vertex.pos.y = in.Number();
        vertex.pos.z = in.Number();
        vertex.kind = static_cast<int16_t>(in.Word());
        uint8_t marks = in.Byte();
        vertex.flags = static_cast<int16_t>(marks < 128 ? (marks & 0x0308) : in.Word());
    }
    for (size_t i = 0, n = in.Byte() % 24; i < n && !in.AtEnd(); ++i) {
        CSwdeAttr& attr = object.attrs[object.attrs.Add(CSwdeAttr())];
        SwdeCopyField(attr.name, in.Name(names.attrs));
        attr.valueKind = in.Byte() % 6;
        SwdeCopyField(attr.text, in.Text(255));
        attr.number = in.Number();
        int16_t* date[] = {&attr.date.year, &attr.date.month,  &attr.date.day,
                           &attr.date.hour, &attr.date.minute, &attr.date.second};
        for (int16_t* part : date)
            *part = static_cast<int16_t>(in.Word());
    }
    for (size_t i = 0, n = in.Byte() % 8; i < n && !in.AtEnd(); ++i) {
        CSwdeRel& rel = object.rels[object.rels.Add(CSwdeRel())];
        SwdeCopyField(rel.name, in.Name(names.rels));
        SwdeCopyField(rel.localId, in.LineField(32));
        SwdeCopyField(rel.globalId1, in.LineField(32));
        SwdeCopyField(rel.globalId2, in.LineField(32));
    }
}

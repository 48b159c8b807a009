// Packed objects unpack to what was packed: every text up to its end, whatever the object unpacked into
// held before, and every other field as it was.
#include "PackedObjects.h"

#include "common/SwdeText.h"
#include "swde20/legacy.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Every field of an object, texts up to their end, numbers by their bits.
std::string Fields(const CSwdeObject& o) {
    // The hash takes the bytes in memory, so values that compare equal but are stored differently,
    // such as 0.0 and -0.0, give different text. Both sides of a comparison are hashed in the same
    // process, which is all that std::hash promises to keep stable.
    auto bits = [](const void* p, size_t n) {
        std::string s(static_cast<const char*>(p), n);
        return "[" + std::to_string(std::hash<std::string>()(s)) + "]";
    };
    // The bars keep neighbouring texts apart: "AB" and "C" give AB|C, so a character that slipped
    // from one field into the next shows as a difference.
    std::string s = std::string(SwdeField(o.appCode)) + "|" + std::string(SwdeField(o.ident)) + "|" +
                    std::string(SwdeField(o.ident2)) + "|" + std::to_string(o.headerFlag) +
                    bits(o.hostData1, sizeof o.hostData1) + std::to_string(o.hostFlag1) +
                    bits(o.hostData2, sizeof o.hostData2) + std::to_string(o.hostFlag2);
    // One line per element, so an element too many or too few in the unpacked array changes the
    // text even if its fields are empty.
    for (const CSwdeVertex& v : o.vertices)
        s += "\nV " + std::string(SwdeField(v.pointId)) + bits(&v.pos, sizeof v.pos) +
             std::to_string(v.kind) + "," + std::to_string(v.flags);
    for (const CSwdeAttr& a : o.attrs)
        s += "\nA " + std::string(SwdeField(a.name)) + "|" + std::to_string(a.valueKind) + "|" +
             std::string(SwdeField(a.text)) + "|" + std::to_string(a.hostData) +
             bits(&a.number, sizeof a.number) + bits(&a.date, sizeof a.date) + std::to_string(a.hostFlag);
    for (const CSwdeRel& r : o.rels)
        s += "\nR " + std::string(SwdeField(r.name)) + "|" + std::string(SwdeField(r.localId)) + "|" +
             std::string(SwdeField(r.globalId1)) + "|" + std::string(SwdeField(r.globalId2));
    return s;
}

// A length below N leaves at least one zero after the text; a length of N or more fills the whole
// field and leaves no terminator. In a field of 33, length 32 is still terminated and 64 is cut to
// 33 characters.
template <size_t N> void Fill(char (&field)[N], size_t length, char c) {
    std::memset(field, 0, N);
    std::memset(field, c, length < N ? length : N);
}

// An object whose texts have the lengths at the edges of the unpacking's copies (0, 15, 16, 31, 32, and
// full fields without a terminator), `seed` varying the rest.
CSwdeObject Sample(int seed, int vertices, int attrs, int rels) {
    static const size_t kLengths[] = {0, 1, 15, 16, 17, 31, 32, 33, 63, 64, 255, 256};
    // Seed 2 with i = 1 gives (14 + 1) % 12 = 3, the length 16. As 7 and 12 share no factor,
    // twelve seeds in a row give a field with a fixed i each of the twelve lengths once.
    auto length = [&](int i) { return kLengths[static_cast<size_t>(seed * 7 + i) % 12]; };
    CSwdeObject o;
    Fill(o.appCode, length(0), 'C');
    Fill(o.ident, length(1), 'I');
    Fill(o.ident2, length(2), 'J');
    o.headerFlag = seed % 2 == 1;
    // Unsigned multiplication wraps, so seed 2 gives 1013904226. Setting an element past the first
    // one shows a copy that takes only the start of the array.
    o.hostData1[2] = static_cast<uint32_t>(seed) * 2654435761u;
    o.hostFlag1 = seed % 3 == 0;
    o.hostData2[3] = 77;
    o.hostFlag2 = false;
    for (int i = 0; i < vertices; ++i) {
        CSwdeVertex v;
        Fill(v.pointId, length(i + 3), 'P');
        // The third coordinate is kSwdeNoValue for odd i and a plain number for even i, so both
        // occur as soon as there are two vertices.
        v.pos = {5600000.25 + i, 6500000.5 - seed, i % 2 ? kSwdeNoValue : 120.125};
        // Starts at -3, so that the sign of a 16-bit number has to survive the packing too.
        v.kind = static_cast<int16_t>(i - 3);
        v.flags = static_cast<int16_t>(i == 0 ? kVertexOuterContour : kVertexArcStart);
        o.vertices.Add(v);
    }
    for (int i = 0; i < attrs; ++i) {
        CSwdeAttr a;
        Fill(a.name, length(i + 4), 'N');
        Fill(a.text, length(i + 5), static_cast<char>('\xB9')); // a byte above 0x7F: "ą" in Windows-1250
        a.valueKind = i % 5;
        a.hostData = -i;
        // Most multiples of 0.1 have no exact double; 3 * 0.1 differs from 0.3 in its last bit, so
        // any rounding on the way shows in the hashed bits.
        a.number = i * 0.1;
        // The day stays within 1 to 28 and the last argument within 0 to 59, whatever number of
        // attributes is asked for.
        a.date = SwdeDateTime(2015, 3, i % 28 + 1, 9, 5, i % 60);
        a.hostFlag = i % 2 == 0;
        o.attrs.Add(a);
    }
    for (int i = 0; i < rels; ++i) {
        CSwdeRel r;
        Fill(r.name, length(i + 6), 'R');
        Fill(r.localId, length(i + 7), 'L');
        Fill(r.globalId1, length(i + 8), 'G');
        Fill(r.globalId2, length(i + 9), 'H');
        o.rels.Add(r);
    }
    return o;
}

// An object of other counts whose every byte is set, as the run's object is after many others.
CSwdeObject Used(int vertices, int attrs, int rels) {
    CSwdeObject o;
    o.vertices.SetSize(vertices);
    o.attrs.SetSize(attrs);
    o.rels.SetSize(rels);
    // The texts are filled to the last byte with no terminator. An unpacking that copies a shorter
    // text without ending it leaves an x behind it, and Fields then reads on into the old
    // contents.
    std::memset(o.appCode, 'x', sizeof o.appCode);
    std::memset(o.ident, 'x', sizeof o.ident);
    std::memset(o.ident2, 'x', sizeof o.ident2);
    for (CSwdeVertex& v : o.vertices)
        std::memset(v.pointId, 'x', sizeof v.pointId);
    for (CSwdeAttr& a : o.attrs) {
        std::memset(a.name, 'x', sizeof a.name);
        std::memset(a.text, 'x', sizeof a.text);
    }
    for (CSwdeRel& r : o.rels) {
        std::memset(r.name, 'x', sizeof r.name);
        std::memset(r.localId, 'x', sizeof r.localId);
        std::memset(r.globalId1, 'x', sizeof r.globalId1);
        std::memset(r.globalId2, 'x', sizeof r.globalId2);
    }
    return o;
}

TEST(PackedObjects, UnpackWhatWasPackedIntoAnyObject) {
    std::vector<CSwdeObject> objects;
    // The counts vary independently: 0 to 18 vertices in threes, 0 to 16 attributes in fours, 0 to
    // 3 relations. Seed 0 has none of them, seed 23 has 6, 12 and 3.
    for (int seed = 0; seed < 24; ++seed)
        objects.push_back(Sample(seed, seed % 7 * 3, seed % 5 * 4, seed % 4));
    objects.push_back(CSwdeObject()); // nothing in it at all
    CPackedObjects packed;
    // Places are used only after all objects have been added, so a place returned early must still
    // be good when the store has grown.
    std::vector<size_t> places;
    for (const CSwdeObject& o : objects)
        places.push_back(packed.Add(o)); // the store grows under earlier objects
    // The targets are a new object, one with few elements and one with more than any sample has,
    // so Get must both enlarge and shrink the arrays.
    const CSwdeObject into[] = {CSwdeObject(), Used(2, 1, 0), Used(40, 30, 9)};
    for (size_t i = 0; i < objects.size(); ++i) {
        for (const CSwdeObject& before : into) {
            // Get overwrites its target, so each round starts from a copy and leaves the used
            // object as it was for the next one.
            CSwdeObject got = before;
            packed.Get(places[i], got);
            EXPECT_EQ(Fields(got), Fields(objects[i])) << "object " << i;
        }
    }
}

TEST(PackedObjects, ClearedStoreTakesNewObjectsFromItsStart) {
    CPackedObjects packed;
    packed.Add(Sample(1, 60, 16, 4));
    EXPECT_GT(packed.Size(), 0u);
    packed.Clear();
    EXPECT_EQ(packed.Size(), 0u);
    // Much smaller than the object added before Clear, so remains of that one would lie right
    // behind it in the store.
    CSwdeObject small = Sample(2, 1, 1, 0);
    size_t at = packed.Add(small);
    EXPECT_EQ(at, 0u);
    // Has the counts of the object that was cleared away: 60 vertices must come down to 1, 16
    // attributes to 1 and 4 relations to 0.
    CSwdeObject got = Used(60, 16, 4);
    packed.Get(at, got);
    EXPECT_EQ(Fields(got), Fields(small));
}

} // namespace

// CSwdeIdentIndex: the identifiers of a file's records, for the checks that span records: two records
// of one object type with the same identifiers, and local relations ("WL") whose target is no record of
// the file. A record is kept as 16 bytes, not as its texts: a 64-bit hash of its identifier, 32 bits of a
// hash of its type and second identifier, and its line. Two different records are taken for one at odds
// of about n^2 / 2^97 (for ten million records, below 10^-15); a target, by its identifier's hash alone.
#pragma once

#include "reader/SwdeReader.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

class CSwdeFindings;

class CSwdeIdentIndex {
public:
    explicit CSwdeIdentIndex(CSwdeFindings& findings);

    /// Takes in a record's identifiers and judges its relations against the records seen so far.
    void Record(const SwdeRecord& rec);
    /// Judges the relations whose targets had not been seen when they were read. Call once, at the end.
    void Finish();

    /// Records by identifier, in open addressing: the records of one identifier follow each other in
    /// the probe sequence of its hash.
    class CTable {
    public:
        struct Slot {
            uint64_t ident = 0; // zero: empty
            uint32_t rest = 0;  // type and second identifier
            uint32_t line = 0;
        };
        /// The slot of a record with the same identifier and rest, or null after adding this one.
        const Slot* Insert(const Slot& slot);
        bool HasIdent(uint64_t ident) const;
        size_t Size() const { return count; }

    private:
        void Grow();
        std::vector<Slot> slots;
        size_t count = 0;
    };

private:
    /// A relation whose target was not known when it was read; its texts are kept in `pendingText`.
    struct Pending {
        uint64_t target;
        uint64_t textAt;
        uint32_t line, nameLength, targetLength;
    };

    void CheckPair(const SwdeRecord& rec, uint64_t ident);
    void CheckRelation(const SwdeRelation& rel);

    CSwdeFindings& findings;
    CTable table;
    std::deque<Pending> pending; // grows without copying what it holds
    std::string pendingText;
    std::string scratch;
};

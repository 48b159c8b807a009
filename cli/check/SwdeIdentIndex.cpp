// The identifier index: records hashed by identifier into one open-addressing table, and the relations
// whose targets were not yet seen kept until the end of the file.
#include "SwdeIdentIndex.h"

#include "SwdeFindings.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

// Each step can be undone (a shift-xor, or a multiplication by an odd number), so two different
// inputs never give the same result.
uint64_t Mix(uint64_t h) {
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDull;
    h ^= h >> 33;
    h *= 0xC4CEB9FE1A85EC53ull;
    h ^= h >> 33;
    return h;
}

/// A 64-bit hash of `text`, eight bytes a step; `seed` gives independent hashes of one text.
uint64_t Hash(std::string_view text, uint64_t seed) {
    uint64_t h = Mix(seed ^ (text.size() * 0x9E3779B97F4A7C15ull));
    size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
        uint64_t word;
        std::memcpy(&word, text.data() + i, 8);
        h = Mix(h ^ word) * 0x9E3779B97F4A7C15ull;
    }
    // Fewer than eight bytes remain, so the rest of the word stays zero. An 11-byte text takes one
    // loop step and leaves a tail of 3.
    uint64_t tail = 0;
    std::memcpy(&tail, text.data() + i, text.size() - i);
    return Mix(h ^ tail ^ (uint64_t(text.size() - i) << 56));
}

uint64_t IdentHash(std::string_view ident) {
    uint64_t h = Hash(ident, 0);
    return h == 0 ? 1 : h; // zero marks an empty slot
}

// Clamps instead of wrapping, so a line past 4294967295 is shown as that number.
uint32_t Line32(size_t line) {
    return static_cast<uint32_t>(std::min<size_t>(line, std::numeric_limits<uint32_t>::max()));
}

} // namespace

void CSwdeIdentIndex::CTable::Grow() {
    std::vector<Slot> old;
    old.swap(slots);
    // Sizes run 1021, 1532, 2299 and so on. A slot's place depends on the table's size, so every
    // record has to be inserted afresh.
    slots.assign(old.empty() ? 1021 : old.size() + old.size() / 2 + 1, Slot{});
    count = 0;
    for (const Slot& s : old)
        if (s.ident != 0)
            (void)Insert(s);
}

const CSwdeIdentIndex::CTable::Slot* CSwdeIdentIndex::CTable::Insert(const Slot& slot) {
    // Runs before the probe: it gives an empty table its first slots, and the free slots it keeps
    // end the loops here and in HasIdent. With 1021 slots, 765 records fit and the next call grows
    // the table.
    if ((count + 1) * 4 > slots.size() * 3) // at most three quarters full
        Grow();
    size_t i = static_cast<size_t>(slot.ident % slots.size());
    for (; slots[i].ident != 0; i = i + 1 == slots.size() ? 0 : i + 1)
        if (slots[i].ident == slot.ident && slots[i].rest == slot.rest)
            return &slots[i];
    // Only a new pair is stored, so a third duplicate is also reported against the line of the
    // first.
    slots[i] = slot;
    ++count;
    return nullptr;
}

bool CSwdeIdentIndex::CTable::HasIdent(uint64_t ident) const {
    if (slots.empty())
        return false;
    // Stopping at the first empty slot is enough because no record is ever removed.
    for (size_t i = static_cast<size_t>(ident % slots.size()); slots[i].ident != 0;
         i = i + 1 == slots.size() ? 0 : i + 1)
        if (slots[i].ident == ident)
            return true;
    return false;
}

CSwdeIdentIndex::CSwdeIdentIndex(CSwdeFindings& f) : findings(f) {}

void CSwdeIdentIndex::Record(const SwdeRecord& rec) {
    if (!rec.ident.empty()) // a record without identifier has its own warning
        CheckPair(rec, IdentHash(rec.ident));
    // Comes after the record's own insertion, so a relation to the record itself finds its target.
    for (const SwdeRelation& rel : rec.rels)
        CheckRelation(rel);
}

void CSwdeIdentIndex::CheckPair(const SwdeRecord& rec, uint64_t ident) {
    // Types compare ignoring case, as ST and the records may spell them differently; identifiers do not.
    scratch = SwdeFoldCase(rec.type);
    // The separator keeps type "AB" with "C" apart from type "A" with "BC".
    scratch += '\0';
    scratch += rec.ident2;
    auto rest = static_cast<uint32_t>(Hash(scratch, 1));
    if (const CTable::Slot* first = table.Insert({ident, rest, Line32(rec.line)}))
        findings.Report(SwdeCheckCode::DuplicateIdent, rec.line,
                        {rec.type, rec.ident, rec.ident2, std::to_string(first->line)});
}

void CSwdeIdentIndex::CheckRelation(const SwdeRelation& rel) {
    if (rel.global) {
        if (rel.id1.empty() || rel.id2.empty())
            findings.Report(SwdeCheckCode::EmptyGlobalRef, rel.line,
                            {rel.name, rel.id1.empty() && rel.id2.empty() ? "first and second part"
                                       : rel.id1.empty()                  ? "first part"
                                                                          : "second part"});
        return;
    }
    uint64_t target = IdentHash(rel.id1);
    if (table.HasIdent(target))
        return;
    // The offset is taken before the texts are appended. Finish cuts them out by length, name
    // first, so the order of the two appends matters.
    pending.push_back({target, pendingText.size(), Line32(rel.line), static_cast<uint32_t>(rel.name.size()),
                       static_cast<uint32_t>(rel.id1.size())});
    pendingText += rel.name;
    pendingText += rel.id1;
}

void CSwdeIdentIndex::Finish() {
    std::string_view text = pendingText;
    for (const Pending& p : pending) {
        if (table.HasIdent(p.target))
            continue;
        findings.Report(
            SwdeCheckCode::MissingTarget, p.line,
            {text.substr(p.textAt, p.nameLength), text.substr(p.textAt + p.nameLength, p.targetLength)});
    }
    // The views in `text` point into `pendingText`, so it may be cleared only after the last
    // report.
    pending.clear();
    pendingText.clear();
}

// Records read again through the streaming reader, which the cursor moves to a record's first line;
// problems were reported by the first pass, so the reader here reports none.
#include "SwdeRecordCursor.h"

#include <cpl_error.h>

// The reader goes first, as its callbacks use the file handle closed after it.
CSwdeRecordCursor::~CSwdeRecordCursor() {
    reader.reset();
    if (file)
        VSIFCloseL(file);
}

bool CSwdeRecordCursor::Open(const std::string& filePath) {
    path = filePath;
    file = VSIFOpenL(path.c_str(), "rb");
    if (!file) {
        CPLError(CE_Failure, CPLE_OpenFailed, "%s: cannot be opened again for reading its records",
                 path.c_str());
        return false;
    }
    // If the end cannot be found, `size` stays 0 and Fraction reports 1.
    if (VSIFSeekL(file, 0, SEEK_END) == 0)
        size = VSIFTellL(file);
    return Start();
}

bool CSwdeRecordCursor::Start() {
    // Open has left the position at the end of the file to measure it.
    if (VSIFSeekL(file, 0, SEEK_SET) != 0)
        return false;
    VSILFILE* f = file;
    CSwdeLineSource source(
        [f](char* out, size_t capacity) { return static_cast<long long>(VSIFReadL(out, 1, capacity, f)); },
        [f](uint64_t offset) { return VSIFSeekL(f, offset, SEEK_SET) == 0; });
    reader = std::make_unique<CSwdeReader>(std::move(source), nullptr);
    reached = 0;
    return true;
}

bool CSwdeRecordCursor::Rewind() {
    return file && Start();
}

// Passes over header items. The record belongs to the reader, so a pointer to it must not be used
// after Rewind, which replaces the reader.
const SwdeRecord* CSwdeRecordCursor::Next() {
    if (!reader)
        return nullptr;
    for (;;) {
        CSwdeReader::Item item = reader->Next();
        if (item == CSwdeReader::Item::End)
            return nullptr;
        if (item == CSwdeReader::Item::Record) {
            reached = reader->Record().offset;
            return &reader->Record();
        }
    }
}

// Moves the shared position, so a following Next continues after this record.
const SwdeRecord* CSwdeRecordCursor::Read(const SwdeRecordRef& ref) {
    const SwdeRecord* record = reader && reader->SeekRecord(ref.offset, ref.line) ? Next() : nullptr;
    // In a changed file Next may run on to a later record; comparing the offsets catches that.
    if (!record || record->offset != ref.offset) {
        CPLError(CE_Failure, CPLE_FileIO,
                 "%s:%zu: the record found there at the opening is gone (has the file changed?)",
                 path.c_str(), ref.line);
        return nullptr;
    }
    return record;
}

// Uses the start of the last record: 1500 of 2000 bytes gives 0.75. An unknown or zero size counts
// as finished, which avoids dividing by zero.
double CSwdeRecordCursor::Fraction() const {
    return size == 0 ? 1.0 : static_cast<double>(reached) / static_cast<double>(size);
}

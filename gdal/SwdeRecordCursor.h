// CSwdeRecordCursor: the records of an SWDE file read again after the first pass, from the places it
// found or in the order of the file, through GDAL's virtual file layer.
#pragma once

#include "SwdeIndex.h"

#include <cpl_vsi.h>

#include <cstdint>
#include <memory>
#include <string>

/// A reader of an SWDE file's records from any place the first pass found: its own handle, so that
/// layers read side by side.
class CSwdeRecordCursor {
public:
    /// Opens `path`; false with a CPLError when it cannot be opened.
    bool Open(const std::string& path);
    ~CSwdeRecordCursor();
    /// The record at `ref`, or null after a CPLError when it cannot be read there.
    const SwdeRecord* Read(const SwdeRecordRef& ref);
    /// The next record in the order of the file, or null at the end; from the first one after Rewind.
    const SwdeRecord* Next();
    bool Rewind();
    /// How much of the file has been read, 0 to 1.
    double Fraction() const;

private:
    bool Start();

    std::string path;
    VSILFILE* file = nullptr;
    std::unique_ptr<CSwdeReader> reader;
    vsi_l_offset size = 0;
    uint64_t reached = 0; ///< the offset of the record read last
};

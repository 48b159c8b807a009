// CSwdeLineSink: where the header sections write their lines. The exporter hands the section writers its
// output, which converts each line, writes it to the SWDE file and feeds the checksum.
#pragma once

#include "sections/LayerSections.h"

#include "swde20/COrvError.h"

#include <string_view>

namespace swde20 {

class CSwdeLineSink {
public:
    virtual ~CSwdeLineSink() = default;
    /// Writes one or more whole lines ('\n' ends each); an error ends the section.
    virtual COrvError Line(std::string_view text) = 0;
};

} // namespace swde20

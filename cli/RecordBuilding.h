// Records built on a source's threads. Once the export is open, the run lends a source that reads on
// threads of its own a builder: each object read there is prepared as the run prepares it and its record
// built on that thread, and the run only stores the built records, in the order of the input, with what
// Export does beside (warnings, SP and ST names, the counter). Identifiers computed from other attributes
// are computed there too; objects with land-use values go to the run as objects, as the land-use
// synthesis keeps its state in the exporter and reports through it.
#pragma once

#include "export/SwdeBuiltRecords.h"
#include "swde20/CFileSWDE20.h"
#include "swde20/CSwdeObject.h"
#include "swde20/legacy.h"

#include <string>

/// A record built for the run, with what the run's messages about a rejected object quote.
struct CBuiltObject {
    bool hasConversion = false; ///< the tables hold a conversion of the object's code
    COrvError valuesError;      ///< the identifiers could not be computed: no record was built
    swde20::CSwdeBuiltRecord built;
    std::string appCode;
    std::string ident;
};

/// Rounds the coordinates of `object` to `precision` decimals (--precision); a negative precision keeps
/// them as they are.
void ToolRoundCoordinates(CSwdeObject& object, int precision);

class CRecordBuilder {
public:
    /// `exporter` has its export open for as long as the builder is lent to a source.
    CRecordBuilder(CFileSWDE20& exporter_, int precision_) : exporter(exporter_), precision(precision_) {}

    /// What one thread remembers of the last object's code: objects mostly come in runs of one code.
    struct Cache {
        std::string code;
        bool known = false;
        const CSwgCodeConv* conv = nullptr;
        bool identifiers = false; ///< some of its attributes are computed identifiers
        bool landUse = false;     ///< some are land-use values
    };

    /// On any thread: rounds the coordinates of `object`, computes its identifiers and builds its record
    /// into `out`. False, with `object` untouched, when its conversion has land-use values: the run exports
    /// such an object itself.
    bool Build(CSwdeObject& object, CBuiltObject& out, Cache& cache) const;

private:
    void Look(std::string_view code, Cache& cache) const;

    CFileSWDE20& exporter; // read only: its tables and compiled configuration do not change during the run
    int precision;
};

// CSwdeRecordBuilder: one host object and its compiled conversion in, the text of its SO record and what
// the record uses out. It touches no file and no exporter state, so records can be built on several
// threads at once, each with a CSwdeRecord of its own.
#pragma once

#include "records/LayerRecords.h"

#include "config/CSwdeCompiledConfig.h"
#include "records/CSwdeOutVertex.h"
#include "records/CSwdeRecordText.h"
#include "swde20/COrvError.h"
#include "swde20/CSwdeObject.h"

#include <string>
#include <vector>

namespace swde20 {

/// A warning of the record for the report; its message is made only when the report prints it.
struct CSwdeRecordWarning {
    enum class Kind {
        MissingAttr,   ///< 3017: no value for the configured attribute `index`
        MissingRel,    ///< 3387: the object's relation `item` is not configured
        NoDictValue,   ///< 3028: dictionary `dictNo` has no entry for the host value `item`
        NumberNotHeld, ///< 3051: the type of attribute `index` cannot hold a number
        DateNotHeld,   ///< 3052: the type of attribute `index` cannot hold a date
        NoTarget,      ///< 3054: relation `index` names no target; `item`, `item2`: the object's identifiers
    } kind;
    int index = -1;
    int dictNo = 0;
    std::string item;
    std::string item2;
};

/// A built record: its text (Windows-1250, '\n' line ends) and what it used, and the room the builder
/// works in, kept from one record to the next.
class CSwdeRecord {
public:
    CSwdeRecordText text;
    std::vector<int> attrsUsed; ///< positions in the conversion's attributes, in the order written
    std::vector<int> relsUsed;  ///< positions in the conversion's relations of the lines written
    std::vector<CSwdeRecordWarning> warnings;

    void Clear();

    // The room the builder works in.
    std::vector<CSwdeOutVertex> prepared;
    std::string value;
};

class CSwdeRecordBuilder {
public:
    /// Builds the record of `object` by `conversion` (one whose `unwritable` is empty) into `record`,
    /// which is cleared first. An error refuses the object: the record's text is then not to be written,
    /// but its warnings are still to be reported.
    static COrvError Build(const CSwdeObject& object, const CSwdeCompiledConversion& conversion,
                           const CSwdeCompiledConfig& config, CSwdeRecord& record);
};

} // namespace swde20

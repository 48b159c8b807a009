// Records built apart from the exporter's thread. Export has two halves: building the record, which reads
// only the configuration FileExpOpen compiled, and storing it with its warnings and its SP and ST names,
// which changes the exporter. A tool that builds records on several threads runs the first half there and
// the second on the exporter's thread in the objects' order, and gets the files and messages of Export.
#pragma once

#include "export/LayerExport.h"

#include "records/CSwdeRecordBuilder.h"
#include "sink/CSwdeOutputSink.h"
#include "swde20/COrvError.h"
#include "swde20/CSwdeObject.h"

#include <cstdint>

namespace swde20 {

class CFileSWDE20;
struct CSwgCodeConv;

/// The first half of Export for one object.
struct CSwdeBuiltRecord {
    int conversion = -1; ///< in the compiled configuration, or -1 when the object's code has none
    COrvError error;     ///< refuses the object; the record's warnings are reported all the same
    CSwdeRecord record;
    CSwdeEncodedText encoded; ///< the record's text as the temporary file stores it, when made
    /// What storing the record needs to know of its lists, so that the exporter's thread need not read
    /// the lists another thread wrote: bit i for attribute i used, relation i used, attribute i missing.
    /// Without `complete` (a list not made, a position from 64, another warning) the lists are read.
    struct Summary {
        uint64_t attrs = 0;
        uint64_t rels = 0;
        uint64_t missing = 0;
        bool complete = false;
    } summary;
};

/// Builds the record of `object` as Export does, and encodes its text for the temporary file with the
/// line ends in force. It reads only the configuration FileExpOpen compiled and the sink's settings, so
/// it may run on several threads at once while the export is open, as long as the export is neither
/// closed nor opened again and its line ends are not changed meanwhile.
void SwdeBuildRecord(const CFileSWDE20& exporter, const CSwdeObject& object, CSwdeBuiltRecord& built);

/// The second half of Export, on the exporter's thread: reports the record's warnings, stores it (its
/// encoded text, which leaves the exporter's thread only the copy into the file's block and the joining of
/// checksums), collects its names and counts it. Returns what Export returns for the object.
COrvError SwdeExportBuilt(CFileSWDE20& exporter, CSwdeBuiltRecord& built);

/// SwdeApplyValueMethods for the identifier methods alone (land-use methods are left out), without
/// clearing the land-use cache: it changes nothing in the exporter, so it may run beside the export on
/// several threads at once, as SwdeBuildRecord does.
COrvError SwdeApplyIdentifierMethods(CFileSWDE20& exporter, const CSwgCodeConv& codeConv,
                                     CSwdeObject& object);

} // namespace swde20

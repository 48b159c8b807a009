// The SN section: the file's description items. The host's items and the configured ones come first,
// then the fixed items, most of which an item of the same name replaces, then the date and time.
#pragma once

#include "sections/LayerSections.h"

#include "sections/CSwdeLineSink.h"
#include "swde20/COrvArray.h"
#include "swde20/COrvError.h"
#include "swde20/COrvString.h"
#include "swde20/COrvTypes.h"
#include "swde20/CSwdeSNItemVal.h"
#include "swde20/SwdeConfigRecords.h"

namespace swde20 {

/// The values of the fixed items: the exporter's TR, TO, ZN and ZR, the coordinate system's code (UX)
/// and description (OS), and the moment of the file (DN and HR).
struct CSwdeSNValues {
    COrvString tr, to, zn, zr;
    COrvString code, description;
    COrvDateTime now;
};

/// Merges the host's items in front of the configured ones, in the host's order (of several items of one
/// name only the last one keeps its name; a host "ZD" that is not enabled only empties the others), and
/// writes the section. `conf` keeps the merged list.
COrvError SwdeWriteSNSection(CSwdeLineSink& out, COrvArray<CSwdeItemVal>& conf,
                             const COrvArray<CSwdeSNItemVal>& host, const CSwdeSNValues& values);

/// Fails (3042) for an item that could not be written: a name that is not a code the line can carry,
/// or a control character in a name or value. Items without a name are never written. `system` is the
/// coordinate system of the run, or null.
COrvError SwdeCheckSNTexts(const COrvArray<CSwdeItemVal>& conf, const COrvArray<CSwdeSNItemVal>& host,
                           const CSwdeSNValues& values, const CCoorSyst* system);

} // namespace swde20

// The inside of CFileSWDE20: the values the host handed over and the components of the run, with the
// steps that join them.
#pragma once

#include "export/LayerExport.h"

#include "config/CSwdeCompiledConfig.h"
#include "export/SwdeBuiltRecords.h"
#include "records/CSwdeRecordBuilder.h"
#include "report/CSwdeReport.h"
#include "sections/CSwdeSections.h"
#include "sections/SwdeSNSection.h"
#include "sink/CSwdeOutputSink.h"
#include "swde20/CFileSWDE20.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace swde20 {

struct SWDE20_LOCAL CFileSWDE20::Impl {
    Impl(CFileSWDE20& owner, const COrvString& exportPath, const COrvString& reportPath,
         COrvArray<CSwdeSNItemVal>& snItems, const int& hostNumber, int& exportedCount,
         const COrvString& tempDir, const char* coordSysName, const char* snTR, const char* snTO,
         const char* snZN, const char* snZR);

    class SectionOut;

    /// Writes a line of the SWDE file with checksum; a failed write is the exporter's write error.
    COrvError WriteLine(std::string_view text);
    COrvError Close(bool write);
    /// Message 3053: `call` made without `before` first.
    static COrvError OutOfOrder(const char* call, const char* before);
    COrvError AssembleFile();
    COrvError WriteHeaderSections(const CCoorSyst& system);
    CSwdeSNValues SNValues(const CCoorSyst* system) const;

    // Export in its two halves: building the record, then storing it with what it used.
    COrvError Export(CSwdeObject& object);
    void Build(const CSwdeObject& object, CSwdeBuiltRecord& out) const;
    COrvError Commit(CSwdeBuiltRecord& record);
    void PrintRecordWarnings(int convIndex, const CSwdeRecord& record);
    void WarnMissingAttr(int convIndex, int attr);
    void WarnNoTarget(const CSwdeCompiledConversion& conv, const CSwdeRecordWarning& warning);
    void StoreRecordUse(int convIndex, const CSwdeRecord& record);

    CFileSWDE20& owner; // its configuration tables, and its reaction to a failed write
    COrvString exportPath;
    COrvString tempDir;
    COrvArray<CSwdeSNItemVal>& snItems;
    int hostNumber;
    int& exportedCount;
    COrvString coordSysName;
    COrvString snTR;
    COrvString snTO;
    COrvString snZN;
    COrvString snZR;
    COrvString utilDict1;
    COrvString utilDict2;
    COrvString utilDict3;
    bool isUtilReady = false;

    CSwdeFileIO fileIO; // shared by every file of the run, so its settings and faults apply to all
    CSwdeClock clock;
    CSwdeReport reporter;
    CSwdeOutputSink sink{fileIO};
    CSwdeSections sections;
    CSwdeCompiledConfig compiled; // the configuration of the run, made by FileExpOpen
    CSwdeBuiltRecord built;       // the record being made by Export
    bool exportOpen = false;      // between FileExpOpen and FileExpClose
    bool writeFailed = false;     // a failed write closed the export that FileExpOpen opened
    // By conversion of the compiled configuration: what its records merged into the SP and ST lists so
    // far (the names of a conversion do not change during the run, and the lists only grow, so a record
    // that uses no name for the first time changes nothing), and the missing attributes whose warning the
    // register holds back.
    struct ConversionUse {
        bool merged = false;
        std::vector<char> attrs;
        std::vector<char> rels;
        std::vector<char> warned;
        // The same for the positions below 64, for records that come with a summary.
        uint64_t attrMask = 0;
        uint64_t relMask = 0;
        uint64_t warnedMask = 0;
    };
    std::vector<ConversionUse> conversionUse;
};

} // namespace swde20

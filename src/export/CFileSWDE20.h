// CFileSWDE20: the exporter, the one object through which a host drives an export run. It keeps the
// names and behaviour of the host interface and leaves the work to its components: the configuration
// compiled for the run, the record builder, the output sink, the SP and ST sections and the reporter.
#pragma once

#include "export/LayerExport.h"

#include "common/COrvArray.h"
#include "common/COrvError.h"
#include "common/COrvString.h"
#include "common/CSwdeClock.h"
#include "common/CSwdeFileIO.h"
#include "common/CSwdeObject.h"
#include "common/CSwdeSNItemVal.h"
#include "common/SwdeApi.h"
#include "config/CFileSWDE20IniRead.h"
#include "config/CSwdeCompiledConfig.h"
#include "records/CSwdeRecordBuilder.h"
#include "report/CSwdeErrReg.h"
#include "report/CSwdeReport.h"
#include "sections/CSwdeSections.h"
#include "sections/SwdeSNSection.h"
#include "sink/CSwdeOutputSink.h"

#include <vector>

namespace swde20 {

template <typename Tag> struct CFileSWDE20Peer;

/// Calling order: construct; ReadCfg; FileRepOpen and PrintRepHead; FileExpOpen; Export for each object;
/// FileExpClose(true); FileRepClose. Every error returned is meant for PrintErrMsg. An exporter is used
/// by one thread at a time; exporters of their own may run on several threads at once.
class SWDE20_API CFileSWDE20 : public CFileSWDE20IniRead {
public:
    /// Keeps references to the host's SN items and counter, which the host keeps alive until the export
    /// is closed; copies the texts. Opens nothing. `tempDir` is a prefix: pass it with its separator.
    CFileSWDE20(const COrvString& exportPath, const COrvString& reportPath,
                COrvArray<CSwdeSNItemVal>& snItems, const int& hostNumber, int& exportedCount,
                const COrvString& tempDir, const char* coordSysName, const char* snTR, const char* snTO,
                const char* snZN, const char* snZR);
    /// An exporter owns its files: it is not copied.
    CFileSWDE20(const CFileSWDE20&) = delete;
    CFileSWDE20& operator=(const CFileSWDE20&) = delete;
    /// Closes the files it left open and removes its temporary file unless the export was closed.
    ~CFileSWDE20() override;

    /// Reads the configuration; the identification number file may replace snZR.
    COrvError ReadCfg(const COrvString& sysDir, const COrvString& altDir, const COrvString& idFile);

    /// Compiles the configuration tables for the run and creates the temporary object file that collects
    /// the SO records. The run uses the conversions and dictionaries as they are now: edits of the tables
    /// take effect at the next FileExpOpen.
    COrvError FileExpOpen();
    /// Writes one object record; an empty result means the record was written completely.
    COrvError Export(CSwdeObject& object);
    /// Closes the temporary file and, when `write` is set, assembles the SWDE file from it.
    COrvError FileExpClose(bool write);

    // Report file and messages.
    COrvError FileRepOpen();
    COrvError FileRepClose();
    COrvError PrintRepHead();
    /// Prints an error object under its caption, once per code and keys (null keys match any).
    void PrintErrMsg(COrvError errorValue, const char* objCode, const char* item, bool warning);
    /// Prints a ready text (trimmed in place), once per code and keys.
    void PrintErrMsg(COrvString& text, int code, const char* objCode, const char* item, bool newLine);
    /// Reaction to a failed write of the export or temporary file: reports 3005 and closes the output.
    COrvError ErrorFileWrite();

    // Services the host may call.
    void SetIsUtilReady(bool ready) { isUtilReady = ready; }
    bool GetIsUtilReady() const { return isUtilReady; }
    COrvError GetDictMultiVal(const COrvString& objCode, const COrvString& attrName, int dictNo,
                              const char* hostValue1, const char* hostValue2, COrvString& value,
                              bool& matched, bool* report);
    COrvError GetUtilAttrib(const COrvString& objCode, int method, COrvString& attrValue,
                            const COrvString& useAttr, const char* useText, int useType,
                            const COrvString& classAttr, const char* classText, int classType,
                            const COrvString& suffixAttr, const char* suffixText, int suffixType);
    /// The code conversion of an application type in the tables, or null when none is configured.
    const CSwgCodeConv* FindCodeConv(const char* appType);
    COrvError BuildIDD(int method, const char* prefix, const char* altUnit, const char* unit,
                       const char* precinct, const char* sheet, const char* number, COrvString& identifier);

    // Settings of this implementation (not part of the host interface).
    /// Line ends of the files written: CR LF (the default) or LF.
    void SetEol(SwdeEol eol) { fileIO.eol = eol; }
    /// The clock of the run; fix it for reproducible banners and "DN"/"HR" items.
    CSwdeClock& Clock() { return clock; }
    /// The file layer (line ends, fault injection for tests).
    CSwdeFileIO& FileIO() { return fileIO; }
    const COrvString& GetTempPath() const { return sink.TempPath(); }
    /// True while the report is open: after FileRepOpen, until FileRepClose or a failed write to it.
    bool IsReportOpen() const { return reporter.IsOpen(); }
    const COrvString& GetSnZR() const { return snZR; }
    /// The messages printed so far, one entry per distinct code and keys.
    const COrvArray<CSwdeErrReg>& GetErrReg() const { return reporter.Register(); }

private:
    // Tests reach the internals through specialisations of this template, one per test area.
    template <typename Tag> friend struct CFileSWDE20Peer;
    class SectionOut;

    COrvError WriteLine(std::string_view text);
    COrvError AssembleFile();
    COrvError WriteHeaderSections(const CCoorSyst& system);
    CSwdeSNValues SNValues(const CCoorSyst* system) const;

    // Records.
    void PrintRecordWarnings(int convIndex);
    void WarnMissingAttr(int convIndex, int attr);
    void StoreRecordUse(int convIndex);

    // Dictionary translation (Part of the host services).
    COrvError GetDictVal(const COrvString& objCode, const COrvString& attrName, int dictNo,
                         const char* hostValue, COrvString& value, bool& matched, bool* report);
    COrvError GetReverseDictFldContent(int dictNo, const COrvString& objCode, const COrvString& swdeValue,
                                       bool& matched, bool* report, COrvString* hostValue1,
                                       COrvString* hostValue2, COrvString* extra);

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
    CSwdeRecord built;            // the record being made by Export
    bool exportOpen = false;      // between FileExpOpen and FileExpClose
    // By conversion of the compiled configuration: what its records merged into the SP and ST lists so
    // far (the names of a conversion do not change during the run, and the lists only grow, so a record
    // that uses no name for the first time changes nothing), and the missing attributes whose warning the
    // register holds back.
    struct ConversionUse {
        bool merged = false;
        std::vector<char> attrs;
        std::vector<char> rels;
        std::vector<char> warned;
    };
    std::vector<ConversionUse> conversionUse;
};

} // namespace swde20

// CFileSWDE20: the exporter, the one object through which a host drives an export run. It keeps the
// names and behaviour of the host interface and leaves the work to its components: the configuration
// compiled for the run, the record builder, the output sink, the SP and ST sections and the reporter.
#pragma once

#include "swde20/CFileSWDE20IniRead.h"
#include "swde20/COrvArray.h"
#include "swde20/COrvError.h"
#include "swde20/COrvString.h"
#include "swde20/CSwdeClock.h"
#include "swde20/CSwdeErrReg.h"
#include "swde20/CSwdeFileIO.h"
#include "swde20/CSwdeObject.h"
#include "swde20/CSwdeSNItemVal.h"
#include "swde20/SwdeApi.h"

#include <memory>

namespace swde20 {

template <typename Tag> struct CFileSWDE20Peer;

// Keeps GetTempPath from <windows.h>'s macro, as COrvError keeps GetMessage.
#pragma push_macro("GetTempPath")
#undef GetTempPath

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
    void PrintErrMsg(const COrvError& errorValue, const char* objCode, const char* item, bool warning);
    /// Prints a ready text (trimmed in place), once per code and keys.
    void PrintErrMsg(COrvString& text, int code, const char* objCode, const char* item, bool newLine);
    /// Reaction to a failed write of the export or temporary file: reports 3005 and closes the output.
    COrvError ErrorFileWrite();

    // Services the host may call.
    void SetIsUtilReady(bool ready);
    bool GetIsUtilReady() const;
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
    void SetEol(SwdeEol eol);
    /// With `on`, the records' blocks are written to the temporary file by a thread of the exporter's own,
    /// started by this call with the caller's signal mask, while Export fills the next ones (off by
    /// default). A failed write is then reported by a later Export or by FileExpClose. Set it before
    /// FileExpOpen.
    void SetWriteThread(bool on);
    /// The clock of the run; fix it for reproducible banners and "DN"/"HR" items.
    CSwdeClock& Clock();
    /// The file layer (line ends, fault injection for tests).
    CSwdeFileIO& FileIO();
    const COrvString& GetTempPath() const;
    /// True while the report is open: after FileRepOpen, until FileRepClose or a failed write to it.
    bool IsReportOpen() const;
    const COrvString& GetSnZR() const;
    /// The messages printed so far, one entry per distinct code and keys.
    const COrvArray<CSwdeErrReg>& GetErrReg() const;
#if defined(_WIN32)
    const COrvString& GetTempPathA() const {
        return GetTempPath();
    }
    const COrvString& GetTempPathW() const {
        return GetTempPath();
    }
#endif

private:
    // Tests and the library's internal interfaces reach the internals through specialisations of this
    // template, one per area.
    template <typename Tag> friend struct CFileSWDE20Peer;
    struct Impl;

    // Dictionary translation, for the land-use synthesis.
    COrvError GetDictVal(const COrvString& objCode, const COrvString& attrName, int dictNo,
                         const char* hostValue, COrvString& value, bool& matched, bool* report);
    COrvError GetReverseDictFldContent(int dictNo, const COrvString& objCode, const COrvString& swdeValue,
                                       bool& matched, bool* report, COrvString* hostValue1,
                                       COrvString* hostValue2, COrvString* extra);

    std::unique_ptr<Impl> impl; // the components of the run, kept out of this header
};
#pragma pop_macro("GetTempPath")

} // namespace swde20

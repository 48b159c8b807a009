// CFileSWDE20: the exporter. The host constructs it, lets it read the configuration, opens the report,
// hands over its objects one at a time and closes the export, which assembles the SWDE 2.0 file.
// The member functions are split over several sources by concern: the output channel and file assembly
// (CFileSWDE20.cpp), the record writer, geometry, value services, sections and the report.
#pragma once

#include "common/CCRC32.h"
#include "common/COrvArray.h"
#include "common/COrvError.h"
#include "common/COrvString.h"
#include "common/CSwdeClock.h"
#include "common/CSwdeFileIO.h"
#include "common/SwdeApi.h"
#include "common/SwdeNumFormat.h"
#include "config/CFileSWDE20IniRead.h"
#include "config/CSwdeCompiledConfig.h"
#include "export/CSwdeObject.h"
#include "export/CSwdeSNItemVal.h"
#include "records/CSwdeRecordBuilder.h"
#include "records/CSwdeRecordText.h"
#include "report/CSwdeErrReg.h"
#include "report/CSwdeErrRegIndex.h"
#include "sections/CSwdeSPInfo.h"
#include "sections/CSwdeSectionIndex.h"
#include "sink/CSwdeOutputSink.h"
#include "values/CSwdeCodeName.h"

#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

/// Size of the output channel's line buffer; longer lines are written whole all the same.
constexpr size_t kSwdeLineBufSize = 8192;

template <typename Tag> struct CFileSWDE20Peer;

class SWDE20_API CFileSWDE20 : public CFileSWDE20IniRead {
public:
    CFileSWDE20(const CString& exportPath, const CString& reportPath, COrvArray<CSwdeSNItemVal>& snItems,
                const int& hostNumber, int& exportedCount, const CString& tempDir, const char* coordSysName,
                const char* snTR, const char* snTO, const char* snZN, const char* snZR);
    /// An exporter owns its files: it is not copied.
    CFileSWDE20(const CFileSWDE20&) = delete;
    CFileSWDE20& operator=(const CFileSWDE20&) = delete;
    /// Frees the members; open files are not closed.
    ~CFileSWDE20() override;

    /// Reads the configuration; the identification number file may replace snZR.
    COrvError ReadCfg(const CString& sysDir, const CString& altDir, const CString& idFile);

    /// Compiles the configuration tables for the run and creates the temporary object file that collects
    /// the SO records. The run uses the tables as they are now: edits of them take effect at the next
    /// FileExpOpen.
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
    void PrintErrMsg(CString& text, int code, const char* objCode, const char* item, bool newLine);
    /// Reaction to a failed write of the export or temporary file: reports 3005 and closes the output.
    COrvError ErrorFileWrite();

    // Services the host may call.
    void SetIsUtilReady(bool ready) { isUtilReady = ready; }
    bool GetIsUtilReady() const { return isUtilReady; }
    COrvError GetDictMultiVal(const CString& objCode, const CString& attrName, int dictNo,
                              const char* hostValue1, const char* hostValue2, CString& value, bool& matched,
                              bool* report);
    COrvError GetUtilAttrib(const CString& objCode, int method, CString& attrValue, const CString& useAttr,
                            const char* useText, int useType, const CString& classAttr, const char* classText,
                            int classType, const CString& suffixAttr, const char* suffixText, int suffixType);
    /// The code conversion of an application type (as Export finds it), or null when none is configured.
    const CSwgCodeConv* FindCodeConv(const char* appType);
    COrvError BuildIDD(int method, const char* prefix, const char* altUnit, const char* unit,
                       const char* precinct, const char* sheet, const char* number, CString& identifier);

    // Settings of this implementation (not part of the host interface).
    /// Line ends of the files written: CR LF (the default) or LF.
    void SetEol(SwdeEol eol) { fileIO.eol = eol; }
    /// The clock of the run; fix it for reproducible banners and "DN"/"HR" items.
    CSwdeClock& Clock() { return clock; }
    /// The file layer (line ends, fault injection for tests).
    CSwdeFileIO& FileIO() { return fileIO; }
    const CString& GetTempPath() const { return sink.TempPath(); }
    /// True while the report is open: after FileRepOpen, until FileRepClose or a failed write to it.
    bool IsReportOpen() const { return repFile != nullptr; }
    const CString& GetSnZR() const { return snZR; }
    /// The messages printed so far, one entry per distinct code and keys.
    const COrvArray<CSwdeErrReg>& GetErrReg() const { return errReg; }

private:
    // Tests reach the internals through specialisations of this template, one per test area.
    template <typename Tag> friend struct CFileSWDE20Peer;

    // Files and the output channel.
    COrvError FileOpen(const CString& path, const CString& mode, FILE*& stream);
    COrvError FileClose(FILE*& stream, const CString& name);
    COrvError OutPrintfCRC(bool crc, const char* pattern, ...)
#if defined(__GNUC__)
        __attribute__((format(printf, 3, 4)))
#endif
        ;
    COrvError OutPrintfCRC(const char* text, bool crc);
    COrvError WriteLine(char* line, size_t length, bool crc);
    COrvError AssembleFile();
    COrvError WriteHeaderSections(const CCoorSyst& system);

    // Report.
    bool RegisterMessage(int code, const char* objCode, const char* item, size_t keyChars);
    /// True when the text form of PrintErrMsg would print nothing for this code and these keys, so a
    /// caller can spare formatting a message that the register holds back.
    bool IsTextMessageSuppressed(int code, const char* objCode, const char* item);
    void WriteReport(const std::string& text);

    // Records.
    void PrintRecordWarnings(int convIndex);
    void WarnMissingAttr(int convIndex, int attr);
    void StoreRecordUse(int convIndex);

    // Code lookup.
    COrvError GetCodeConvByAppType(const char* appType, int& convIndex);
    /// GetCodeConvByAppType's search for a text that may be a field's (at most 32 bytes are compared).
    int CodeConvIndex(std::string_view appType) const;
    COrvError GetBaseType(const CSwgCodeConv& codeConv, CString& text);
    int CacheGetAppTypeNum(const CString& appType);
    char* GetCodeName(const COrvId& id);

    // Dictionary translation and dates.
    COrvError GetDictVal(const CString& objCode, const CString& attrName, int dictNo, const char* hostValue,
                         CString& value, bool& matched, bool* report);
    COrvError GetReverseDictFldContent(int dictNo, const CString& objCode, const CString& swdeValue,
                                       bool& matched, bool* report, CString* hostValue1, CString* hostValue2,
                                       CString* extra);
    COrvError GetDateVal(const CSwgAttrConv& attrConv, const COrvDateTime& dateTime, CString& value);

    // Header sections.
    COrvError WriteSNSection(const CString& code, const CString& description);
    /// Fails when an SN item could not be written: a name that would break its line, or a control
    /// character in a name or value. FileExpOpen asks first, so such a run ends before any object.
    COrvError CheckSNTexts() const;
    COrvError StoreSPInfo(COrvArray<CSwdeSPInfo>& collection);
    COrvError StoreSTInfo(COrvArray<CSwdeSPInfo>& collection, const CString& appType, int baseType);
    COrvError WriteSPSection();
    COrvError WriteSTSection();

    CString exportPath;
    CString reportPath;
    CString tempDir;
    FILE* repFile = nullptr;
    COrvArray<CSwdeSNItemVal>& snItems;
    int hostNumber;
    int& exportedCount;
    CString coordSysName;
    CString snTR;
    CString snTO;
    CString snZN;
    CString snZR;
    char lineBuf[kSwdeLineBufSize];
    COrvArray<CSwdeSPInfo> spInfo;
    COrvArray<CSwdeSTInfo> stInfo;
    COrvArray<CSWDEAppType> appTypes;
    COrvArray<CSwdeCodeName> codeNames;
    CString utilDict1;
    CString utilDict2;
    CString utilDict3;
    bool isUtilReady = false;
    COrvArray<CSwdeErrReg> errReg;

    // Implementation state beside the design's members.
    CSwdeFileIO fileIO;
    CSwdeClock clock;
    CSwdeCompiledConfig compiled; // the configuration of the run, made by FileExpOpen
    CSwdeRecord built;            // the record being made by Export
    CSwdeOutputSink sink{fileIO}; // the temporary object file and the SWDE file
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
    // The collectors' lookups beside spInfo and stInfo; rebuilt from the lists when a copy lacks them.
    CSwdeSectionIndex sectionIndex;
    // The error register's lookup beside errReg; a copy catches up from the register.
    CSwdeErrRegIndex errRegIndex;
};

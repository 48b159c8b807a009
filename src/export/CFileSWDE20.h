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
#include "export/CSwdeObject.h"
#include "export/CSwdeRecordText.h"
#include "export/CSwdeSNItemVal.h"
#include "export/SwdeAttrKey.h"
#include "geometry/CSwdeOutVertex.h"
#include "geometry/SwdeGeometryText.h"
#include "report/CSwdeErrReg.h"
#include "report/CSwdeErrRegIndex.h"
#include "sections/CSwdeSPInfo.h"
#include "sections/CSwdeSectionIndex.h"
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
    /// A copy shares the open files, the host's SN items and the host's counter with its source.
    CFileSWDE20(const CFileSWDE20& other);
    CFileSWDE20& operator=(const CFileSWDE20&) = delete;
    /// Frees the members; open files are not closed.
    ~CFileSWDE20() override;

    /// Reads the configuration; the identification number file may replace snZR.
    COrvError ReadCfg(const CString& sysDir, const CString& altDir, const CString& idFile);

    /// Creates the temporary object file that collects the SO records.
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
    const CString& GetTempPath() const { return tempPath; }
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
    COrvError OutPrintfCRC(FILE* stream, bool crc, const char* pattern, ...)
#if defined(__GNUC__)
        __attribute__((format(printf, 4, 5)))
#endif
        ;
    COrvError OutPrintfCRC(FILE* stream, const char* text, bool crc);
    COrvError WriteLine(FILE* stream, char* line, size_t length, bool crc);
    COrvError AssembleFile();
    COrvError WriteHeaderSections(const CCoorSyst& system);
    COrvError CopyTempRecords(COrvError& kept);
    bool TempChecksumKnown(FILE* temp) const;
    COrvError CopyTempBlocks(FILE* temp, bool checksum);
    /// Stores bytes in the temporary object file, converting them in place, and keeps the checksum of what
    /// it holds. `padded`: the data is readable for 31 bytes past its end.
    COrvError WriteTemp(char* data, size_t length, bool padded = false);
    void SettleTempCrc();
    /// Appends a record line made of `parts`: literals, and texts as "%s" prints them (no zero byte).
    template <typename... Parts> COrvError WriteRecordLine(const Parts&... parts) {
        if (recording && outFile) {
            record.AppendParts(parts...);
            return COrvError();
        }
        return WriteLineOutsideRecord({std::string_view(parts)...});
    }
    COrvError WriteLineOutsideRecord(std::initializer_list<std::string_view> parts);
    COrvError WriteChecksumLine();
    /// Lines for outFile go to memory until EndRecord writes the complete record (or DiscardRecord drops it).
    void BeginRecord();
    COrvError EndRecord();
    void DiscardRecord();

    // Report.
    bool RegisterMessage(int code, const char* objCode, const char* item, size_t keyChars);
    /// True when the text form of PrintErrMsg would print nothing for this code and these keys, so a
    /// caller can spare formatting a message that the register holds back.
    bool IsTextMessageSuppressed(int code, const char* objCode, const char* item);
    void WriteReport(const std::string& text);

    // Record writer.
    COrvError WriteRecord(CSwdeObject& object, const CSwgCodeConv& codeConv);
    COrvError WriteRecordHeader(const CSwdeObject& object, const CSwgCodeConv& codeConv);
    COrvError WriteRecordGeometry(CSwdeObject& object, const CSwgCodeConv& codeConv);
    COrvError WriteAttrLines(const CSwdeObject& object, const CSwgCodeConv& codeConv);
    /// `control` is set to the first control character's position when the value was scanned on the way.
    std::string_view QuickAttrValue(const CSwdeAttr& attr, const CSwgAttrConv& attrConv,
                                    size_t& control) const;
    std::string_view DictionaryText(int number, std::string_view text) const;
    /// False, with the reason in `err`, when the value refuses the record.
    bool AttrValueText(const CSwdeAttr& attr, const CSwgAttrConv& attrConv, const CString& appType,
                       CString& value, char (&formatted)[kSwdeNumBuf], std::string_view& text,
                       COrvError& err);
    COrvError BuildAttrValue(const CSwdeAttr& attr, const CSwgAttrConv& attrConv, const CString& appType,
                             CString& value);
    COrvError WriteRelLines(const CSwdeObject& object, const CSwgCodeConv& codeConv);
    void StoreRecordUse(const CSwgCodeConv& codeConv);
    void WarnMissingAttr(int index, const CSwgAttrConv& attrConv, const CString& appType);
    void WarnValueNotHeld(const CSwdeAttr& attr, const CSwgAttrConv& attrConv, const CString& appType);
    void MergeRecordUse(const CSwgCodeConv& codeConv);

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

    // Geometry.
    COrvError PrepareLineGeometry(COrvArray<CSwdeVertex>& vertices, COrvArray<CSwdeOutVertex>& prepared);
    COrvError WriteLineGeometry(COrvArray<CSwdeOutVertex>& prepared);
    /// Point lines are the most numerous lines of a file: in a record they are formatted in place.
    COrvError WritePntRef(const CSwdeOutVertex& vertex) {
        if (recording && outFile) {
            record.Added(SwdeFormatPointLine(vertex, record.Room(kSwdeGeomLineBuf)));
            return COrvError();
        }
        return WritePntRefLine(vertex);
    }
    COrvError WritePntRefLine(const CSwdeOutVertex& vertex); // outside a record
    COrvError WriteArcLine(const CSwdeOutVertex& vertex);
    /// A vertex's point line (when `withPoint`) and, for an arc, its arc line; each line's result a value
    /// of its own, so inside a record nothing of them is left to check or destroy.
    COrvError WriteVertexLines(const CSwdeOutVertex& vertex, bool withPoint) {
        if (withPoint) {
            COrvError err = WritePntRef(vertex);
            if (err.GetCode() != 0)
                return err;
        }
        if (vertex.segType != kSegStraight)
            return WriteArcLine(vertex);
        return COrvError();
    }
    COrvError PrepareAreaGeometry(COrvArray<CSwdeVertex>& vertices, COrvArray<CSwdeOutVertex>& prepared);
    COrvError WriteAreaGeometry(COrvArray<CSwdeOutVertex>& prepared);
    /// Fails for a contour of fewer than three points.
    COrvError CheckContourPoints(const COrvArray<CSwdeOutVertex>& prepared);

    // Header sections.
    COrvError WriteSNSection(const CString& code, const CString& description);
    /// Fails when an SN item could not be written: a name that would break its line, or a control
    /// character in a name or value. FileExpOpen asks first, so such a run ends before any object.
    COrvError CheckSNTexts() const;
    COrvError StoreSPInfo(COrvArray<CSwdeSPInfo>& collection);
    COrvError StoreSTInfo(COrvArray<CSwdeSPInfo>& collection, const CSwgCodeConv& codeConv);
    COrvError WriteSPSection();
    COrvError WriteSTSection();

    CString exportPath;
    CString reportPath;
    CString tempDir;
    CString tempPath;
    FILE* outFile = nullptr;
    FILE* repFile = nullptr;
    COrvArray<CSwdeSNItemVal>& snItems;
    int hostNumber;
    int& exportedCount;
    CString coordSysName;
    CString snTR;
    CString snTO;
    CString snZN;
    CString snZR;
    CCRC32 crc;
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
    COrvArray<CSwdeOutVertex> preparedVertices; // the geometry of the record being built
    CSwdeRecordText record; // the record being built by Export; written to outFile only when complete
    bool recording = false; // lines for outFile go to `record`
    // The temporary object file as this exporter stored it, so the close can join its checksum to the
    // sections before it instead of reading every byte again: the register, started from zero, of its bytes
    // but CR and LF, their count, the bytes stored, and whether an LF was stored without its CR.
    bool outIsTemp = false;
    CCRC32 tempCrc;
    uint64_t tempKept = 0;
    uint64_t tempBytes = 0;
    uint64_t tempReserved = 0; // bytes of the temporary file allocated ahead of its writes (Reserve)
    bool tempBareLf = false;
    // The text WriteTemp stores and its bytes but line ends, kept to spare allocations per record. The
    // first tempKeptPending bytes of tempKeptBytes are not in tempCrc yet (SettleTempCrc adds them).
    std::vector<char> tempStored;
    std::vector<char> tempKeptBytes;
    size_t tempKeptPending = 0;
    // The attributes and relations the record being made writes (positions in its conversion), and, by
    // conversion, the names merged into the SP and ST lists so far (see StoreRecordUse).
    struct RecordUse {
        std::vector<int> attrs;
        std::vector<int> rels;
        std::vector<SwdeAttrKey> objectKeys; // of the object's attribute names, in its order
        SwdeAttrIndex attrIndex;             // of the object's names, when the matcher's walk gives up
        struct Merged {
            std::string appType;
            bool typeMerged = false;        // the type has its ST record, whatever names it lists
            std::vector<std::string> attrs; // by position in the conversion; empty: not merged
            // By name, for a name whose key has not changed: kMergedAsIs, merged as it is now, and
            // kWarnedAsIs, its missing no longer reported (see WarnMissingAttr); 0 when it changes.
            std::vector<char> mergedAsIs;
            std::vector<std::string> rels;
            std::vector<std::string> warnedMissing; // attributes whose missing is no longer reported
            std::vector<SwdeAttrKey> writableKeys;  // keys of the names found writable (see UnwritableReason)
            std::vector<SwdeAttrKey> writableRelKeys; // and of the relations' names
            bool distinctKeys = false;                // no two of them are the same
        };
        std::vector<Merged> merged;
        Merged* memo = nullptr; // of the record being made
        int spSize = -1;
        int stSize = -1;
        int errRegSize = 0;
    } recordUse;
    RecordUse::Merged& ConversionMemo(int convIndex, const CSwgCodeConv& codeConv);
    template <typename Visit>
    bool VisitUsedNames(RecordUse::Merged& merged, const CSwgCodeConv& codeConv, Visit visit) const;
    // The collectors' lookups beside spInfo and stInfo; rebuilt from the lists when a copy lacks them.
    CSwdeSectionIndex sectionIndex;
    // The error register's lookup beside errReg; a copy catches up from the register.
    CSwdeErrRegIndex errRegIndex;
};

// The exporter's run: opening and closing the export, the assembly of the SWDE file at the close, and
// the report, each step handed to its component.
#include "export/CFileSWDE20.h"

#include "common/SwdeMessages.h"
#include "common/SwdeText.h"
#include "sections/SwdeSNSection.h"

#include <cstdio>
#include <string>

namespace swde20 {

// The sections write their lines through the exporter's output, with checksum.
class CFileSWDE20::SectionOut : public CSwdeLineSink {
public:
    explicit SectionOut(CFileSWDE20& exporter_) : exporter(exporter_) {}
    COrvError Line(std::string_view text) override { return exporter.WriteLine(text); }

private:
    CFileSWDE20& exporter;
};

CFileSWDE20::CFileSWDE20(const COrvString& exportPath_, const COrvString& reportPath_,
                         COrvArray<CSwdeSNItemVal>& snItems_, const int& hostNumber_, int& exportedCount_,
                         const COrvString& tempDir_, const char* coordSysName_, const char* snTR_,
                         const char* snTO_, const char* snZN_, const char* snZR_)
    : exportPath(exportPath_), tempDir(tempDir_), snItems(snItems_), hostNumber(hostNumber_),
      exportedCount(exportedCount_), coordSysName(coordSysName_), snTR(snTR_), snTO(snTO_), snZN(snZN_),
      snZR(snZR_), reporter(fileIO, reportPath_) {}

// An export that was opened and never closed leaves no temporary file behind; the components close
// their files themselves.
CFileSWDE20::~CFileSWDE20() {
    if (exportOpen) {
        (void)sink.Close(GetTempPath());
        (void)std::remove(GetTempPath());
    }
}

COrvError CFileSWDE20::ReadCfg(const COrvString& sysDir, const COrvString& altDir, const COrvString& idFile) {
    return ORV_ERR(CFileSWDE20IniRead::ReadCfg(sysDir, altDir, idFile, snZR));
}

// The line is converted in place on its way, so it is copied first.
COrvError CFileSWDE20::WriteLine(std::string_view text) {
    std::string line(text);
    if (!sink.WriteLine(line.data(), line.size(), true))
        return ORV_ERR(ErrorFileWrite());
    return COrvError();
}

CSwdeSNValues CFileSWDE20::SNValues(const CCoorSyst* system) const {
    CSwdeSNValues values;
    values.tr = snTR;
    values.to = snTO;
    values.zn = snZN;
    values.zr = snZR;
    if (system) {
        values.code = system->code;
        values.description = system->description;
    }
    values.now = clock.Now();
    return values;
}

namespace {
const CCoorSyst* FindSystem(const COrvArray<CCoorSyst>& systems, const COrvString& name) {
    for (const CCoorSyst& candidate : systems) {
        if (candidate.name.CompareNoCase(name) == 0)
            return &candidate;
    }
    return nullptr;
}
} // namespace

COrvError CFileSWDE20::FileExpOpen() {
    COrvError unwritable =
        SwdeCheckSNTexts(snConf, snItems, SNValues(nullptr), FindSystem(coordSyst, coordSysName));
    if (unwritable.GetCode() != 0)
        return ORV_ERR(unwritable);
    compiled.Compile(*this);
    conversionUse.assign(static_cast<size_t>(compiled.ConversionCount()), ConversionUse());
    COrvError opened = sink.OpenTemp(tempDir);
    exportOpen = opened.GetCode() == 0;
    return ORV_ERR(opened);
}

COrvError CFileSWDE20::FileExpClose(bool write) {
    exportOpen = false;
    COrvError closed = sink.Close(GetTempPath());
    if (closed.GetCode() != 0)
        return ORV_ERR(closed);
    if (!write)
        return COrvError();
    if (exportPath.IsEmpty())
        return ORV_ERR(COrvError(SwdeFormatMsg(kMsgFileOpen, {exportPath}), nullptr, kErrGeneral, false));
    COrvError opened = sink.OpenFile(exportPath);
    if (opened.GetCode() != 0)
        return ORV_ERR(opened);

    COrvError result = AssembleFile();
    // A failure the stream only reports at its close still means the file may be incomplete.
    COrvError closedFile = sink.Close(exportPath);
    if (result.GetCode() == 0)
        result = closedFile;
    // The records are deleted only with a complete SWDE file; otherwise they stay for the user.
    if (result.GetCode() == 0)
        (void)std::remove(GetTempPath());
    return result;
}

COrvError CFileSWDE20::AssembleFile() {
    sink.StartChecksum();
    COrvError err = WriteLine("SWDE.w.2.00.(C) GUGiK 2000;\n");
    if (err.GetCode() != 0)
        return ORV_ERR(err);
    const CCoorSyst* system = FindSystem(coordSyst, coordSysName);
    if (!system)
        return ORV_ERR(
            COrvError(SwdeFormatMsg(kMsgNoCoordSystem, {iniName, coordSysName}), nullptr, 1, false));
    err = WriteHeaderSections(*system);
    if (err.GetCode() == 0)
        err = WriteLine("\nSO;\n\n");
    if (err.GetCode() != 0)
        return ORV_ERR(err);
    bool writeFailed = false;
    COrvError kept;
    err = sink.CopyRecords(writeFailed, kept);
    if (writeFailed)
        return ORV_ERR(ErrorFileWrite());
    if (err.GetCode() == 0)
        err = WriteLine("\nSX;\n\nSWDEXC,");
    if (err.GetCode() == 0 && !sink.WriteChecksumLine())
        err = ORV_ERR(ErrorFileWrite());
    if (err.GetCode() != 0)
        return ORV_ERR(err);
    return kept;
}

// SN with the chosen coordinate system, then SP and ST; the first error ends the header.
COrvError CFileSWDE20::WriteHeaderSections(const CCoorSyst& system) {
    SectionOut out(*this);
    COrvError err = SwdeWriteSNSection(out, snConf, snItems, SNValues(&system));
    if (err.GetCode() == 0)
        err = sections.WriteSP(out);
    if (err.GetCode() == 0)
        err = sections.WriteST(out);
    return ORV_ERR(err);
}

COrvError CFileSWDE20::FileRepOpen() {
    return ORV_ERR(reporter.Open());
}

COrvError CFileSWDE20::FileRepClose() {
    return ORV_ERR(reporter.Close());
}

COrvError CFileSWDE20::PrintRepHead() {
    return reporter.PrintHead(clock.Now());
}

void CFileSWDE20::PrintErrMsg(COrvError errorValue, const char* objCode, const char* item, bool warning) {
    reporter.PrintError(errorValue, objCode, item, warning);
}

void CFileSWDE20::PrintErrMsg(COrvString& text, int code, const char* objCode, const char* item,
                              bool newLine) {
    reporter.PrintText(text, code, objCode, item, newLine);
}

COrvError CFileSWDE20::ErrorFileWrite() {
    COrvError err = ORV_ERR(COrvError(SwdeMessage(kMsgExportWrite), nullptr, kErrGeneral, false));
    PrintErrMsg(err, nullptr, nullptr, false);
    (void)FileExpClose(false);
    return err;
}

} // namespace swde20

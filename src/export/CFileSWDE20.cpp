// The exporter's run: opening and closing the export, the assembly of the SWDE file at the close, and
// the report, each step handed to its component.
#include "export/CFileSWDE20Impl.h"

#include "common/SwdeText.h"
#include "swde20/SwdeMessages.h"

#include <cstdio>
#include <string>

namespace swde20 {

// The sections write their lines through the exporter's output, with checksum.
class CFileSWDE20::Impl::SectionOut : public CSwdeLineSink {
public:
    explicit SectionOut(Impl& run_) : run(run_) {}
    // A failed write has already passed through ErrorFileWrite when its error gets back here, so a
    // section only has to stop and return the error, not report it again.
    COrvError Line(std::string_view text) override { return run.WriteLine(text); }

private:
    Impl& run;
};

namespace {

// Returns the first entry whose name matches without regard to case, so a later duplicate is never
// reached. The pointer leads into the array itself and holds only while the array is unchanged;
// null means no match.
const CCoorSyst* FindSystem(const COrvArray<CCoorSyst>& systems, const COrvString& name) {
    for (const CCoorSyst& candidate : systems) {
        if (candidate.name.CompareNoCase(name) == 0)
            return &candidate;
    }
    return nullptr;
}

} // namespace

CFileSWDE20::Impl::Impl(CFileSWDE20& owner_, const COrvString& exportPath_, const COrvString& reportPath_,
                        COrvArray<CSwdeSNItemVal>& snItems_, const int& hostNumber_, int& exportedCount_,
                        const COrvString& tempDir_, const char* coordSysName_, const char* snTR_,
                        const char* snTO_, const char* snZN_, const char* snZR_)
    : owner(owner_), exportPath(exportPath_), tempDir(tempDir_), snItems(snItems_), hostNumber(hostNumber_),
      exportedCount(exportedCount_), coordSysName(coordSysName_), snTR(snTR_), snTO(snTO_), snZN(snZN_),
      snZR(snZR_), reporter(fileIO, reportPath_) {}

// Impl receives a reference to an exporter still under construction, so its constructor may only
// bind that reference and must not call the exporter.
CFileSWDE20::CFileSWDE20(const COrvString& exportPath, const COrvString& reportPath,
                         COrvArray<CSwdeSNItemVal>& snItems, const int& hostNumber, int& exportedCount,
                         const COrvString& tempDir, const char* coordSysName, const char* snTR,
                         const char* snTO, const char* snZN, const char* snZR)
    : impl(std::make_unique<Impl>(*this, exportPath, reportPath, snItems, hostNumber, exportedCount, tempDir,
                                  coordSysName, snTR, snTO, snZN, snZR)) {}

// An export that was opened and never closed leaves no temporary file behind; the components close
// their files themselves.
CFileSWDE20::~CFileSWDE20() {
    // Close clears exportOpen before it assembles anything, so a temporary file kept after a
    // failed assembly is not removed here. Results are dropped because a destructor has no caller
    // to return them to.
    if (impl->exportOpen) {
        (void)impl->sink.Close(GetTempPath());
        (void)std::remove(GetTempPath());
    }
}

void CFileSWDE20::SetIsUtilReady(bool ready) {
    impl->isUtilReady = ready;
}

bool CFileSWDE20::GetIsUtilReady() const {
    return impl->isUtilReady;
}

void CFileSWDE20::SetEol(SwdeEol eol) {
    impl->fileIO.eol = eol;
}

void CFileSWDE20::SetWriteThread(bool on) {
    impl->sink.SetWriteThread(on);
}

CSwdeClock& CFileSWDE20::Clock() {
    return impl->clock;
}

CSwdeFileIO& CFileSWDE20::FileIO() {
    return impl->fileIO;
}

const COrvString& CFileSWDE20::GetTempPath() const {
    return impl->sink.TempPath();
}

bool CFileSWDE20::IsReportOpen() const {
    return impl->reporter.IsOpen();
}

const COrvString& CFileSWDE20::GetSnZR() const {
    return impl->snZR;
}

const COrvArray<CSwdeErrReg>& CFileSWDE20::GetErrReg() const {
    return impl->reporter.Register();
}

COrvError CFileSWDE20::ReadCfg(const COrvString& sysDir, const COrvString& altDir, const COrvString& idFile) {
    // The base reader is given snZR itself as its output, and SNValues picks up whatever stands
    // there. Read the configuration before FileExpOpen, which checks the SN texts and compiles the
    // tables.
    return ORV_ERR(CFileSWDE20IniRead::ReadCfg(sysDir, altDir, idFile, impl->snZR))
        .SetCategory(SwdeErrorCategory::Configuration);
}

// The line is converted in place on its way, so it is copied first.
COrvError CFileSWDE20::Impl::WriteLine(std::string_view text) {
    std::string line(text);
    if (!sink.WriteLine(line.data(), line.size(), true))
        return ORV_ERR(owner.ErrorFileWrite());
    return COrvError();
}

// With a null system the code and description keep their defaults. The clock is read on each call,
// so the check at the opening and the section written at the close can carry different times
// unless the clock is fixed.
CSwdeSNValues CFileSWDE20::Impl::SNValues(const CCoorSyst* system) const {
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

COrvError CFileSWDE20::Impl::OutOfOrder(const char* call, const char* before) {
    return COrvError(SwdeFormatMsg(kMsgCallOrder, {call, before}), nullptr, kErrGeneral, false)
        .SetCategory(SwdeErrorCategory::Usage);
}

COrvError CFileSWDE20::FileExpOpen() {
    if (impl->exportOpen)
        return ORV_ERR(Impl::OutOfOrder("FileExpOpen", "FileExpClose"));
    // The SN texts are checked before a temporary file exists, so a refusal here leaves nothing to
    // tidy up. A coordinate system that is not found is passed as null; AssembleFile looks it up
    // again and makes its absence an error.
    COrvError unwritable = SwdeCheckSNTexts(snConf, impl->snItems, impl->SNValues(nullptr),
                                            FindSystem(coordSyst, impl->coordSysName));
    if (unwritable.GetCode() != 0)
        return ORV_ERR(unwritable).SetCategory(SwdeErrorCategory::Configuration);
    impl->compiled.Compile(*this);
    // One fresh entry per compiled conversion. Commit indexes this list with the conversion number
    // of a record, so it must be sized after Compile.
    impl->conversionUse.assign(static_cast<size_t>(impl->compiled.ConversionCount()), Impl::ConversionUse());
    COrvError opened = impl->sink.OpenTemp(impl->tempDir);
    // Set only when the temporary file was really opened, so that FileExpOpen can be called again
    // after a failure.
    impl->exportOpen = opened.GetCode() == 0;
    impl->writeFailed = false;
    return ORV_ERR(opened).SetCategory(SwdeErrorCategory::Write);
}

// Every failure of the close but a missing coordinate system is one of the files.
COrvError CFileSWDE20::FileExpClose(bool write) {
    return impl->Close(write).SetCategory(SwdeErrorCategory::Write);
}

// Closing without writing closes whatever is open, as the reaction to a failed write does.
COrvError CFileSWDE20::Impl::Close(bool write) {
    // Only a writing close insists on an open export. Once ErrorFileWrite has closed the export,
    // FileExpClose(true) ends here and no SWDE file is assembled from incomplete records.
    if (write && !exportOpen)
        return ORV_ERR(OutOfOrder("FileExpClose", "FileExpOpen"));
    // The flush comes while exportOpen is still set, because ErrorFileWrite reads that flag to
    // remember that a write of this run failed.
    if (sink.IsTemp() && !sink.FlushTemp())
        return ORV_ERR(owner.ErrorFileWrite());
    exportOpen = false;
    COrvError closed = sink.Close(sink.TempPath());
    if (closed.GetCode() != 0)
        return ORV_ERR(closed);
    // The temporary file is closed but not deleted on this path.
    if (!write)
        return COrvError();
    if (exportPath.IsEmpty())
        return ORV_ERR(COrvError(SwdeFormatMsg(kMsgFileOpen, {exportPath}), nullptr, kErrGeneral, false));
    COrvError opened = sink.OpenFile(exportPath);
    if (opened.GetCode() != 0)
        return ORV_ERR(opened);

    // The file is closed whatever the assembly returned. After a failed write ErrorFileWrite has
    // already closed the sink, so the close below can be the second one.
    COrvError result = AssembleFile();
    // A failure the stream only reports at its close still means the file may be incomplete.
    COrvError closedFile = sink.Close(exportPath);
    if (result.GetCode() == 0)
        result = closedFile;
    // The records are deleted only with a complete SWDE file; otherwise they stay for the user.
    if (result.GetCode() == 0)
        (void)std::remove(sink.TempPath());
    return result;
}

COrvError CFileSWDE20::Impl::AssembleFile() {
    // The checksum has to start before the first line, since every line from here on is written
    // with checksum.
    sink.StartChecksum();
    COrvError err = WriteLine("SWDE.w.2.00.(C) GUGiK 2000;\n");
    if (err.GetCode() != 0)
        return ORV_ERR(err);
    // The first line is already in the export file when a missing system is noticed. Close then
    // returns the error and keeps the temporary file.
    const CCoorSyst* system = FindSystem(owner.coordSyst, coordSysName);
    if (!system)
        return ORV_ERR(COrvError(SwdeFormatMsg(kMsgNoCoordSystem, {owner.iniName, coordSysName}), nullptr, 1,
                                 false))
            .SetCategory(SwdeErrorCategory::Configuration);
    err = WriteHeaderSections(*system);
    if (err.GetCode() == 0)
        err = WriteLine("\nSO;\n\n");
    if (err.GetCode() != 0)
        return ORV_ERR(err);
    bool copyFailed = false;
    COrvError kept;
    // Three outcomes come back: copyFailed leads to the write error, err stops the assembly, and
    // kept lets the file be finished and is returned at the end. A kept error therefore leaves a
    // file with its closing lines, yet Close still keeps the temporary file.
    err = sink.CopyRecords(copyFailed, kept);
    if (copyFailed)
        return ORV_ERR(owner.ErrorFileWrite());
    // The text ends without a line break, so what WriteChecksumLine writes follows "SWDEXC," on
    // the same line.
    if (err.GetCode() == 0)
        err = WriteLine("\nSX;\n\nSWDEXC,");
    if (err.GetCode() == 0 && !sink.WriteChecksumLine())
        err = ORV_ERR(owner.ErrorFileWrite());
    if (err.GetCode() != 0)
        return ORV_ERR(err);
    return kept;
}

// SN with the chosen coordinate system, then SP and ST; the first error ends the header.
COrvError CFileSWDE20::Impl::WriteHeaderSections(const CCoorSyst& system) {
    SectionOut out(*this);
    COrvError err = SwdeWriteSNSection(out, owner.snConf, snItems, SNValues(&system));
    // SP and ST list what the records used, which StoreRecordUse gathers during the export. They
    // are known only at the close although they stand before the records, hence the temporary
    // file.
    if (err.GetCode() == 0)
        err = sections.WriteSP(out);
    if (err.GetCode() == 0)
        err = sections.WriteST(out);
    return ORV_ERR(err);
}

COrvError CFileSWDE20::FileRepOpen() {
    return ORV_ERR(impl->reporter.Open()).SetCategory(SwdeErrorCategory::Write);
}

COrvError CFileSWDE20::FileRepClose() {
    return ORV_ERR(impl->reporter.Close()).SetCategory(SwdeErrorCategory::Write);
}

COrvError CFileSWDE20::PrintRepHead() {
    return impl->reporter.PrintHead(impl->clock.Now()).SetCategory(SwdeErrorCategory::Write);
}

void CFileSWDE20::PrintErrMsg(const COrvError& errorValue, const char* objCode, const char* item,
                              bool warning) {
    impl->reporter.PrintError(errorValue, objCode, item, warning);
}

void CFileSWDE20::PrintErrMsg(COrvString& text, int code, const char* objCode, const char* item,
                              bool newLine) {
    impl->reporter.PrintText(text, code, objCode, item, newLine);
}

COrvError CFileSWDE20::ErrorFileWrite() {
    COrvError err = ORV_ERR(COrvError(SwdeMessage(kMsgExportWrite), nullptr, kErrGeneral, false))
                        .SetCategory(SwdeErrorCategory::Write);
    PrintErrMsg(err, nullptr, nullptr, false);
    // This must precede the close, which clears exportOpen. The old value is kept: a failed Export
    // sets the flag, and the next Export finds no temporary file, comes here again with exportOpen
    // false and still leaves it true. A failure during assembly does not set it, as exportOpen is
    // false by then.
    impl->writeFailed = impl->writeFailed || impl->exportOpen;
    (void)FileExpClose(false);
    return err;
}

} // namespace swde20

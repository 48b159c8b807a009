// The exporter's construction, its file primitives, the output channel (code-page conversion and the
// running checksum) and the assembly of the SWDE file at close.
#include "export/CFileSWDE20.h"

#include "common/SwdeMessages.h"
#include "common/SwdeText.h"

#include <charconv>
#include <cstdarg>
#include <cstring>
#include <vector>

namespace {

// The patterns of the exporter's own lines use only "%s", "%d" and "%%"; formatting those here spares
// the record writer printf's interpretation of every line. Anything else (flags, widths, precisions,
// other conversions) and a line that does not fit return false before anything is final, and the
// caller formats the same arguments with vsnprintf. A null text prints "(null)", as glibc's printf.
bool FormatPlain(char* buf, size_t capacity, const char* pattern, va_list args, size_t& length) {
    // No run of literal text is longer than the pattern, so while the pattern fits in what is left of
    // the buffer the runs are copied without a check per character.
    const size_t patternLength = std::strlen(pattern);
    size_t n = 0;
    for (const char* p = pattern; *p; ++p) {
        if (*p != '%') {
            if (n + patternLength >= capacity)
                return false;
            for (; *p && *p != '%'; ++p)
                buf[n++] = *p;
            if (!*p)
                break;
        }
        ++p;
        if (*p == 's') {
            const char* text = va_arg(args, const char*);
            if (!text)
                text = "(null)";
            const size_t len = std::strlen(text);
            if (n + len >= capacity)
                return false;
            std::memcpy(buf + n, text, len);
            n += len;
        } else if (*p == 'd') {
            const std::to_chars_result r = std::to_chars(buf + n, buf + capacity - 1, va_arg(args, int));
            if (r.ec != std::errc())
                return false;
            n = static_cast<size_t>(r.ptr - buf);
        } else if (*p == '%' && n + 1 < capacity) {
            buf[n++] = '%';
        } else {
            return false;
        }
    }
    buf[n] = '\0';
    length = n;
    return true;
}

// The printf path of the channel: the line in `buf`, or in `whole` when it is longer than the buffer (a
// line is written whole, never cut); null when printf fails.
char* PrintfLine(char* buf, size_t capacity, std::vector<char>& whole, const char* pattern, va_list args,
                 size_t& length) {
    va_list again;
    va_copy(again, args);
    const int n = std::vsnprintf(buf, capacity, pattern, args);
    char* line = n < 0 ? nullptr : buf;
    if (n >= 0 && static_cast<size_t>(n) >= capacity) {
        whole.resize(static_cast<size_t>(n) + 1);
        std::vsnprintf(whole.data(), whole.size(), pattern, again);
        line = whole.data();
    }
    va_end(again);
    length = n < 0 ? 0 : static_cast<size_t>(n);
    return line;
}

} // namespace

CFileSWDE20::CFileSWDE20(const CString& exportPath_, const CString& reportPath_,
                         COrvArray<CSwdeSNItemVal>& snItems_, const int& hostNumber_, int& exportedCount_,
                         const CString& tempDir_, const char* coordSysName_, const char* snTR_,
                         const char* snTO_, const char* snZN_, const char* snZR_)
    : exportPath(exportPath_), reportPath(reportPath_), tempDir(tempDir_), snItems(snItems_),
      hostNumber(hostNumber_), exportedCount(exportedCount_), coordSysName(coordSysName_), snTR(snTR_),
      snTO(snTO_), snZN(snZN_), snZR(snZR_), lineBuf{} {}

CFileSWDE20::~CFileSWDE20() = default;

COrvError CFileSWDE20::FileOpen(const CString& path, const CString& mode, FILE*& stream) {
    return ORV_ERR(SwdeFileOpen(fileIO, path, mode, stream));
}

COrvError CFileSWDE20::FileClose(FILE*& stream, const CString& name) {
    return ORV_ERR(SwdeFileClose(fileIO, stream, name));
}

COrvError CFileSWDE20::OutPrintfCRC(bool withCrc, const char* pattern, ...) {
    va_list args;
    va_start(args, pattern);
    size_t n = 0;
    const bool plain = FormatPlain(lineBuf, sizeof lineBuf, pattern, args, n);
    va_end(args);
    if (plain)
        return WriteLine(lineBuf, n, withCrc);
    std::vector<char> whole;
    va_start(args, pattern);
    char* line = PrintfLine(lineBuf, sizeof lineBuf, whole, pattern, args, n);
    va_end(args);
    if (!line)
        return ORV_ERR(ErrorFileWrite());
    return WriteLine(line, n, withCrc);
}

COrvError CFileSWDE20::OutPrintfCRC(const char* text, bool withCrc) {
    size_t length = std::strlen(text ? text : "");
    if (length < sizeof lineBuf) {
        std::memcpy(lineBuf, text ? text : "", length + 1);
        return WriteLine(lineBuf, length, withCrc);
    }
    std::vector<char> big(text, text + length + 1);
    return WriteLine(big.data(), length, withCrc);
}

// The line is converted in place, then written byte for byte: nothing in it is taken as a format.
COrvError CFileSWDE20::WriteLine(char* line, size_t length, bool withCrc) {
    if (!sink.WriteLine(line, length, withCrc))
        return ORV_ERR(ErrorFileWrite());
    return COrvError();
}

COrvError CFileSWDE20::FileExpOpen() {
    COrvError unwritable = CheckSNTexts();
    if (unwritable.GetCode() != 0)
        return ORV_ERR(unwritable);
    compiled.Compile(*this);
    conversionUse.assign(static_cast<size_t>(compiled.ConversionCount()), ConversionUse());
    return ORV_ERR(sink.OpenTemp(tempDir));
}

COrvError CFileSWDE20::FileExpClose(bool write) {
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
    COrvError err = OutPrintfCRC("SWDE.w.2.00.(C) GUGiK 2000;\n", true);
    if (err.GetCode() != 0)
        return ORV_ERR(err);
    const CCoorSyst* system = nullptr;
    for (const CCoorSyst& candidate : coordSyst) {
        if (candidate.name.CompareNoCase(coordSysName) == 0) {
            system = &candidate;
            break;
        }
    }
    if (!system)
        return ORV_ERR(
            COrvError(SwdeFormatMsg(kMsgNoCoordSystem, {iniName, coordSysName}), nullptr, 1, false));
    err = WriteHeaderSections(*system);
    if (err.GetCode() == 0)
        err = OutPrintfCRC("\nSO;\n\n", true);
    if (err.GetCode() != 0)
        return ORV_ERR(err);
    bool writeFailed = false;
    COrvError kept;
    err = sink.CopyRecords(writeFailed, kept);
    if (writeFailed)
        return ORV_ERR(ErrorFileWrite());
    if (err.GetCode() == 0)
        err = OutPrintfCRC("\nSX;\n\nSWDEXC,", true);
    if (err.GetCode() == 0 && !sink.WriteChecksumLine())
        err = ORV_ERR(ErrorFileWrite());
    if (err.GetCode() != 0)
        return ORV_ERR(err);
    return kept;
}

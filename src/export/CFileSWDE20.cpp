// The exporter's construction, its file primitives, the output channel (code-page conversion and the
// running checksum) and the assembly of the SWDE file at close.
#include "export/CFileSWDE20.h"

#include "common/SwdeBytes.h"
#include "common/SwdeText.h"
#include "report/SwdeMessages.h"

#include <cerrno>
#include <charconv>
#include <cstdarg>
#include <cstdint>
#include <cstring>
#include <sys/stat.h>
#include <vector>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace {

// Blocks of the copy of the temporary file into the SWDE file.
constexpr size_t kCopyBlock = 1 << 18;
// The stretch of the temporary file allocated at a time ahead of its writes.
constexpr uint64_t kTempReserve = uint64_t{16} << 20;
constexpr size_t kChecksumBatch = size_t{1} << 15;

COrvError FileError(int msgId, const char* path) {
    return COrvError(SwdeFormatMsg(msgId, {path}), nullptr, kErrGeneral, false);
}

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

// Feeds every byte of the text but CR and LF to the checksum, so CR LF and LF files carry the same
// number: each run between line ends goes to the checksum in one piece, straight from the text (measured
// faster than gathering the kept bytes first). Returns whether an LF follows a byte other than CR
// (`before` is the byte before the text).
bool ChecksumText(CCRC32& crc, const char* text, size_t length, char before) {
    bool bareLf = false;
    char previous = before;
    const char* const end = text + length;
    const char* run = text;
    for (;;) {
        const char* lineEnd = swde_bytes::FindLineEnd(run, end);
        if (lineEnd > run) {
            crc.Update(run, static_cast<size_t>(lineEnd - run));
            previous = lineEnd[-1];
        }
        if (lineEnd == end)
            return bareLf;
        for (run = lineEnd; run < end && (*run == '\n' || *run == '\r'); ++run) {
            bareLf = bareLf || (*run == '\n' && previous != '\r');
            previous = *run;
        }
    }
}

// A text bound for the temporary object file, converted to ISO-8859-2 in place, with its line ends as
// stored (a CR before every LF when `crLf`) in `stored`, and its bytes but CR and LF in `kept`, which the
// checksum then takes in one piece (records are lines of a few dozen bytes: the checksum runs several
// times faster on the whole than line by line). One pass 32, 16 or 8 bytes at a time does all three;
// blocks are stored whole and the ends advanced by the bytes that count, so the buffers have thirty-two
// bytes to spare. The kept bytes go after the `keptFrom` bytes already in `kept`; a `padded` text is
// readable for 31 bytes past its end.
// The buffers only grow.
struct StoredText {
    size_t stored = 0;
    size_t kept = 0;
    bool bareLf = false; // an LF is stored without its CR
};

// The line ends at the front of [p, end) go to `out`; returns the first byte after them.
char* StoreLineEnds(char* p, const char* end, bool crLf, char*& out, bool& bareLf) {
    for (; p < end && (*p == '\n' || *p == '\r'); ++p) {
        if (*p == '\n') {
            if (crLf)
                *out++ = '\r';
            else
                bareLf = true;
        }
        *out++ = *p;
    }
    return p;
}

// The bytes of the block at `p` marked in `high` (those from 0x80) converted in place; a block holds few.
inline void ConvertMarked(char* p, unsigned high) {
    do {
        char& c = p[__builtin_ctz(high)];
        c = static_cast<char>(kCp1250ToIso88592[static_cast<unsigned char>(c)]);
        high &= high - 1;
    } while (high != 0);
}

// The block at `p`, stored whole at `out` and `keep`, counted up to its line end `n` bytes on, and that
// line end as StoreLineEnds stores it; the next block starts right after it.
inline void StoreUpToLineEnd(char*& p, char*& out, char*& keep, size_t n, bool crLf, bool& bareLf) {
    out += n;
    keep += n;
    p += n;
    if (*p == '\n') {
        if (crLf)
            *out++ = '\r';
        else
            bareLf = true;
    }
    *out++ = *p++;
}

#if defined(__SSE2__)
// Sixteen bytes at a time: the bytes of a record line without line ends are stored as they come, so the
// pass stops only at line ends and at the letters the conversion changes.
char* StoreBlocks(char* p, const char* end, bool crLf, char*& outEnd, char*& keepEnd, bool& bareLfSeen) {
    // The ends are kept in registers: a store of a char may alias them, so stores through the references
    // would make the compiler load them again after every byte.
    char* out = outEnd;
    char* keep = keepEnd;
    bool bareLf = bareLfSeen;
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i cr = _mm_set1_epi8('\r');
    while (end - p >= 16) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        if (const auto high = static_cast<unsigned>(_mm_movemask_epi8(v))) {
            ConvertMarked(p, high);
            v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        }
        const auto mask = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, lf), _mm_cmpeq_epi8(v, cr))));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), v);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(keep), v);
        if (mask == 0) {
            out += 16;
            keep += 16;
            p += 16;
            continue;
        }
        StoreUpToLineEnd(p, out, keep, static_cast<size_t>(__builtin_ctz(mask)), crLf, bareLf);
    }
    outEnd = out;
    keepEnd = keep;
    bareLfSeen = bareLf;
    return p;
}
#else
char* StoreBlocks(char* p, const char*, bool, char*&, char*&, bool&) {
    return p;
}
#endif

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
// One step of the wide pass: a block of which the bytes marked in `counted` belong to the text (`full` of
// them), stored up to its first line end or whole.
__attribute__((target("avx2"), always_inline)) inline void
WideStep(char*& p, char*& out, char*& keep, bool& bareLf, bool crLf, unsigned counted, ptrdiff_t full) {
    __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    if (const auto high = static_cast<unsigned>(_mm256_movemask_epi8(v)) & counted) {
        ConvertMarked(p, high);
        v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    }
    const __m256i lineEnds = _mm256_or_si256(_mm256_cmpeq_epi8(v, _mm256_set1_epi8('\n')),
                                             _mm256_cmpeq_epi8(v, _mm256_set1_epi8('\r')));
    const auto mask = static_cast<unsigned>(_mm256_movemask_epi8(lineEnds)) & counted;
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), v);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(keep), v);
    if (mask == 0) {
        out += full;
        keep += full;
        p += full;
        return;
    }
    StoreUpToLineEnd(p, out, keep, static_cast<size_t>(__builtin_ctz(mask)), crLf, bareLf);
}

// Thirty-two bytes at a time where the processor has AVX2, as StoreBlocks does sixteen: a record's lines
// are mostly shorter than that, so the pass takes about one step per line instead of two. The last 31
// bytes are left to StoreBlocks, unless the text is `kPadded`: readable for 31 bytes past its end, so its
// last blocks are taken whole and only their bytes before the end count.
template <bool kPadded>
__attribute__((target("avx2"))) char* StoreWideBlocks(char* p, const char* end, bool crLf, char*& outEnd,
                                                      char*& keepEnd, bool& bareLfSeen) {
    // The ends are kept in registers: a store of a char may alias them, so stores through the references
    // would make the compiler load them again after every byte.
    char* out = outEnd;
    char* keep = keepEnd;
    bool bareLf = bareLfSeen;
    while (end - p >= 32)
        WideStep(p, out, keep, bareLf, crLf, ~0u, 32);
    if constexpr (kPadded) {
        for (ptrdiff_t left = end - p; left > 0; left = end - p)
            WideStep(p, out, keep, bareLf, crLf, (1u << left) - 1, left);
    }
    outEnd = out;
    keepEnd = keep;
    bareLfSeen = bareLf;
    return p;
}

bool HasAvx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}
#else
template <bool kPadded> char* StoreWideBlocks(char* p, const char*, bool, char*&, char*&, bool&) {
    return p;
}
bool HasAvx2() {
    return false;
}
#endif

StoredText StoreText(char* text, size_t length, bool crLf, std::vector<char>& stored, std::vector<char>& kept,
                     size_t keptFrom, bool padded) {
    if (stored.size() < 2 * length + 32)
        stored.resize(2 * length + 32);
    if (kept.size() < keptFrom + length + 32)
        kept.resize(keptFrom + length + 32);
    char* out = stored.data();
    char* const keptStart = kept.data() + keptFrom;
    char* keep = keptStart;
    bool bareLf = false;
    char* const end = text + length;
    char* p = text;
    if (HasAvx2()) {
        p = padded ? StoreWideBlocks<true>(p, end, crLf, out, keep, bareLf)
                   : StoreWideBlocks<false>(p, end, crLf, out, keep, bareLf);
    }
    p = StoreBlocks(p, end, crLf, out, keep, bareLf);
    while (end - p >= 8) {
        uint64_t w = swde_bytes::LoadWord(p);
        if (w & swde_bytes::kHighs) {
            SwdeToIso88592(p, 8);
            w = swde_bytes::LoadWord(p);
        }
        const uint64_t mask = swde_bytes::MatchMask(w, '\n') | swde_bytes::MatchMask(w, '\r');
        std::memcpy(out, p, 8);
        std::memcpy(keep, p, 8);
        if (mask == 0) {
            out += 8;
            keep += 8;
            p += 8;
            continue;
        }
        const auto n = static_cast<size_t>(swde_bytes::FirstMarked(mask));
        out += n;
        keep += n;
        p = StoreLineEnds(p + n, end, crLf, out, bareLf);
    }
    SwdeToIso88592(p, static_cast<size_t>(end - p));
    while (p < end) {
        for (; p < end && *p != '\n' && *p != '\r'; ++p)
            *out++ = *keep++ = *p;
        p = StoreLineEnds(p, end, crLf, out, bareLf);
    }
    return {static_cast<size_t>(out - stored.data()), static_cast<size_t>(keep - keptStart), bareLf};
}

// The text with a CR before every LF that follows a byte other than CR, in `widened`.
const char* WidenBareLf(const char* text, size_t length, char before, std::vector<char>& widened) {
    widened.clear();
    char previous = before;
    for (size_t i = 0; i < length; ++i) {
        if (text[i] == '\n' && previous != '\r')
            widened.push_back('\r');
        widened.push_back(text[i]);
        previous = text[i];
    }
    return widened.data();
}

} // namespace

CFileSWDE20::CFileSWDE20(const CString& exportPath_, const CString& reportPath_,
                         COrvArray<CSwdeSNItemVal>& snItems_, const int& hostNumber_, int& exportedCount_,
                         const CString& tempDir_, const char* coordSysName_, const char* snTR_,
                         const char* snTO_, const char* snZN_, const char* snZR_)
    : exportPath(exportPath_), reportPath(reportPath_), tempDir(tempDir_), snItems(snItems_),
      hostNumber(hostNumber_), exportedCount(exportedCount_), coordSysName(coordSysName_), snTR(snTR_),
      snTO(snTO_), snZN(snZN_), snZR(snZR_), lineBuf{} {}

CFileSWDE20::CFileSWDE20(const CFileSWDE20& other)
    : CFileSWDE20IniRead(other), exportPath(other.exportPath), reportPath(other.reportPath),
      tempDir(other.tempDir), tempPath(other.tempPath), outFile(other.outFile), repFile(other.repFile),
      snItems(other.snItems), hostNumber(other.hostNumber), exportedCount(other.exportedCount),
      coordSysName(other.coordSysName), snTR(other.snTR), snTO(other.snTO), snZN(other.snZN),
      snZR(other.snZR), crc(other.crc), spInfo(other.spInfo), stInfo(other.stInfo), appTypes(other.appTypes),
      codeNames(other.codeNames), utilDict1(other.utilDict1), utilDict2(other.utilDict2),
      utilDict3(other.utilDict3), isUtilReady(other.isUtilReady), errReg(other.errReg), fileIO(other.fileIO),
      clock(other.clock), compiled(other.compiled), outIsTemp(other.outIsTemp), tempCrc(other.tempCrc),
      tempKept(other.tempKept), tempBytes(other.tempBytes), tempReserved(other.tempReserved),
      tempBareLf(other.tempBareLf), tempKeptBytes(other.tempKeptBytes),
      tempKeptPending(other.tempKeptPending), conversionUse(other.conversionUse) {
    std::memcpy(lineBuf, other.lineBuf, sizeof lineBuf);
}

CFileSWDE20::~CFileSWDE20() = default;

COrvError CFileSWDE20::FileOpen(const CString& path, const CString& mode, FILE*& stream) {
    if (path.IsEmpty() || mode.IsEmpty())
        return COrvError();
    FILE* opened = fileIO.Open(path, mode);
    if (!opened)
        return ORV_ERR(FileError(kMsgFileOpen, path));
    stream = opened;
    return COrvError();
}

COrvError CFileSWDE20::FileClose(FILE*& stream, const CString& name) {
    if (!stream)
        return COrvError();
    FILE* closing = stream;
    // The stream counts as closed even when the close fails: it is never closed a second time.
    stream = nullptr;
    if (!fileIO.Close(closing))
        return ORV_ERR(FileError(kMsgFileClose, name));
    return COrvError();
}

COrvError CFileSWDE20::OutPrintfCRC(FILE* stream, bool withCrc, const char* pattern, ...) {
    va_list args;
    va_start(args, pattern);
    size_t n = 0;
    const bool plain = FormatPlain(lineBuf, sizeof lineBuf, pattern, args, n);
    va_end(args);
    if (plain)
        return WriteLine(stream, lineBuf, n, withCrc);
    std::vector<char> whole;
    va_start(args, pattern);
    char* line = PrintfLine(lineBuf, sizeof lineBuf, whole, pattern, args, n);
    va_end(args);
    if (!line)
        return ORV_ERR(ErrorFileWrite());
    return WriteLine(stream, line, n, withCrc);
}

COrvError CFileSWDE20::OutPrintfCRC(FILE* stream, const char* text, bool withCrc) {
    size_t length = std::strlen(text ? text : "");
    if (length < sizeof lineBuf) {
        std::memcpy(lineBuf, text ? text : "", length + 1);
        return WriteLine(stream, lineBuf, length, withCrc);
    }
    std::vector<char> big(text, text + length + 1);
    return WriteLine(stream, big.data(), length, withCrc);
}

// The line is converted in place, then written byte for byte: nothing in it is taken as a format.
COrvError CFileSWDE20::WriteLine(FILE* stream, char* line, size_t length, bool withCrc) {
    if (stream && stream == outFile && outIsTemp) {
        COrvError err = WriteTemp(line, length); // converts the line in place
        if (err.GetCode() != 0)
            return ORV_ERR(err);
    } else {
        SwdeToIso88592(line, length);
        if (!stream || !fileIO.Write(stream, line, length))
            return ORV_ERR(ErrorFileWrite());
    }
    if (withCrc)
        (void)ChecksumText(crc, line, length, '\n');
    return COrvError();
}

// One raw write per call, as the file layer's Write would make.
COrvError CFileSWDE20::WriteTemp(char* data, size_t length, bool padded) {
    const StoredText text = StoreText(data, length, fileIO.eol == SwdeEol::CrLf, tempStored, tempKeptBytes,
                                      tempKeptPending, padded);
    if (!outFile || !fileIO.WriteRaw(outFile, tempStored.data(), text.stored))
        return ORV_ERR(ErrorFileWrite());
    // The checksum takes the kept bytes of many records at once: its setup and its last bytes cost as
    // much as a few hundred bytes of its pass, once per call.
    tempKeptPending += text.kept;
    if (tempKeptPending >= kChecksumBatch)
        SettleTempCrc();
    tempKept += text.kept;
    tempBytes += text.stored;
    tempBareLf = tempBareLf || text.bareLf;
    if (tempBytes > tempReserved) {
        // Allocated a stretch ahead rather than block by block as it is written: a quarter of the file
        // system's work on each block is saved. What is left at the close is given back (FileExpClose).
        fileIO.Reserve(outFile, tempReserved, kTempReserve);
        tempReserved += kTempReserve;
    }
    return COrvError();
}

void CFileSWDE20::SettleTempCrc() {
    tempCrc.Update(tempKeptBytes.data(), tempKeptPending);
    tempKeptPending = 0;
}

// A record is stored whole, so an object that fails halfway leaves nothing in the output.
COrvError CFileSWDE20::StoreRecord(CSwdeRecordText& text) {
    if (!outFile || !outIsTemp)
        return ORV_ERR(ErrorFileWrite());
    // Room past the record's end, so that the pass takes its last bytes as a whole block.
    (void)text.Room(32);
    return ORV_ERR(WriteTemp(text.data(), text.size(), true));
}

COrvError CFileSWDE20::FileExpOpen() {
    COrvError unwritable = CheckSNTexts();
    if (unwritable.GetCode() != 0)
        return ORV_ERR(unwritable);
    compiled.Compile(*this);
    conversionUse.assign(static_cast<size_t>(compiled.ConversionCount()), ConversionUse());
    // The temporary file is created exclusively, so a file or link planted under the next name is never
    // written through: the open moves on to the next number instead.
    for (int number = 0; number < 1000000; ++number) {
        tempPath.Format("%sswdeSO%d.$$$", tempDir.c_str(), number);
        FILE* opened = fileIO.Open(tempPath, "wxt");
        if (opened) {
            outFile = opened;
            outIsTemp = true;
            tempCrc.reg = 0;
            tempKept = tempBytes = tempReserved = tempKeptPending = 0;
            tempBareLf = false;
            return COrvError();
        }
        if (errno != EEXIST)
            break;
    }
    return ORV_ERR(FileError(kMsgFileOpen, tempPath));
}

COrvError CFileSWDE20::FileExpClose(bool write) {
    outIsTemp = false;
    if (tempReserved > 0 && outFile)
        fileIO.TrimReserve(outFile); // a temporary file that stays takes no more room than it holds
    tempReserved = 0;
    COrvError closed = FileClose(outFile, tempPath);
    if (closed.GetCode() != 0)
        return ORV_ERR(closed);
    if (!write)
        return COrvError();
    if (exportPath.IsEmpty())
        return ORV_ERR(FileError(kMsgFileOpen, exportPath));
    COrvError opened = FileOpen(exportPath, "wt", outFile);
    if (opened.GetCode() != 0)
        return ORV_ERR(opened);

    COrvError result = AssembleFile();
    if (outFile) {
        FILE* closing = outFile;
        outFile = nullptr;
        // A failure the stream only reports at its close still means the file may be incomplete.
        if (!fileIO.Close(closing) && result.GetCode() == 0)
            result = ORV_ERR(FileError(kMsgFileClose, exportPath));
    }
    // The records are deleted only with a complete SWDE file; otherwise they stay for the user.
    if (result.GetCode() == 0)
        (void)std::remove(tempPath);
    return result;
}

COrvError CFileSWDE20::AssembleFile() {
    crc.reg = 0xFFFFFFFFu;
    COrvError err = OutPrintfCRC(outFile, "SWDE.w.2.00.(C) GUGiK 2000;\n", true);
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
        err = OutPrintfCRC(outFile, "\nSO;\n\n", true);
    if (err.GetCode() != 0)
        return ORV_ERR(err);
    COrvError kept;
    err = CopyTempRecords(kept);
    if (err.GetCode() == 0)
        err = OutPrintfCRC(outFile, "\nSX;\n\nSWDEXC,", true);
    if (err.GetCode() == 0)
        err = WriteChecksumLine();
    if (err.GetCode() != 0)
        return ORV_ERR(err);
    return kept;
}

// Copies the records of the temporary file into the SWDE file. When the file holds exactly what this
// exporter stored, its checksum is known already and it is copied as it is, inside the kernel where the
// system can. Otherwise it is read in blocks through the channel with checksum; reading the records back
// in text mode and writing them again would give the same bytes but for one case: an LF without its CR
// (stored while the line ends were set to LF) is written as CR LF, so only such an LF gets its CR here.
// A failed close of the temporary file is kept in `kept` and returned at the end of the assembly.
COrvError CFileSWDE20::CopyTempRecords(COrvError& kept) {
    FILE* temp = fileIO.Open(tempPath, "rt");
    if (!temp)
        return ORV_ERR(COrvError(SwdeFormatMsg(kMsgTempOpen, {tempPath}), nullptr, kErrGeneral, false));
    COrvError err;
    if (TempChecksumKnown(temp)) {
        SettleTempCrc();
        crc.reg = CCRC32::Combine(crc.reg, tempCrc.reg, tempKept);
        const CSwdeFileIO::CopyResult copied =
            outFile ? fileIO.CopyAll(outFile, temp) : CSwdeFileIO::CopyResult::Failed;
        if (copied == CSwdeFileIO::CopyResult::Failed)
            err = ORV_ERR(ErrorFileWrite());
        else if (copied == CSwdeFileIO::CopyResult::Unsupported)
            err = CopyTempBlocks(temp, false);
    } else {
        err = CopyTempBlocks(temp, true);
    }
    bool readFailed = std::ferror(temp) != 0;
    bool tempClosed = fileIO.Close(temp);
    if (err.GetCode() == 0 && readFailed)
        err = ORV_ERR(COrvError(SwdeFormatMsg(kMsgFileRead, {tempPath}), nullptr, kErrGeneral, false));
    if (!tempClosed)
        kept = ORV_ERR(FileError(kMsgFileClose, tempPath));
    return err;
}

// True when the temporary file is as this exporter stored it (a copy of the exporter may have added to
// it, or someone else changed it) and its bytes go to the SWDE file unchanged.
bool CFileSWDE20::TempChecksumKnown(FILE* temp) const {
    if (tempBareLf && fileIO.eol == SwdeEol::CrLf)
        return false;
    struct stat status {};
    return fstat(fileno(temp), &status) == 0 && static_cast<uint64_t>(status.st_size) == tempBytes;
}

// The copy by blocks, converting and checksumming each block when `checksum` is set (the records were
// converted when they were stored; converting again changes nothing).
COrvError CFileSWDE20::CopyTempBlocks(FILE* temp, bool checksum) {
    std::vector<char> block(kCopyBlock);
    std::vector<char> widened;
    char before = '\n'; // the byte before the block
    for (;;) {
        size_t n = std::fread(block.data(), 1, block.size(), temp);
        if (n == 0)
            return COrvError();
        const char* data = block.data();
        size_t size = n;
        if (checksum) {
            SwdeToIso88592(block.data(), n);
            if (ChecksumText(crc, block.data(), n, before) && fileIO.eol == SwdeEol::CrLf) {
                data = WidenBareLf(block.data(), n, before, widened);
                size = widened.size();
            }
        }
        before = block[n - 1];
        if (!outFile || !fileIO.WriteRaw(outFile, data, size))
            return ORV_ERR(ErrorFileWrite());
    }
}

// The checksum itself is written neither converted nor checksummed. Its write, and everything buffered
// before it, must reach the file: a file without its checksum line is not a success.
COrvError CFileSWDE20::WriteChecksumLine() {
    char text[32];
    int n = std::snprintf(text, sizeof text, "%u;\n\n", static_cast<unsigned>(~crc.reg));
    if (!fileIO.Write(outFile, text, static_cast<size_t>(n)) || !fileIO.Flush(outFile))
        return ORV_ERR(ErrorFileWrite());
    return COrvError();
}

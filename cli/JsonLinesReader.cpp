// JSON Lines input of swde-export: the stream split into lines, each parsed by the JSON kernel the
// processor runs best (JsonKernels.h).
#include "JsonLinesReader.h"

#include "JsonKernels.h"
#include "JsonPlainObject.h"

#include "ToolSignals.h"
#include "ToolText.h"
#include "common/SwdeBytes.h"
#include "common/SwdeText.h"
#include "swde20/legacy.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#if !defined(_WIN32)
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

#if !defined(_WIN32)
bool IsPipeOrTerminal(std::FILE* stream) {
    struct stat info {};
    return ::fstat(::fileno(stream), &info) == 0 && !S_ISREG(info.st_mode) && !S_ISBLK(info.st_mode);
}

// A stop signal that comes just before a read of a pipe or a terminal begins does not end the read, which
// may then wait for ever: the reader waits for bytes in short steps that look at the signal, and then
// takes only what is there (fread would wait on until its whole block is filled).
long ReadWhatIsThere(int fd, char* into, size_t room) {
    for (;;) {
        if (ToolStopSignal() != 0) {
            errno = EINTR;
            return -1;
        }
        pollfd ready{fd, POLLIN, 0};
        const int events = ::poll(&ready, 1, 100);
        if (events < 0 && errno != EINTR)
            return -1;
        if (events > 0)
            return static_cast<long>(::read(fd, into, room));
    }
}
#endif

// One past the '}' that closes the object `json` begins with (after blanks), or npos when it does not
// begin with an object or the object is not closed.
size_t ObjectEnd(std::string_view json) {
    size_t i = json.find_first_not_of(" \t\r\n");
    if (i == std::string_view::npos || json[i] != '{')
        return std::string_view::npos;
    int depth = 0;
    for (bool inString = false; i < json.size(); ++i) {
        const char c = json[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            ++depth;
        } else if ((c == '}' || c == ']') && --depth == 0) {
            return i + 1;
        }
    }
    return std::string_view::npos;
}

// The 1-based column of the byte at `at`, counted in UTF-8 characters.
size_t ColumnOf(std::string_view text, size_t at) {
    size_t column = 1;
    for (size_t i = 0; i < at; ++i)
        column += (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
    return column;
}

} // namespace

struct CJsonObjectParser::Impl {
    explicit Impl(const CJsonKernel& kernel_) : kernel(&kernel_), parser(kernel_.makeParser()) {}
    ~Impl() { kernel->freeParser(parser); }
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    bool ParseOnce(std::string_view json, CSwdeObject& object, std::string& error) {
        transliterated = 0;
        int* counted = transliterate ? &transliterated : nullptr;
        if (plainPass && JsonParsePlainObject(json, object, counted))
            return true;
        transliterated = 0;
        return kernel->parse(parser, json, kPadding, object, error, counted);
    }

    const CJsonKernel* kernel;
    void* parser;
    bool transliterate = false;
    int transliterated = 0;
    bool plainPass = true;
};

CJsonObjectParser::CJsonObjectParser() : impl(std::make_unique<Impl>(JsonBestKernel())) {}
CJsonObjectParser::CJsonObjectParser(const CJsonKernel& kernel) : impl(std::make_unique<Impl>(kernel)) {}
CJsonObjectParser::~CJsonObjectParser() = default;

static_assert(CJsonObjectParser::kPadding >= kJsonPadding, "the kernels read past the text");

bool CJsonObjectParser::Parse(std::string& json, CSwdeObject& object, std::string& error) {
    // Zeroed spare capacity past the text.
    size_t length = json.size();
    json.append(kPadding, '\0');
    json.resize(length);
    return ParsePadded(json, object, error);
}

// The parser takes text after a complete object for a document that ended early: a line that holds a
// complete object followed by more text is judged on the object alone, and then by what follows it.
bool CJsonObjectParser::ParsePadded(std::string_view json, CSwdeObject& object, std::string& error) {
    if (impl->ParseOnce(json, object, error))
        return true;
    const size_t end = ObjectEnd(json);
    const size_t after = end == std::string_view::npos ? end : json.find_first_not_of(" \t\r\n", end);
    if (after == std::string_view::npos)
        return false;
    std::string alone(json.substr(0, end));
    alone.append(kPadding, '\0');
    if (impl->ParseOnce(std::string_view(alone.data(), end), object, error))
        error = "text after the object at column " + std::to_string(ColumnOf(json, after));
    ResetSwdeObject(object);
    return false;
}

void CJsonObjectParser::SetPlainPass(bool on) {
    impl->plainPass = on;
}

void CJsonObjectParser::SetTransliterate(bool on) {
    impl->transliterate = on;
}

bool CJsonObjectParser::Transliterates() const {
    return impl->transliterate;
}

int CJsonObjectParser::Transliterated() const {
    return impl->transliterated;
}

void CJsonObjectParser::Trim(size_t budget) {
    impl->kernel->trimParser(impl->parser, budget);
}

const char* CJsonObjectParser::KernelName() const {
    return impl->kernel->name;
}

CJsonLinesReader::CJsonLinesReader(std::FILE* stream_, std::string displayName_, size_t maxLine_)
    : stream(stream_), displayName(std::move(displayName_)), maxLine(maxLine_) {
#if !defined(_WIN32)
    waitsForInput = stream && IsPipeOrTerminal(stream);
#endif
}

// A stop signal that came while the run was busy interrupts no read: the next read, which might wait for
// ever on a pipe, is not begun. The run looks at the signal when the reader ends.
bool CJsonLinesReader::Refill() {
    if (eof || ToolStopSignal() != 0)
        return false;
    buffer.resize(1u << 16);
    size_t got = 0;
#if !defined(_WIN32)
    if (waitsForInput) {
        const long read = ReadWhatIsThere(::fileno(stream), &buffer[0], buffer.size());
        got = read > 0 ? static_cast<size_t>(read) : 0;
        failed = read < 0 && ToolStopSignal() == 0;
    } else
#endif
        got = std::fread(&buffer[0], 1, buffer.size(), stream);
    buffer.resize(got);
    bufferPos = 0;
    bytesRead += static_cast<long long>(got);
    if (got == 0) {
        eof = true;
        readErrno = errno;
    }
    return got > 0;
}

// A line that grows beyond the limit is dropped as it is read, so a file without line ends cannot
// exhaust memory; its remaining bytes are skipped up to the next line end. The line is appended to
// `text` from its current end.
CJsonLinesReader::LineResult CJsonLinesReader::ReadLine(std::string& text) {
    const size_t from = text.size();
    size_t length = 0;
    bool any = false, tooLong = false;
    for (;;) {
        if (bufferPos == buffer.size() && !Refill()) {
            if (failed || std::ferror(stream))
                return LineResult::Failed;
            if (!any)
                return LineResult::End;
            break;
        }
        const char* start = buffer.data() + bufferPos;
        size_t available = buffer.size() - bufferPos;
        const char* end = static_cast<const char*>(std::memchr(start, '\n', available));
        size_t take = end ? static_cast<size_t>(end - start) : available;
        any = true;
        if (!tooLong && length + take > maxLine) {
            tooLong = true;
            text.resize(from);
            text.shrink_to_fit();
        }
        if (!tooLong)
            text.append(start, take);
        length += take;
        bufferPos += take + (end ? 1 : 0);
        if (end)
            break;
    }
    if (tooLong)
        return LineResult::TooLong;
    if (text.size() > from && text.back() == '\r')
        text.pop_back();
    if (lineNumber == 0 && text.compare(from, 3, "\xEF\xBB\xBF") == 0)
        text.erase(from, 3);
    return LineResult::Line;
}

std::string CJsonLinesReader::WhereAt(long number) const {
    return displayName + ":" + std::to_string(number);
}

std::string CJsonLinesReader::Where() const {
    return WhereAt(lineNumber);
}

double CJsonLinesReader::FractionOf(long long bytes, long long size) {
    if (size < 0)
        return -1;
    if (size == 0 || bytes >= size)
        return 1;
    return static_cast<double>(bytes) / static_cast<double>(size);
}

double CJsonLinesReader::Fraction() const {
    return FractionOf(bytesRead, size);
}

std::string CJsonLinesReader::MessageAt(long number, const std::string& problem) const {
    return WhereAt(number) + ": " + problem;
}

std::string CJsonLinesReader::ProblemOf(LineKind kind) const {
    if (kind == LineKind::Failed)
        return std::string("read error: ") + std::strerror(readErrno);
    return "line longer than " + std::to_string(maxLine) + " bytes";
}

CJsonLinesReader::LineKind CJsonLinesReader::NextLine(std::string& text) {
    const size_t from = text.size();
    for (;;) {
        LineResult result = ReadLine(text);
        if (result == LineResult::End)
            return LineKind::End;
        ++lineNumber;
        if (result == LineResult::Failed)
            return LineKind::Failed;
        if (result == LineResult::TooLong)
            return LineKind::TooLong;
        if (text.find_first_not_of(" \t\r", from) != std::string::npos)
            return LineKind::Text;
        text.resize(from);
    }
}

CJsonLinesReader::Status CJsonLinesReader::Next(CSwdeObject& object) {
    line.clear();
    LineKind kind = NextLine(line);
    if (kind == LineKind::End)
        return Status::End;
    if (kind != LineKind::Text) {
        message = MessageAt(lineNumber, ProblemOf(kind));
        return kind == LineKind::Failed ? Status::ReadError : Status::Error;
    }
    std::string problem;
    if (!parser.Parse(line, object, problem)) {
        message = MessageAt(lineNumber, problem);
        return Status::Error;
    }
    transliterated = parser.Transliterated();
    return Status::Object;
}

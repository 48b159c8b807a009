// The source of a run. The GIS reader is compiled in only when GDAL was found; without it every
// INPUT is JSON Lines, as it always was.
#include "InputOpen.h"

#include "JsonLinesPipeline.h"
#include "JsonLinesReader.h"
#include "ToolPaths.h"

#ifdef SWDE20_HAVE_GDAL
#include "GisModule.h"
#include "GisName.h"
#endif

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <thread>

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace {

/// A JSON Lines reader that owns its file.
class CJsonLinesFile : public CJsonLinesReader {
public:
    CJsonLinesFile(std::FILE* file_, std::string name)
        : CJsonLinesReader(file_, std::move(name)), file(file_) {}
    ~CJsonLinesFile() override {
        if (file != stdin)
            std::fclose(file);
    }

private:
    std::FILE* file;
};

bool EndsWithNoCase(const std::string& text, const std::string& end) {
    if (text.size() < end.size())
        return false;
    for (size_t i = 0; i < end.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[text.size() - end.size() + i])) != end[i])
            return false;
    }
    return true;
}

// Standard input redirected from a file reads as fast as a named file.
bool StdinIsFile() {
#ifndef _WIN32
    struct stat status {};
    return fstat(0, &status) == 0 && S_ISREG(status.st_mode);
#else
    return false;
#endif
}

std::unique_ptr<CInputSource> OpenJsonLines(const ExportOptions& options, std::string& problem) {
    std::FILE* stream = options.input == "-" ? stdin : std::fopen(options.input.c_str(), "rb");
    if (!stream) {
        problem = "cannot open " + options.input + ": " + std::strerror(errno);
        return nullptr;
    }
    auto reader = std::make_unique<CJsonLinesFile>(stream, InputDisplayName(options));
    reader->Parser().SetTransliterate(options.transliterate);
    std::error_code ec;
    bool file =
        stream == stdin ? StdinIsFile() : std::filesystem::is_regular_file(ToolFsPath(options.input), ec);
    if (stream != stdin && file) {
        auto size = std::filesystem::file_size(ToolFsPath(options.input), ec);
        if (!ec)
            reader->SetSize(static_cast<long long>(size));
    }
    // Only a file is read on threads: a read from a pipe or terminal can wait for ever, and the run could
    // not end before it returns.
    int threads = ToolThreads(options.threads);
    if (threads < 2 || !file)
        return reader;
    return std::make_unique<CJsonLinesPipeline>(std::move(reader), threads - 1);
}

} // namespace

int ToolThreads(int requested) {
    if (requested > 0)
        return requested;
    unsigned cores = std::thread::hardware_concurrency();
    return cores == 0 ? 1 : static_cast<int>(std::min(cores, kDefaultThreads));
}

bool GisInputAvailable() {
#ifdef SWDE20_HAVE_GDAL
    return true;
#else
    return false;
#endif
}

InputFormat GuessInputFormat(const std::string& input) {
    if (!GisInputAvailable() || input == "-" || EndsWithNoCase(input, ".jsonl") ||
        EndsWithNoCase(input, ".ndjson"))
        return InputFormat::JsonLines;
    return InputFormat::Gis;
}

std::string InputDisplayName(const ExportOptions& options) {
    if (options.input == "-")
        return "<stdin>";
#ifdef SWDE20_HAVE_GDAL
    if (options.inputFormat == InputFormat::Gis)
        return OgrDisplayName(options.input);
#endif
    return options.input;
}

bool CheckTargetSrs(const std::string& srs, std::string& problem) {
#ifdef SWDE20_HAVE_GDAL
    const SwdeGisModule* gis = GisModule(problem);
    return gis && gis->checkSrs(srs, problem);
#else
    (void)srs;
    problem = "this swde-export reads no GIS sources";
    return false;
#endif
}

std::unique_ptr<CInputSource> OpenInputSource(const ExportOptions& options, bool countExtent,
                                              std::function<void(const std::string&)> notes,
                                              CSourceProblem& problem) {
#ifdef SWDE20_HAVE_GDAL
    if (options.inputFormat == InputFormat::Gis) {
        const SwdeGisModule* gis = GisModule(problem.text);
        if (!gis)
            return nullptr;
        GisOptions gisOptions = options.gis;
        gisOptions.threads = ToolThreads(options.threads);
        return gis->open(options.input, gisOptions, countExtent, std::move(notes), problem);
    }
#else
    (void)notes;
#endif
    (void)countExtent;
    return OpenJsonLines(options, problem.text);
}

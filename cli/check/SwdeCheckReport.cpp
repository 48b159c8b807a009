// The printer of swde-check's findings and summary.
#include "SwdeCheckReport.h"

#include <algorithm>

namespace {

// Adds "s" for every count but one: 0 gives "0 errors", 1 gives "1 error". The word passed in must
// therefore form its plural with a plain "s".
std::string Counted(size_t n, const char* word) {
    return std::to_string(n) + " " + word + (n == 1 ? "" : "s");
}

// Skips UTF-8 continuation bytes (10xxxxxx), so a two-byte "š" counts once. RecordSummary pads by
// this count, since size() would shift the columns of names with such letters.
size_t Utf8Length(const std::string& s) {
    return static_cast<size_t>(std::count_if(s.begin(), s.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

std::string ChecksumSummary(const CSwdeChecker& checker) {
    std::string computed = std::to_string(checker.ComputedChecksum());
    // Asked before the stated value is read, because StatedChecksum can return 0 when there is
    // none and a 0 alone would not show that.
    if (!checker.HasChecksum())
        return "checksum: none stated, " + computed + " computed\n";
    if (checker.StatedChecksum() == checker.ComputedChecksum())
        return "checksum: " + computed + ", correct\n";
    return "checksum: " + std::to_string(checker.StatedChecksum()) + " stated, " + computed + " computed\n";
}

std::string RecordSummary(const CSwdeChecker& checker) {
    auto bases = checker.BaseCounts();
    // The labels rely on the numeric values of SwdeBase, by which the checker indexes these
    // counts.
    std::string out = "records: " + std::to_string(checker.RecordCount()) + " (RD " +
                      std::to_string(bases[0]) + ", RP " + std::to_string(bases[1]) + ", RL " +
                      std::to_string(bases[2]) + ", RO " + std::to_string(bases[3]) + ")\n";
    std::vector<SwdeTypeCount> types = checker.TypeCounts();
    // The widest name is found first, so that the counts line up: with a widest name of 5
    // characters, one of 3 is followed by 5 - 3 + 2 = 4 blanks.
    size_t width = 0;
    for (const SwdeTypeCount& t : types)
        width = std::max(width, Utf8Length(t.type));
    for (const SwdeTypeCount& t : types)
        out += "  " + t.base + " " + t.type + std::string(width - Utf8Length(t.type) + 2, ' ') +
               std::to_string(t.records) + "\n";
    return out;
}

// Written by length and not as a format, so a '%' or a zero byte in the text goes out as it is.
void Print(std::FILE* out, const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), out);
}

} // namespace

std::string SwdeJsonString(const std::string& text) {
    static const char kHex[] = "0123456789abcdef";
    std::string out = "\"";
    for (char ch : text) {
        // Without the cast, bytes from 0x80 up could be negative, pass for control characters and
        // index kHex below its start.
        auto c = static_cast<unsigned char>(ch);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += ch;
        } else if (c < 0x20) {
            out += "\\u00";
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else {
            out += ch;
        }
    }
    return out + "\"";
}

CSwdeReportPrinter::CSwdeReportPrinter(std::FILE* outFile, SwdeReportOptions opts)
    : out(outFile), options(std::move(opts)) {}

// Warnings dropped by quiet or onlyErrors return before any counter changes, so Finish does not
// mention them as hidden.
void CSwdeReportPrinter::Finding(const SwdeFinding& f) {
    if (!f.error && (options.quiet || options.onlyErrors))
        return;
    // Errors and warnings have separate limits: with maxShown 20 the 21st error is hidden while a
    // first warning still prints.
    size_t& shown = f.error ? shownErrors : shownWarnings;
    if (options.maxShown != 0 && shown >= options.maxShown) {
        ++(f.error ? hiddenErrors : hiddenWarnings);
        return;
    }
    ++shown;
    const char* severity = f.error ? "error" : "warning";
    if (options.format == SwdeReportOptions::Format::Json) {
        // One object per line. The code goes in unescaped, so finding names must hold no quote,
        // backslash or control character.
        Print(out, "{\"file\":" + SwdeJsonString(options.fileName) + ",\"line\":" + std::to_string(f.line) +
                       ",\"severity\":\"" + severity + "\",\"code\":\"" + f.code +
                       "\",\"message\":" + SwdeJsonString(f.text) + "}\n");
        return;
    }
    Print(out, options.fileName + ":" + std::to_string(f.line) + ": " + severity + ": " + f.text + " [" +
                   f.code + "]\n");
}

void CSwdeReportPrinter::Finish(const CSwdeChecker& checker) {
    if (options.format == SwdeReportOptions::Format::Json)
        return;
    // Comes before the quiet test, so that even a quiet run tells that errors were left out.
    if (hiddenErrors > 0)
        Print(out, options.fileName + ": " + std::to_string(hiddenErrors) + " more error(s) not shown\n");
    if (options.quiet)
        return;
    if (hiddenWarnings > 0)
        Print(out, options.fileName + ": " + std::to_string(hiddenWarnings) + " more warning(s) not shown\n");
    Print(out, SwdeCheckSummary(checker, options.fileName));
}

// The totals come from the checker and not from the printer, so they include findings that the
// options kept from being shown.
std::string SwdeCheckSummary(const CSwdeChecker& checker, const std::string& fileName) {
    std::string out = fileName + ": " + (checker.IsValid() ? "valid" : "invalid") + ", " +
                      Counted(checker.ErrorCount(), "error") + ", " +
                      Counted(checker.WarningCount(), "warning") + "\n";
    out += "lines: " + std::to_string(checker.LineCount()) + "\n";
    out += ChecksumSummary(checker);
    if (!SwdeCheckHasShapeChecks())
        out += "shape checks: off (this swde-check was built without GEOS)\n";
    return out + RecordSummary(checker);
}

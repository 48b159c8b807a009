// How swde-check prints what it finds: each finding as it is found, as a line of text or as a JSON
// object, within the limits of the options, and after the file a summary of the verdict and the records.
#pragma once

#include "SwdeChecker.h"

#include <cstdio>
#include <string>

struct SwdeReportOptions {
    enum class Format { Text, Json };
    std::string fileName;
    Format format = Format::Text;
    bool quiet = false;      // only errors, and no summary
    bool onlyErrors = false; // only errors, with the summary
    size_t maxShown = 20;    // findings of each severity printed (0: all); all are counted
};

/// The JSON text of `text`, quotes included.
std::string SwdeJsonString(const std::string& text);

class CSwdeReportPrinter {
public:
    CSwdeReportPrinter(std::FILE* out, SwdeReportOptions options);

    /// Prints the finding now, unless the options leave it out.
    void Finding(const SwdeFinding& finding);
    /// After the check: the note of findings not shown and, in text unless quiet, the summary.
    void Finish(const CSwdeChecker& checker);

private:
    std::FILE* out;
    SwdeReportOptions options;
    size_t shownErrors = 0, shownWarnings = 0, hiddenErrors = 0, hiddenWarnings = 0;
};

/// The summary of a finished check as text: verdict, lines, checksum and the records by type.
std::string SwdeCheckSummary(const CSwdeChecker& checker, const std::string& fileName);

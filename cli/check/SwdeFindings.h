// CSwdeFindings: where the checks put what they find. Formats each finding, counts errors and warnings
// and hands the finding to the sink at once.
#pragma once

#include "SwdeChecker.h"

#include <initializer_list>
#include <string_view>

class CSwdeFindings {
public:
    explicit CSwdeFindings(SwdeFindingSink sinkFn) : sink(std::move(sinkFn)) {}

    /// `args` are texts from the file (ISO-8859-2) or numbers; they are shown in UTF-8.
    void Report(SwdeCheckCode code, size_t line, std::initializer_list<std::string_view> args = {});
    void Report(const SwdeReadProblem& problem);

    size_t Errors() const { return errors; }
    size_t Warnings() const { return warnings; }

private:
    void Emit(const SwdeCodeInfo& info, size_t line, const std::vector<std::string>& shown);

    SwdeFindingSink sink;
    size_t errors = 0, warnings = 0;
};

// Helpers of the robustness tests: the independent checker run over a whole file held in memory, and
// texts as the report holds them.
#pragma once

#include "SwdeChecker.h"
#include "common/SwdeText.h"

#include <sstream>
#include <string>

namespace robust {

/// What the checker says about one whole file.
struct CheckVerdict {
    bool valid = false;
    bool checksumRight = false;
    size_t records = 0;
    std::string report; ///< the checker's own report, for failure messages
};

inline CheckVerdict CheckSwde(const std::string& file) {
    CSwdeChecker checker(20);
    std::istringstream in(file);
    CheckVerdict verdict;
    if (!SwdeCheckStream(in, checker))
        return verdict;
    verdict.valid = checker.IsValid();
    verdict.checksumRight = checker.HasChecksum() && checker.StatedChecksum() == checker.ComputedChecksum();
    verdict.records = checker.RecordCount();
    verdict.report = SwdeCheckReport(checker, {"out.swd", false});
    return verdict;
}

/// A UTF-8 text of the tests as the library and its report hold it: Windows-1250.
inline std::string Cp1250(const std::string& utf8) {
    std::string out;
    (void)SwdeUtf8ToCp1250(utf8, out);
    return out;
}

inline bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

} // namespace robust

// Helpers of the robustness tests: a whole export in a scratch directory driven as swde-export drives
// it, the independent checker run over a whole file held in memory, and texts as the report holds them.
#pragma once

#include "SwdeCheckReport.h"
#include "SwdeChecker.h"
#include "TestSupport.h"
#include "common/SwdeText.h"
#include "swde20/CFileSWDE20.h"
#include "swde20/SwdeValueMethods.h"
#include "swde20/legacy.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

namespace robust {

/// What the checker says about one whole file.
struct CheckVerdict {
    bool valid = false;
    bool checksumRight = false;
    size_t records = 0;
    size_t warnings = 0;
    std::string report; ///< the checker's own report, for failure messages
};

/// Only the format is judged: the identifiers, relations and shapes are what the tests' objects made them.
inline SwdeCheckOptions FormatChecks() {
    SwdeCheckOptions options;
    options.identifiers = options.geometry = false;
    return options;
}

inline CheckVerdict CheckSwde(const std::string& file) {
    std::string findings;
    CSwdeChecker checker(
        [&findings](const SwdeFinding& f) {
            findings += "out.swd:" + std::to_string(f.line) + ": " + f.code + ": " + f.text + "\n";
        },
        FormatChecks());
    std::istringstream in(file);
    CheckVerdict verdict;
    if (!SwdeCheckStream(in, checker))
        return verdict;
    verdict.valid = checker.IsValid();
    verdict.checksumRight = checker.HasChecksum() && checker.StatedChecksum() == checker.ComputedChecksum();
    verdict.records = checker.RecordCount();
    verdict.warnings = checker.WarningCount();
    verdict.report = findings + SwdeCheckSummary(checker, "out.swd");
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

/// Names parameterised cases after their `name` member.
template <typename Case> std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
    return info.param.name;
}

/// True when `dir` holds no temporary file of a run of the tool: neither the temporary SWDE file, nor the
/// temporary object file, nor the exporter's text of a UTF-8 report.
inline bool NoTemporaryFiles(const std::string& dir) {
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        if (Contains(name, ".part-") || Contains(name, "swdeSO") || Contains(name, "swde-report."))
            return false;
    }
    return true;
}

/// The configuration of the robustness tests (tests/data/robust/swde.ini), Windows-1250.
inline std::string RobustConfig() {
    return swdetest::ReadFile(swdetest::DataPath("robust/swde.ini"));
}

/// One export run in a scratch directory, in the order of swde-export: read the configuration, open the
/// report and the export, export objects (computing their value methods first), assemble the file.
class ScratchExport {
public:
    /// `config` is the text of swde.ini (Windows-1250); `idFile` that of swde-id.ini.
    explicit ScratchExport(const std::string& config = RobustConfig(),
                           const std::string& idFile = "[IDENTIFICATION_NUMBER]\nNUMBER=1,P.1412.2015.17\n",
                           const char* coordSys = "2000-6") {
        swdetest::WriteFile(dir.File("swde.ini"), config);
        swdetest::WriteFile(dir.File("swde-id.ini"), idFile);
        exporter = std::make_unique<CFileSWDE20>(dir.File("out.swd").c_str(), dir.File("out.swd.log").c_str(),
                                                 snItems, hostNumber, exportedCount, dir.Path().c_str(),
                                                 coordSys, "1412", "Jan Kowalski", "swde20", "0.1");
        exporter->SetEol(SwdeEol::Lf);
        COrvDateTime when;
        when.year = 2015;
        when.month = 3;
        when.day = 7;
        exporter->Clock().SetFixed(when);
        exporter->SetIniFName("swde.ini");
        config_ = exporter->ReadCfg(dir.Path().c_str(), "", "swde-id.ini");
        if (config_.GetCode() != 0)
            return;
        (void)exporter->FileRepOpen();
        (void)exporter->PrintRepHead();
        opened = exporter->FileExpOpen();
    }

    /// The result of ReadCfg, then of FileExpOpen: the first that failed, else success.
    COrvError Ready() const { return config_.GetCode() != 0 ? config_ : opened; }

    /// Computes the object's value methods and exports it, as the tool does.
    COrvError Add(CSwdeObject& object) {
        std::string appCode(SwdeField(object.appCode));
        COrvError err;
        if (const CSwgCodeConv* codeConv = exporter->FindCodeConv(appCode.c_str()))
            err = SwdeApplyValueMethods(*exporter, *codeConv, object);
        return err.GetCode() != 0 ? err : exporter->Export(object);
    }

    /// Assembles the SWDE file and closes the report.
    COrvError Close() {
        closed = true;
        COrvError err = exporter->FileExpClose(true);
        (void)exporter->FileRepClose();
        return err;
    }

    // The exporter leaves its files open at destruction, as a host would close them first.
    ~ScratchExport() {
        if (!closed && exporter) {
            (void)exporter->FileExpClose(false);
            (void)exporter->FileRepClose();
        }
    }
    ScratchExport(const ScratchExport&) = delete;
    ScratchExport& operator=(const ScratchExport&) = delete;

    std::string Output() const { return swdetest::ReadFile(dir.File("out.swd")); }
    std::string Report() const { return swdetest::ReadFile(dir.File("out.swd.log")); }
    int Exported() const { return exportedCount; }

private:
    swdetest::ScratchDir dir; // first: it outlives the exporter's files

public:
    COrvArray<CSwdeSNItemVal> snItems;
    std::unique_ptr<CFileSWDE20> exporter;

private:
    int hostNumber = 0;
    int exportedCount = 0;
    COrvError config_;
    COrvError opened;
    bool closed = false;
};

/// The record of `output` whose header line starts with `header`, up to its "X;" line, or empty.
inline std::string RecordOf(const std::string& output, const std::string& header) {
    size_t at = output.find("\n" + header);
    if (at == std::string::npos)
        return std::string();
    size_t end = output.find("\nX;", at + 1);
    return output.substr(at + 1, end == std::string::npos ? std::string::npos : end + 3 - at);
}

} // namespace robust

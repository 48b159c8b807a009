// Fuzz target: a whole export. Arbitrary bytes are read as JSON Lines by swde-export's reader; every
// object it accepts gets its computed values and is exported under the fixed configuration of
// tests/data/robust/swde.ini, as the tool does it; then the SWDE file is assembled. An input whose first
// byte is 0 is decoded into objects directly instead (FuzzObjects.h), reaching values no JSON line
// carries. Whatever the objects hold, the export must succeed and its file must pass the independent
// checker's judgement of the format: valid, with the right checksum, one record for every object exported.
#include "FuzzObjects.h"
#include "JsonLinesReader.h"
#include "SwdeChecker.h"
#include "common/SwdeText.h"
#include "swde20/CFileSWDE20.h"
#include "swde20/SwdeMessages.h"
#include "swde20/SwdeValueMethods.h"
#include "swde20/legacy.h"

#include "../MemoryStream.h"
#include "FuzzCheck.h"
#include "FuzzFiles.h"
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

#ifndef SWDE20_FUZZ_DATA
#error "SWDE20_FUZZ_DATA names the directory of the target's configuration"
#endif

namespace {

namespace fs = std::filesystem;

[[noreturn]] void Fail(const std::string& what, const COrvError& err = COrvError()) {
    std::fprintf(stderr, "fuzz_export: %s: %s %s\n", what.c_str(), err.GetMessage().c_str(),
                 err.GetDetail().c_str());
    std::abort();
}

// The host-owned objects the exporters keep references to.
COrvArray<CSwdeSNItemVal> snItems;
const int hostNumber = 0;
int exportedCount = 0;

// The configuration is read once; every input is exported by a fresh exporter given its tables.
struct Configuration {
    CFileSWDE20IniRead tables;
    CString zr = "0.1";
};

const Configuration& Prototype() {
    static const Configuration prototype = [] {
        Configuration read;
        read.tables.SetIniFName("swde.ini");
        COrvError err = read.tables.ReadCfg(SWDE20_FUZZ_DATA "/", "", "swde-id.ini", read.zr);
        if (err.GetCode() != 0)
            Fail("configuration", err);
        return read;
    }();
    return prototype;
}

std::unique_ptr<CFileSWDE20> NewExporter() {
    const std::string& dir = fuzzfiles::WorkDir("swde20_fuzz_export");
    auto exporter = std::make_unique<CFileSWDE20>((dir + "out.swd").c_str(), (dir + "out.swd.log").c_str(),
                                                  snItems, hostNumber, exportedCount, dir.c_str(), "2000-6",
                                                  "1412", "Jan Kowalski", "swde20", Prototype().zr.c_str());
    static_cast<CFileSWDE20IniRead&>(*exporter) = Prototype().tables;
    COrvDateTime fixed;
    fixed.year = 2015;
    fixed.month = 3;
    fixed.day = 7;
    exporter->Clock().SetFixed(fixed);
    return exporter;
}

// As swde-export does: identifiers and land-use values are computed before the object is exported.
void ExportObject(CFileSWDE20& exporter, CSwdeObject& object) {
    COrvError err;
    std::string appCode(SwdeField(object.appCode));
    if (const CSwgCodeConv* codeConv = exporter.FindCodeConv(appCode.c_str()))
        err = SwdeApplyValueMethods(exporter, *codeConv, object);
    if (err.GetCode() == 0)
        err = exporter.Export(object);
    // A rejected object is a result like any other, reported as the tool reports it; a write error is not.
    if (err.GetCode() == 0)
        return;
    if (err.GetMessage().IsEmpty() || err.GetCategory() == SwdeErrorCategory::Write)
        Fail("export", err);
    std::string ident(SwdeField(object.ident));
    exporter.PrintErrMsg(err, appCode.c_str(), ident.c_str(), false);
}

void ExportAll(CFileSWDE20& exporter, std::string& bytes) {
    // fmemopen refuses an empty buffer; an empty stream has no lines anyway.
    if (bytes.empty())
        return;
    std::FILE* stream = swdetest::ReadStreamOf(bytes);
    if (!stream)
        return;
    CJsonLinesReader reader(stream, "fuzz");
    CSwdeObject object;
    for (;;) {
        CJsonLinesReader::Status status = reader.Next(object);
        if (status == CJsonLinesReader::Status::End || status == CJsonLinesReader::Status::ReadError)
            break;
        if (status == CJsonLinesReader::Status::Object)
            ExportObject(exporter, object);
    }
    std::fclose(stream);
}

void ExportDecoded(CFileSWDE20& exporter, const uint8_t* data, size_t size) {
    static const CFuzzNames names(Prototype().tables);
    CFuzzBytes in(data, size);
    CSwdeObject object;
    while (!in.AtEnd()) {
        FuzzDecodeObject(in, names, object);
        ExportObject(exporter, object);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& dir = fuzzfiles::WorkDir("swde20_fuzz_export");
    std::error_code ignored;
    fs::remove(dir + "out.swd.log", ignored);
    exportedCount = 0;
    std::unique_ptr<CFileSWDE20> made = NewExporter();
    CFileSWDE20& exporter = *made;
    if (exporter.FileRepOpen().GetCode() != 0 || exporter.PrintRepHead().GetCode() != 0)
        Fail("report");
    COrvError err = exporter.FileExpOpen();
    if (err.GetCode() != 0)
        Fail("FileExpOpen", err);
    if (size > 0 && data[0] == 0) {
        ExportDecoded(exporter, data + 1, size - 1);
    } else {
        std::string bytes(reinterpret_cast<const char*>(data), size);
        ExportAll(exporter, bytes);
    }
    err = exporter.FileExpClose(true);
    if (err.GetCode() != 0)
        Fail("FileExpClose", err);
    // The objects' identifiers, relations and shapes are what the input made them: only the format is
    // the exporter's to answer for.
    SwdeCheckOptions formatOnly;
    formatOnly.identifiers = formatOnly.geometry = false;
    if (std::string problem =
            fuzzfiles::ExportedFileProblem(dir + "out.swd", exportedCount, true, formatOnly);
        !problem.empty())
        Fail(problem.c_str());
    (void)exporter.FileRepClose();
    return 0;
}

// Fuzz target: an export under an arbitrary configuration. The input is split into the configuration
// files as for fuzz_readcfg (FuzzFiles.h). When they read, one object per conversion, carrying every
// attribute and relation the conversion names (and what its value methods read), is exported under the
// first coordinate system, and the SWDE file must pass the independent checker. What the configuration
// cannot describe must end the run or refuse objects with a message, never give an unreadable file.
#include "FuzzCheck.h"
#include "FuzzFiles.h"
#include "SwdeChecker.h"
#include "common/SwdeText.h"
#include "swde20/CFileSWDE20.h"
#include "swde20/SwdeKeywords.h"
#include "swde20/SwdeMessages.h"
#include "swde20/SwdeValueMethods.h"
#include "swde20/legacy.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

COrvArray<CSwdeSNItemVal> snItems;
const int hostNumber = 0;
int exportedCount = 0;

[[noreturn]] void Fail(const char* what, const COrvError& err = COrvError()) {
    std::fprintf(stderr, "fuzz_config: %s: %s %s\n", what, err.GetMessage().c_str(), err.GetDetail().c_str());
    std::abort();
}

// An error is a result, as long as it says what went wrong; a write error is never one here.
void ExpectMessage(const COrvError& err, const char* what) {
    if (err.GetCode() != 0 &&
        (err.GetMessage().IsEmpty() || err.GetCategory() == SwdeErrorCategory::Write))
        Fail(what, err);
}

CSwdeVertex Vertex(double x, double y, int16_t flags = 0) {
    CSwdeVertex vertex;
    vertex.pos.x = x;
    vertex.pos.y = y;
    vertex.flags = flags;
    return vertex;
}

void AddText(CSwdeObject& object, const std::string& name, const std::string& text) {
    CSwdeAttr& attr = object.attrs[object.attrs.Add(CSwdeAttr())];
    SwdeCopyField(attr.name, name);
    attr.valueKind = kValueText;
    SwdeCopyField(attr.text, text);
}

// A text that dictionary `number` translates, when there is one, so the dictionary's values are written.
std::string DictionaryInput(const CFileSWDE20& exporter, int number) {
    for (const CDict& dict : exporter.dicts) {
        if (dict.number == number && !dict.fields.IsEmpty())
            return dict.fields[0].hostValue1.std();
    }
    return "1";
}

void AddAttribute(CSwdeObject& object, const CFileSWDE20& exporter, const CSwgAttrConv& conv, int i) {
    if (conv.method >= 1 && conv.method <= 30)
        return AddText(object, conv.name.std(), DictionaryInput(exporter, conv.method));
    CSwdeAttr& attr = object.attrs[object.attrs.Add(CSwdeAttr())];
    SwdeCopyField(attr.name, conv.name.view());
    // Each kind of value in turn, whatever the type says.
    switch (i % 3) {
    case 0:
        attr.valueKind = kValueText;
        SwdeCopyField(attr.text, "2014-05-12 10:20:30");
        break;
    case 1:
        attr.valueKind = kValueNumber;
        attr.number = 1234.5;
        break;
    default:
        attr.valueKind = kValueDate;
        attr.date.year = 2015;
        attr.date.month = 3;
        attr.date.day = 7;
        break;
    }
}

// An object of the conversion with its geometry, every attribute it names and every relation. Its
// identifier is its own, and a local relation points at it, so the file holds what its references need.
CSwdeObject ObjectFor(const CFileSWDE20& exporter, const CSwgCodeConv& conv, size_t number) {
    CSwdeObject object;
    SwdeCopyField(object.appCode, SwdeField(conv.appType));
    const std::string ident = "ID." + std::to_string(number);
    SwdeCopyField(object.ident, ident);
    if (conv.baseType == kBaseRP)
        object.vertices.Add(Vertex(5712100, 6543100));
    if (conv.baseType == kBaseRL || conv.baseType == kBaseRO) {
        object.vertices.Add(Vertex(5712100, 6543100, kVertexOuterContour));
        object.vertices.Add(Vertex(5712100, 6543110, kVertexArcStart));
        object.vertices.Add(Vertex(5712105, 6543115));
        object.vertices.Add(Vertex(5712110, 6543110));
    }
    int i = 0;
    for (const CSwgAttrConv& attr : conv.attrs) {
        AddAttribute(object, exporter, attr, i++);
        for (const CString* param : {&attr.param1, &attr.param2, &attr.param3, &attr.param4, &attr.param5})
            if (!param->IsEmpty() && param->std()[0] != '=')
                AddText(object, param->std(), "1");
    }
    for (const CSwgRelConv& relConv : conv.rels) {
        CSwdeRel& rel = object.rels[object.rels.Add(CSwdeRel())];
        SwdeCopyField(rel.name, relConv.name.view());
        SwdeCopyField(i++ % 2 ? rel.localId : rel.globalId1, ident);
        SwdeCopyField(rel.globalId2, "R.2");
    }
    return object;
}

void Export(CFileSWDE20& exporter) {
    size_t number = 0;
    for (const CSwgCodeConv& conv : exporter.objects) {
        CSwdeObject object = ObjectFor(exporter, conv, ++number);
        COrvError err;
        std::string appCode(SwdeField(object.appCode));
        if (const CSwgCodeConv* codeConv = exporter.FindCodeConv(appCode.c_str()))
            err = SwdeApplyValueMethods(exporter, *codeConv, object);
        if (err.GetCode() == 0)
            err = exporter.Export(object);
        ExpectMessage(err, "export");
        if (err.GetCode() != 0)
            exporter.PrintErrMsg(err, appCode.c_str(), std::string(SwdeField(object.ident)).c_str(), false);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& dir = fuzzfiles::WorkDir("swde20_fuzz_config");
    fuzzfiles::WriteParts(dir,
                          fuzzfiles::SplitInput(std::string_view(reinterpret_cast<const char*>(data), size)));
    std::remove((dir + "out.swd").c_str());
    std::remove((dir + "out.swd.log").c_str());
    // The configuration is read first, so the export can name its first coordinate system.
    CFileSWDE20 reader("", "", snItems, hostNumber, exportedCount, dir.c_str(), "", "", "", "", "0.1");
    reader.SetIniFName("swde.ini");
    COrvError err = reader.ReadCfg(dir.c_str(), (dir + "alt/").c_str(), "id.ini");
    ExpectMessage(err, "ReadCfg");
    if (err.GetCode() != 0)
        return 0;
    CString coordSys = reader.coordSyst.IsEmpty() ? CString("2000") : reader.coordSyst[0].name;
    exportedCount = 0;
    CFileSWDE20 exporter((dir + "out.swd").c_str(), (dir + "out.swd.log").c_str(), snItems, hostNumber,
                         exportedCount, dir.c_str(), coordSys.c_str(), "1412", "Jan Kowalski", "swde20",
                         reader.GetSnZR().c_str());
    static_cast<CFileSWDE20IniRead&>(exporter) = reader;
    COrvDateTime fixed;
    fixed.year = 2015;
    fixed.month = 3;
    fixed.day = 7;
    exporter.Clock().SetFixed(fixed);
    (void)exporter.FileRepOpen();
    (void)exporter.PrintRepHead();
    err = exporter.FileExpOpen();
    ExpectMessage(err, "FileExpOpen");
    if (err.GetCode() == 0) {
        Export(exporter);
        err = exporter.FileExpClose(true);
        // Without a coordinate system there is no SN section, and the file is left without a checksum.
        bool noSystem = reader.coordSyst.IsEmpty();
        if (err.GetCode() != 0 && !noSystem)
            Fail("FileExpClose", err);
        if (err.GetCode() == 0)
            if (std::string problem = fuzzfiles::ExportedFileProblem(dir + "out.swd", exportedCount, false);
                !problem.empty())
                Fail(problem.c_str());
        // A failed assembly keeps the temporary file; the next input must find the same name free.
        std::remove(exporter.GetTempPath().c_str());
    }
    (void)exporter.FileRepClose();
    return 0;
}

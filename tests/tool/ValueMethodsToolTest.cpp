// swde-export computes identifier and land-use attributes from other attributes of each object, as the
// configured methods and parameters say, before it exports the object; the services' warnings and
// errors reach the report.
#include "TestSupport.h"
#include "ToolProcess.h"

#include "common/SwdeText.h"
#include "swde20/legacy.h"

#include <gtest/gtest.h>

#include <string>

using namespace swdetest;

namespace {

// The EXPECT form is used because gtest's ASSERT macros need a function returning void. After a
// failed conversion the test is marked failed but runs on with whatever out holds.
std::string Cp1250(const std::string& utf8) {
    std::string out;
    EXPECT_TRUE(SwdeUtf8ToCp1250(utf8, out)) << utf8;
    return out;
}

// Each A= line under [OBJECT] names the output attribute, then the method and its input
// attributes. Dictionary 10 turns input wording into a designation, such as "grunty orne" into R,
// and dictionary 11 is looked up with the designations joined by a hyphen, such as R-IIIa. The
// three G5KLU attributes therefore read the same two inputs.
const char* const kConfig = R"(
[COORDINATE SYSTEM]
V=2000/18,układ 2000 strefa 6,2000-6

[DICTIONARY]
NUMBER=10,,,102
V=1,R,,grunty orne,,,,
V=2,IIIa,,3a,,,,
NUMBER=11,,,101
V=1,R-IIIa,,R,,R,,IIIa
V=2,B,,B,,,,

[OBJECT]
C=DZ,Działka,G5DZE,,RO,1,,,,,,
A=G5IDD,ZN,104,JEW,OBR,NR,ARK
A=G5PEW,FL,,

[OBJECT]
C=KLU,Klasoużytek,G5KLU,,RD,1,,,,,,
A=G5OFU,ZN,111,UZYTEK,KLASA
A=G5OZU,ZN,112,UZYTEK,KLASA
A=G5OZK,ZN,113,UZYTEK,KLASA

[OBJECT]
C=PZG,Punkt graniczny,G5PZG,,RP,1,,,,,,
A=G5NRP,ZN,116,JEW,OBR,NR,JEWA,=PL
)";

const char* const kObjects =
    R"({"appCode": "G5DZE", "ident": "DZ.1", "attrs": [{"name": "JEW", "text": "141201_1"}, )"
    R"({"name": "OBR", "text": "7"}, {"name": "NR", "text": "12/3"}, {"name": "ARK", "text": "5"}, )"
    R"({"name": "G5PEW", "number": 1234.5}]})"
    "\n"
    R"({"appCode": "G5DZE", "ident": "DZ.2", "attrs": [{"name": "JEW", "text": "141201_1"}, )"
    R"({"name": "OBR", "text": "7"}, {"name": "NR", "text": "13"}, {"name": "G5PEW", "number": 10}]})"
    "\n"
    R"({"appCode": "G5KLU", "ident": "KLU.1", "attrs": [{"name": "UZYTEK", "text": "grunty orne"}, )"
    R"({"name": "KLASA", "text": "3a"}]})"
    "\n"
    R"({"appCode": "G5KLU", "ident": "KLU.2", "attrs": [{"name": "UZYTEK", "text": "B"}, )"
    R"({"name": "KLASA", "text": ""}]})"
    "\n"
    R"({"appCode": "G5KLU", "ident": "KLU.3", "attrs": [{"name": "UZYTEK", "text": "Ps"}, )"
    R"({"name": "KLASA", "text": "V"}]})"
    "\n"
    R"({"appCode": "G5PZG", "ident": "PZG.1", "vertices": [{"x": 5712100.5, "y": 6543100.25}], )"
    R"("attrs": [{"name": "JEW", "text": "141201_1"}, {"name": "OBR", "text": "7"}, {"name": "NR", "text": "101"}, )"
    R"({"name": "JEWA", "text": "1412"}]})"
    "\n";

class ValueMethodsTool : public ::testing::Test {
protected:
    ScratchDir dir;
    ToolResult result;
    std::string swde, report;

    // gtest calls this before each test, so every test gets its own directory and tool run. The
    // input files must be written before RunTool, and the output can be read only after it. The
    // fixed line ending lets the tests match multi-line records containing "\n". The two outputs
    // are decoded differently: ISO 8859-2 for the export, CP1250 for the report.
    void SetUp() override {
        WriteFile(dir.File("swde.ini"), Cp1250(kConfig));
        WriteFile(dir.File("swde-id.ini"), "[IDENTIFICATION_NUMBER]\nNUMBER=1,P.1412.2015.17\n");
        WriteFile(dir.File("in.jsonl"), kObjects);
        result = RunTool(dir.Path(), {"-c", "swde.ini", "-o", "out.swd", "--coord-sys", "2000-6", "--eol",
                                      "lf", "--timestamp", "2015-03-07T09:05:03", "in.jsonl"});
        swde = SwdeIso88592ToUtf8(ReadFile(dir.File("out.swd")));
        report = SwdeCp1250ToUtf8(ReadFile(dir.File("out.swd.log")));
    }
    bool InSwde(const std::string& text) const { return swde.find(text) != std::string::npos; }
    bool InReport(const std::string& text) const { return report.find(text) != std::string::npos; }
};

TEST_F(ValueMethodsTool, BuildsIdentifiersFromTheObjectsAttributes) {
    // The shared input also holds objects that are rejected, so status 3 goes together with a
    // written export of the others.
    EXPECT_EQ(result.status, 3) << result.err;
    // OBR 7 is padded to 0007, and ARK 5 becomes AR_5 and moves ahead of the number, although the
    // configuration lists NR before ARK.
    EXPECT_TRUE(
        InSwde("RO,,G5DZE,DZ.1,,12;\n  D, G5IDD, D,141201_1.0007.AR_5.12/3\n  D, G5PEW, D,1234.5\nX;\n"))
        << swde;
    // Boundary point with the literal prefix PL: prefix, alternative unit, number.
    EXPECT_TRUE(
        InSwde("RP,,G5PZG,PZG.1,,12;\n  P, G, 5712100.5,6543100.25,;\n  D, G5NRP, D,PL.1412.101\nX;\n"))
        << swde;
}

TEST_F(ValueMethodsTool, AMissingInputRejectsTheObjectAndNamesTheAttribute) {
    EXPECT_FALSE(InSwde("G5DZE,DZ.2")) << swde;
    EXPECT_TRUE(InReport("'ARK'")) << report;
    EXPECT_TRUE(InReport("'G5IDD'")) << report;
    EXPECT_TRUE(InReport("in.jsonl:2: object G5DZE DZ.2")) << report;
}

TEST_F(ValueMethodsTool, DerivesTheThreeLandUseValuesAndReportsChangedDesignationsOnce) {
    // "grunty orne" becomes R and "3a" becomes IIIa, so the joined key R-IIIa finds the row that
    // supplies R, R and IIIa.
    EXPECT_TRUE(InSwde("RD,,G5KLU,KLU.1,,12;\n  D, G5OFU, D,R\n  D, G5OZU, D,R\n  D, G5OZK, D,IIIa\nX;\n"))
        << swde;
    // With an empty KLASA the key is plain B, without a hyphen. Its row fills only G5OFU, and the
    // other two attributes are still written, with empty values.
    EXPECT_TRUE(InSwde("RD,,G5KLU,KLU.2,,12;\n  D, G5OFU, D,B\n  D, G5OZU, D,\n  D, G5OZK, D,\nX;\n"))
        << swde;
    const std::string changed =
        "Wartość atrybutu 'UZYTEK' = 'grunty orne'zostala zmieniona na 'R'! Kod obiektu: 'G5KLU'";
    // This must stop the test on failure: if the text were absent, find and rfind would both
    // return npos and the comparison below would pass.
    ASSERT_TRUE(InReport(changed)) << report;
    // Three computed attributes read UZYTEK, yet equal first and last positions prove that the
    // change is reported once.
    EXPECT_EQ(report.find(changed), report.rfind(changed));
    EXPECT_TRUE(InReport("Wartość atrybutu 'KLASA' = '3a'zostala zmieniona na 'IIIa'! Kod obiektu: 'G5KLU'"))
        << report;
}

TEST_F(ValueMethodsTool, AnUnknownJoinedDesignationRejectsTheObjectWithTheDictionaryMessage) {
    EXPECT_FALSE(InSwde("G5KLU,KLU.3")) << swde;
    // Neither Ps nor V is in dictionary 10, so both stay unchanged and the message quotes the
    // joined key.
    EXPECT_TRUE(InReport("W pliku swde.ini dla słownika 11 nie zdefiniowano wartości odpowiadającej\n"
                         "wartości 'Ps-V' z bazy ORVENTA! Kod obiektu: G5KLU"))
        << report;
    EXPECT_NE(result.err.find("3 rejected"), std::string::npos) << result.err;
}

} // namespace

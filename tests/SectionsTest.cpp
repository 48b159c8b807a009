// The header sections of the SWDE file: SN with its merged and fixed items, SP and ST from the
// definitions and object types collected from the records, and the application-type cache.
#include "TestBuilders.h"
#include "TestSupport.h"

#include "common/SwdeText.h"
#include "sections/CSwdeSections.h"
#include "swde20/SwdeKeywords.h"
#include "swde20/legacy.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

using namespace swdetest;

namespace {

// What the channel makes of Windows-1250 text in the file.
std::string Iso(const char* utf8) {
    // Both code pages use one byte per character, so the conversion can run in place and the
    // length stays the same. It matters for letters whose bytes differ: "ą" is B9 in Windows-1250
    // and B1 in ISO 8859-2, while "ł" is B3 in both.
    std::string text = Cp1250(utf8);
    SwdeToIso88592(text.data(), text.size());
    return text;
}

// The type is a plain number and not checked here, so a case can also pass values such as 0 or 99
// to see how an unlisted type is written.
CSwdeSPInfo Attr(const std::string& name, int32_t type) {
    CSwdeSPInfo entry;
    entry.kind = kSPAttribute;
    entry.name = name;
    entry.type = type;
    return entry;
}

// Inside this namespace the name hides swdetest::Rel, which builds a relation of an object
// instead. A test that needs that one has to qualify the call. The type keeps its default, as the
// W lines of SP carry none.
CSwdeSPInfo Rel(const std::string& name) {
    CSwdeSPInfo entry;
    entry.kind = kSPRelation;
    entry.name = name;
    return entry;
}

// One complete record as the collectors see it: its conversion and what it used.
struct Record {
    std::string appType;
    // Counts only in the first record of an application type; a later record with another base
    // type leaves the stored one as it was.
    int32_t baseType;
    std::vector<CSwdeSPInfo> used;
};

// Feeds the records in the order given, one Take per record. That order is part of the input: the
// first use decides the position of a definition, the type of an attribute, and the spelling and
// base type of an application type.
void StoreAll(CSwdeSections& sections, const std::vector<Record>& records) {
    for (const Record& record : records) {
        // A new collection for each record, so that a record hands over just its own entries. The
        // handling of repeats depends on which record they came in.
        COrvArray<CSwdeSPInfo> collection;
        for (const CSwdeSPInfo& entry : record.used)
            collection.Add(entry);
        sections.Take(collection, CString(record.appType), record.baseType);
    }
}

// The lines the sections write, as they would reach the file before its conversion.
class Lines : public CSwdeLineSink {
public:
    // Adds no line end: the writers bring their own, including the empty line before a section
    // heading. The default error stands for success, so a writer runs through to its last line.
    COrvError Line(std::string_view line) override {
        text += line;
        return COrvError();
    }
    std::string text;
};

// Writes SP first and then ST, as in the file, into one sink and converts the whole text once at
// the end. Writing ST changes the names stored in the sections, so a caller that looks at the
// collected data afterwards sees the state after the write.
std::string SPST(CSwdeSections& sections) {
    Lines lines;
    EXPECT_EQ(sections.WriteSP(lines).GetCode(), 0);
    EXPECT_EQ(sections.WriteST(lines).GetCode(), 0);
    std::string text = lines.text;
    SwdeToIso88592(text.data(), text.size());
    return text;
}

// An item as the configuration holds it. Unlike a host item it has no enabled mark, so it is left
// out only when its name is empty or a host item of the same name has emptied it.
CSwdeItemVal ConfItem(const char* name, const char* value) {
    CSwdeItemVal item;
    item.name = name;
    item.value = value;
    return item;
}

// The name and value of a host item are fields filled through SwdeCopyField rather than assigned.
// The cases below show the enabled mark deciding for ZD alone: a disabled OP or TR is still
// written.
CSwdeSNItemVal HostItem(const char* name, const char* value, bool enabled) {
    CSwdeSNItemVal item;
    SwdeCopyField(item.name, name);
    SwdeCopyField(item.value, value);
    item.enabled = enabled;
    return item;
}

// The SN lines that follow the listed items with the fixture's exporter values, coordinate system
// and clock, one per fixed item.
const std::vector<std::string> kFixedLines = {
    "  NS, TR, TR1\n",        "  NS, TO, Jan Kowalski\n",
    "  NS, ZN, swde20\n",     "  NS, ZR, ZR1\n",
    "  NS, UX, 2000/18\n",    "  NS, OS, " + Cp1250("układ 2000 strefa 6") + "\n",
    "  NS, NX, N\n",          "  NS, NY, E\n",
    "  NS, NZ, H\n",          "  NS, UH, ORTOMETRYCZNY\n",
    "  NS, HZ, KRONSZTADT\n", "  NS, DN, 2015-03-07\n",
    "  NU, HR, 09:05:03\n"};

// The SN section with the given item lines, and the fixed lines except those of the given names.
std::string SNSection(const std::string& listed, const std::vector<std::string>& replaced = {}) {
    // The fixed lines hold Windows-1250 text, yet they can be compared with the converted file as
    // they are, because "ł", their one Polish letter, has the same byte in both code pages.
    std::string text = "\nSN;\n" + listed;
    for (const std::string& line : kFixedLines) {
        bool left = false;
        // The search from position 0 is a prefix test. The comma after the name keeps a short name
        // from matching a longer one, so "TR" removes just the line that starts with "  NS, TR, ".
        // The HR line starts with NU and can't be removed this way.
        for (const std::string& name : replaced)
            left = left || line.rfind("  NS, " + name + ", ", 0) == 0;
        if (!left)
            text += line;
    }
    return text + "SX;\n";
}

// Sections with nothing collected are still written, each as its heading and closing line, with
// the empty line that precedes every heading.
const char kEmptySPST[] = "\nSP;\nSX;\n\nST;\nSX;\n";

class SectionsTest : public ::testing::Test {
protected:
    ExporterFixture fx;
    CFileSWDE20& exporter() { return *fx.exporter; }

    // The exporter writes CR LF unless told otherwise. Setting LF here lets the expected texts of
    // these tests use a plain "\n"; an exporter built inside a test has to be set separately.
    void SetUp() override { exporter().SetEol(SwdeEol::Lf); }

    // The complete SWDE file of a run without objects in the temporary file.
    std::string Close() {
        // The checks here are EXPECT and not ASSERT because the ASSERT macros return without a
        // value and so can't be used in a function that returns a string.
        EXPECT_EQ(exporter().FileExpOpen().GetCode(), 0);
        COrvError err = exporter().FileExpClose(true);
        EXPECT_EQ(err.GetCode(), 0) << err.GetMessage().c_str();
        return ReadFile(fx.OutPath());
    }
    // The three header sections: everything between the header line and the SO section.
    std::string Sections() {
        std::string file = Close();
        // Starts after the line end of the header line, so the result begins with the empty line
        // before SN.
        size_t begin = file.find('\n') + 1;
        // The match includes the line end that forms the empty line before SO. Cutting there
        // leaves that empty line out, and the result ends with the "SX;" line of ST, just as
        // kEmptySPST does.
        size_t end = file.find("\nSO;\n");
        EXPECT_NE(end, std::string::npos);
        return file.substr(begin, end - begin);
    }
};

// Host items go in front of the configured ones although they are added later here. TR and OS are
// then supplied, so their fixed lines drop out, while the other eleven follow in their usual
// order.
TEST_F(SectionsTest, SNMergesHostItemsBeforeConfiguredOnesAndCompletesTheFixedItems) {
    exporter().snConf.Add(ConfItem("ZD", "1"));
    exporter().snConf.Add(ConfItem("OS", "strefa 6"));
    fx.snItems.Add(HostItem("TR", "05", true));
    // Being disabled, this ZD is not written, but it still takes the configured ZD out of the
    // output. Neither "1" nor "2" may appear in the section.
    fx.snItems.Add(HostItem("ZD", "2", false));
    std::string expected = "\nSN;\n"
                           "  NS, TR, 05\n"
                           "  NS, OS, strefa 6\n"
                           "  NS, TO, Jan Kowalski\n"
                           "  NS, ZN, swde20\n"
                           "  NS, ZR, ZR1\n"
                           "  NS, UX, 2000/18\n"
                           "  NS, NX, N\n"
                           "  NS, NY, E\n"
                           "  NS, NZ, H\n"
                           "  NS, UH, ORTOMETRYCZNY\n"
                           "  NS, HZ, KRONSZTADT\n"
                           "  NS, DN, 2015-03-07\n"
                           "  NU, HR, 09:05:03\n"
                           "SX;\n";
    EXPECT_EQ(Sections(), expected + kEmptySPST);
    // The merge stays in the configuration: the host's items in front, the configured ZD emptied.
    ASSERT_EQ(exporter().snConf.GetSize(), 3);
    // Three entries remain: the host's TR in front and the two configured items behind it. The
    // disabled ZD of the host was not inserted.
    EXPECT_EQ(exporter().snConf[0].name, CString("TR"));
    // A configured item is taken out by emptying its name, not by removing the entry. Its value
    // stays, and the items after it keep their distance from one another.
    EXPECT_TRUE(exporter().snConf[1].name.IsEmpty());
    EXPECT_EQ(exporter().snConf[1].value, CString("1"));
    EXPECT_EQ(exporter().snConf[2].name, CString("OS"));
}

// One run of the SN section: what the configuration and the host supply, and what must come out.
// The fixed lines are described only by those that are missing, so a case stays short.
struct SNCase {
    const char* label;
    std::vector<CSwdeItemVal> conf;
    std::vector<CSwdeSNItemVal> host;
    std::string listed;                // the item lines before the fixed ones
    std::vector<std::string> replaced; // fixed items left out
    // GoogleTest finds this function through the parameter's type and uses it when it reports a
    // case. Without it a failure would show the bytes of the structure.
    friend void PrintTo(const SNCase& c, std::ostream* os) { *os << c.label; }
};

class SNItemsTest : public ::testing::TestWithParam<SNCase> {};

// Each case opens and closes an export of its own without objects. Configured items are added in
// the order of the case, then the host items, because both orders show in the result.
TEST_P(SNItemsTest, WritesTheMergedItemsAndTheFixedOnesTheyDoNotReplace) {
    const SNCase& c = GetParam();
    ExporterFixture f;
    f.exporter->SetEol(SwdeEol::Lf);
    for (const CSwdeItemVal& item : c.conf)
        f.exporter->snConf.Add(item);
    for (const CSwdeSNItemVal& item : c.host)
        f.snItems.Add(item);
    ASSERT_EQ(f.exporter->FileExpOpen().GetCode(), 0);
    ASSERT_EQ(f.exporter->FileExpClose(true).GetCode(), 0);
    std::string file = ReadFile(f.OutPath());
    std::string expected = "SWDE.w.2.00.(C) GUGiK 2000;\n" + SNSection(c.listed, c.replaced) + kEmptySPST;
    // Only the start of the file is compared, up to the end of ST. What follows, the SO section
    // and the checksum line, is left to another test.
    EXPECT_EQ(file.substr(0, expected.size()), expected) << Diff(expected, file);
}

// TO, ZN and ZR are never replaced: supplying them adds a line and the fixed line still follows.
// TR, UX, OS, NX, NY, NZ, UH and HZ give way to a supplied item, but only if the name matches in
// case, so "tr" leaves the fixed TR. Among host items a later one empties an earlier one of the
// same name: OP, TN, OP comes out as TN and the second OP. The label becomes part of the test's
// name, so it must be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, SNItemsTest,
    ::testing::Values(
        SNCase{"NothingSupplied", {}, {}, "", {}},
        SNCase{"FileItemsAreWrittenTwice",
               {ConfItem("TO", "Anna Nowak"), ConfItem("ZN", "GIS"), ConfItem("ZR", "7")},
               {HostItem("ZR", "8", false)},
               "  NS, ZR, 8\n  NS, TO, Anna Nowak\n  NS, ZN, GIS\n",
               {}},
        SNCase{"ReplaceableFixedItems",
               {ConfItem("UX", "1965/3"), ConfItem("OS", "strefa 3"), ConfItem("NX", "X"),
                ConfItem("NY", "Y"), ConfItem("NZ", "Z"), ConfItem("UH", "NORMALNY"),
                ConfItem("HZ", "AMSTERDAM")},
               {HostItem("TR", "1412", false)},
               "  NS, TR, 1412\n  NS, UX, 1965/3\n  NS, OS, strefa 3\n  NS, NX, X\n  NS, NY, Y\n  NS, NZ, Z\n"
               "  NS, UH, NORMALNY\n  NS, HZ, AMSTERDAM\n",
               {"TR", "UX", "OS", "NX", "NY", "NZ", "UH", "HZ"}},
        SNCase{"NamesAreCaseSensitive",
               {ConfItem("tr", "x"), ConfItem("Ux", "y")},
               {},
               "  NS, tr, x\n  NS, Ux, y\n",
               {}},
        SNCase{"EmptyNamesAreNeverWritten", {ConfItem("", "lost")}, {HostItem("", "lost too", true)}, "", {}},
        SNCase{"HostZDOnlyWhenEnabledOtherHostItemsAlways",
               {ConfItem("ZD", "file")},
               {HostItem("ZD", "host", true), HostItem("OP", "cel", false)},
               "  NS, ZD, host\n  NS, OP, cel\n",
               {}},
        SNCase{"DisabledHostZDStillEmptiesTheConfiguredOne",
               {ConfItem("ZD", "file")},
               {HostItem("ZD", "host", false)},
               "",
               {}},
        SNCase{"LaterHostItemOfOneNameWinsAtItsPosition",
               {ConfItem("OP", "file")},
               {HostItem("OP", "first", true), HostItem("TN", "Starostwo", true),
                HostItem("OP", "second", true)},
               "  NS, TN, Starostwo\n  NS, OP, second\n",
               {}},
        SNCase{
            "ValuesAreWrittenVerbatim", {ConfItem("OP", "100% %s, ok")}, {}, "  NS, OP, 100% %s, ok\n", {}}),
    [](const ::testing::TestParamInfo<SNCase>& param) { return std::string(param.param.label); });

// An empty value does not suppress the line: the comma and the space after it are written,
// followed directly by the line end. TR is thus present in the file even when the exporter was
// given nothing for it.
TEST_F(SectionsTest, SNWithAnEmptyTRValueEndsTheTRLineAfterTheComma) {
    // Declared before the exporter that is handed it, so it is still there when the exporter is
    // destroyed.
    int count = 0;
    // The fixture passes "TR1" as its TR value, so this test needs an exporter of its own. It
    // borrows the fixture's paths, whose own exporter is not opened here.
    CFileSWDE20 e(fx.OutPath().c_str(), fx.ReportPath().c_str(), fx.snItems, 0, count, fx.dir.Path().c_str(),
                  "2000", "", "Jan Kowalski", "swde20", "ZR1");
    // The new exporter starts without the fixture's coordinate system. If "2000" were not
    // configured, the close would fail right after the header line and there would be no SN
    // section to look at.
    e.coordSyst.Add(exporter().coordSyst[0]);
    e.SetEol(SwdeEol::Lf);
    ASSERT_EQ(e.FileExpOpen().GetCode(), 0);
    ASSERT_EQ(e.FileExpClose(true).GetCode(), 0);
    const std::string file = ReadFile(fx.OutPath());
    EXPECT_NE(file.find("\nSN;\n  NS, TR, \n  NS, TO, "), std::string::npos) << file;
}

// SP lists a definition once for all records, ST repeats it under each type that uses it. G5IDD
// occurs in both records and gives one B line but two TP lines. Within PKT the order is that of
// its own record, so G5NRO comes before G5IDD. All names are written in upper case, whatever their
// stored spelling.
TEST(Sections, SPAndSTListTheDefinitionsAndTypesOfTheRecords) {
    CSwdeSections sections;
    StoreAll(sections,
             {{"dze", kBaseRO, {Attr("G5IDD", kAttrZN), Attr("G5PEW", kAttrFL), Rel("wg1"), Rel("rel2")}},
              {"PKT", kBaseRP, {Attr("G5NRO", kAttrZN), Attr("G5IDD", kAttrZN)}}});
    EXPECT_EQ(SPST(sections), "\nSP;\n"
                              "  B, G5IDD, ZN,;\n"
                              "  B, G5PEW, FL,,;\n"
                              "  B, G5NRO, ZN,;\n"
                              "  W, WG1;\n"
                              "  W, REL2;\n"
                              "SX;\n"
                              "\nST;\n"
                              "TD, DZE, RO;\n"
                              "  TP, G5IDD;\n"
                              "  TP, G5PEW;\n"
                              "  WR, WG1;\n"
                              "  WR, REL2;\n"
                              "X;\n"
                              "TD, PKT, RP;\n"
                              "  TP, G5NRO;\n"
                              "  TP, G5IDD;\n"
                              "X;\n"
                              "SX;\n");
}

// A case is a sequence of records and the exact text of both sections. The text is compared after
// conversion, so expected Polish letters must go through Iso.
struct SPSTCase {
    const char* label;
    std::vector<Record> records;
    std::string expected; // the SP and ST sections
    friend void PrintTo(const SPSTCase& c, std::ostream* os) { *os << c.label; }
};

class SPSTRulesTest : public ::testing::TestWithParam<SPSTCase> {};

// Two different comparisons are at work. SP drops a definition only if its spelling is identical
// to one already there, while application types and the names within a type are matched ignoring
// case. A change to one of them must not be carried over to the other.
TEST_P(SPSTRulesTest, CollectsAndWritesByTheCaseRules) {
    CSwdeSections sections;
    StoreAll(sections, GetParam().records);
    const std::string actual = SPST(sections);
    EXPECT_EQ(actual, GetParam().expected) << Diff(GetParam().expected, actual);
}

// The first record of a type is stored with its repeats, so G5RDZE twice gives two WR lines. From
// the second record, G5RDZE and g5rdze both match, the first G5RADR is added and the second then
// matches it. SP meanwhile holds G5RDZE, g5rdze and G5RADR, the first two written alike. An
// attribute keeps the type of its first use, ZN and not the later FL. The type word is followed by
// one comma, by two for FL and by none for SL; types 0 and 99 leave the word empty.
INSTANTIATE_TEST_SUITE_P(
    Cases, SPSTRulesTest,
    ::testing::Values(
        SPSTCase{"AttributesBeforeRelationsWhateverTheOrderOfUse",
                 {{"G5BUD", kBaseRO, {Rel("G5RDZE")}},
                  {"G5DZE", kBaseRO, {Attr("G5IDD", kAttrZN), Rel("G5RKRG")}}},
                 "\nSP;\n  B, G5IDD, ZN,;\n  W, G5RDZE;\n  W, G5RKRG;\nSX;\n"
                 "\nST;\nTD, G5BUD, RO;\n  WR, G5RDZE;\nX;\nTD, G5DZE, RO;\n  TP, G5IDD;\n  WR, "
                 "G5RKRG;\nX;\nSX;\n"},
        SPSTCase{"AnAttributeKeepsTheTypeOfItsFirstUse",
                 {{"G5DZE", kBaseRO, {Attr("G5PEW", kAttrZN)}}, {"G5BUD", kBaseRO, {Attr("G5PEW", kAttrFL)}}},
                 "\nSP;\n  B, G5PEW, ZN,;\nSX;\n"
                 "\nST;\nTD, G5DZE, RO;\n  TP, G5PEW;\nX;\nTD, G5BUD, RO;\n  TP, G5PEW;\nX;\nSX;\n"},
        SPSTCase{
            "CodesDifferingInCaseAreTwoDefinitionsButOneNameOfAType",
            {{"G5DZE", kBaseRO, {Attr("g5idd", kAttrZN)}}, {"G5DZE", kBaseRO, {Attr("G5IDD", kAttrZN)}}},
            "\nSP;\n  B, G5IDD, ZN,;\n  B, G5IDD, ZN,;\nSX;\n\nST;\nTD, G5DZE, RO;\n  TP, G5IDD;\nX;\nSX;\n"},
        SPSTCase{"RepeatsOfTheFirstRecordStayLaterRecordsAddNoCopy",
                 {{"G5BUD", kBaseRO, {Rel("G5RDZE"), Rel("G5RDZE")}},
                  {"G5BUD", kBaseRO, {Rel("G5RDZE"), Rel("g5rdze"), Rel("G5RADR"), Rel("G5RADR")}}},
                 "\nSP;\n  W, G5RDZE;\n  W, G5RDZE;\n  W, G5RADR;\nSX;\n"
                 "\nST;\nTD, G5BUD, RO;\n  WR, G5RDZE;\n  WR, G5RDZE;\n  WR, G5RADR;\nX;\nSX;\n"},
        SPSTCase{"AppTypesDifferingInCaseShareTheFirstSpellingAndBaseType",
                 {{"g5pzg", kBaseRP, {Attr("G5NRP", kAttrZN)}}, {"G5PZG", kBaseRD, {Attr("G5STB", kAttrNO)}}},
                 "\nSP;\n  B, G5NRP, ZN,;\n  B, G5STB, NO,;\nSX;\n"
                 "\nST;\nTD, G5PZG, RP;\n  TP, G5NRP;\n  TP, G5STB;\nX;\nSX;\n"},
        SPSTCase{"EveryTypeWordWithItsCommas",
                 {{"G5OBR",
                   kBaseRD,
                   {Attr("A1", kAttrZN), Attr("A2", kAttrFL), Attr("A3", kAttrNO), Attr("A4", kAttrUL),
                    Attr("A5", kAttrLN), Attr("A6", kAttrDN), Attr("A7", kAttrHR), Attr("A8", kAttrDH),
                    Attr("A9", kAttrSL), Attr("A0", 0), Attr("AX", 99)}},
                  {"G5JEW", kBaseRL, {}},
                  {"G5KLU", 0, {}}},
                 "\nSP;\n  B, A1, ZN,;\n  B, A2, FL,,;\n  B, A3, NO,;\n  B, A4, UL,;\n  B, A5, LN,;\n"
                 "  B, A6, DN,;\n  B, A7, HR,;\n  B, A8, DH,;\n  B, A9, SL;\n  B, A0, ,;\n  B, AX, ,;\nSX;\n"
                 "\nST;\nTD, G5OBR, RD;\n  TP, A1;\n  TP, A2;\n  TP, A3;\n  TP, A4;\n  TP, A5;\n  TP, A6;\n"
                 "  TP, A7;\n  TP, A8;\n  TP, A9;\n  TP, A0;\n  TP, AX;\nX;\nTD, G5JEW, RL;\nX;\nTD, G5KLU, "
                 ";\nX;\n"
                 "SX;\n"},
        SPSTCase{"PolishLettersAreUpperCasedAndMatchIgnoringCase",
                 {{"G5DZE", kBaseRO, {Rel(Cp1250("g5rpwł"))}},
                  {"G5DZE", kBaseRO, {Rel(Cp1250("G5RPWŁ")), Rel(Cp1250("g5rmąż"))}}},
                 Iso("\nSP;\n  W, G5RPWŁ;\n  W, G5RPWŁ;\n  W, G5RMĄŻ;\nSX;\n"
                     "\nST;\nTD, G5DZE, RO;\n  WR, G5RPWŁ;\n  WR, G5RMĄŻ;\nX;\nSX;\n")}),
    [](const ::testing::TestParamInfo<SPSTCase>& param) { return std::string(param.param.label); });

// Writing ST is not free of side effects: the attribute and relation names of each type are
// upper-cased in storage. SP definitions and application types also appear in upper case in the
// file, but their stored text keeps the spelling of the record.
TEST(Sections, WritingSTUpperCasesTheStoredNamesButNotTheCollectedDefinitionsOrTypes) {
    CSwdeSections sections;
    StoreAll(sections, {{"g5dze", kBaseRO, {Attr("g5idd", kAttrZN), Rel("g5rkrg")}}});
    (void)SPST(sections);
    const CSwdeSTInfo& type = sections.ST()[0];
    EXPECT_EQ(type.attrNames[0], CString("G5IDD"));
    EXPECT_EQ(type.relNames[0], CString("G5RKRG"));
    // Still lower case after the write. As SP tells definitions apart by exact spelling,
    // upper-casing them here would alter which later entries count as new.
    EXPECT_EQ(sections.SP()[0].name, CString("g5idd"));
    EXPECT_EQ(sections.AppTypes()[0].text, CString("g5dze"));
}

// The number is the zero-based position in the cache. Asking for an unknown type adds it, so the
// call both looks up and stores.
TEST(Sections, AppTypeNumbersFollowFirstUseAndIgnoreCase) {
    CSwdeSections sections;
    EXPECT_EQ(sections.AppTypeNumber("ABC"), 0);
    EXPECT_EQ(sections.AppTypeNumber("abc"), 0);
    EXPECT_EQ(sections.AppTypeNumber("XYZ"), 1);
    // A name that merely starts with a known one is a new type: "ABCD" does not match "ABC".
    EXPECT_EQ(sections.AppTypeNumber("ABCD"), 2);
    ASSERT_EQ(sections.AppTypes().GetSize(), 3);
    // The spelling of the first request is kept; "abc" found this entry and did not change it.
    EXPECT_EQ(sections.AppTypes()[0].text, CString("ABC"));
}

// Runs the same empty export twice, once with LF and once with the default line ends. Both
// fixtures have the same fixed clock and exporter values, so the line ends are the only difference
// expected between the files.
TEST_F(SectionsTest, EmptyExportHoldsEveryHeaderSectionAndUsesCrLfByDefault) {
    // Ends just after "SWDEXC,", so the value behind it is not tied to a literal here. It is still
    // covered below, where the two complete files are compared.
    const std::string expected =
        "SWDE.w.2.00.(C) GUGiK 2000;\n" + SNSection("") + kEmptySPST + "\nSO;\n\n\nSX;\n\nSWDEXC,";
    std::string lf = Close();
    EXPECT_EQ(lf.substr(0, expected.size()), expected) << Diff(expected, lf);

    // SetEol is deliberately not called on this exporter, since its default is what is being
    // tested.
    ExporterFixture crlf;
    ASSERT_EQ(crlf.exporter->FileExpOpen().GetCode(), 0);
    ASSERT_EQ(crlf.exporter->FileExpClose(true).GetCode(), 0);
    std::string file = ReadFile(crlf.OutPath());
    // The 36 bytes are 27 for the header text, 2 for its line end, 2 for the empty line, 3 for
    // "SN;" and 2 for the last line end.
    EXPECT_EQ(file.substr(0, 36), "SWDE.w.2.00.(C) GUGiK 2000;\r\n\r\nSN;\r\n");
    // As the checksum line is part of both texts, equality also shows that the choice of line end
    // has no influence on the checksum.
    EXPECT_EQ(ToLf(file), lf) << "the same bytes apart from the line ends, the checksum included";
}

// The fixture always registers the system named "2000", so asking for "1965" finds none. The close
// reports this with code 1 and the requested name in the message, after the header line but before
// SN.
TEST_F(SectionsTest, UnconfiguredCoordinateSystemWritesOnlyTheHeaderLine) {
    ExporterFixture other("1965");
    other.exporter->SetEol(SwdeEol::Lf);
    other.exporter->snConf.Add(ConfItem("ZD", "1"));
    ASSERT_EQ(other.exporter->FileExpOpen().GetCode(), 0);
    COrvError err = other.exporter->FileExpClose(true);
    EXPECT_EQ(err.GetCode(), 1);
    EXPECT_NE(SwdeCp1250ToUtf8(err.GetMessage().std()).find("'1965'"), std::string::npos);
    EXPECT_EQ(ReadFile(other.OutPath()), "SWDE.w.2.00.(C) GUGiK 2000;\n");
    // A failed close leaves the temporary file in place.
    EXPECT_TRUE(FileExists(other.exporter->GetTempPath().c_str()));
    EXPECT_EQ(other.exporter->snConf[0].name, CString("ZD")) << "no SN merge happened";
}

// Each channel line is one write of the file layer, so failing the n-th write of the close cuts the file
// just before the n-th of these lines.
TEST_F(SectionsTest, AWriteFailureInsideAnySectionEndsTheFileBeforeThatLine) {
    // The expected file as a list of single writes, each entry one channel line. An entry may hold
    // several line ends, as the headings do with their leading empty line, so entries must not be
    // split or joined without changing the count.
    std::vector<std::string> writes = {"SWDE.w.2.00.(C) GUGiK 2000;\n", "\nSN;\n", "  NS, OP, cel\n"};
    // All thirteen fixed lines are expected, because the configured OP replaces none of them.
    writes.insert(writes.end(), kFixedLines.begin(), kFixedLines.end());
    writes.insert(writes.end(),
                  {"SX;\n", "\nSP;\n", "  B, G5IDD, ZN,;\n", "  W, G5RKRG;\n", "SX;\n", "\nST;\n",
                   "TD, G5DZE, RD;\n", "  TP, G5IDD;\n", "  WR, G5RKRG;\n", "X;\n", "SX;\n", "\nSO;\n\n"});
    // Index 0 is the header line, which is not made to fail here. The last entry, the SO heading,
    // is left out by the loop's bound, so the last line to fail is the "SX;" that closes ST.
    for (size_t failing = 1; failing + 1 < writes.size(); ++failing) {
        // Every pass needs a new exporter and directory, as the previous pass ended with a failed
        // close and left its files behind.
        ExporterFixture f;
        f.exporter->SetEol(SwdeEol::Lf);
        f.exporter->snConf.Add(ConfItem("OP", "cel"));
        f.exporter->objects.Add(
            CodeConv("G5DZE", kBaseRD, {AttrConv("G5IDD", kAttrZN)}, {RelConv("G5RKRG", kRelR)}));
        ASSERT_EQ(f.exporter->FileExpOpen().GetCode(), 0);
        CSwdeObject object = Object("G5DZE", "D");
        object.attrs.Add(TextAttr("G5IDD", "1"));
        // Qualified because the Rel of this file builds an SP definition and would hide the one
        // meant here.
        object.rels.Add(swdetest::Rel("G5RKRG", "K.1"));
        ASSERT_EQ(f.exporter->Export(object).GetCode(), 0);
        // The close writes the temporary file's last block first.
        f.exporter->FileIO().faults.writeAt = f.exporter->FileIO().writes + static_cast<long>(failing) + 2;
        COrvError err = f.exporter->FileExpClose(true);
        std::string expected;
        // The failing line itself is excluded: nothing of it may have reached the file.
        for (size_t i = 0; i < failing; ++i)
            expected += writes[i];
        EXPECT_EQ(err.GetCode(), 1) << writes[failing];
        EXPECT_EQ(SwdeCp1250ToUtf8(err.GetMessage().std()), "Błąd zapisu do pliku eksportu!")
            << writes[failing];
        EXPECT_EQ(ReadFile(f.OutPath()), expected) << writes[failing];
        EXPECT_TRUE(FileExists(f.exporter->GetTempPath().c_str())) << writes[failing];
    }
}

} // namespace

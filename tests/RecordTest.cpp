// The object record writer: record header, point geometry, attribute values, relations, the warnings of
// the report, and what a rejected or failed record leaves behind.
#include "TestBuilders.h"
#include "TestSupport.h"

#include "common/SwdeNumFormat.h"
#include "common/SwdeText.h"
#include "swde20/SwdeKeywords.h"
#include "swde20/legacy.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

using namespace swdetest;

namespace {

// Only `valueKind` tells a reader which of an attribute's values counts, so the text and the
// number keep their defaults here. The time is always given in full: whether it reaches the record
// depends on the configured type, as the date cases of `AttrCases` show.
CSwdeAttr DateAttr(const char* name, int year, int month, int day, int hour, int minute, int second) {
    CSwdeAttr attr;
    SwdeCopyField(attr.name, name);
    attr.valueKind = kValueDate;
    attr.date = SwdeDateTime(year, month, day, hour, minute, second);
    return attr;
}

// Test names from the cases' descriptions.
template <typename Case> std::string CaseName(const ::testing::TestParamInfo<Case>& param) {
    // googletest accepts only letters, digits and underscores in a parameter name and refuses
    // duplicates. "DN of 7 characters" becomes "DN_of_7_characters", while two descriptions that
    // differ only in punctuation would collide.
    std::string name;
    // The cast matters where `char` is signed: `isalnum` has no defined result for a negative
    // value other than EOF, which a byte above 127 would give.
    for (const char* p = param.param.what; *p; ++p)
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name;
}

// Order of use in a test: fill the tables with `Conv` and `Dict`, export, then read the result
// through `Records` or `SpSt`, and `Report` last. Tables filled after the first export reach a
// record only in a later run.
class RecordTest : public ::testing::Test {
protected:
    // Owns the exporter and supplies the output path, the report path and `exportedCount`, the
    // number of accepted records that the tests compare.
    ExporterFixture fx;
    CFileSWDE20& exporter() { return *fx.exporter; }

    void SetUp() override {
        // The expected texts are written with a bare \n, and `SpSt` searches for its sections with
        // it. Tests of Windows line ends override this before their first record.
        exporter().SetEol(SwdeEol::Lf);
        exporter().SetIniFName("swde.ini");
        // The report is opened once per test and stays open over all runs of the export, so
        // warnings from before and after a `Reopen` end up in the same text.
        ASSERT_EQ(exporter().FileRepOpen().GetCode(), 0);
    }

    // The export is opened at the first record, once the test has set up its configuration, which the
    // run compiles when it opens.
    void Open() {
        // If opening fails, the assertion leaves only this helper: `opened` stays false and the
        // calling test goes on, with the failure already recorded.
        if (!opened) {
            ASSERT_EQ(exporter().FileExpOpen().GetCode(), 0);
        }
        opened = true;
    }
    // A new run of the export over the changed configuration; the records written before are kept.
    void Reopen() {
        // The order matters. `Records` closes the run and reads its temporary file, so it must
        // come before the removal. What it returns already begins with `earlier`, so the text adds
        // up over several reopenings instead of keeping just the last run.
        earlier = Records();
        (void)std::remove(exporter().GetTempPath().c_str());
        // Without this, `Open` would take the closed run for an open one and the changed tables
        // would not be compiled.
        opened = false;
        Open();
    }
    // The object comes by value, so tests can pass const objects and temporaries, and whatever the
    // exporter does with its argument stays in the copy.
    COrvError Export(CSwdeObject object) {
        Open();
        return exporter().Export(object);
    }

    // Adds a conversion and keeps `objects` sorted, as the configuration reader leaves it.
    CSwgCodeConv& Conv(const char* appType, int baseType, const std::vector<CSwgAttrConv>& attrs = {},
                       const std::vector<CSwgRelConv>& rels = {}, const char* hostCode = "") {
        // The returned reference points into `objects`, so it is good only until the next call:
        // adding may move the array, and sorting may put another conversion in the same place.
        exporter().objects.Add(CodeConv(appType, baseType, attrs, rels, hostCode));
        SortConversions(exporter().objects);
        // Sorting may have moved the new conversion, so it is looked up again by both of its
        // codes. If two conversions share both, the first is returned.
        for (CSwgCodeConv& c : exporter().objects) {
            if (std::strcmp(c.appType, appType) == 0 && std::strcmp(c.hostCode, hostCode) == 0)
                return c;
        }
        // Reached only if neither code pair matches. The array holds at least the conversion just
        // added, so index 0 exists.
        return exporter().objects[0];
    }

    // Each pair reads from host value to SWDE value: {"orne", "R"} makes an attribute text "orne"
    // come out as R. Just the first host value is filled; the second keeps its default, which is
    // why the warning about an untranslatable value quotes '' after it.
    void Dict(int number, const std::vector<std::pair<const char*, const char*>>& hostToSwde) {
        CDict dict;
        dict.number = number;
        for (const auto& entry : hostToSwde) {
            CDictField field;
            field.hostValue1 = entry.first;
            field.swdeValue = entry.second;
            dict.fields.Add(field);
        }
        exporter().dicts.Add(dict);
    }

    // For records that must be accepted. A failure ends this helper but not the test, so later
    // comparisons of the output may fail as a consequence; the first failure is the one to read.
    void ExportOk(const CSwdeObject& object) {
        COrvError err = Export(object);
        ASSERT_EQ(err.GetCode(), 0) << err.GetMessage().c_str();
    }

    // The records written so far: the temporary file after closing it without assembly.
    std::string Records() {
        // Opens the run if no record has done so, so that there is one to close. Afterwards
        // `opened` stays true: a further record does not start a new run by itself, that takes
        // `Reopen`.
        Open();
        EXPECT_EQ(exporter().FileExpClose(false).GetCode(), 0);
        return earlier + ReadFile(exporter().GetTempPath().c_str());
    }
    // Set by `Open`, cleared by `Reopen` and `SpSt`. It follows what the fixture asked for, not
    // the exporter's own state: after `Records`, or after a write error, it is still true although
    // the output is closed.
    bool opened = false;
    // Text of the runs closed by `Reopen`, which `Records` puts in front of the current one. Empty
    // in tests with a single run.
    std::string earlier;

    // The SP and ST sections of the file the run assembles, what the collectors took from its records.
    std::string SpSt() {
        // A test that exported nothing still needs an open run to assemble.
        Open();
        // The close below ends the run, so the next export or the next `SpSt` has to open a new
        // one, with the tables as they are then.
        opened = false;
        EXPECT_EQ(exporter().FileExpClose(true).GetCode(), 0);
        const std::string file = ReadFile(fx.OutPath());
        // The cut starts at the line end before SP and stops before the one in front of SO. If the
        // file has no SP section, `substr` throws on the position that was not found and the test
        // fails there.
        const size_t from = file.find("\nSP;\n");
        return file.substr(from, file.find("\nSO;\n") - from);
    }

    // Closing comes first so that the whole text is in the file, which also makes this the last
    // step of a test. The report is in CP1250 and the expected texts are UTF-8, hence the
    // conversion.
    std::string Report() {
        EXPECT_EQ(exporter().FileRepClose().GetCode(), 0);
        return SwdeCp1250ToUtf8(ReadFile(fx.ReportPath()));
    }
};

// ---------------------------------------------------------------------------------------------------------
// The record

TEST_F(RecordTest, ExampleRecordOfAPointObjectByteForByte) {
    // The smallest complete point record: one vertex without a height and one attribute. The
    // missing height still leaves its field, so the point line ends with a comma and a semicolon.
    Conv("PKT", kBaseRP, {AttrConv("G5NRO", kAttrZN)});
    CSwdeObject object = Object("PKT", "PL.1234", "P.1");
    object.vertices.Add(Vertex(5712345.67, 6543210.12));
    object.attrs.Add(TextAttr("G5NRO", "123"));
    ExportOk(object);
    // Blanks count here. A point record has a blank after "P, G," while the vertices of line and
    // area records have none, and the D line has a blank before its second D but none before the
    // value.
    EXPECT_EQ(Records(), "RP,,PKT,PL.1234,P.1,12;\n"
                         "  P, G, 5712345.67,6543210.12,;\n"
                         "  D, G5NRO, D,123\n"
                         "X;\n");
    EXPECT_EQ(fx.exportedCount, 1);
}

TEST_F(RecordTest, ExampleRecordInTheAssembledFileWithWindowsLineEnds) {
    // Set before the first record, since that one opens the export.
    exporter().SetEol(SwdeEol::CrLf);
    Conv("PKT", kBaseRP, {AttrConv("G5NRO", kAttrZN)});
    CSwdeObject object = Object("PKT", "PL.1234", "P.1");
    object.vertices.Add(Vertex(5712345.67, 6543210.12));
    object.attrs.Add(TextAttr("G5NRO", "123"));
    ExportOk(object);
    ASSERT_EQ(exporter().FileExpClose(true).GetCode(), 0);
    std::string file = ReadFile(fx.OutPath());
    // The searched piece runs from the start of the SO section to its end, so it also fixes the
    // blank line before the record and the one after it, all with \r\n.
    EXPECT_NE(file.find("\r\nSO;\r\n\r\n"
                        "RP,,PKT,PL.1234,P.1,12;\r\n"
                        "  P, G, 5712345.67,6543210.12,;\r\n"
                        "  D, G5NRO, D,123\r\n"
                        "X;\r\n"
                        "\r\nSX;\r\n"),
              std::string::npos)
        << file;
}

// The last header field follows `headerFlag`: 11 when it is set, 12 otherwise, as in the other
// tests. The slash and the dots of the identifier pass unchanged.
TEST_F(RecordTest, HeaderCarriesBaseTypeObjectTypeIdentifiersAndState) {
    Conv("G5DZE", kBaseRD);
    Conv("NOBASE", 0);
    CSwdeObject parcel = Object("G5DZE", "141201_1.0001.123/4", "P.17");
    parcel.headerFlag = true;
    ExportOk(parcel);
    // A record header without its base type could not be read: such objects are refused.
    CSwdeObject noBase = Object("NOBASE", "N.1");
    COrvError err = Export(noBase);
    EXPECT_EQ(err.GetCode(), 1);
    EXPECT_EQ(SwdeCp1250ToUtf8(err.GetMessage().view()),
              "Konwersji obiektu 'NOBASE' z pliku 'swde.ini' nie można zapisać w pliku SWDE: nieznany typ "
              "bazowy rekordu! Obiekt został odrzucony.");
    // Only the parcel is there. The refused object left not even a header, although it was
    // exported after a good record in the same run.
    EXPECT_EQ(Records(), "RD,,G5DZE,141201_1.0001.123/4,P.17,11;\nX;\n");
}

// Five objects, one rule each: a height, a vertex left at its defaults, no vertex at all, values
// that are not finite, and a vertex on a descriptive record.
TEST_F(RecordTest, PointLineHasEmptyFieldsForMissingCoordinates) {
    Conv("PKT", kBaseRP);
    Conv("OPIS", kBaseRD);
    CSwdeObject withZ = Object("PKT", "A");
    withZ.vertices.Add(Vertex(5712345.5, 6543210.25, 0, "", 101.5));
    CSwdeObject unset = Object("PKT", "B");
    // A default vertex is not the point 0,0: its coordinates count as unset and leave empty
    // fields, but the point line itself is written. With no vertex, as in C, the line is missing
    // too.
    unset.vertices.Add(CSwdeVertex());
    CSwdeObject noVertex = Object("PKT", "C");
    CSwdeObject notFinite = Object("PKT", "D");
    // NaN and minus infinity have no text form in a record and become empty fields. Negative zero
    // is an ordinary finite number and keeps its sign, so the height reads -0.
    notFinite.vertices.Add(Vertex(std::nan(""), -std::numeric_limits<double>::infinity(), 0, "", -0.0));
    // An RD record has no place for geometry. Its vertex is passed over without an error, unlike a
    // wrong vertex count in the RP, RL and RO types.
    CSwdeObject descriptive = Object("OPIS", "E");
    descriptive.vertices.Add(Vertex(1, 2));
    for (const CSwdeObject& object : {withZ, unset, noVertex, notFinite, descriptive})
        ExportOk(object);
    EXPECT_EQ(Records(), "RP,,PKT,A,,12;\n  P, G, 5712345.5,6543210.25,101.5;\nX;\n"
                         "RP,,PKT,B,,12;\n  P, G, ,,;\nX;\n"
                         "RP,,PKT,C,,12;\nX;\n"
                         "RP,,PKT,D,,12;\n  P, G, ,,-0;\nX;\n"
                         "RD,,OPIS,E,,12;\nX;\n");
}

// Vertices a record of its base type cannot carry refuse the object: nothing of it is written.
struct GeometryCase {
    // Used directly as the test's name, without `CaseName`, so it must consist of letters, digits
    // and underscores and be unique in the list.
    const char* what;
    int baseType;
    std::vector<CSwdeVertex> vertices;
    const char* message; // UTF-8; empty: the object is written
};
// googletest finds this overload by argument lookup and prints the case's name; otherwise it would
// dump the bytes of the structure on a failure.
void PrintTo(const GeometryCase& c, std::ostream* os) {
    *os << c.what;
}

class RecordGeometry : public RecordTest, public ::testing::WithParamInterface<GeometryCase> {};

// Runs each case on one object. A refusal has to show in four places: the code, the message, the
// empty output and the counter that did not move.
TEST_P(RecordGeometry, RefusesVertexCountsItsBaseTypeCannotHold) {
    const GeometryCase& c = GetParam();
    Conv("OBJ", c.baseType);
    CSwdeObject object = Object("OBJ", "A");
    for (const CSwdeVertex& vertex : c.vertices)
        object.vertices.Add(vertex);
    COrvError err = Export(object);
    // An empty message marks a case at the edge of a rule that must still be accepted; these keep
    // the checks from becoming too strict.
    if (*c.message == '\0') {
        EXPECT_EQ(err.GetCode(), 0) << Utf8(err.GetMessage());
        EXPECT_EQ(fx.exportedCount, 1);
        return;
    }
    EXPECT_EQ(err.GetCode(), 1);
    EXPECT_EQ(Utf8(err.GetMessage()), c.message);
    // An empty text means that not even the header got out, so the vertex check has to come before
    // anything of the record reaches the output.
    EXPECT_EQ(Records(), "");
    EXPECT_EQ(fx.exportedCount, 0);
}

const int16_t kOuter = kVertexOuterContour, kInner = kVertexInnerContour;

// Points and contours are numbered from 1 in the messages. A last vertex that repeats the first
// one's identifier and coordinates closes the contour and is not counted: vertices "1", "2", "1"
// make two points and are refused, "1", "2", "3", "1" make three and pass. The same identifier at
// other coordinates is an error, not a closing vertex. A line may be marked as a contour start on
// its first vertex only.
INSTANTIATE_TEST_SUITE_P(
    Cases, RecordGeometry,
    ::testing::Values(
        GeometryCase{"PointWithTwoVertices",
                     kBaseRP,
                     {Vertex(1, 2), Vertex(3, 4)},
                     "Rekord punktowy (RP) może mieć tylko jeden punkt geometrii (punktów obiektu: 2)! "
                     "Obiekt został odrzucony."},
        GeometryCase{"LineGivenToAPointType",
                     kBaseRP,
                     {Vertex(1, 2), Vertex(3, 4), Vertex(5, 6)},
                     "Rekord punktowy (RP) może mieć tylko jeden punkt geometrii (punktów obiektu: 3)! "
                     "Obiekt został odrzucony."},
        GeometryCase{"LineOfOneVertex",
                     kBaseRL,
                     {Vertex(1, 2)},
                     "Rekord liniowy (RL) wymaga co najmniej dwóch punktów geometrii (punktów obiektu: 1)! "
                     "Obiekt został odrzucony."},
        GeometryCase{"LineOfTwoOuterParts",
                     kBaseRL,
                     {Vertex(1, 2, kOuter), Vertex(3, 4), Vertex(5, 6, kOuter), Vertex(7, 8)},
                     "Rekord liniowy (RL) jest jedną linią, a punkt 3 obiektu zaczyna kolejną część! "
                     "Obiekt został odrzucony."},
        GeometryCase{"LineWithAnInnerMark",
                     kBaseRL,
                     {Vertex(1, 2), Vertex(3, 4, kInner), Vertex(5, 6)},
                     "Rekord liniowy (RL) jest jedną linią, a punkt 2 obiektu zaczyna kolejną część! "
                     "Obiekt został odrzucony."},
        GeometryCase{"LineMarkedOnItsFirstVertexOnly", kBaseRL, {Vertex(1, 2, kOuter), Vertex(3, 4)}, ""},
        GeometryCase{"PointGivenToAnAreaType",
                     kBaseRO,
                     {Vertex(1, 2)},
                     "Kontur 1 obiektu wymaga co najmniej trzech punktów (punktów konturu: 1)! "
                     "Obiekt został odrzucony."},
        GeometryCase{"ContourClosedAfterTwoVertices",
                     kBaseRO,
                     {Vertex(0, 0, kOuter, "1"), Vertex(0, 10, 0, "2"), Vertex(0, 0, 0, "1")},
                     "Kontur 1 obiektu wymaga co najmniej trzech punktów (punktów konturu: 2)! "
                     "Obiekt został odrzucony."},
        GeometryCase{
            "InnerContourOfTwoVertices",
            kBaseRO,
            {Vertex(0, 0, kOuter), Vertex(0, 10), Vertex(10, 10), Vertex(2, 2, kInner), Vertex(2, 4)},
            "Kontur 2 obiektu wymaga co najmniej trzech punktów (punktów konturu: 2)! "
            "Obiekt został odrzucony."},
        GeometryCase{
            "TriangleClosedByItsFirstVertex",
            kBaseRO,
            {Vertex(0, 0, kOuter, "1"), Vertex(0, 10, 0, "2"), Vertex(10, 10, 0, "3"), Vertex(0, 0, 0, "1")},
            ""},
        GeometryCase{
            "ClosingVertexWithTheFirstIdElsewhere",
            kBaseRO,
            {Vertex(0, 0, kOuter, "1"), Vertex(0, 10, 0, "2"), Vertex(10, 10, 0, "3"), Vertex(10, 0, 0, "4"),
             Vertex(5, -1, 0, "1")},
            "Ostatni punkt (5) ma identyfikator '1' pierwszego punktu, ale inne współrzędne: X=5, Y=-1 "
            "zamiast X=0, Y=0! Obiekt został odrzucony."}),
    [](const ::testing::TestParamInfo<GeometryCase>& param) { return std::string(param.param.what); });

// Three mismatches: numbers for UL and LN, a date for FL. Each keeps its D line with nothing after
// the last comma, in contrast to an attribute the object lacks, which gets no line.
TEST_F(RecordTest, AValueItsTypeCannotHoldIsWrittenEmptyWithAWarningOncePerTypeAndAttribute) {
    Conv("OBJ", kBaseRD, {AttrConv("G5UL", kAttrUL), AttrConv("G5LN", kAttrLN), AttrConv("G5FL", kAttrFL)});
    // The second, equal object proves the difference between output and report: both records carry
    // the empty lines, while the report has three warnings and not six.
    for (int i = 0; i < 2; ++i) {
        CSwdeObject object = Object("OBJ", "A");
        object.attrs.Add(NumberAttr("G5UL", 0.5));
        object.attrs.Add(NumberAttr("G5LN", 1));
        object.attrs.Add(DateAttr("G5FL", 2014, 5, 12, 0, 0, 0));
        ExportOk(object);
    }
    EXPECT_EQ(Records(), "RD,,OBJ,A,,12;\n  D, G5UL, D,\n  D, G5LN, D,\n  D, G5FL, D,\nX;\n"
                         "RD,,OBJ,A,,12;\n  D, G5UL, D,\n  D, G5LN, D,\n  D, G5FL, D,\nX;\n");
    EXPECT_EQ(
        Report(),
        "\nAtrybut 'G5UL' typu UL nie może przyjąć wartości liczbowej i został zapisany bez wartości. "
        "Kod obiektu 'OBJ' !\n"
        "\nAtrybut 'G5LN' typu LN nie może przyjąć wartości liczbowej i został zapisany bez wartości. "
        "Kod obiektu 'OBJ' !\n"
        "\nAtrybut 'G5FL' typu FL nie może przyjąć daty i został zapisany bez wartości. Kod obiektu 'OBJ' "
        "!\n");
}

// The object holds A, C, A, B, X and the configuration asks for B, A, C. The lines come as B, A,
// C, the value of A is the earlier one, and X, which no configured name asks for, yields no line.
TEST_F(RecordTest, AttributeLinesFollowTheConfigurationOrderAndTheFirstAttributeOfAName) {
    Conv("OBJ", kBaseRD, {AttrConv("B", kAttrZN), AttrConv("A", kAttrZN), AttrConv("C", kAttrZN)});
    CSwdeObject object = Object("OBJ", "1");
    object.attrs.Add(TextAttr("A", "first a"));
    object.attrs.Add(TextAttr("C", "c"));
    object.attrs.Add(TextAttr("A", "second a"));
    object.attrs.Add(TextAttr("B", "b"));
    object.attrs.Add(TextAttr("X", "not configured"));
    ExportOk(object);
    EXPECT_EQ(Records(), "RD,,OBJ,1,,12;\n  D, B, D,b\n  D, A, D,first a\n  D, C, D,c\nX;\n");
}

// Relation lines follow the object's order, not the configuration's: G5RJDR is configured after
// G5RADR but written first here.
TEST_F(RecordTest, RelationsAreWrittenLocalFirstThenGlobalAndTypeEIsNeverWritten) {
    Conv("G5BUD", kBaseRD, {},
         {RelConv("G5RADR", kRelR), RelConv("G5RKRG", kRelS), RelConv("G5RJDR", kRelA),
          RelConv("G5RPWD", kRelE), RelConv("NOTYPE", 0)});
    CSwdeObject object = Object("G5BUD", "B.1");
    // Without a local identifier the global pair is used, which gives a WG line with both of its
    // parts.
    object.rels.Add(Rel("G5RJDR", "", "PL.1", "J.7"));
    // Both kinds of identifier are present. The local one wins and the global pair is not written,
    // so a relation gives one line at most.
    object.rels.Add(Rel("G5RADR", "ADR.5", "PL.2", "A.5"));
    // Identifiers of every kind are filled in here and in the next relation, so it can only be the
    // configured type, E or 0, that keeps them out of the output.
    object.rels.Add(Rel("G5RPWD", "L", "G", "G"));
    object.rels.Add(Rel("NOTYPE", "L", "", ""));
    // A local identifier of blanks (a padded field) is no identifier: readers trim it to nothing, and a
    // WL line without its identifier cannot be read. One with blanks around it is written as it is.
    object.rels.Add(Rel("G5RJDR", " \t ", "PL.3", "J.8"));
    object.rels.Add(Rel("G5RADR", " ADR.6 ", "", ""));
    // Without any identifier a relation would be an empty reference: it is left out with a warning,
    // once per object.
    object.rels.Add(Rel("G5RKRG", "", "", ""));
    // Blanks and tabs count as no identifier in the global parts as well. It is the second G5RKRG
    // without a target in the same object, so it adds no second warning.
    object.rels.Add(Rel("G5RKRG", " ", "\t", " "));
    ExportOk(object);
    CSwdeObject other = Object("G5BUD", "B.2", "2");
    // The same fault in another object is warned again, because the warning names the object: its
    // two identifiers, B.2 and 2, are in the text.
    other.rels.Add(Rel("G5RJDR", "", "", ""));
    ExportOk(other);
    EXPECT_EQ(Records(), "RD,,G5BUD,B.1,,12;\n"
                         "  WG, G5RJDR, PL.1, J.7;\n"
                         "  WL, G5RADR, ADR.5;\n"
                         "  WG, G5RJDR, PL.3, J.8;\n"
                         "  WL, G5RADR,  ADR.6 ;\n"
                         "X;\n"
                         "RD,,G5BUD,B.2,2,12;\n"
                         "X;\n");
    EXPECT_EQ(Report(), "\nRelacja 'G5RKRG' obiektu 'B.1', '' nie ma identyfikatora obiektu wskazywanego i "
                        "nie została zapisana. Kod obiektu 'G5BUD' !\n"
                        "\nRelacja 'G5RJDR' obiektu 'B.2', '2' nie ma identyfikatora obiektu wskazywanego i "
                        "nie została zapisana. Kod obiektu 'G5BUD' !\n");
}

// Missing attributes cause no error and no empty D lines; the record simply goes from its geometry
// to its end and is counted like any other.
TEST_F(RecordTest, AnObjectWhoseAttributesAreAllMissingStillGetsHeaderGeometryAndEnd) {
    Conv("PKT", kBaseRP, {AttrConv("G5NRP", kAttrZN), AttrConv("G5STB", kAttrNO)});
    CSwdeObject object = Object("PKT", "P.9");
    object.vertices.Add(Vertex(10, 20));
    ExportOk(object);
    EXPECT_EQ(Records(), "RP,,PKT,P.9,,12;\n  P, G, 10,20,;\nX;\n");
    EXPECT_EQ(fx.exportedCount, 1);
}

// Text fields are read up to their terminating zero but never past their width, and what they hold is
// data: a '%' in them is written as it is.
TEST_F(RecordTest, FullWidthTextFieldsAreReadToTheirWidthAndPercentSignsAreData) {
    // The conversion's names have exactly the lengths of the filled fields, 16 characters for the
    // code and 33 for the names. One character more or less read from a field would leave the
    // object without its conversion or the attribute without its line.
    const std::string appType(16, 'T');
    Conv(appType.c_str(), kBaseRD, {AttrConv(std::string(33, 'N').c_str(), kAttrZN)},
         {RelConv(std::string(33, 'R'), kRelR)});
    CSwdeObject object;
    // `memset` over the full size leaves no terminating zero, so reading such a field as a plain C
    // string would run on into whatever follows it.
    std::memset(object.appCode, 'T', sizeof object.appCode);
    std::memset(object.ident, 'I', sizeof object.ident);
    std::memset(object.ident2, 'J', sizeof object.ident2);
    CSwdeAttr attr;
    std::memset(attr.name, 'N', sizeof attr.name);
    attr.valueKind = kValueText;
    std::memset(attr.text, '%', sizeof attr.text);
    // The text now begins with %s%n. Were it ever used as a format string, these would read and
    // write through arguments that do not exist.
    attr.text[1] = 's';
    attr.text[3] = 'n';
    object.attrs.Add(attr);
    CSwdeRel rel;
    std::memset(rel.name, 'R', sizeof rel.name);
    std::memset(rel.localId, 'L', sizeof rel.localId);
    object.rels.Add(rel);
    ExportOk(object);
    // The 256 characters of the full text field, with the same two letters put in as in the
    // attribute.
    std::string text(256, '%');
    text[1] = 's';
    text[3] = 'n';
    EXPECT_EQ(Records(), "RD,," + appType + "," + std::string(64, 'I') + "," + std::string(33, 'J') +
                             ",12;\n" + "  D, " + std::string(33, 'N') + ", D," + text + "\n" + "  WL, " +
                             std::string(33, 'R') + ", " + std::string(33, 'L') + ";\nX;\n");
}

// The value has to come from a dictionary, because an attribute's own text field holds no more
// than 256 characters.
TEST_F(RecordTest, ALineLongerThanTheLineBufferIsWrittenWhole) {
    std::string longValue(10000, 'v');
    // One different letter in a long run of equal ones, so that text shifted or written in the
    // wrong order around this place shows in the comparison. With equal letters only, just a
    // change of length would.
    longValue[8190] = 'W';
    Dict(4, {{"long", longValue.c_str()}});
    Conv("OBJ", kBaseRD, {AttrConv("A", kAttrZN, 4)});
    CSwdeObject object = Object("OBJ", "1");
    object.attrs.Add(TextAttr("A", "long"));
    ExportOk(object);
    EXPECT_EQ(Records(), "RD,,OBJ,1,,12;\n  D, A, D," + longValue + "\nX;\n");
}

// Vertices, attributes and relations must each survive both ways of copying, construction and
// assignment. The fixture depends on this as well, since `Export` takes its object by value.
TEST_F(RecordTest, ACopiedObjectExportsLikeItsOriginal) {
    Conv("PKT", kBaseRP, {AttrConv("G5NRO", kAttrZN)}, {RelConv("G5RKRG", kRelR)});
    CSwdeObject original = Object("PKT", "PL.1", "P.1");
    original.vertices.Add(Vertex(1.5, 2.5, 0, "", 3.5));
    original.attrs.Add(TextAttr("G5NRO", "7"));
    original.rels.Add(Rel("G5RKRG", "K.1", "", ""));
    CSwdeObject copied(original);
    CSwdeObject assigned;
    assigned = original;
    ExportOk(original);
    ExportOk(copied);
    ExportOk(assigned);
    const std::string record =
        "RP,,PKT,PL.1,P.1,12;\n  P, G, 1.5,2.5,3.5;\n  D, G5NRO, D,7\n  WL, G5RKRG, K.1;\nX;\n";
    EXPECT_EQ(Records(), record + record + record);
}

// A realistic run of several object types; the golden file is the whole SWDE file, byte for byte.
// Records that use what an earlier record of their conversion used are not merged again; a use that
// differs in any name is, even when the conversion was changed in place, and so is any use after the
// lists were changed by other means.
// Records that repeat names add nothing; a name renamed in the tables joins the lists in the next run of
// the exporter, which keeps what the runs before collected.
TEST_F(RecordTest, TheSectionListsFollowEveryUseOfARecord) {
    Conv("G5BUD", kBaseRP, {AttrConv("G5IDB", kAttrZN), AttrConv("G5FUZ", kAttrZN)},
         {RelConv("G5RDZE", kRelR)});
    // Builds a G5BUD point with the attributes named and, on request, its relation. The identifier
    // is the same each time; that does not matter, because the lists under test hold names, not
    // objects.
    auto object = [](const std::vector<const char*>& attrs, bool rel) {
        CSwdeObject o = Object("G5BUD", "B1");
        o.vertices.Add(Vertex(1, 2));
        for (const char* name : attrs)
            o.attrs.Add(TextAttr(name, "v"));
        if (rel)
            o.rels.Add(Rel("G5RDZE", "D1"));
        return o;
    };
    ExportOk(object({"G5IDB"}, false));
    // Equal to the record before, so it must add nothing: G5IDB appears once in the SP list and
    // once under its type.
    ExportOk(object({"G5IDB"}, false));
    ExportOk(object({"G5IDB", "G5FUZ"}, true));
    // The run is still open and works with the names compiled at its start. The next record
    // therefore has G5NRB but neither configured attribute: it is written without D lines and adds
    // no name, as the first lists show.
    exporter().objects[0].attrs[0].name = "G5NRB";
    ExportOk(object({"G5NRB"}, false));
    const std::string first = SpSt();
    EXPECT_EQ(first, "\nSP;\n  B, G5IDB, ZN,;\n  B, G5FUZ, ZN,;\n  W, G5RDZE;\nSX;\n"
                     "\nST;\nTD, G5BUD, RP;\n  TP, G5IDB;\n  TP, G5FUZ;\n  WR, G5RDZE;\nX;\nSX;\n");
    // A type whose records use no names still gets its ST record.
    Conv("G5PZG", kBaseRP);
    // Exported in a new run, whose configuration now has G5NRB. The name joins at the end of the
    // lists, and G5IDB stays although no conversion mentions it any more, since the lists go on
    // from the earlier run.
    ExportOk(object({"G5NRB"}, false));
    CSwdeObject point = Object("G5PZG", "P1");
    point.vertices.Add(Vertex(3, 4));
    ExportOk(point);
    EXPECT_EQ(SpSt(), "\nSP;\n  B, G5IDB, ZN,;\n  B, G5FUZ, ZN,;\n  B, G5NRB, ZN,;\n  W, G5RDZE;\nSX;\n"
                      "\nST;\nTD, G5BUD, RP;\n  TP, G5IDB;\n  TP, G5FUZ;\n  TP, G5NRB;\n  WR, G5RDZE;\nX;\n"
                      "TD, G5PZG, RP;\nX;\nSX;\n");
}

TEST_F(RecordTest, ARunOfSeveralObjectTypesMatchesTheGoldenFile) {
    // The temporaries behind these pointers live until the end of the call, so `Dict` has to
    // finish with the texts before it returns.
    Dict(1, {{Cp1250("grunty orne").c_str(), "R"}, {Cp1250("łąki").c_str(), Cp1250("Ł").c_str()}});
    Dict(2, {{"1", "1"}, {"2", "2"}});
    // The four types together cover a dictionary, text dates, a real date, rounded and null
    // numbers, local and global relations and a type E relation. A change to any of them alters
    // the golden file.
    Conv("G5KLU", kBaseRD,
         {AttrConv("G5OFU", kAttrZN, 1), AttrConv("G5OZK", kAttrZN), AttrConv("G5PEW", kAttrFL),
          AttrConv("G5DTW", kAttrDH)},
         {RelConv("G5RDZE", kRelR)});
    Conv("G5PZG", kBaseRP,
         {AttrConv("G5NRP", kAttrZN), AttrConv("G5STB", kAttrNO, 2), AttrConv("G5ZRD", kAttrNO),
          AttrConv("G5DTW", kAttrDH)},
         {RelConv("G5RKRG", kRelR)});
    Conv("G5ADR", kBaseRD,
         {AttrConv("G5TAR", kAttrNO), AttrConv("G5MSC", kAttrZN), AttrConv("G5ULC", kAttrZN),
          AttrConv("G5NRA", kAttrZN), AttrConv("G5DTW", kAttrDH), AttrConv("G5DTU", kAttrDH)});
    Conv("G5JEW", kBaseRD,
         {AttrConv("G5IDJ", kAttrZN), AttrConv("G5NAZ", kAttrZN), AttrConv("G5PEW", kAttrFL)},
         {RelConv("G5RKRG", kRelE)});

    CSwdeObject klu = Object("G5KLU", "141201_1.0001.123/4.R", "K.1");
    klu.attrs.Add(TextAttr("G5OFU", Cp1250("łąki")));
    klu.attrs.Add(TextAttr("G5OZK", "IIIa"));
    klu.attrs.Add(NumberAttr("G5PEW", 1234.56));
    klu.attrs.Add(TextAttr("G5DTW", "2014-05-12 10:20:30"));
    klu.rels.Add(Rel("G5RDZE", "DZE.1", "", ""));
    CSwdeObject pzg = Object("G5PZG", "141201_1.0001.PL.1", "G.1");
    pzg.headerFlag = true;
    pzg.vertices.Add(Vertex(5712345.67, 6543210.12));
    pzg.attrs.Add(TextAttr("G5NRP", "PL.1"));
    pzg.attrs.Add(TextAttr("G5STB", "1"));
    pzg.attrs.Add(NumberAttr("G5ZRD", 2));
    // The same attribute name arrives as a text in G5KLU and G5ADR and as a date here; both ways
    // must end in the same DH layout.
    pzg.attrs.Add(DateAttr("G5DTW", 2004, 3, 7, 14, 5, 9));
    pzg.rels.Add(Rel("G5RKRG", "", "PL.0001.2000", "KRG.1"));
    CSwdeObject adr = Object("G5ADR", "ADR.1");
    adr.attrs.Add(NumberAttr("G5TAR", 1));
    adr.attrs.Add(TextAttr("G5MSC", Cp1250("Świętochłowice")));
    adr.attrs.Add(TextAttr("G5ULC", Cp1250("Ślązaków")));
    adr.attrs.Add(TextAttr("G5NRA", "12a"));
    // A date with blanks around it and no time. For type DH it is trimmed and given midnight, so
    // it is written as 2014.05.12-00:00:00.
    adr.attrs.Add(TextAttr("G5DTW", " 2014-05-12 "));
    CSwdeObject jew = Object("G5JEW", "141201_1");
    jew.attrs.Add(TextAttr("G5IDJ", "141201_1"));
    jew.attrs.Add(TextAttr("G5NAZ", Cp1250("Kąty Wrocławskie")));
    // 1e30 and above stand for "no value", so this attribute is written with its name and an empty
    // value.
    jew.attrs.Add(NumberAttr("G5PEW", 1.0e30));
    // Configured with type E, so the golden file has no line for it although the object carries a
    // full global identifier.
    jew.rels.Add(Rel("G5RKRG", "", "X", "Y"));
    exporter().SetEol(SwdeEol::CrLf);
    for (const CSwdeObject& object : {klu, pzg, adr, jew})
        ExportOk(object);
    ASSERT_EQ(exporter().FileExpClose(true).GetCode(), 0);
    // The comparison is made on raw bytes; the conversion to UTF-8 serves only the printed
    // difference. Object texts come in as CP1250 and the file is ISO 8859-2, where letters such as
    // Ś have other codes (8C and A6), so a missed conversion shows here.
    std::string expected = ReadFile(DataPath("records/run.swd"));
    std::string actual = ReadFile(fx.OutPath());
    EXPECT_EQ(actual, expected) << Diff(SwdeIso88592ToUtf8(expected), SwdeIso88592ToUtf8(actual));
    EXPECT_EQ(fx.exportedCount, 4);
}

// ---------------------------------------------------------------------------------------------------------
// Attribute values: each value kind against the attribute types and methods.

struct AttrCase {
    // One attribute, how it is configured, and the line it must give. A method of 0 applies
    // nothing, 3 is the number of the test's dictionary, and 108 rounds a number to an integer
    // whatever its type.
    const char* what;
    CSwdeAttr attr;
    int type;
    int method;
    std::string line; // the "D" line without its line end
};

std::ostream& operator<<(std::ostream& out, const AttrCase& c) {
    return out << c.what;
}

// Fills both the text and the number, so that a writer which fell back to either of them for a
// kind it does not know would put "ignored" or 5 into the line. The expected value is empty.
CSwdeAttr Kind(int valueKind) {
    CSwdeAttr attr = TextAttr("A", "ignored");
    attr.valueKind = valueKind;
    attr.number = 5;
    return attr;
}

std::string Printf(const char* pattern, double value) {
    // `%.lf` writes a double without an exponent, up to 309 digits and a sign for the largest
    // ones, so the buffer takes any of them whole.
    char buf[512];
    std::snprintf(buf, sizeof buf, pattern, value);
    return buf;
}

const double kInf = std::numeric_limits<double>::infinity();

// For DN and DH a text is trimmed and, if more than four characters remain, gets separators by
// position, not by meaning. Dots replace the fifth and eighth characters, and in DH a dash
// replaces the eleventh: "2014-05-12 10:20:30" gives 2014.05.12-10:20:30. "2014-5-1" has its digit
// in the eighth place and becomes 2014.5-., then midnight is added. DN ends after ten characters.
std::vector<AttrCase> AttrCases() {
    // Limits for numbers: 9.99e29 is written, 1e30 and above are empty, and so are NaN and both
    // infinities, but -1e300 is a normal value. FL and ZN use 15 significant digits, so 0.1 + 0.2
    // comes out as 0.3. Rounding goes half to even: 12.5 gives 12, 13.5 gives 14 and 1234.5 gives
    // 1234.
    return {
        // Text values.
        {"text as it is", TextAttr("A", " a  b "), kAttrZN, 0, "  D, A, D, a  b "},
        {"text of a number type", TextAttr("A", "12.50"), kAttrFL, 0, "  D, A, D,12.50"},
        {"text with percent signs", TextAttr("A", "100% %s %d"), kAttrZN, 0, "  D, A, D,100% %s %d"},
        {"empty text", TextAttr("A", ""), kAttrZN, 0, "  D, A, D,"},
        {"text through its dictionary", TextAttr("A", "orne"), kAttrZN, 3, "  D, A, D,R"},
        {"dictionary before the date rule", TextAttr("A", "2014-05-12"), kAttrDN, 3, "  D, A, D,D1"},
        {"dictionary miss gives an empty value", TextAttr("A", "Orne"), kAttrZN, 3, "  D, A, D,"},
        {"method 108 leaves a text as it is", TextAttr("A", "12.7"), kAttrNO, 108, "  D, A, D,12.7"},
        {"method above 100 is no dictionary", TextAttr("A", "orne"), kAttrZN, 101, "  D, A, D,orne"},
        {"DN date", TextAttr("A", "2014-05-12"), kAttrDN, 0, "  D, A, D,2014.05.12"},
        {"DN date with time is cut", TextAttr("A", "2014-05-12 10:20"), kAttrDN, 0, "  D, A, D,2014.05.12"},
        {"DN date trimmed", TextAttr("A", " \t2014/05/12\t "), kAttrDN, 0, "  D, A, D,2014.05.12"},
        {"DN of 7 characters", TextAttr("A", "2014-05"), kAttrDN, 0, "  D, A, D,2014.05"},
        {"DN of 5 characters", TextAttr("A", "2014-"), kAttrDN, 0, "  D, A, D,2014."},
        {"DN of 4 characters only trimmed", TextAttr("A", " 2014 "), kAttrDN, 0, "  D, A, D,2014"},
        {"DH text date gets midnight", TextAttr("A", "2014-05-12"), kAttrDH, 0,
         "  D, A, D,2014.05.12-00:00:00"},
        {"DH text date and time", TextAttr("A", "2014-05-12 10:20:30"), kAttrDH, 0,
         "  D, A, D,2014.05.12-10:20:30"},
        {"DH of 8 characters", TextAttr("A", "2014-5-1"), kAttrDH, 0, "  D, A, D,2014.5-.-00:00:00"},
        {"DH of 7 characters", TextAttr("A", "2014-05"), kAttrDH, 0, "  D, A, D,2014.05"},
        {"HR text as it is", TextAttr("A", "2014-05-12"), kAttrHR, 0, "  D, A, D,2014-05-12"},
        // Numbers.
        {"ZN number", NumberAttr("A", 12.5), kAttrZN, 0, "  D, A, D,12.5"},
        {"FL number", NumberAttr("A", 5712345.67), kAttrFL, 0, "  D, A, D,5712345.67"},
        {"FL sum with 15 digits", NumberAttr("A", 0.1 + 0.2), kAttrFL, 0, "  D, A, D,0.3"},
        {"FL 15 digits", NumberAttr("A", 123456789012345.0), kAttrFL, 0, "  D, A, D,123456789012345"},
        {"FL 16 digits", NumberAttr("A", 1234567890123456.0), kAttrFL, 0, "  D, A, D,1.23456789012346e+15"},
        {"FL 1e15", NumberAttr("A", 1e15), kAttrFL, 0, "  D, A, D,1e+15"},
        {"FL 1e-4", NumberAttr("A", 0.0001), kAttrFL, 0, "  D, A, D,0.0001"},
        {"FL 1e-5", NumberAttr("A", 0.00001), kAttrFL, 0, "  D, A, D,1e-05"},
        {"FL smallest subnormal", NumberAttr("A", 4.9406564584124654e-324), kAttrFL, 0,
         "  D, A, D,4.94065645841247e-324"},
        {"FL negative", NumberAttr("A", -0.125), kAttrFL, 0, "  D, A, D,-0.125"},
        {"FL negative zero", NumberAttr("A", -0.0), kAttrFL, 0, "  D, A, D,-0"},
        {"FL below the null value", NumberAttr("A", 9.99e29), kAttrFL, 0, "  D, A, D,9.99e+29"},
        {"FL very negative", NumberAttr("A", -1e300), kAttrFL, 0, "  D, A, D,-1e+300"},
        {"FL null value", NumberAttr("A", 1e30), kAttrFL, 0, "  D, A, D,"},
        {"FL above the null value", NumberAttr("A", 5e30), kAttrFL, 0, "  D, A, D,"},
        {"FL infinity", NumberAttr("A", kInf), kAttrFL, 0, "  D, A, D,"},
        {"FL minus infinity", NumberAttr("A", -kInf), kAttrFL, 0, "  D, A, D,"},
        {"FL not a number", NumberAttr("A", std::nan("")), kAttrFL, 0, "  D, A, D,"},
        {"NO rounds half to even", NumberAttr("A", 12.5), kAttrNO, 0, "  D, A, D,12"},
        {"NO rounds", NumberAttr("A", 13.5), kAttrNO, 0, "  D, A, D,14"},
        {"NO negative rounds to negative zero", NumberAttr("A", -0.4), kAttrNO, 0, "  D, A, D,-0"},
        {"NO large", NumberAttr("A", 1e20), kAttrNO, 0, "  D, A, D,100000000000000000000"},
        {"NO very negative", NumberAttr("A", -1e300), kAttrNO, 0, "  D, A, D," + Printf("%.lf", -1e300)},
        {"NO just below the null value", NumberAttr("A", 9.99e29), kAttrNO, 0,
         "  D, A, D," + Printf("%.lf", 9.99e29)},
        {"NO null value", NumberAttr("A", 1e30), kAttrNO, 0, "  D, A, D,"},
        {"NO not a number", NumberAttr("A", -std::nan("")), kAttrNO, 0, "  D, A, D,"},
        {"method 108 on FL", NumberAttr("A", 12.7), kAttrFL, 108, "  D, A, D,13"},
        {"method 108 on ZN", NumberAttr("A", 1234.5), kAttrZN, 108, "  D, A, D,1234"},
        {"method 108 on DN", NumberAttr("A", 7.2), kAttrDN, 108, "  D, A, D,7"},
        {"method 108 null value", NumberAttr("A", 1e30), kAttrFL, 108, "  D, A, D,"},
        {"dictionary method on a number", NumberAttr("A", 2.5), kAttrFL, 3, "  D, A, D,2.5"},
        {"DN number", NumberAttr("A", 20140512), kAttrDN, 0, "  D, A, D,"},
        {"DH number", NumberAttr("A", 1), kAttrDH, 0, "  D, A, D,"},
        {"UL number", NumberAttr("A", 0.5), kAttrUL, 0, "  D, A, D,"},
        {"LN number", NumberAttr("A", 1), kAttrLN, 0, "  D, A, D,"},
        {"SL number", NumberAttr("A", 1), kAttrSL, 0, "  D, A, D,"},
        // Dates.
        {"ZN date is the date alone", DateAttr("A", 2004, 3, 7, 14, 5, 9), kAttrZN, 0,
         "  D, A, D,2004.03.07"},
        {"DH date and time", DateAttr("A", 2004, 3, 7, 14, 5, 9), kAttrDH, 0,
         "  D, A, D,2004.03.07-14:05:09"},
        {"DN date keeps its date", DateAttr("A", 2004, 3, 7, 14, 5, 9), kAttrDN, 0, "  D, A, D,2004.03.07"},
        {"FL date is empty", DateAttr("A", 2004, 3, 7, 14, 5, 9), kAttrFL, 0, "  D, A, D,"},
        {"ZN date of an early year", DateAttr("A", 5, 1, 2, 0, 0, 0), kAttrZN, 0, "  D, A, D,0005.01.02"},
        {"dictionary method on a date", DateAttr("A", 2004, 3, 7, 0, 0, 0), kAttrZN, 3,
         "  D, A, D,2004.03.07"},
        // Other kinds.
        {"kind 0", Kind(0), kAttrZN, 0, "  D, A, D,"},
        {"kind 2", Kind(2), kAttrFL, 0, "  D, A, D,"},
        {"kind 5", Kind(5), kAttrNO, 108, "  D, A, D,"},
    };
}

class AttrValueTest : public RecordTest, public ::testing::WithParamInterface<AttrCase> {};

TEST_P(AttrValueTest, WritesTheExpectedLine) {
    const AttrCase& c = GetParam();
    // Present in every case, also where the method does not refer to it, so a value changed by the
    // dictionary without being asked would be seen. The date entry shows that a translation comes
    // before the DN rule: the result is D1, not a date with dots.
    Dict(3, {{"orne", "R"}, {"2014-05-12", "D1"}});
    Conv("OBJ", kBaseRD, {AttrConv("A", c.type, c.method)});
    CSwdeObject object = Object("OBJ", "1");
    object.attrs.Add(c.attr);
    ExportOk(object);
    // Each case expects exactly one D line. A value that cannot be written leaves its line empty
    // but does not remove it.
    EXPECT_EQ(Records(), "RD,,OBJ,1,,12;\n" + c.line + "\nX;\n");
}

INSTANTIATE_TEST_SUITE_P(Cases, AttrValueTest, ::testing::ValuesIn(AttrCases()), CaseName<AttrCase>);

// Whatever number formatter sits below the record writer, its attribute values are what printf writes.
TEST_F(RecordTest, NumberValuesAreWhatPrintfWritesForRandomValues) {
    Conv("OBJ", kBaseRD, {AttrConv("F", kAttrFL), AttrConv("N", kAttrNO)});
    // A fixed seed gives the same values in every run, so a failure can be repeated.
    std::mt19937_64 random(20150307);
    std::string expected;
    for (int i = 0; i < 3000; ++i) {
        // Drawn before the branch, so each round uses up one value whichever way it goes.
        uint64_t bits = random();
        double value;
        if (i % 3 == 0) {
            // Every third value is a whole number of hundredths from 0 to 19999999999.99, the kind
            // of number that coordinates and areas are. Random bit patterns would hardly ever hit
            // such values.
            value = static_cast<double>(static_cast<int64_t>(bits % 2000000000000)) / 100.0;
        } else {
            // The bits are taken as a double through `memcpy`, which the language allows where a
            // pointer cast would not be. This reaches very small, very large and negative numbers
            // alike.
            std::memcpy(&value, &bits, sizeof value);
            // These are the values the writer leaves empty, while printf would print something for
            // them. Large negative numbers are not skipped, because they are written.
            if (!std::isfinite(value) || value >= 1e30)
                continue;
        }
        CSwdeObject object = Object("OBJ", "1");
        object.attrs.Add(NumberAttr("F", value));
        object.attrs.Add(NumberAttr("N", value));
        ExportOk(object);
        // The reference for both attributes is printf itself: 15 significant digits for FL and no
        // decimals for NO.
        expected += "RD,,OBJ,1,,12;\n  D, F, D," + Printf("%.15lg", value) + "\n  D, N, D," +
                    Printf("%.lf", value) + "\nX;\n";
    }
    // Compared as a plain condition, so a failure prints the first difference instead of both
    // complete texts. `Records` has closed the file by the time the message reads it.
    EXPECT_TRUE(Records() == expected) << "first difference:\n"
                                       << Diff(expected, ReadFile(exporter().GetTempPath().c_str()));
}

// ---------------------------------------------------------------------------------------------------------
// Warnings and failures

TEST_F(RecordTest, MissingAttributesAndRelationDefinitionsAreWarnedOncePerKey) {
    // The object lacks G5NRO and carries two relations the configuration does not know. The
    // configured G5RKRG, which the object also lacks, brings no warning: that check works from the
    // object's relations, the one for attributes from the configuration.
    Conv("PKT", kBaseRP, {AttrConv("G5NRO", kAttrZN), AttrConv("G5STB", kAttrNO)},
         {RelConv("G5RKRG", kRelR)});
    Conv("DZE", kBaseRD, {AttrConv("G5NRO", kAttrZN)});
    for (int i = 0; i < 3; ++i) {
        CSwdeObject point = Object("PKT", "P");
        point.attrs.Add(NumberAttr("G5STB", 1));
        point.rels.Add(Rel("G5RADR", "A.1", "", ""));
        // Names are compared with case, so this does not match G5RKRG. It is neither written nor
        // taken for the configured relation.
        point.rels.Add(Rel("g5rkrg", "K.1", "", ""));
        ExportOk(point);
    }
    CSwdeObject parcel = Object("DZE", "D");
    // The same missing names under another object code are warned again, because the code is part
    // of what makes a warning new.
    parcel.rels.Add(Rel("G5RADR", "A.1", "", ""));
    ExportOk(parcel);
    EXPECT_EQ(fx.exportedCount, 4);
    const std::string point = "RP,,PKT,P,,12;\n  D, G5STB, D,1\nX;\n";
    EXPECT_EQ(Records(), point + point + point + "RD,,DZE,D,,12;\nX;\n");
    // Five warnings for four records: three from the first PKT record, none from the two after it,
    // two from DZE. The attribute warnings of a record come before those of its relations.
    EXPECT_EQ(Report(), "\nBrak atrybutu 'G5NRO' na liście eksportowanych atrybutów. Kod obiektu 'PKT' !\n"
                        "\nBrak relacji 'G5RADR' na liście eksportowanych relacji. Kod obiektu 'PKT' !\n"
                        "\nBrak relacji 'g5rkrg' na liście eksportowanych relacji. Kod obiektu 'PKT' !\n"
                        "\nBrak atrybutu 'G5NRO' na liście eksportowanych atrybutów. Kod obiektu 'DZE' !\n"
                        "\nBrak relacji 'G5RADR' na liście eksportowanych relacji. Kod obiektu 'DZE' !\n");
}

// The register keeps 32 characters of a key, so a longer one never matches its copy: such a warning is
// printed for every record, and an attribute renamed for the next run warns of the new name.
TEST_F(RecordTest, MissingAttributesWithKeysTheRegisterCannotHoldAreWarnedEveryTime) {
    // 34 characters, two more than fit.
    const std::string longName = "G5" + std::string(32, 'X');
    Conv("DZE", kBaseRD, {AttrConv(longName.c_str(), kAttrZN), AttrConv("G5NRO", kAttrZN)});
    for (int i = 0; i < 2; ++i)
        ExportOk(Object("DZE", "D"));
    exporter().objects[0].attrs[1].name = "G5NRZ";
    Reopen();
    // The third record without either attribute. Together the long name is reported three times,
    // G5NRO once for the first two records, and G5NRZ once for this one.
    ExportOk(Object("DZE", "D"));
    const std::string warnLong =
        "\nBrak atrybutu '" + longName + "' na liście eksportowanych atrybutów. Kod obiektu 'DZE' !\n";
    EXPECT_EQ(Report(),
              warnLong + "\nBrak atrybutu 'G5NRO' na liście eksportowanych atrybutów. Kod obiektu 'DZE' !\n" +
                  warnLong + warnLong +
                  "\nBrak atrybutu 'G5NRZ' na liście eksportowanych atrybutów. Kod obiektu 'DZE' !\n");
}

// A conversion renamed for the next run so that two of its names are the same, in a change that also made
// one unwritable: once that one is mended, each of the twins takes the object's first attribute of the
// name, as a lookup from the front gives.
TEST_F(RecordTest, TwinNamesAfterARefusedRenameTakeTheFirstAttributeOfTheName) {
    Conv("DZE", kBaseRD,
         {AttrConv("G5AAA", kAttrZN), AttrConv("G5BBB", kAttrZN), AttrConv("G5CCC", kAttrZN)});
    CSwdeObject object = Object("DZE", "D");
    // Two attributes of the same name with different values, so the output tells which one each
    // twin took. A search that went on from the last hit would give "second" to the other twin.
    object.attrs.Add(TextAttr("G5AAA", "first"));
    object.attrs.Add(TextAttr("G5AAA", "second"));
    ExportOk(object);
    exporter().objects[0].attrs[1].name = "G5AAA";
    // A semicolon ends a line of the format, so a name holding one makes the whole conversion
    // unwritable, the renamed twin included.
    exporter().objects[0].attrs[2].name = "G5;CC";
    Reopen();
    EXPECT_NE(Export(object).GetCode(), 0);
    exporter().objects[0].attrs[2].name = "G5CCC";
    Reopen();
    ExportOk(object);
    const std::string before = "RD,,DZE,D,,12;\n  D, G5AAA, D,first\nX;\n";
    // The refused record between the two reopenings left nothing, so the text goes straight from
    // the first record to the one with both twin lines.
    EXPECT_EQ(Records(), before + "RD,,DZE,D,,12;\n  D, G5AAA, D,first\n  D, G5AAA, D,first\nX;\n");
}

// The run uses the configuration as it was when the export was opened: a name changed in the tables
// afterwards changes nothing until the export is opened again, and then a name that would break its line
// (an attribute's, or a relation's, written or of type E) refuses the records until it is mended.
TEST_F(RecordTest, TableEditsTakeEffectWhenTheExportIsOpenedAgain) {
    Conv("DZE", kBaseRD, {AttrConv("G5AAA", kAttrZN)}, {RelConv("G5RKRG", kRelR), RelConv("G5RPWD", kRelE)});
    CSwdeObject object = Object("DZE", "D");
    object.attrs.Add(TextAttr("G5AAA", "a"));
    object.rels.Add(Rel("G5RKRG", "K.1", "", ""));
    ExportOk(object);
    // The pointers lead into the exporter's own tables. They stay good through the loop because
    // nothing is added to or sorted in `objects` meanwhile.
    const struct {
        CString* name;
        const char* broken;
    } changes[] = {{&exporter().objects[0].attrs[0].name, "G5A A"},
                   {&exporter().objects[0].rels[0].name, "G5R;RG"},
                   {&exporter().objects[0].rels[1].name, "G5RP\nD"}};
    for (const auto& change : changes) {
        // A copy, so the name can be put back for the next round; each round then has one broken
        // name and no more.
        const CString was = *change.name;
        *change.name = change.broken;
        // The name is already broken in the tables, but the open run still uses the compiled one,
        // so this record must pass.
        ExportOk(object);
        Reopen();
        COrvError err = Export(object);
        EXPECT_EQ(err.GetCode(), 1) << change.broken;
        EXPECT_NE(err.GetMessage().std().find(std::string("niedozwolony kod '") + change.broken + "'"),
                  std::string::npos)
            << SwdeCp1250ToUtf8(err.GetMessage().std());
        *change.name = was;
        Reopen();
        ExportOk(object);
    }
    // One record before the loop and two accepted ones in each of its three rounds: 1 + 3 * 2 = 7.
    // The counter goes on over the reopenings, and the refused records do not count.
    EXPECT_EQ(fx.exportedCount, 7);
}

TEST_F(RecordTest, AnUntranslatableValueIsWarnedOnceAndWrittenEmptyEveryTime) {
    // The key is an upper case R and the object brings a lower case one. Dictionary values are
    // compared with case, so no entry fits.
    Dict(7, {{"R", "R"}});
    Conv("KLU", kBaseRD, {AttrConv("G5OFU", kAttrZN, 7)});
    for (int i = 0; i < 2; ++i) {
        CSwdeObject object = Object("KLU", "K");
        object.attrs.Add(TextAttr("G5OFU", "r"));
        ExportOk(object);
    }
    EXPECT_EQ(Records(), "RD,,KLU,K,,12;\n  D, G5OFU, D,\nX;\nRD,,KLU,K,,12;\n  D, G5OFU, D,\nX;\n");
    EXPECT_EQ(Report(), "\nW pliku swde.ini dla słownika 7 nie zdefiniowano wartości odpowiadającej\n"
                        "wartościom 'r' i '' z bazy ORVENTA!\n");
}

TEST_F(RecordTest, AnObjectWithoutConversionIsRejectedAndTheNextOneIsWritten) {
    Conv("PKT", kBaseRP);
    // The code differs from the configured PKT only in case, which is enough to find no
    // conversion.
    CSwdeObject unknown = Object("pkt", "X.1");
    unknown.vertices.Add(Vertex(1, 2));
    COrvError err = Export(unknown);
    EXPECT_EQ(err.GetCode(), 1003);
    EXPECT_EQ(SwdeCp1250ToUtf8(err.GetMessage().std()),
              "Brak informacji o kodzie w pliku 'swde.ini'! Obiekt został odrzucony. Kod SWDE: pkt");
    EXPECT_TRUE(err.GetDetail().IsEmpty());
    EXPECT_EQ(fx.exportedCount, 0);
    CSwdeObject known = Object("PKT", "P.1");
    ExportOk(known);
    EXPECT_EQ(Records(), "RP,,PKT,P.1,,12;\nX;\n");
    EXPECT_EQ(fx.exportedCount, 1);
    EXPECT_EQ(Report(), "") << "a rejection is returned to the host, not printed";
}

// A record that fails leaves no trace: the output holds only the complete records around it, the
// counter does not move and the exporter goes on with the next object.
struct FailureCase {
    // `object` is copied into each test before it is exported, so the cases stay as they were
    // built.
    const char* what;
    int code;
    const char* message;
    CSwdeObject object;
};

std::ostream& operator<<(std::ostream& out, const FailureCase& c) {
    return out << c.what;
}

std::vector<FailureCase> FailureCases() {
    CSwdeObject noDict = Object("DZE", "D.2");
    noDict.attrs.Add(TextAttr("G5IDD", "1"));
    // Method 9 is configured for this attribute in `Configure`, but no such dictionary exists.
    // G5IDD stands before it in the configuration, so the failure comes when a part of the record
    // has already been made.
    noDict.attrs.Add(TextAttr("G5OFU", "R"));
    noDict.rels.Add(Rel("G5RKRG", "K.1", "", ""));
    // An arc cannot begin at the last vertex of an area, which the geometry finds only after the header
    // has been written to the record.
    CSwdeObject badArea = Object("OBR", "O.2");
    badArea.vertices.Add(Vertex(0, 0, kVertexOuterContour, "1"));
    badArea.vertices.Add(Vertex(0, 10, 0, "2"));
    badArea.vertices.Add(Vertex(10, 10, kVertexArcStart, "3"));
    return {
        {"dictionary missing", 1023,
         "Brak definicji słownika dla atrybutu!\nKod obiektu: DZE, atrybut : G5OFU", noDict},
        {"area geometry fails", 1, "Ostatni punkt (3) nie może być początkiem łuku! X=10f, Y=10f", badArea},
    };
}

class FailedRecordTest : public RecordTest, public ::testing::WithParamInterface<FailureCase> {
protected:
    // No dictionary is added, which is what makes the DZE case fail. PKT is the type of the good
    // records around the failing one.
    void Configure() {
        Conv("DZE", kBaseRD, {AttrConv("G5IDD", kAttrZN), AttrConv("G5OFU", kAttrZN, 9)},
             {RelConv("G5RKRG", kRelR), RelConv("G5RPWD", kRelE)});
        Conv("OBR", kBaseRO, {AttrConv("G5NRO", kAttrZN)}, {RelConv("G5RJEW", kRelE)});
        Conv("PKT", kBaseRP, {AttrConv("G5NRP", kAttrZN)});
    }
    // The identifier is also the attribute's value, so each good record can be told apart in the
    // output.
    CSwdeObject Good(const char* ident) {
        CSwdeObject object = Object("PKT", ident);
        object.vertices.Add(Vertex(1, 2));
        object.attrs.Add(TextAttr("G5NRP", ident));
        return object;
    }
};

// A good record on each side of the failing one. The first must stay whole, and the second must
// not begin with anything the failed one left in the buffers.
TEST_P(FailedRecordTest, LeavesNoTraceInTheOutputAndTheCounter) {
    Configure();
    ExportOk(Good("P.1"));
    CSwdeObject failing = GetParam().object;
    COrvError err = Export(failing);
    EXPECT_EQ(err.GetCode(), GetParam().code);
    EXPECT_EQ(SwdeCp1250ToUtf8(err.GetMessage().std()), GetParam().message);
    EXPECT_EQ(fx.exportedCount, 1);
    ExportOk(Good("P.3"));
    EXPECT_EQ(fx.exportedCount, 2);
    EXPECT_EQ(Records(), "RP,,PKT,P.1,,12;\n  P, G, 1,2,;\n  D, G5NRP, D,P.1\nX;\n"
                         "RP,,PKT,P.3,,12;\n  P, G, 1,2,;\n  D, G5NRP, D,P.3\nX;\n");
}

TEST_P(FailedRecordTest, TheAssembledFileIsCompleteWhenTheLastRecordFailed) {
    Configure();
    ExportOk(Good("P.1"));
    CSwdeObject failing = GetParam().object;
    EXPECT_NE(Export(failing).GetCode(), 0);
    ASSERT_EQ(exporter().FileExpClose(true).GetCode(), 0);
    std::string file = ReadFile(fx.OutPath());
    EXPECT_EQ(file.find("SWDE.w.2.00.(C) GUGiK 2000;\n"), 0u);
    // The searched piece reaches from the start of the SO section to the closing line of the file,
    // so a leftover of the failed record between P.1 and the end of the section would break the
    // match.
    EXPECT_NE(file.find("\nSO;\n\nRP,,PKT,P.1,,12;\n  P, G, 1,2,;\n  D, G5NRP, D,P.1\nX;\n\nSX;\n\nSWDEXC,"),
              std::string::npos)
        << file;
}

TEST_P(FailedRecordTest, CollectsNothing) {
    Configure();
    ExportOk(Good("P.1"));
    CSwdeObject failing = GetParam().object;
    EXPECT_NE(Export(failing).GetCode(), 0);
    // G5IDD was translated before the DZE record failed, and still it is missing here, as are the
    // DZE and OBR types. Names reach the lists only from a complete record.
    EXPECT_EQ(SpSt(), "\nSP;\n  B, G5NRP, ZN,;\nSX;\n\nST;\nTD, PKT, RP;\n  TP, G5NRP;\nX;\nSX;\n");
}

INSTANTIATE_TEST_SUITE_P(Causes, FailedRecordTest, ::testing::ValuesIn(FailureCases()),
                         CaseName<FailureCase>);

// The temporary file is written in blocks: when one fails, the export is closed, and the exporter answers
// every later record with the write error instead of writing anywhere.
TEST_F(RecordTest, AWriteErrorOfTheRecordsClosesTheOutputAndCountsNothingMore) {
    Conv("PKT", kBaseRP, {AttrConv("G5NRP", kAttrZN)});
    CSwdeObject object = Object("PKT", "P.1");
    object.attrs.Add(TextAttr("G5NRP", "1"));
    // Accepted and counted, but still waiting in the block: nothing has failed at this point.
    ExportOk(object);
    // Makes the very next write fail. It is counted from the writes made so far, so the test does
    // not depend on how many the opening needed.
    exporter().FileIO().faults.writeAt = exporter().FileIO().writes + 1;
    COrvError err = exporter().FileExpClose(true);
    EXPECT_EQ(err.GetCode(), 1);
    EXPECT_EQ(SwdeCp1250ToUtf8(err.GetMessage().std()), "Błąd zapisu do pliku eksportu!");
    // `opened` is still true in the fixture, so no new run is started and the exporter itself has
    // to answer for its closed output.
    EXPECT_EQ(Export(object).GetCategory(), SwdeErrorCategory::Write) << "the write error closed the output";
    EXPECT_EQ(fx.exportedCount, 1);
    EXPECT_FALSE(FileExists(fx.OutPath()));
    // A write error is printed to the report as well as returned, unlike the rejection of an
    // object, which is only returned.
    EXPECT_EQ(Report(), "Błąd:\nBłąd zapisu do pliku eksportu!\n");
}

// ---------------------------------------------------------------------------------------------------------
// What a record hands to the collectors

TEST_F(RecordTest, ACompleteRecordHandsItsAttributesRelationsAndTypeERelationsToTheCollectors) {
    // The names are partly in lower case on purpose: records use them as they are, while the SP
    // and ST sections list them in upper case, so wg1 appears as WG1 and dze as DZE.
    Conv("dze", kBaseRD,
         {AttrConv("G5IDD", kAttrZN), AttrConv("G5PEW", kAttrFL), AttrConv("G5MISS", kAttrNO)},
         {RelConv("wg1", kRelR), RelConv("rel2", kRelE), RelConv("wg3", kRelS)});
    CSwdeObject object = Object("dze", "D.1");
    // Placed before G5IDD, though configured after it. The sections list G5IDD first, so what
    // counts is the order of the lines in the record, not that of the object.
    object.attrs.Add(NumberAttr("G5PEW", 12));
    object.attrs.Add(TextAttr("G5IDD", "1"));
    object.rels.Add(Rel("wg1", "L.1", "", ""));
    // Type E relations have no line in the record but are still collected, after those that were
    // written: REL2 comes after both entries of WG1.
    object.rels.Add(Rel("rel2", "L.2", "", ""));
    // Without a definition it is not collected. G5MISS, configured but missing in the object, is
    // left out of the lists in the same way.
    object.rels.Add(Rel("unknown", "L.3", "", ""));
    // A second use of wg1. The ST record shows it twice, the SP section names it once.
    object.rels.Add(Rel("wg1", "L.4", "", ""));
    ExportOk(object);
    // The type's first record lists what the record collected, in its order and with repetitions.
    EXPECT_EQ(SpSt(),
              "\nSP;\n  B, G5IDD, ZN,;\n  B, G5PEW, FL,,;\n  W, WG1;\n  W, REL2;\nSX;\n"
              "\nST;\nTD, DZE, RD;\n  TP, G5IDD;\n  TP, G5PEW;\n  WR, WG1;\n  WR, WG1;\n  WR, REL2;\nX;\n"
              "SX;\n");
}

// ---------------------------------------------------------------------------------------------------------
// Line and area records

TEST_F(RecordTest, LineRecordCarriesItsGeometryBetweenHeaderAndAttributes) {
    // A line is opened by GL and closed by GX, with one P line per vertex in the object's order.
    // The vertices need no contour mark.
    Conv("LIN", kBaseRL, {AttrConv("G5NAZ", kAttrZN)});
    CSwdeObject object = Object("LIN", "L.1");
    object.vertices.Add(Vertex(5712345.5, 6543210.25));
    object.vertices.Add(Vertex(5712350, 6543215));
    object.vertices.Add(Vertex(5712360.125, 6543220));
    object.attrs.Add(TextAttr("G5NAZ", "row"));
    ExportOk(object);
    EXPECT_EQ(Records(), "RL,,LIN,L.1,,12;\n"
                         "  GL;\n"
                         "  P, G,5712345.5,6543210.25,;\n"
                         "  P, G,5712350,6543215,;\n"
                         "  P, G,5712360.125,6543220,;\n"
                         "  GX;\n"
                         "  D, G5NAZ, D,row\n"
                         "X;\n");
}

TEST_F(RecordTest, AreaRecordCarriesItsContoursBetweenHeaderAndAttributes) {
    Conv("OBR", kBaseRO, {AttrConv("G5NRO", kAttrZN)});
    CSwdeObject object = Object("OBR", "O.1");
    // The contour is closed by its last vertex, which repeats identifier "1" and the coordinates
    // 0,0. That vertex is not written, PZ stands for it: six vertices give five P lines.
    object.vertices.Add(Vertex(0, 0, kVertexOuterContour, "1"));
    // The arc runs through this vertex and the next two, (0,10), (5,15) and (10,10). All three lie
    // 5 away from (5,10), which gives the 5 in the OAM lines. The arc has one such line after its
    // first point and one after its middle point.
    object.vertices.Add(Vertex(0, 10, kVertexArcStart, "2"));
    object.vertices.Add(Vertex(5, 15, 0, "3"));
    object.vertices.Add(Vertex(10, 10, 0, "4"));
    object.vertices.Add(Vertex(10, 0, 0, "5"));
    object.vertices.Add(Vertex(0, 0, 0, "1"));
    object.attrs.Add(TextAttr("G5NRO", "0001"));
    ExportOk(object);
    EXPECT_EQ(Records(), "RO,,OBR,O.1,,12;\n"
                         "  GL;\n  K,+;\n"
                         "  P, G,0,0,;\n  P, G,0,10,;\n  OAM, -5;\n  P, G,5,15,;\n  OAM, -5;\n"
                         "  P, G,10,10,;\n  P, G,10,0,;\n"
                         "  PZ;\n  GX;\n"
                         "  D, G5NRO, D,0001\n"
                         "X;\n");
}

} // namespace

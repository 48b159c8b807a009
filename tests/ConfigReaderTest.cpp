// The configuration grammar: every error with its message and line, the fields of every key, the
// worked examples of the format's documentation, and the sort and attribute-table merge at the end.
#include "ConfigFixture.h"

#include "swde20/SwdeMessages.h"
#include "swde20/legacy.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace swdetest;

namespace {

// A configuration of one section: a comment and a blank line first, so its first key is line 4.
std::string OneSection(const std::string& section, const std::string& lines) {
    return "; configuration under test\n\n[" + section + "]\n" + lines + "\n";
}

// One malformed section and the error it must give. The line stands twice, inside the message and
// in detailLine, because the two can differ: an object without an application type is noticed at
// its section's end, but the detail points back at its C key.
struct ErrorCase {
    const char* section;
    const char* lines;
    const char* message; // UTF-8
    int detailLine;      // the line the detail points at
    // GoogleTest finds this overload through the argument's type and prints the section and keys
    // in its parameter listing instead of the struct's raw bytes.
    friend void PrintTo(const ErrorCase& c, std::ostream* os) {
        *os << Label(std::string(c.section) + ": " + c.lines);
    }
};

class ConfigGrammarError : public testing::TestWithParam<ErrorCase> {};

// Reads each row from a directory set of its own, so no row sees the tables of another. Message,
// detail line and empty tables are checked together, since a failing key must leave no half-read
// object or dictionary behind.
TEST_P(ConfigGrammarError, EndsTheReadingWithItsMessageAndLine) {
    const ErrorCase& c = GetParam();
    ConfigDirs dirs;
    dirs.Main(OneSection(c.section, c.lines));
    CFileSWDE20IniRead cfg;
    COrvError err = dirs.Read(cfg);
    EXPECT_EQ(err.GetCode(), 1);
    EXPECT_FALSE(err.IsWarning());
    // The reader's messages are Windows-1250 bytes while the table is UTF-8, so the expected text
    // is converted before the comparison.
    EXPECT_EQ(err.GetMessage().std(), Cp1250(c.message)) << c.lines;
    EXPECT_EQ(err.GetDetail().std(), dirs.MainPath() + ":" + std::to_string(c.detailLine));
    // Any non-zero value will do, which keeps the test independent of the actual number.
    EXPECT_NE(err.GetLine(), 0);
    EXPECT_TRUE(cfg.objects.IsEmpty());
    EXPECT_TRUE(cfg.dicts.IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Messages, ConfigGrammarError,
    testing::Values(
        ErrorCase{"OBJECT", "C=DZ,Parcel,G5DZE,x,RO,1",
                  "Błąd konwersji pola 'Numer tablicy', linia pliku .INI 4 !", 4},
        ErrorCase{"OBJECT", "C=DZ,Parcel,G5DZE,99999999999,RO,1",
                  "Błąd konwersji pola 'Numer tablicy', linia pliku .INI 4 !", 4},
        ErrorCase{"OBJECT", "C=DZ,Parcel,G5DZE,1,XX,1",
                  "Nieznany typ bazowy rekordu XX, linia pliku .INI 4 !", 4},
        ErrorCase{"OBJECT", "C=DZ,Parcel,G5DZE,1,ro,1",
                  "Nieznany typ bazowy rekordu ro, linia pliku .INI 4 !", 4},
        ErrorCase{"OBJECT", "C=DZ,Parcel,G5DZE,1,,1", "Nieznany typ bazowy rekordu , linia pliku .INI 4 !",
                  4},
        ErrorCase{"OBJECT", "C=DZ,Parcel,G5DZE,1,RO,x",
                  "Błąd konwersji pola 'Przynależność', linia pliku .INI 4 !", 4},
        ErrorCase{"OBJECT", "C=DZ,Parcel,G5DZE,1,RO,",
                  "Błąd konwersji pola 'Przynależność', linia pliku .INI 4 !", 4},
        ErrorCase{"OBJECT", "C=DZ,Parcel",
                  "Plik .INI: obiekt przed linią 4 zawiera puste pole typu aplikacyjnego!", 4},
        ErrorCase{"OBJECT", "C=", "Plik .INI: obiekt przed linią 4 zawiera puste pole typu aplikacyjnego!",
                  4},
        ErrorCase{"OBJECT", "C=DZ,Parcel\nA=G5IDD,ZN\nX=not a key word",
                  "Plik .INI: obiekt przed linią 6 zawiera puste pole typu aplikacyjnego!", 4},
        ErrorCase{"OBJECT", "A=G5IDD,XX", "Nieznany typ atrybutu XX, linia pliku .INI 4 !", 4},
        ErrorCase{"OBJECT", "A=G5IDD,,3", "Nieznany typ atrybutu , linia pliku .INI 4 !", 4},
        ErrorCase{"OBJECT", "A=G5IDD,ZN,abc",
                  "Błąd konwersji pola 'Metoda tworzenia atrybutu', linia pliku .INI 4 !", 4},
        ErrorCase{"OBJECT", "A=G5IDD,ZN,0",
                  "Wartość pola 'Metoda tworzenia atrybutu' poza dopuszczalnym zakresem! Linia pliku .INI 4",
                  4},
        ErrorCase{"OBJECT", "A=G5IDD,ZN,31",
                  "Wartość pola 'Metoda tworzenia atrybutu' poza dopuszczalnym zakresem! Linia pliku .INI 4",
                  4},
        ErrorCase{"OBJECT", "A=G5IDD,ZN,100",
                  "Wartość pola 'Metoda tworzenia atrybutu' poza dopuszczalnym zakresem! Linia pliku .INI 4",
                  4},
        ErrorCase{"OBJECT", "A=G5IDD,ZN,121",
                  "Wartość pola 'Metoda tworzenia atrybutu' poza dopuszczalnym zakresem! Linia pliku .INI 4",
                  4},
        ErrorCase{"OBJECT", "A=G5IDD,ZN,-5",
                  "Wartość pola 'Metoda tworzenia atrybutu' poza dopuszczalnym zakresem! Linia pliku .INI 4",
                  4},
        ErrorCase{"OBJECT", "R=G5RJDG,X",
                  "Nieznany typ relacji: 'X' w pliku 'swde.ini'. Dopuszczalne wartości 'E', 'R', 'S'. Numer "
                  "linii: 4",
                  4},
        ErrorCase{"object", "A=G5IDD,xx", "Nieznany typ atrybutu xx, linia pliku .INI 4 !", 4},
        ErrorCase{"GROUP", "C=x", "Błąd konwersji pola 'Numer tablicy', linia pliku .INI 4 !", 4},
        ErrorCase{"GROUP", "C=", "Błąd konwersji pola 'Numer tablicy', linia pliku .INI 4 !", 4},
        ErrorCase{"GROUP", "C=1\nA=G5NRO,XX", "Nieznany typ atrybutu XX, linia pliku .INI 5 !", 5},
        ErrorCase{"GROUP", "C=1\nA=G5NRO,ZN,200",
                  "Wartość pola 'Metoda tworzenia atrybutu' poza dopuszczalnym zakresem! Linia pliku .INI 5",
                  5},
        ErrorCase{"DICTIONARY", "NUMBER=,,,0", "Po znaku '=' brak wartości, linia pliku .INI 4 !", 4},
        ErrorCase{"DICTIONARY", "NUMBER=", "Po znaku '=' brak wartości, linia pliku .INI 4 !", 4},
        ErrorCase{"DICTIONARY", "NUMBER=5,,,x", "Błąd konwersji pola 'Numer metody', linia pliku .INI 4 !",
                  4}));

// The error is in the last key of the second object, whose C key and first attribute were valid.
// That object must still be missing from the result, because a definition joins the table as a
// whole, while the dictionary, group and object finished earlier stay.
TEST(ConfigReader, AnErrorKeepsWhatCameBeforeAndAppendsNothingForItsKey) {
    ConfigDirs dirs;
    dirs.Main("[DICTIONARY]\nNUMBER=1\nV=1,A\n[OBJECT]\nC=DZ,P,G5DZE\n[GROUP]\nC=2\n"
              "[OBJECT]\nC=B,P,G5BUD\nA=G5IDB,ZN\nA=G5X,QQ\n");
    CFileSWDE20IniRead cfg;
    COrvError err = dirs.Read(cfg);
    ASSERT_EQ(err.GetCode(), 1);
    // The GROUP line is still listed: the merge that uses up the attribute tables does not run
    // after a grammar error, so DZ is as it was read.
    EXPECT_EQ(Describe(cfg), "NUMBER 1 method 0\n V A|0||0||0|\nGROUP |||2|0|0||||\n"
                             "OBJECT DZ|P|G5DZE|-1|0|0||||\n");
}

// Reads the given keys as one [OBJECT] section and returns its description for the callers to
// compare. Tables 1 and 2 are added empty, so a row such as "C=DZ,Parcel,G5DZE,2" finds its table
// and gains no attribute from it.
std::string ReadOneObject(const std::string& lines) {
    ConfigDirs dirs;
    // The tables the definitions name exist, so the tables' merge stays quiet.
    dirs.Main(OneSection("OBJECT", lines) + "[GROUP]\nC=1\n[GROUP]\nC=2\n");
    CFileSWDE20IniRead cfg;
    COrvError err = dirs.Read(cfg);
    // EXPECT and not ASSERT, because a fatal assertion can stand only in a function returning
    // void.
    EXPECT_EQ(err.GetCode(), 0) << err.GetMessage().std();
    // A wrong count is returned as text, so the caller's comparison fails with a readable value
    // and objects[0] is not read from an empty table.
    if (cfg.objects.GetSize() != 1)
        return "objects: " + std::to_string(cfg.objects.GetSize());
    return Describe(cfg.objects[0]);
}

// Keys of an object section and the description expected for them. Both field suites use it: one
// gives whole sections, the other only the lines that follow a fixed C key.
struct FieldCase {
    const char* lines;
    const char* expected;
    friend void PrintTo(const FieldCase& c, std::ostream* os) { *os << Label(c.lines); }
};

class ObjectFields : public testing::TestWithParam<FieldCase> {};

// The whole description is compared, so a value that lands in a neighbouring field fails the row
// as well.
TEST_P(ObjectFields, ReadAsTheGrammarSays) {
    EXPECT_EQ(ReadOneObject(GetParam().lines), GetParam().expected) << GetParam().lines;
}

// The output order is host code, name, application type, table, base type, the sixth field and
// four parameters. Codes are cut to 8 characters, names and types to 32; a number is read up to
// its first other character, so 2x gives 2. Fields seven and eight are skipped, which makes p1 the
// first parameter. A second C key overwrites just the fields it has: "C=XY,Other" keeps G5DZE and
// table 1, whereas a table field present but empty goes back to -1. Attributes may precede C, and
// unknown keys are passed over.
INSTANTIATE_TEST_SUITE_P(
    Definitions, ObjectFields,
    testing::Values(
        FieldCase{"C=DZ,Parcel,G5DZE", "DZ|Parcel|G5DZE|-1|0|0||||"},
        FieldCase{"C=DZ,Parcel,G5DZE,,RO,1", "DZ|Parcel|G5DZE|-1|4|1||||"},
        FieldCase{"C = DZ , Parcel , G5DZE , 2 , RL , -3", "DZ|Parcel|G5DZE|2|3|-3||||"},
        FieldCase{"C=DZ,Parcel,G5DZE,2x,RP,7 trailing", "DZ|Parcel|G5DZE|2|2|7||||"},
        FieldCase{"C=DZ,Parcel,G5DZE,2,RD,1,x", "DZ|Parcel|G5DZE|2|1|1||||"},
        FieldCase{"C=DZ,Parcel,G5DZE,2,RO,1,x,y,p1", "DZ|Parcel|G5DZE|2|4|1|p1|||"},
        FieldCase{"C=DZ,Parcel,G5DZE,2,RO,1,x,y,p1,p2,p3,p4,p5", "DZ|Parcel|G5DZE|2|4|1|p1|p2|p3|p4"},
        FieldCase{"C=ABCDEFGHIJ,123456789012345678901234567890123456,G5DZE_LONGER_THAN_THIRTY_TWO_CHARS",
                  "ABCDEFGH|12345678901234567890123456789012|G5DZE_LONGER_THAN_THIRTY_TWO_CHA|-1|0|0||||"},
        FieldCase{"C=DZ,Parcel,G5DZE,1,RO,1,,,a,b\nC=XY,Other", "XY|Other|G5DZE|1|4|1|a|b||"},
        FieldCase{"C=DZ,Parcel,G5DZE,1\nC=DZ,Parcel,G5DZE,", "DZ|Parcel|G5DZE|-1|0|0||||"},
        FieldCase{"A=G5X,ZN\nC=DZ,P,G5DZE\nA=G5Y,FL",
                  "DZ|P|G5DZE|-1|0|0||||\n A G5X|15|0|||||\n A G5Y|16|0|||||"},
        FieldCase{"C=DZ,P,G5DZE\nUNKNOWN=1\nc=XY", "XY|P|G5DZE|-1|0|0||||"}));

class AttrAndRelFields : public testing::TestWithParam<FieldCase> {};

// Checks attribute and relation lines alone, with the object's own line cut off.
TEST_P(AttrAndRelFields, ReadAsTheGrammarSays) {
    // The C key comes first because a section without one adds no object, and there would be
    // nothing to describe.
    std::string object = ReadOneObject(std::string("C=DZ,P,G5DZE\n") + GetParam().lines);
    // Without a line break find gives npos, and npos + 1 wraps to 0, so the whole text is compared
    // and shown in the failure.
    EXPECT_EQ(object.substr(object.find('\n') + 1), GetParam().expected) << GetParam().lines;
}

// An attribute prints its name, type, method and five parameters, so the sixth, f, is dropped; a
// relation keeps two, so z is dropped. A type left out altogether gives 0, unlike the empty type
// before a method in "A=G5IDD,,3", which is an error. An empty or missing method is 0 and skips
// the range check that refuses a written 0. Relations E and S are stored as 49 and 51, no type as
// 0.
INSTANTIATE_TEST_SUITE_P(
    Keys, AttrAndRelFields,
    testing::Values(
        FieldCase{"A=G5IDD", " A G5IDD|0|0|||||"}, FieldCase{"A=G5IDD,ZN", " A G5IDD|15|0|||||"},
        FieldCase{"A=G5IDD,SL,", " A G5IDD|23|0|||||"}, FieldCase{"A=G5IDD,DH,30", " A G5IDD|22|30|||||"},
        FieldCase{"A=G5IDD,NO,1", " A G5IDD|17|1|||||"}, FieldCase{"A=G5IDD,UL,101", " A G5IDD|18|101|||||"},
        FieldCase{"A=G5IDD,LN,120", " A G5IDD|19|120|||||"},
        FieldCase{"A=G5IDD,ZN,105,a,b,c,d,e,f", " A G5IDD|15|105|a|b|c|d|e"},
        FieldCase{"a=G5IDD,HR,,,x", " A G5IDD|21|0||x|||"}, FieldCase{"A=", " A |0|0|||||"},
        FieldCase{"R=G5RJDG", " R G5RJDG|0||"}, FieldCase{"R=G5RJDG,,x", " R G5RJDG|0|x|"},
        FieldCase{"R=G5RJDG,E,x,y,z", " R G5RJDG|49|x|y"}, FieldCase{"R=G5RJDG,S", " R G5RJDG|51||"},
        FieldCase{"R=G5RJDG,A", " R G5RJDG|63||"}, FieldCase{"r=", " R |0||"}));

// The object names table 1, so the table's G5NRO is added behind its own G5IDD and G5OZU. The run
// of empty fields after RO,1 leaves the four parameters empty and is no error.
TEST(ConfigReader, ObjectAndGroupWorkedExample) {
    ConfigDirs dirs;
    dirs.Main("[GROUP]\nC=1\nA=G5NRO,ZN,,\n"
              "[OBJECT]\nC=DZ,Parcel,G5DZE,1,RO,1,,,,,,\nA=G5IDD,ZN,105,a,b\nA=G5OZU,ZN,3\nR=G5RJDG,R,x,y\n");
    CFileSWDE20IniRead cfg;
    ASSERT_EQ(dirs.Read(cfg).GetCode(), 0);
    // There is no GROUP line, since a successful read merges the tables into the objects and then
    // empties the list.
    EXPECT_EQ(Describe(cfg), "OBJECT DZ|Parcel|G5DZE|1|4|1||||\n"
                             " A G5IDD|15|105|a|b|||\n"
                             " A G5OZU|15|3|||||\n"
                             " A G5NRO|15|0|||||\n"
                             " R G5RJDG|50|x|y\n");
}

// One section of each remaining kind. The text passes through Cp1250 both as input and as
// expectation, because the Polish letters must reach the reader as the single bytes of that code
// page.
TEST(ConfigReader, DictionaryCoordinateAndSnWorkedExample) {
    ConfigDirs dirs;
    dirs.Main(Cp1250("[DICTIONARY]\nNUMBER=5,,,0\nV=1,R,,grunty orne,,,,\n"
                     "[COORDINATE SYSTEM]\nV=2000/18,układ 2000 strefa 6,2000\n"
                     "[SN SECTION]\nVALUE1=ZD,1\n"));
    CFileSWDE20IniRead cfg;
    ASSERT_EQ(dirs.Read(cfg).GetCode(), 0);
    // The numeric fields that are present but empty in the V line read as 32767; fields missing
    // from the end of a line read as 0 instead. The description lists SN items and coordinate
    // systems before dictionaries, whatever their order in the file.
    EXPECT_EQ(Describe(cfg), Cp1250("SN ZD|1\nCS 2000/18|układ 2000 strefa 6|2000\n"
                                    "NUMBER 5 method 0\n V R|32767|grunty orne|32767||32767|\n"));
}

// A V key before the first NUMBER belongs to no dictionary and is dropped. Quotes keep a comma
// inside a field, so "a,b" is one value, and 7x reads as 7. A NUMBER that is no number gives
// dictionary 0 without an error, and an empty V still adds an entry. The second NUMBER=5 starts a
// dictionary of its own and is not joined to the first.
TEST(ConfigReader, DictionariesAndTheirEntries) {
    ConfigDirs dirs;
    dirs.Main("[DICTIONARY]\nV=orphan,X\nNUMBER=abc\nV=1,R\nV=1,\"a,b\",7x,\"c,d\",,e, -3 ,f,g\n"
              "NUMBER=5,x,y,102\nV=\nV=,,,,,,\n"
              "[Dictionary]\nNUMBER=5\nnumber=-2,,,\n");
    CFileSWDE20IniRead cfg;
    ASSERT_EQ(dirs.Read(cfg).GetCode(), 0);
    EXPECT_EQ(Describe(cfg), "NUMBER 0 method 0\n V R|0||0||0|\n V a,b|7|c,d|32767|e|-3|f\n"
                             "NUMBER 5 method 102\n V |0||0||0|\n V |32767||32767||32767|\n"
                             "NUMBER 5 method 0\nNUMBER -2 method 0\n");
}

// An SN key needs only to begin with VALUE in either case: Value2 and VALUES count, VAL is too
// short and is skipped. Empty values still add an entry in both sections, so the number of entries
// follows the number of recognised keys.
TEST(ConfigReader, CoordinateSystemsAndSnItems) {
    ConfigDirs dirs;
    dirs.Main("[COORDINATE SYSTEM]\nV=1965/1,strefa 1\nV=\nX=skipped\nv=,,named\n"
              "[SN SECTION]\nVALUE=TR,1\nValue2=ZD\nVALUES=OP,cel\nVAL=skipped\nVALUE3=,x\nVALUE4=\n");
    CFileSWDE20IniRead cfg;
    ASSERT_EQ(dirs.Read(cfg).GetCode(), 0);
    EXPECT_EQ(Describe(cfg), "SN TR|1\nSN ZD|\nSN OP|cel\nSN |x\nSN |\n"
                             "CS 1965/1|strefa 1|\nCS ||\nCS ||named\n");
}

// Attributes and relations alone make no object and raise no error, unlike an empty C key, which
// fails for want of an application type. The C key under [UNKNOWN] is ignored and does not
// complete the section before it.
TEST(ConfigReader, AnObjectSectionWithoutDefinitionAddsNoObject) {
    ConfigDirs dirs;
    dirs.Main("[OBJECT]\nA=G5X,ZN\nR=G5R,E\n[UNKNOWN]\nC=DZ,P,G5DZE\n");
    CFileSWDE20IniRead cfg;
    ASSERT_EQ(dirs.Read(cfg).GetCode(), 0);
    EXPECT_TRUE(cfg.objects.IsEmpty());
}

// The file gives DZ2, B, DZ1, A. The type decides first, which puts G5ADR ahead of G5BUD and
// G5DZE; the two G5DZE definitions are then ordered by host code, DZ1 before DZ2.
TEST(ConfigReader, ObjectsAreSortedByApplicationTypeThenHostCode) {
    ConfigDirs dirs;
    dirs.Main(
        "[OBJECT]\nC=DZ2,P,G5DZE\n[OBJECT]\nC=B,P,G5BUD\n[OBJECT]\nC=DZ1,P,G5DZE\n[OBJECT]\nC=A,P,G5ADR\n");
    CFileSWDE20IniRead cfg;
    ASSERT_EQ(dirs.Read(cfg).GetCode(), 0);
    std::vector<std::string> order;
    for (const CSwgCodeConv& object : cfg.objects)
        order.push_back(std::string(SwdeField(object.appType)) + "/" +
                        std::string(SwdeField(object.hostCode)));
    EXPECT_EQ(order, (std::vector<std::string>{"G5ADR/A", "G5BUD/B", "G5DZE/DZ1", "G5DZE/DZ2"}));
}

// Table 3 is defined twice and the first definition wins, so G5SECOND does not appear. Within a
// group an attribute before the C key is lost, as G5ORPHAN is, though an object would keep it. The
// table's g5own matches the object's G5OWN regardless of case, and the object's own entry stays
// with its type and place.
TEST(ConfigReader, AttributeTableMergeKeepsTheObjectsOwnPositionAndNoDuplicates) {
    ConfigDirs dirs;
    dirs.Main("[GROUP]\nA=G5ORPHAN,ZN\nC=3,x\nA=G5A,ZN\nA=g5own,FL,101\nA=G5B,NO\nA=G5A,DN\n"
              "[GROUP]\nC=3\nA=G5SECOND,ZN\n"
              "[OBJECT]\nC=DZ,P,G5DZE,3\nA=G5OWN,ZN\nA=G5LAST,ZN\n"
              "[OBJECT]\nC=BU,P,G5BUD\nA=G5ONLY,ZN\n");
    CFileSWDE20IniRead cfg;
    ASSERT_EQ(dirs.Read(cfg).GetCode(), 0);
    // G5A keeps the type of its first entry, 15 for ZN, and not that of the later DN. The table's
    // attributes follow G5LAST in table order, and BU, which names no table, gets none.
    EXPECT_EQ(Describe(cfg), "OBJECT BU|P|G5BUD|-1|0|0||||\n A G5ONLY|15|0|||||\n"
                             "OBJECT DZ|P|G5DZE|3|0|0||||\n A G5OWN|15|0|||||\n A G5LAST|15|0|||||\n"
                             " A G5A|15|0|||||\n A G5B|17|0|||||\n");
    EXPECT_TRUE(cfg.groups.IsEmpty());
}

TEST(ConfigReader, AnObjectNamingAMissingTableFailsAfterTheSortNamingItsFile) {
    ConfigDirs dirs;
    dirs.Main("[GROUP]\nC=1\n[OBJECT]\nC=ZZ,P,G5ZZZ,1\n[OBJECT]\n\nC=DZ,P,G5DZE,7\n");
    CFileSWDE20IniRead cfg;
    COrvError err = dirs.Read(cfg);
    ASSERT_EQ(err.GetCode(), 1);
    EXPECT_EQ(err.GetMessage().std(),
              "W pliku " + dirs.MainPath() + " brak definicji tablicy nr 7 (kod DZ)!");
    EXPECT_EQ(err.GetDetail().std(), dirs.MainPath() + ":7");
    // Both objects stay after the failure and are already in order, G5DZE ahead of G5ZZZ, which
    // shows that the sort comes before the merge. The group list is emptied only by a merge that
    // succeeds.
    ASSERT_EQ(cfg.objects.GetSize(), 2);
    EXPECT_EQ(std::string(SwdeField(cfg.objects[0].appType)), "G5DZE");
    EXPECT_EQ(cfg.groups.GetSize(), 1);
}

// ST declares one base type per object type, and types are compared ignoring case.
struct BaseTypeCase {
    const char* objects;
    // False means that the read must end with code 1.
    bool accepted;
};
void PrintTo(const BaseTypeCase& c, std::ostream* os) {
    *os << PrintableBytes(c.objects) << (c.accepted ? " accepted" : " refused");
}

class ConfigBaseTypes : public testing::TestWithParam<BaseTypeCase> {};

// Each row holds two definitions with different host codes, and only the result code is checked;
// the wording of the error has a test of its own below.
TEST_P(ConfigBaseTypes, ATypeSpelledInTwoCasesOrUnderTwoCodesHasOneBase) {
    ConfigDirs dirs;
    // The conversion matters for the G5ŁĄK row, where Ł and Ą must match ł and ą as Windows-1250
    // letters, not just A to Z.
    dirs.Main(Cp1250(GetParam().objects));
    CFileSWDE20IniRead cfg;
    EXPECT_EQ(dirs.Read(cfg).GetCode(), GetParam().accepted ? 0 : 1) << GetParam().objects;
}

// Refusal takes both conditions together, equal types apart from case and different bases. Equal
// bases pass, and so does RD beside RO when the types differ, as G5DZE and G5DZX do.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConfigBaseTypes,
    testing::Values(BaseTypeCase{"[OBJECT]\nC=A,P,G5DZE,,RO,1\n[OBJECT]\nC=B,P,g5dze,,RD,1\n", false},
                    BaseTypeCase{"[OBJECT]\nC=A,P,G5DZE,,RO,1\n[OBJECT]\nC=B,P,G5DZE,,RP,1\n", false},
                    BaseTypeCase{"[OBJECT]\nC=A,P,G5ŁĄK,,RO,1\n[OBJECT]\nC=B,P,g5łąk,,RL,1\n", false},
                    BaseTypeCase{"[OBJECT]\nC=A,P,G5DZE,,RO,1\n[OBJECT]\nC=B,P,g5dze,,RO,1\n", true},
                    BaseTypeCase{"[OBJECT]\nC=A,P,G5DZE,,RO,1\n[OBJECT]\nC=B,P,G5DZX,,RD,1\n", true},
                    // Without a base type a conversion writes no record.
                    BaseTypeCase{"[OBJECT]\nC=A,P,G5DZE,,RO,1\n[OBJECT]\nC=B,P,g5dze\n", true}));

TEST(ConfigReader, TwoBasesOfOneTypeNameBothDefinitionsWithFileAndLine) {
    ConfigDirs dirs;
    dirs.Main("[OBJECT]\nC=A,P,G5DZE,,RO,1\n");
    dirs.Users("; user copy\n[OBJECT]\nC=B,P,g5dze,,RD,1\n");
    CFileSWDE20IniRead cfg;
    COrvError err = dirs.Read(cfg);
    ASSERT_EQ(err.GetCode(), 1);
    EXPECT_EQ(Utf8(err.GetMessage()), "Typy aplikacyjne 'G5DZE' (" + dirs.MainPath() + ":2) i 'g5dze' (" +
                                          dirs.UsersPath() +
                                          ":3) różnią się tylko wielkością liter, a mają różne typy bazowe "
                                          "rekordu: RO i RD! Sekcja ST opisuje jeden typ obiektu jednym "
                                          "typem bazowym.");
    EXPECT_EQ(err.GetDetail().std(), dirs.UsersPath() + ":3");
}

// The second read finds a main file with just G5BUD in it, yet DZ and dictionary 1 remain. The
// sort covers old and new objects together, so B ends up ahead of DZ.
TEST(ConfigReader, ASecondReadAppendsToTheTables) {
    ConfigDirs dirs;
    dirs.Main("[OBJECT]\nC=DZ,P,G5DZE\n[DICTIONARY]\nNUMBER=1\n");
    CFileSWDE20IniRead cfg;
    ASSERT_EQ(dirs.Read(cfg).GetCode(), 0);
    dirs.Main("[OBJECT]\nC=B,P,G5BUD\n");
    ASSERT_EQ(dirs.Read(cfg).GetCode(), 0);
    EXPECT_EQ(Describe(cfg),
              "NUMBER 1 method 0\nOBJECT B|P|G5BUD|-1|0|0||||\nOBJECT DZ|P|G5DZE|-1|0|0||||\n");
}

} // namespace

// The configuration files: lookup of the main file, the user and alternative copies merged over it, the
// identification number file, unusual file contents, and copies of a read configuration.
#include "ConfigFixture.h"

#include "swde20/CFileSWDE20.h"
#include "swde20/legacy.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <string>
#include <unistd.h>

using namespace swdetest;

namespace {

// A literal with its NUL bytes.
template <size_t N> std::string Bytes(const char (&text)[N]) {
    // N counts the NUL the compiler appends, and only that one is dropped. Building the string
    // from a plain pointer would stop at the first NUL inside the text.
    return std::string(text, N - 1);
}

// Several tests rely on the exact content: two objects, so that a count of 2 means nothing was
// added, and eleven lines, on which a line number expected further down is based.
const char* const kMain = "[OBJECT]\nC=DZ,Parcel,G5DZE\nA=G5IDD,ZN\n"
                          "[OBJECT]\nC=BU,Building,G5BUD\nA=G5IDB,ZN\n"
                          "[DICTIONARY]\nNUMBER=3\nV=1,R,,grunty orne\n"
                          "[COORDINATE SYSTEM]\nV=2000/18,strefa 6,2000\n";

TEST(ConfigFiles, UserAndAlternativeCopiesOverrideAndExtendTheMainFile) {
    ConfigDirs dirs;
    dirs.Main(kMain);
    // Same first line: the user's parcel replaces the main one; a new object is added.
    dirs.Users("[object]\nC=DZ,Parcel,G5DZE\nA=G5IDD,ZN\nA=G5NOS,ZN\n[OBJECT]\nC=KL,Use,G5KLU\n");
    // The alternative copy replaces the dictionary and adds a coordinate system.
    dirs.AltCopy(
        "[DICTIONARY]\nNUMBER=3\nV=1,RIIIa,,grunty orne\n[COORDINATE SYSTEM]\nV=1965/1,strefa 1,1965\n");
    CFileSWDE20IniRead cfg;
    ASSERT_EQ(dirs.Read(cfg).GetCode(), 0);
    // The replaced parcel stands after the building, although the main file lists it first. The
    // dictionary is replaced as a whole, so the main file's entry R is gone, and the empty third
    // field of V reads as code 32767. ZN shows as attribute type 15.
    EXPECT_EQ(Describe(cfg), "CS 2000/18|strefa 6|2000\nCS 1965/1|strefa 1|1965\n"
                             "NUMBER 3 method 0\n V RIIIa|32767|grunty orne|0||0|\n"
                             "OBJECT BU|Building|G5BUD|-1|0|0||||\n A G5IDB|15|0|||||\n"
                             "OBJECT DZ|Parcel|G5DZE|-1|0|0||||\n A G5IDD|15|0|||||\n A G5NOS|15|0|||||\n"
                             "OBJECT KL|Use|G5KLU|-1|0|0||||\n");
}

TEST(ConfigFiles, TheAlternativeCopyIsMergedAfterTheUserCopy) {
    ConfigDirs dirs;
    dirs.Main("[SN SECTION]\nVALUE1=ZD,main\n");
    dirs.Users("[SN SECTION]\nVALUE1=ZD,main\nVALUE2=OP,user\n");
    dirs.AltCopy("[SN SECTION]\nVALUE1=ZD,main\nVALUE2=OP,alt\n");
    CFileSWDE20IniRead cfg;
    ASSERT_EQ(dirs.Read(cfg).GetCode(), 0);
    // OP comes from both copies and the alternative one wins, which it can do only by being merged
    // last.
    EXPECT_EQ(Describe(cfg), "SN ZD|main\nSN OP|alt\n");
}

TEST(ConfigFiles, AnErrorInACopyNamesThatCopyAndItsLine) {
    ConfigDirs dirs;
    dirs.Main(kMain);
    dirs.Users("; user additions\n[OBJECT]\nC=KL,Use,G5KLU\nA=G5OFU,ZN,999\n");
    CFileSWDE20IniRead cfg;
    COrvError err = dirs.Read(cfg);
    ASSERT_EQ(err.GetCode(), 1);
    EXPECT_EQ(
        err.GetMessage().std(),
        Cp1250("Wartość pola 'Metoda tworzenia atrybutu' poza dopuszczalnym zakresem! Linia pliku .INI 4"));
    // The message gives only a line number; the detail adds the path, which tells the three files
    // apart.
    EXPECT_EQ(err.GetDetail().std(), dirs.UsersPath() + ":4");
}

TEST(ConfigFiles, AMissingTableOfAnObjectFromACopyNamesThatCopy) {
    ConfigDirs dirs;
    dirs.Main(kMain);
    dirs.AltCopy("[OBJECT]\nC=KL,Use,G5KLU,4\n");
    CFileSWDE20IniRead cfg;
    COrvError err = dirs.Read(cfg);
    ASSERT_EQ(err.GetCode(), 1);
    EXPECT_EQ(err.GetMessage().std(), "W pliku " + dirs.AltPath() + " brak definicji tablicy nr 4 (kod KL)!");
    EXPECT_EQ(err.GetDetail().std(), dirs.AltPath() + ":2");
}

TEST(ConfigFiles, UnreadableCopiesAreNotMerged) {
    ConfigDirs dirs;
    dirs.Main(kMain);
    // A NUL byte makes the whole user copy unreadable. Unlike the same fault in the main file,
    // this is not an error: the copy is left out and only the two objects of the main file remain.
    dirs.Users(Bytes("[OBJECT]\nC=XX,\0,G5XXX\n"));
    std::filesystem::create_directories(dirs.AltPath()); // a directory where the copy would be
    CFileSWDE20IniRead cfg;
    ASSERT_EQ(dirs.Read(cfg).GetCode(), 0);
    EXPECT_EQ(cfg.objects.GetSize(), 2);
}

TEST(ConfigFiles, WithoutAnAlternativeDirectoryNoFileOfTheWorkingDirectoryIsRead) {
    ConfigDirs dirs;
    dirs.Main(kMain);
    ScratchDir cwd;
    // This object would raise the count to 3 if an empty alternative directory were taken to mean
    // the working directory.
    WriteFile(cwd.File("swde.ini"), "[OBJECT]\nC=WD,P,G5WD\n");
    char previous[4096];
    ASSERT_NE(::getcwd(previous, sizeof previous), nullptr);
    ASSERT_EQ(::chdir(cwd.Path().c_str()), 0);
    CFileSWDE20IniRead cfg;
    cfg.SetIniFName("swde.ini");
    CString zr;
    COrvError err = cfg.ReadCfg(dirs.Sys().c_str(), "", "id.ini", zr);
    // The working directory belongs to the whole process, so it is restored before the result is
    // asserted; a failed ASSERT returns at once and would leave later tests in the scratch
    // directory.
    ASSERT_EQ(::chdir(previous), 0);
    ASSERT_EQ(err.GetCode(), 0);
    EXPECT_EQ(cfg.objects.GetSize(), 2);
}

// Our users keep their configurations in folders named in Polish. The path is in the process's code page,
// as fopen takes it (UTF-8 here, and in the test programs on Windows through their manifest).
TEST(ConfigFiles, IsReadFromAFolderWithPolishLetters) {
    ScratchDir dir;
    const std::string sys = dir.File("Szablony Łódź/");
    // u8path takes the bytes as UTF-8 whatever the platform's narrow encoding is.
    std::filesystem::create_directories(std::filesystem::u8path(sys));
    WriteFile(sys + "swde.ini", kMain);
    WriteFile(sys + "id.ini", "[IDENTIFICATION_NUMBER]\nNUMBER=1,P.1\n");
    CFileSWDE20IniRead cfg;
    cfg.SetIniFName("swde.ini");
    CString zr;
    ASSERT_EQ(cfg.ReadCfg(sys.c_str(), "", "id.ini", zr).GetCode(), 0);
    EXPECT_EQ(cfg.objects.GetSize(), 2);
    EXPECT_EQ(zr.std(), "P.1");
}

TEST(ConfigFiles, AMissingMainFileIsReported) {
    // The constructor has already written id.ini, so the main file is the only one missing.
    ConfigDirs dirs;
    CFileSWDE20IniRead cfg;
    COrvError err = dirs.Read(cfg);
    EXPECT_EQ(err.GetCode(), 1);
    EXPECT_EQ(err.GetMessage().std(),
              Cp1250("Brak pliku ") + dirs.MainPath() + Cp1250(" w katalogu systemowym!"));
}

TEST(ConfigFiles, AMainFileThatCannotBeReadIsReported) {
    ConfigDirs dirs;
    // A directory at that path exists but cannot be read as a file, which must give the read error
    // and not the one for a missing file.
    std::filesystem::create_directories(dirs.MainPath());
    CFileSWDE20IniRead cfg;
    COrvError err = dirs.Read(cfg);
    EXPECT_EQ(err.GetCode(), 1);
    EXPECT_EQ(err.GetMessage().std(), Cp1250("Błąd odczytu pliku '") + dirs.MainPath() + "'!");
}

TEST(ConfigFiles, AMainFileWithANulByteIsReportedWithItsLine) {
    ConfigDirs dirs;
    dirs.Main(Bytes("[OBJECT]\nC=DZ,P,G5DZE\nA=G5\0IDD,ZN\n"));
    CFileSWDE20IniRead cfg;
    COrvError err = dirs.Read(cfg);
    EXPECT_EQ(err.GetCode(), 1);
    EXPECT_EQ(err.GetMessage().std(), Cp1250("Błąd odczytu pliku '") + dirs.MainPath() + "'!");
    // The NUL is in the A line, the third.
    EXPECT_EQ(err.GetDetail().std(), dirs.MainPath() + ":3");
    // The C line before the NUL is valid, yet no object is kept from it.
    EXPECT_TRUE(cfg.objects.IsEmpty());
}

// Editors on Linux save UTF-8: such a file (main, user or alternative copy) is read as the Windows-1250
// text it stands for; a file that is not UTF-8 is Windows-1250 already.
struct EncodingCase {
    const char* what;
    std::string bytes;   // of the copy under test
    const char* objName; // UTF-8
};
// Without this function GoogleTest would print a failing parameter as raw bytes.
void PrintTo(const EncodingCase& c, std::ostream* os) {
    *os << c.what;
}

class ConfigEncoding : public testing::TestWithParam<EncodingCase> {};

TEST_P(ConfigEncoding, ReadsTheLettersTheFileHolds) {
    // 0 puts the bytes under test in the main file, 1 in the user copy and 2 in the alternative
    // copy; the last two are merged over a plain main file.
    for (int copy = 0; copy < 3; ++copy) {
        ConfigDirs dirs;
        dirs.Main(copy == 0 ? GetParam().bytes : kMain);
        if (copy == 1)
            dirs.Users(GetParam().bytes);
        if (copy == 2)
            dirs.AltCopy(GetParam().bytes);
        CFileSWDE20IniRead cfg;
        ASSERT_EQ(dirs.Read(cfg).GetCode(), 0) << GetParam().what << " in copy " << copy;
        // Only objects of type G5OBR are collected. kMain has none, so the text comes from the
        // file under test, and an object read twice would show as a doubled name.
        std::string names;
        for (const CSwgCodeConv& object : cfg.objects)
            names += std::string(object.appType) == "G5OBR" ? Utf8(CString(object.name)) : "";
        EXPECT_EQ(names, GetParam().objName) << GetParam().what << " in copy " << copy;
    }
}

// The last case starts with a UTF-8 byte order mark but goes on in Windows-1250, so the mark alone
// must not decide the encoding; the bytes after it do.
INSTANTIATE_TEST_SUITE_P(
    Files, ConfigEncoding,
    testing::Values(EncodingCase{"utf-8", "[OBJECT]\nC=OB,Obręb Łąki,G5OBR\n", "Obręb Łąki"},
                    EncodingCase{"utf-8 with BOM", "\xEF\xBB\xBF[OBJECT]\nC=OB,Obręb Łąki,G5OBR\n",
                                 "Obręb Łąki"},
                    EncodingCase{"ascii with BOM", "\xEF\xBB\xBF[OBJECT]\nC=OB,Obreb,G5OBR\n", "Obreb"},
                    EncodingCase{"windows-1250", Cp1250("[OBJECT]\nC=OB,Obręb Łąki,G5OBR\n"), "Obręb Łąki"},
                    EncodingCase{"windows-1250 with BOM",
                                 "\xEF\xBB\xBF" + Cp1250("[OBJECT]\nC=OB,Obręb Łąki,G5OBR\n"), "Obręb Łąki"}),
    [](const testing::TestParamInfo<EncodingCase>& param) {
        // GoogleTest allows only letters, digits and underscores here, so "utf-8 with BOM" becomes
        // "utf_8_with_BOM". The names must stay distinct after this replacement.
        std::string name;
        for (const char* p = param.param.what; *p; ++p)
            name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return name;
    });

TEST(ConfigFiles, AUtf8CharacterWithoutWindows1250CodeIsAnErrorWithFileAndLine) {
    for (int copy = 0; copy < 3; ++copy) {
        ConfigDirs dirs;
        const std::string bad = "; ąę\n[OBJECT]\nC=OB,Obręb,G5OBR\nA=G5NAZ,ZN,,Peña\n";
        dirs.Main(copy == 0 ? bad : kMain);
        if (copy == 1)
            dirs.Users(bad);
        if (copy == 2)
            dirs.AltCopy(bad);
        const std::string path = copy == 0 ? dirs.MainPath() : copy == 1 ? dirs.UsersPath() : dirs.AltPath();
        CFileSWDE20IniRead cfg;
        COrvError err = dirs.Read(cfg);
        ASSERT_EQ(err.GetCode(), 1) << copy;
        // The message itself is in Windows-1250, so it is converted before being compared with
        // this UTF-8 literal.
        EXPECT_EQ(Utf8(err.GetMessage()),
                  "Plik '" + path +
                      "' jest zapisany w UTF-8, a znaku U+00F1 z linii 4 nie ma w kodzie Windows-1250!");
        EXPECT_EQ(err.GetDetail().std(), path + ":4");
    }
}

TEST(ConfigFiles, CrLfFilesReadLikeLfFilesWithTheSameLineNumbers) {
    // kMain has 11 lines and seven more follow, the blank one included, so the last line is number
    // 18. It gives an attribute to an object that has no C line, which is the error both variants
    // must report.
    std::string lf = std::string(kMain) + "[GROUP]\nC=1\n\n[SN SECTION]\nVALUE=ZD,1\n[OBJECT]\nA=G5X,ZN,0\n";
    std::string crlf;
    for (char c : lf)
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    ConfigDirs a, b;
    a.Main(lf);
    b.Main(crlf);
    CFileSWDE20IniRead fromLf, fromCrLf;
    COrvError errLf = a.Read(fromLf);
    COrvError errCrLf = b.Read(fromCrLf);
    EXPECT_EQ(errCrLf.GetMessage().std(), errLf.GetMessage().std());
    EXPECT_NE(errLf.GetMessage().std().find(".INI 18"), std::string::npos) << errLf.GetMessage().std();
    EXPECT_EQ(Describe(fromCrLf), Describe(fromLf));
    // The two objects read before the faulty line are kept, unlike after a NUL byte, where the
    // list stays empty.
    EXPECT_EQ(fromLf.objects.GetSize(), 2);
}

TEST(ConfigFiles, LongValuesOddBytesAndLinesWithoutEqualsSignDoNoHarm) {
    ConfigDirs dirs;
    std::string longName(200000, 'N');
    // The second line has no equals sign and is skipped. The bytes 81 FF are not valid UTF-8, so
    // the whole file counts as Windows-1250 and C5 82, which would be ł in UTF-8, stays two bytes.
    dirs.Main("[OBJECT]\nC " + longName + "\nC=" + longName + "," + longName + ",G5\x81\xFF\xC5\x82\n" +
              "A=" + longName + ",ZN\n");
    CFileSWDE20IniRead cfg;
    ASSERT_EQ(dirs.Read(cfg).GetCode(), 0);
    ASSERT_EQ(cfg.objects.GetSize(), 1);
    // The fixed fields cut the 200000 characters to their width, 8 for the code and 32 for the
    // name, while the attribute name below is a string and keeps its full length.
    EXPECT_EQ(std::string(SwdeField(cfg.objects[0].hostCode)), "NNNNNNNN");
    EXPECT_EQ(std::string(SwdeField(cfg.objects[0].name)), std::string(32, 'N'));
    EXPECT_EQ(std::string(SwdeField(cfg.objects[0].appType)), "G5\x81\xFF\xC5\x82");
    EXPECT_EQ(cfg.objects[0].attrs[0].name.std(), longName);
}

struct IdCase {
    const char* file;
    const char* zr;
    friend void PrintTo(const IdCase& c, std::ostream* os) { *os << Label(c.file); }
};

class IdentificationNumber : public testing::TestWithParam<IdCase> {};

TEST_P(IdentificationNumber, SetsTheZrValueFromTheFirstQualifyingKey) {
    ConfigDirs dirs;
    // Replaces the id.ini written by the constructor.
    dirs.Id(GetParam().file);
    // An empty main file is valid, so the result depends on the identification file alone.
    dirs.Main("");
    CFileSWDE20IniRead cfg;
    ASSERT_EQ(dirs.Read(cfg).GetCode(), 0);
    // zr starts as "before", so that text in a case means no key qualified and the caller's value
    // was left as it was.
    EXPECT_EQ(dirs.zr.std(), GetParam().zr) << GetParam().file;
}

// A key qualifies when it begins with NUMBER in any letter case and its value has a non-empty
// second field; the first field may be empty. With "1", "2,X" and "3,Y" in turn, the first has no
// second field, so X is taken and Y no longer counts. Blanks and the CR around the value are
// dropped.
INSTANTIATE_TEST_SUITE_P(
    Files, IdentificationNumber,
    testing::Values(IdCase{"[IDENTIFICATION_NUMBER]\nNUMBER=1,P.1234.2015.17\n", "P.1234.2015.17"},
                    IdCase{"[identification_number]\nNUMBER1=1,A\n", "A"},
                    IdCase{"[IDENTIFICATION_NUMBER]\nnumber_2=1,B\n", "B"},
                    IdCase{"[IDENTIFICATION_NUMBER]\nNUM=1,C\n", "before"},
                    IdCase{"[IDENTIFICATION_NUMBER]\nNUMBER=1\nNUMBER=2,X\nNUMBER=3,Y\n", "X"},
                    IdCase{"[IDENTIFICATION_NUMBER]\nNUMBER=1,\nNUMBER=,Z\n", "Z"},
                    IdCase{"[OTHER]\nNUMBER=1,X\n", "before"}, IdCase{"", "before"},
                    IdCase{"[IDENTIFICATION_NUMBER]\r\nNUMBER=1, P.7 \r\n", "P.7"}));

TEST(ConfigFiles, AMissingIdentificationFileStopsTheReading) {
    ConfigDirs dirs;
    // The constructor creates this file, so it has to be removed to be missing.
    std::filesystem::remove(dirs.Sys() + "id.ini");
    dirs.Main(kMain);
    CFileSWDE20IniRead cfg;
    COrvError err = dirs.Read(cfg);
    EXPECT_EQ(err.GetCode(), 1);
    EXPECT_EQ(err.GetMessage().std(),
              Cp1250("Brak pliku ") + dirs.Sys() + "id.ini" + Cp1250(" w katalogu systemowym!"));
    // The main file is complete, yet nothing from it is in the configuration.
    EXPECT_TRUE(cfg.objects.IsEmpty());
}

TEST(ConfigFiles, TheExporterTakesTheZrValueFromTheIdentificationFile) {
    ExporterFixture fixture;
    WriteFile(fixture.dir.File("id.ini"), "[IDENTIFICATION_NUMBER]\nNUMBER=1,P.1234.2015.17\n");
    WriteFile(fixture.dir.File("swde.ini"), kMain);
    fixture.exporter->SetIniFName("swde.ini");
    ASSERT_EQ(fixture.exporter->ReadCfg(fixture.dir.Path().c_str(), "", "id.ini").GetCode(), 0);
    // This ReadCfg takes no argument for the ZR value; the exporter keeps it and returns it here.
    EXPECT_EQ(fixture.exporter->GetSnZR().std(), "P.1234.2015.17");
    EXPECT_EQ(fixture.exporter->objects.GetSize(), 2);
}

TEST(ConfigModel, StartsEmptyAndKeepsItsName) {
    CFileSWDE20IniRead cfg;
    EXPECT_TRUE(cfg.IsInitialization());
    EXPECT_EQ(cfg.separator, ',');
    EXPECT_TRUE(cfg.iniName.IsEmpty());
    cfg.SetIniFName("swde.ini");
    EXPECT_EQ(cfg.iniName.std(), "swde.ini");
}

TEST(ConfigModel, CopiesHoldTheirOwnListsAndTexts) {
    ConfigDirs dirs;
    dirs.Main(kMain);
    CFileSWDE20IniRead cfg;
    ASSERT_EQ(dirs.Read(cfg).GetCode(), 0);
    std::string before = Describe(cfg);
    CFileSWDE20IniRead copy(cfg);
    CFileSWDE20IniRead assigned;
    assigned = cfg;
    // assigned is compared only after copy has been changed, so lists shared between the two
    // copies would show as well as lists shared with cfg.
    for (CFileSWDE20IniRead* other : {&copy, &assigned}) {
        EXPECT_EQ(Describe(*other), before);
        // Describe leaves out the file name, so it is checked on its own.
        EXPECT_EQ(other->iniName.std(), "swde.ini");
        other->objects[0].attrs[0].name = "CHANGED";
        // Adding an element tests the list itself, where the other changes test the texts in its
        // elements.
        other->objects[0].rels.Add(CSwgRelConv());
        other->dicts[0].fields[0].swdeValue = "CHANGED";
        other->coordSyst[0].code = "CHANGED";
    }
    EXPECT_EQ(Describe(cfg), before);
}

} // namespace

// The INI buffer: line grammar, line numbers, stepping, section search and merge mode 2.
#include "ConfigFixture.h"

#include "config/COrvIniFileBuff.h"
#include "swde20/legacy.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace swdetest;

namespace {

// The whole buffer as text: one "[name] file:line" line per section, one "key=value @line" per key.
std::string Dump(COrvIniFileBuff& ini, bool withFile = false) {
    std::string out;
    // Rewinding first makes the dump cover the buffer from its first section, wherever earlier
    // stepping or searching left the position.
    ini.Rewind();
    while (ini.StepIniBuffSections()) {
        out += "[" + ini.GetSectionName().std() + "]";
        if (withFile)
            out += " " + ini.GetFileName().std();
        // GetLineNo follows the last step: here it gives the line of the section header, and
        // inside the key loop the line of the key just reached.
        out += " @" + std::to_string(ini.GetLineNo()) + "\n";
        while (ini.StepIniBuffKeyVal())
            out += ini.GetKey().std() + "=" + ini.GetValue().std() + " @" + std::to_string(ini.GetLineNo()) +
                   "\n";
    }
    // Leaves the buffer at its start, so a caller can step through it again after a dump.
    ini.Rewind();
    return out;
}

// The check is EXPECT_TRUE because the fatal ASSERT macros cannot be used in a function that
// returns a value. After a failed load the dump is still compared, and the test reports both
// failures.
std::string Parsed(const std::string& text) {
    COrvIniFileBuff ini("");
    EXPECT_TRUE(ini.LoadIniText(text, "t.ini"));
    return Dump(ini);
}

// One text and the dump it must produce. PrintTo makes the test listing show the label instead of
// the raw text, which may hold control or non-ASCII bytes.
struct GrammarCase {
    const char* what;
    std::string text;
    std::string expected;
    friend void PrintTo(const GrammarCase& c, std::ostream* os) { *os << Label(c.what); }
};

class IniGrammar : public testing::TestWithParam<GrammarCase> {};

TEST_P(IniGrammar, ParsesAsDescribed) {
    EXPECT_EQ(Parsed(GetParam().text), GetParam().expected) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(
    Lines, IniGrammar,
    testing::Values(
        GrammarCase{"sections and keys with 1-based lines", "[A]\nk=v\n\n[B]\nx=1\n",
                    "[A] @1\nk=v @2\n[B] @4\nx=1 @5\n"},
        GrammarCase{"comments and blank lines are skipped", "; c\n# c\n\n[A]\n  ; c\n\t\nk=v\n",
                    "[A] @4\nk=v @7\n"},
        GrammarCase{"blanks around the key and at the end of the value go", "[ A ]\n  key \t=  v, w \t\n",
                    "[A] @1\nkey=  v, w @2\n"},
        GrammarCase{"CR LF ends a line like LF", "[A]\r\nk=v\r\n\r\nj=w\r\n", "[A] @1\nk=v @2\nj=w @4\n"},
        GrammarCase{"last line without a line end", "[A]\nk=v", "[A] @1\nk=v @2\n"},
        GrammarCase{"the value runs to the end of the line, '=' and ';' included", "[A]\nk=a=b;c\n",
                    "[A] @1\nk=a=b;c @2\n"},
        GrammarCase{"a line without '=' is ignored", "[A]\nnothing here\nk=v\n", "[A] @1\nk=v @3\n"},
        GrammarCase{"keys before the first section are ignored", "k=v\n[A]\n", "[A] @2\n"},
        GrammarCase{"sections of one name repeat", "[A]\nk=1\n[a]\nk=2\n",
                    "[A] @1\nk=1 @2\n[a] @3\nk=2 @4\n"},
        GrammarCase{"an empty value and a repeated key", "[A]\nk=\nk=\n", "[A] @1\nk= @2\nk= @3\n"},
        GrammarCase{"an unclosed section header still opens a section", "[OBJECT\nC=1\n",
                    "[OBJECT] @1\nC=1 @2\n"},
        GrammarCase{"a UTF-8 byte order mark is skipped", "\xEF\xBB\xBF[A]\nk=v\n", "[A] @1\nk=v @2\n"},
        GrammarCase{"other bytes are kept as they are", "[A]\nk=\x81\xFF\xC5\x82\x01\n",
                    "[A] @1\nk=\x81\xFF\xC5\x82\x01 @2\n"},
        GrammarCase{"an empty text holds nothing", "", ""}));

TEST(IniFileBuff, TextWithANulByteDoesNotLoadAndNamesTheLine) {
    COrvIniFileBuff ini("");
    // A good load comes first, so that the section count of 0 below shows that the failed load
    // also discarded the earlier content.
    ASSERT_TRUE(ini.LoadIniText("[A]\nk=v\n", "first.ini"));
    EXPECT_FALSE(ini.LoadIniText(std::string("[A]\nk=v\nj=\0w\n", 12), "t.ini"));
    EXPECT_EQ(ini.GetFailLine(), 3);
    EXPECT_EQ(ini.GetSectionCount(), 0);
}

// With no file there is no line to blame, so the fail line is 0. The buffer must still be usable:
// stepping finds nothing, and the current line and key are 0 and empty.
TEST(IniFileBuff, MissingFileDoesNotLoad) {
    ScratchDir dir;
    COrvIniFileBuff ini(dir.File("none.ini").c_str());
    EXPECT_FALSE(ini.LoadIniFile());
    EXPECT_EQ(ini.GetFailLine(), 0);
    EXPECT_FALSE(ini.StepIniBuffSections());
    EXPECT_EQ(ini.GetLineNo(), 0);
    EXPECT_TRUE(ini.GetKey().IsEmpty());
}

TEST(IniFileBuff, AfterTheLastKeyTheLastKeyStaysCurrent) {
    COrvIniFileBuff ini("");
    ASSERT_TRUE(ini.LoadIniText("[A]\nk=1\nj=2\n[B]\n", "t.ini"));
    ASSERT_TRUE(ini.StepIniBuffSections());
    EXPECT_EQ(ini.GetLineNo(), 1);
    while (ini.StepIniBuffKeyVal()) {
    }
    EXPECT_EQ(ini.GetKey().std(), "j");
    EXPECT_EQ(ini.GetLineNo(), 3);
    ASSERT_TRUE(ini.StepIniBuffSections());
    // [B] has no keys, so stepping must stop at once and not fall back to those of [A]. After the
    // last section both kinds of step return false.
    EXPECT_FALSE(ini.StepIniBuffKeyVal());
    EXPECT_FALSE(ini.StepIniBuffSections());
    EXPECT_FALSE(ini.StepIniBuffKeyVal());
}

TEST(IniFileBuff, FindSectionByNameAndOccurrence) {
    COrvIniFileBuff ini("");
    ASSERT_TRUE(ini.LoadIniText("[X]\n[Ident]\nk=1\n[IDENT]\nk=2\n", "t.ini"));
    ASSERT_TRUE(ini.FindSection("IDENT", false, 1));
    ASSERT_TRUE(ini.StepIniBuffKeyVal());
    EXPECT_EQ(ini.GetValue().std(), "1");
    ASSERT_TRUE(ini.FindSection("IDENT", false, 2));
    ASSERT_TRUE(ini.StepIniBuffKeyVal());
    EXPECT_EQ(ini.GetValue().std(), "2");
    ASSERT_TRUE(ini.FindSection("IDENT", true, 1));
    EXPECT_EQ(ini.GetLineNo(), 4);
    EXPECT_FALSE(ini.FindSection("IDENT", false, 3));
    EXPECT_FALSE(ini.FindSection("Y", false, 1));
}

// The text of the loaded file, the text of the file merged into it, and the dump of the result
// with file names.
struct MergeCase {
    const char* what;
    std::string main;
    std::string merged;
    std::string expected;
    friend void PrintTo(const MergeCase& c, std::ostream* os) { *os << Label(c.what); }
};

class IniMerge : public testing::TestWithParam<MergeCase> {};

TEST_P(IniMerge, MergeModeTwo) {
    ScratchDir dir;
    WriteFile(dir.File("main.ini"), GetParam().main);
    WriteFile(dir.File("user.ini"), GetParam().merged);
    COrvIniFileBuff ini(dir.File("main.ini").c_str());
    ASSERT_TRUE(ini.LoadIniFile());
    ASSERT_TRUE(ini.MergeIniFile(dir.File("user.ini").c_str(), 2));
    std::string dump = Dump(ini, true);
    // The scratch directory is removed from each section's file name, so the expected text can
    // hold bare names. The loop ends only because the path is not empty: an empty one would be
    // found at 0 forever.
    for (size_t at; (at = dump.find(dir.Path())) != std::string::npos;)
        dump.erase(at, dir.Path().size());
    EXPECT_EQ(dump, GetParam().expected) << GetParam().what;
}

// In mode 2 a merged section replaces the first section with the same name and the same first key
// line, and is appended if there is none. Names and first keys ignore case, the first value does
// not: c=a replaces C=a, while C=A is appended. The replacement brings its own header, keys, file
// name and line numbers. A section that came from the merged file is not replaced by a later one
// from it, so the second of two equal merged sections is appended.
INSTANTIATE_TEST_SUITE_P(
    Sections, IniMerge,
    testing::Values(MergeCase{"same name and first line: replaced in place", "[O]\nC=1\nA=x\n[O]\nC=2\n",
                              "[o]\nC=1\nA=y\n",
                              "[o] user.ini @1\nC=1 @2\nA=y @3\n[O] main.ini @4\nC=2 @5\n"},
                    MergeCase{"first key compared ignoring case, value exactly", "[O]\nC=a\n",
                              "[O]\nc=a\n[O]\nC=A\n", "[O] user.ini @1\nc=a @2\n[O] user.ini @3\nC=A @4\n"},
                    MergeCase{"a different first line is appended", "[O]\nC=1\n", "[O]\nC=3\n",
                              "[O] main.ini @1\nC=1 @2\n[O] user.ini @1\nC=3 @2\n"},
                    MergeCase{"a new section is appended", "[A]\nk=1\n", "[B]\nk=1\n",
                              "[A] main.ini @1\nk=1 @2\n[B] user.ini @1\nk=1 @2\n"},
                    MergeCase{"the first of equal sections is replaced", "[O]\nC=1\n[O]\nC=1\n",
                              "[O]\nC=1\nA=z\n",
                              "[O] user.ini @1\nC=1 @2\nA=z @3\n[O] main.ini @3\nC=1 @4\n"},
                    MergeCase{"two equal merged sections replace two, never each other", "[O]\nC=1\n",
                              "[O]\nC=1\nA=a\n[O]\nC=1\nA=b\n",
                              "[O] user.ini @1\nC=1 @2\nA=a @3\n[O] user.ini @4\nC=1 @5\nA=b @6\n"},
                    MergeCase{"empty sections match empty sections only", "[E]\n[E]\nk=1\n", "[E]\n",
                              "[E] user.ini @1\n[E] main.ini @2\nk=1 @3\n"}));

TEST(IniFileBuff, MergeOfAMissingFileChangesNothing) {
    ScratchDir dir;
    COrvIniFileBuff ini("");
    ASSERT_TRUE(ini.LoadIniText("[A]\nk=1\n", "t.ini"));
    EXPECT_FALSE(ini.MergeIniFile(dir.File("none.ini").c_str(), 2));
    EXPECT_EQ(Dump(ini), "[A] @1\nk=1 @2\n");
}

// The merged section equals the loaded one, so mode 2 would replace it and leave one section. Mode
// 1 keeps both.
TEST(IniFileBuff, OtherMergeModesAppendEverySection) {
    ScratchDir dir;
    WriteFile(dir.File("user.ini"), "[A]\nk=1\n");
    COrvIniFileBuff ini("");
    ASSERT_TRUE(ini.LoadIniText("[A]\nk=1\n", "t.ini"));
    ASSERT_TRUE(ini.MergeIniFile(dir.File("user.ini").c_str(), 1));
    EXPECT_EQ(ini.GetSectionCount(), 2);
}

// The value is 1 << 20, that is 1,048,576 characters, and must come back without being cut.
TEST(IniFileBuff, AValueLongerThanAnyBufferIsKeptWhole) {
    std::string value(1 << 20, 'x');
    COrvIniFileBuff ini("");
    ASSERT_TRUE(ini.LoadIniText("[A]\nk=" + value + "\n", "t.ini"));
    ASSERT_TRUE(ini.StepIniBuffSections());
    ASSERT_TRUE(ini.StepIniBuffKeyVal());
    EXPECT_EQ(ini.GetValue().std(), value);
}

} // namespace

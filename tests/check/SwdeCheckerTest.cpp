// Tests of the swde-check reader: the hand-written files of tests/data/check are accepted with LF and
// CR LF line ends, every kind of damage is reported with its own message and line, and the report
// counts the records.
#include "SwdeChecker.h"
#include "CheckFixture.h"
#include "MemoryStream.h"
#include "SwdeCheckReport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <sstream>

namespace {

using checkfixture::BuildFile;
using checkfixture::ChecksumOf;
using checkfixture::ToIso;

// Returns the body as it stands in the data directory, before BuildFile completes it. Its text is
// not yet in the encoding of a finished file: edits of a body are made on it directly, while
// checksums and edits of finished files go through ToIso first.
std::string Body(const std::string& name) {
    return swdetest::ReadFile(swdetest::DataPath("check/" + name));
}

/// A finished check and everything it found.
struct Checked : CSwdeChecker {
    // The callback holds `this`, so a Checked must stay where it was built; a copy or a moved
    // object would keep adding to the old one's list. The base is also constructed before
    // `findings`, so no finding may be reported until construction is over.
    explicit Checked(SwdeCheckOptions options)
        : CSwdeChecker([this](const SwdeFinding& f) { findings.push_back(f); }, options) {}
    // In the order the checker reported them, which the tests compare as well.
    std::vector<SwdeFinding> findings;
};

// Runs the whole text through one checker and hands that checker back, so that a test can ask for
// its counts and checksums after the stream has ended. The object lives on the heap because its
// callback points back to it.
std::unique_ptr<Checked> Check(const std::string& file, SwdeCheckOptions options = {}) {
    auto result = std::make_unique<Checked>(options);
    std::istringstream in(file);
    // True here does not mean a valid file: damaged and even empty input passes through this line
    // too, and the verdict comes from IsValid and the findings.
    EXPECT_TRUE(SwdeCheckStream(in, *result));
    return result;
}

/// The findings of one severity as "line N: text".
std::vector<std::string> Messages(const Checked& checked, bool errors) {
    // Takes one severity at a time and keeps the order of the findings within it. Comparing the
    // whole list with an empty one therefore shows the unexpected messages when a test fails.
    std::vector<std::string> out;
    for (const SwdeFinding& f : checked.findings)
        if (f.error == errors)
            out.push_back("line " + std::to_string(f.line) + ": " + f.text);
    return out;
}

// Replaces from left to right; `from` must not be empty, since an empty text matches at every
// position and the loop would not end.
std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
    // The search goes on behind the inserted text, so a `to` that contains `from` is not replaced
    // again.
    for (size_t pos = text.find(from); pos != std::string::npos; pos = text.find(from, pos + to.size()))
        text.replace(pos, from.size(), to);
    return text;
}

/// Replaces the first match of `from`, in which "..." stands for any text up to the part after it.
std::string Edit(const std::string& text, const std::string& from, const std::string& to) {
    // Without dots this is npos, and substr(0, npos) below makes the whole of `from` the head, so
    // plain and wildcard edits share one path.
    size_t dots = from.find("...");
    std::string head = from.substr(0, dots);
    size_t begin = text.find(head);
    // npos is carried along rather than added to, because npos + head.size() would wrap round to a
    // small, valid-looking position.
    size_t end = begin == std::string::npos ? begin : begin + head.size();
    if (dots != std::string::npos && end != std::string::npos) {
        std::string tail = from.substr(dots + 3);
        // Searching from the end of the head gives the shortest match: "SN;\n...SX;\n\n" runs from
        // the SN line to the first "SX;" followed by an empty line, so only that section is cut
        // out and not the ones after it.
        size_t at = text.find(tail, end);
        end = at == std::string::npos ? at : at + tail.size();
    }
    // A pattern that no longer fits the fixture fails the test with its own message. ADD_FAILURE
    // does not stop the test, so the text is returned unedited and the later comparisons may fail
    // as well.
    if (begin == std::string::npos || end == std::string::npos) {
        ADD_FAILURE() << "no \"" << from << "\" in the fixture";
        return text;
    }
    return text.substr(0, begin) + to + text.substr(end);
}

// ---------------------------------------------------------------------------------------------------
// Valid files

struct ValidCase {
    // File name below tests/data/check; the part before its first dot also goes into the test's
    // name.
    const char* body;
    bool crlf;
};
// googletest finds this overload through the namespace of its argument, so it has to stay beside
// ValidCase; otherwise a failing case would be shown as raw bytes.
void PrintTo(const ValidCase& c, std::ostream* os) {
    *os << c.body << (c.crlf ? " (CR LF)" : " (LF)");
}

class ValidFileTest : public ::testing::TestWithParam<ValidCase> {};

// A valid fixture must be free of warnings as well as errors, and the checksum it states must be
// the one the checker computes, whichever line ends it was built with.
TEST_P(ValidFileTest, IsAcceptedWithoutProblems) {
    std::string file = BuildFile(Body(GetParam().body), GetParam().crlf);
    auto checker = Check(file);
    EXPECT_TRUE(checker->IsValid());
    EXPECT_EQ(Messages(*checker, true), std::vector<std::string>{});
    // Warnings leave IsValid true, so they need a check of their own.
    EXPECT_EQ(Messages(*checker, false), std::vector<std::string>{});
    // Asked separately, so that the comparison of the two checksums below rests on a line that was
    // really read.
    EXPECT_TRUE(checker->HasChecksum());
    EXPECT_EQ(checker->StatedChecksum(), checker->ComputedChecksum());
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, ValidFileTest,
    ::testing::Values(ValidCase{"empty.swd.in", false}, ValidCase{"empty.swd.in", true},
                      ValidCase{"sections.swd.in", false}, ValidCase{"sections.swd.in", true},
                      ValidCase{"geometry.swd.in", false}, ValidCase{"geometry.swd.in", true},
                      ValidCase{"comments.swd.in", false}, ValidCase{"comments.swd.in", true}),
    [](const auto& p) {
        // Test names may hold only letters, digits and underscores, so everything from the first
        // dot is dropped: "empty.swd.in" with CR LF becomes "empty_crlf". Two bodies that differ
        // only after that dot would clash.
        std::string name = p.param.body;
        return name.substr(0, name.find('.')) + (p.param.crlf ? "_crlf" : "_lf");
    });

// Both files are measured against the checksum of the converted body, not just against each other;
// two results that were wrong in the same way would otherwise pass.
TEST(SwdeChecker, LineEndsStayOutsideTheChecksum) {
    std::string iso = ToIso(Body("geometry.swd.in"));
    auto lf = Check(BuildFile(Body("geometry.swd.in"), false));
    auto crlf = Check(BuildFile(Body("geometry.swd.in"), true));
    EXPECT_EQ(lf->ComputedChecksum(), ChecksumOf(iso));
    EXPECT_EQ(crlf->ComputedChecksum(), ChecksumOf(iso));
}

TEST(SwdeChecker, CountsRecordsByBaseAndObjectType) {
    auto checker = Check(BuildFile(Body("geometry.swd.in")));
    EXPECT_EQ(checker->RecordCount(), 5u);
    // The four counts add up to the five records above. The 2 in second place belongs to RP, whose
    // two G5PZG records share a single entry in the type counts below.
    EXPECT_EQ(checker->BaseCounts(), (std::array<size_t, 4>{1, 2, 1, 1}));
    std::vector<std::string> types;
    for (const SwdeTypeCount& t : checker->TypeCounts())
        types.push_back(t.base + " " + t.type + " " + std::to_string(t.records));
    EXPECT_EQ(types, (std::vector<std::string>{"RO G5DZE 1", "RD G5KLU 1", "RP G5PZG 2", "RL LINIA 1"}));
}

// ---------------------------------------------------------------------------------------------------
// Edited files: each edit of a valid file with every problem it must give, in the order found. With
// kRecompute the checksum is computed after the edit; with kKeep the edit is made to the finished file,
// so any change of its contents also breaks the checksum. In the texts, {stated} is the checksum of the
// unedited file and {computed} that of the edited one; "..." in `from` stands for any text.

enum Mode { kRecompute, kKeep };

struct EditCase {
    // Becomes the name of the test, so it must be unique in the table and made of letters, digits
    // and underscores.
    const char* name;
    Mode mode;
    // `from` has to occur in the text being edited and only its first match is replaced, so an
    // entry needs enough context to hit the intended line. An empty `to` deletes the match.
    std::string from, to;
    // Left empty for an edit that must be accepted: then nothing at all may be reported, not even
    // a warning.
    std::string expected; // "line N: text" per problem, warnings as "line N: warning: text", one a line
    // Stands last so that entries for the usual body can leave it out; the others name kGeometry
    // at their end.
    const char* body = "sections.swd.in";
};

// The name is enough to find the entry, while the edited texts would bury the message of a
// failure.
void PrintTo(const EditCase& c, std::ostream* os) {
    *os << c.name;
}

const char* const kGeometry = "geometry.swd.in";
const std::string kPointRecordEnd = "  D, G5IDD, D,\nX;";

// clang-format off
const EditCase kEdits[] = {
    // Damage that only the checksum reveals, and damage to the checksum line.
    {"ChangedByte", kKeep, "D,0.0125", "D,0.0126",
     "line 66: checksum {stated} does not match the contents (computed {computed})"},
    {"WrongChecksum", kKeep, "SWDEXC,{stated};", "SWDEXC,12345;",
     "line 66: checksum 12345 does not match the contents (computed {stated})"},
    {"MissingChecksum", kKeep, "SWDEXC,{stated};\n\n", "",
     "line 65: the file ends without its checksum line SWDEXC"},
    {"MalformedChecksum", kKeep, "SWDEXC,{stated};", "SWDEXC,0x1F;",
     "line 66: malformed SWDEXC line, expected \"SWDEXC,n;\""},
    {"TextAfterChecksum", kKeep, "SWDEXC,{stated};\n\n", "SWDEXC,{stated};\n\nend\n",
     "line 68: text after the checksum line"},
    {"Truncated", kKeep, "  WG, wg1, PL.0001, PL.0002;\n...SWDEXC,{stated};\n\n", "  WG, wg1, PL.0001, PL.0002;\n",
     "line 56: the file ends inside section SO\nline 56: the file ends without its checksum line SWDEXC"},
    // Header and sections.
    {"BadHeader", kRecompute, "SWDE.w.2.00", "SWDE.w.2.01",
     "line 1: the file does not begin with the header line \"SWDE.w.2.00.(C) GUGiK 2000;\""},
    {"MissingHeader", kRecompute, "SWDE.w.2.00.(C) GUGiK 2000;\n\n", "",
     "line 1: the file does not begin with the header line \"SWDE.w.2.00.(C) GUGiK 2000;\""},
    {"MissingSN", kRecompute, "SN;\n...SX;\n\n", "", "line 3: section SN is missing"},
    {"MissingSP", kRecompute, "SP;\n...SX;\n\n", "", "line 19: section SP is missing"},
    {"MissingST", kRecompute, "ST;\n...SX;\n\n", "", "line 27: section ST is missing"},
    {"MissingSO", kRecompute, "SO;\n...SX;\n\n", "", "line 40: section SO is missing"},
    {"MissingSOLine", kRecompute, "SO;\n", "", "line 41: section SO does not begin with its line \"SO;\""},
    {"SectionNotClosed", kRecompute, "  W, REL2;\nSX;\n", "  W, REL2;\n",
     "line 26: section SP is not closed by \"SX;\""},
    {"SectionRepeated", kRecompute, "SX;\n\nST;", "SX;\nSN;\nSX;\nST;",
     "line 26: section SN is out of order or repeated"},
    {"LineOutsideSection", kRecompute, "SX;\n\nSP;", "SX;\n  D, G5IDD, D,x\nSP;",
     "line 18: D line outside any section"},
    // SP and ST.
    {"MalformedB", kRecompute, "B, G5PEW, FL,,;", "B, G5PEW, FL,;",
     "line 21: malformed B line, expected \"B, NAME, FL,,;\""},
    {"UnknownAttributeType", kRecompute, "B, G5NRO, ZN,;", "B, G5NRO, ZX,;",
     "line 22: unknown type ZX of attribute G5NRO"},
    {"DeclaredTwice", kRecompute, "  W, REL2;\n", "  W, REL2;\n  W, rel2;\n",
     "line 25: warning: relation rel2 is declared more than once in SP"},
    {"TypeNotClosed", kRecompute, "  WR, REL2;\nX;\n", "  WR, REL2;\n",
     "line 33: definition of object type DZE is not closed by \"X;\""},
    {"UnexpectedLine", kRecompute, "  WR, REL2;\n", "  WR, REL2;\n  W, REL3;\n",
     "line 33: unexpected W line in section ST"},
    {"DuplicateType", kRecompute, "TD, PKT, RP;", "TD, pkt, RP;\nX;\nTD, PKT, RP;",
     "line 36: object type PKT is defined more than once in ST"},
    {"ListedButUndeclared", kRecompute, "  TP, G5NRO;\n", "  TP, G5NRO;\n  TP, G5XYZ;\n",
     "line 36: attribute G5XYZ is not declared in SP"},
    // Record headers, attributes and relations.
    {"UnknownObjectType", kRecompute, "RP,,PKT,", "RP,,PKX,", "line 58: object type PKX is not defined in ST"},
    {"BaseMismatch", kRecompute, "TD, PKT, RP;", "TD, PKT, RD;",
     "line 58: record base RP differs from base RD of object type PKT in ST"},
    {"MalformedRecordHeader", kRecompute, "P.1,12;", "P.1,1;",
     "line 58: malformed RP line, expected \"RP,,TYPE,ID,IDR,12;\""},
    {"RecordWithoutIdentifier", kRecompute, "RP,,PKT,PL.1234,", "RP,,PKT,,",
     "line 58: warning: record of object type PKT has no identifier"},
    {"RecordNotClosed", kRecompute, "PL.0002;\nX;\n", "PL.0002;\n",
     "line 57: record of line 42 is not closed by \"X;\""},
    {"RecordOutOfOrder", kRecompute, "  P, G, 5712345.67,6543210.12,;\n  D, G5NRO, D,123\n",
     "  D, G5NRO, D,123\n  P, G, 5712345.67,6543210.12,;\n",
     "line 60: P line out of order: a record holds its geometry, then attributes, then relations"},
    {"UndeclaredAttribute", kRecompute, "D, G5NRO, D,123", "D, G5XYZ, D,123",
     "line 60: attribute G5XYZ is not declared in SP"},
    {"AttributeNotListed", kRecompute, kPointRecordEnd, "  D, G5PEW, D,\nX;",
     "line 61: attribute G5PEW is not listed for object type PKT in ST"},
    {"MalformedAttribute", kRecompute, "D, G5NRO, D,123", "D, G5NRO, 123",
     "line 60: malformed D line, expected \"D, NAME, D,value\""},
    {"UndeclaredRelation", kRecompute, "WG, wg1", "WG, wg9", "line 56: relation wg9 is not declared in SP"},
    {"RelationNotListed", kRecompute, kPointRecordEnd, "  D, G5IDD, D,\n  WL, REL2, PL.1234;\nX;",
     "line 62: relation REL2 is not listed for object type PKT in ST"},
    {"MalformedRelation", kRecompute, "WG, wg1, PL.0001, PL.0002;", "WG, wg1, PL.0001;",
     "line 56: malformed WG line, expected \"WG, NAME, id1, id2;\""},
    // Characters and values.
    {"ControlCharacter", kRecompute, "D,123", "D,1\x01" "2", "line 60: control character 0x01 in column 16"},
    {"WindowsByte", kRecompute, "D,123", "D,12Š",
     "line 60: warning: byte 0x8A in column 17 is not an ISO-8859-2 character"},
    {"LongValue", kRecompute, kPointRecordEnd, "  D, G5IDD, D," + std::string(256, 'x') + "\nX;",
     "line 61: warning: value of attribute G5IDD is longer than 255 characters"},
    {"ValueNotANumber", kRecompute, "D,0.0125", "D,0,0125",
     "line 55: warning: value \"0,0125\" of attribute G5PEW does not fit its type FL"},
    {"ValueNotADateTime", kRecompute, "D,2014.05.12-10:20:30", "D,2014-05-12 10:20",
     "line 89: warning: value \"2014-05-12 10:20\" of attribute G5DTW does not fit its type DH", kGeometry},
    {"ValueNotADate", kRecompute, "D,2014.05.12\n", "D,2014.5.12\n",
     "line 88: warning: value \"2014.5.12\" of attribute G5DWR does not fit its type DN", kGeometry},
    {"ValueNotAnInteger", kRecompute, "D, G5STB, D,1\n", "D, G5STB, D,1.5\n",
     "line 102: warning: value \"1.5\" of attribute G5STB does not fit its type NO", kGeometry},
    // Geometry.
    {"MalformedPoint", kRecompute, "P, G,5,15,;", "P, G,5,,;", "line 48: malformed P line, expected \"P, G, x,y,z;\""},
    {"ContourWithoutK", kRecompute, "  K,+;\n", "",
     "line 44: P line out of place: \"GL;\" must be followed by \"K,+;\" or \"K,-;\""},
    {"ArcBeforePoint", kRecompute, "  K,+;\n", "  K,+;\n  OAM, 2;\n",
     "line 45: OAM line out of place: an arc line must follow a point line"},
    {"ContourWithoutPZ", kRecompute, "  P, G,10,0,;\n  PZ;\n", "  P, G,10,0,;\n",
     "line 52: GX line out of place: the contour is not closed by \"PZ;\""},
    {"GroupNotClosed", kRecompute, "  PZ;\n  GX;\n", "  PZ;\n",
     "line 53: D line out of place: the geometry group is not closed by \"GX;\""},
    {"ContourOfTwoPoints", kRecompute, "  P, G,0,10,;\n...  P, G,10,10,;\n", "",
     "line 43: contour has only 2 distinct point(s)"},
    {"PointRecordWithoutGeometry", kRecompute, "  P, G, 5712345.67,6543210.12,;\n", "",
     "line 58: warning: RP record of object type PKT has no geometry"},
    {"GeometryInDescriptiveRecord", kRecompute, "ŁIV,,11;\n", "ŁIV,,11;\n  P, G,1,2,;\n",
     "line 94: P line not allowed in a RD record", kGeometry},
    {"ContourLineInLineRecord", kRecompute, "L.1,,12;\n  GL;\n", "L.1,,12;\n  GL;\n  K,+;\n",
     "line 115: K line not allowed in a RL record", kGeometry},
    {"TwoPointsInPointRecord", kRecompute, "  P, G, 5712345.67,7581210.12,101.5;\n",
     "  P, G, 5712345.67,7581210.12,101.5;\n  P, G, 5712345.67,7581210.12,101.5;\n",
     "line 101: P line out of place: a point record holds one point line", kGeometry},
    {"LinePointWithoutX", kRecompute, "P, G,5712350,7581215,;", "P, G,,7581215,;",
     "line 116: malformed P line, expected \"P, G, x,y,z;\"", kGeometry},
    {"LineOfOnePoint", kRecompute, "  P, G,5712350,7581215,;\n  P, G,5712360.125,7581220,;\n", "",
     "line 114: warning: line has only 1 point(s)", kGeometry},
    // Accepted variants.
    {"RecordChecksum", kRecompute, "X;\nRP,,PKT", "XC,4711;\nRP,,PKT", ""},
    {"SectionChecksum", kRecompute, "SX;\n\nSP;", "SXC,4711;\n\nSP;", ""},
    {"MalformedRecordChecksum", kRecompute, "X;\nRP,,PKT", "XC,;\nRP,,PKT",
     "line 57: malformed XC line, expected \"XC,n;\""},
    {"CommentLineInRecord", kRecompute, "  PZ;\n", "  PZ;\nC; closing the contour\n", ""},
    {"NoLineEndAtTheEnd", kKeep, "SWDEXC,{stated};\n\n", "SWDEXC,{stated};", ""},
    {"BlankAfterChecksumComma", kKeep, "SWDEXC,{stated};\n\n", "SWDEXC, {stated}; end\n \n", ""},
};
// clang-format on

class EditedFileTest : public ::testing::TestWithParam<EditCase> {};

// Builds the edited file, checks it and compares the complete list of findings, so a follow-on
// error that an edit should not cause fails the test just as a missing one does.
TEST_P(EditedFileTest, ReportsExactlyTheExpectedProblems) {
    const EditCase& c = GetParam();
    std::string body = Body(c.body);
    // Taken from the unedited body, so the table needs no fixed checksums and survives a change of
    // the fixtures.
    std::string stated = std::to_string(ChecksumOf(ToIso(body)));
    std::string from = ReplaceAll(c.from, "{stated}", stated), to = ReplaceAll(c.to, "{stated}", stated);
    // A finished file is already in its final encoding, so a kKeep edit converts both texts before
    // searching. A kRecompute edit works on the body, and BuildFile then converts the result and
    // gives it a matching checksum, leaving only the damage under test.
    std::string file =
        c.mode == kKeep ? Edit(BuildFile(body), ToIso(from), ToIso(to)) : BuildFile(Edit(body, from, to));
    // The checksum covers what stands before the last "SWDEXC,". When an edit has removed that
    // line, rfind gives npos and the whole file is taken; the entries that do so have no
    // {computed} in their expected text.
    std::string computed = std::to_string(ChecksumOf(file.substr(0, file.rfind("SWDEXC,"))));
    auto checker = Check(file);
    std::string found;
    // Joined in the order found and without a line end after the last, which is the form of
    // `expected`. An error gets no mark, a warning gets "warning: " after its line number.
    for (const SwdeFinding& f : checker->findings)
        found += (found.empty() ? "" : "\n") + std::string("line ") + std::to_string(f.line) + ": " +
                 (f.error ? "" : "warning: ") + f.text;
    // For "ChangedByte" both placeholders are filled: {stated} with the number still written in
    // the file, {computed} with that of the text now holding 0.0126.
    EXPECT_EQ(found, ReplaceAll(ReplaceAll(c.expected, "{stated}", stated), "{computed}", computed));
    bool anyError = false;
    // Derives the verdict from the expected text: one line without the warning mark makes the file
    // invalid. "DeclaredTwice" expects only a warning and must stay valid, "Truncated" expects two
    // errors, and an empty text gives no lines and so a valid file.
    std::istringstream lines(c.expected);
    for (std::string line; std::getline(lines, line);)
        anyError = anyError || line.find(": warning: ") == std::string::npos;
    EXPECT_EQ(checker->IsValid(), !anyError);
}

INSTANTIATE_TEST_SUITE_P(Table, EditedFileTest, ::testing::ValuesIn(kEdits),
                         [](const auto& p) { return std::string(p.param.name); });

// ---------------------------------------------------------------------------------------------------
// Whole-file properties

TEST(SwdeChecker, EveryChangedByteIsCaught) {
    std::string file = BuildFile(Body("geometry.swd.in"));
    size_t end = file.rfind("SWDEXC,") + 7; // bytes after the comma are the checksum itself
    // Each byte is changed alone in a fresh copy, from the first of the header up to and including
    // the comma of the checksum line. Every round checks a whole file, so the time grows with the
    // square of the fixture's size.
    for (size_t i = 0; i < end; ++i) {
        // Line ends are outside the checksum, so they are left alone here; a lost one is the
        // subject of the merge test below.
        if (file[i] == '\n')
            continue;
        std::string changed = file;
        // Flipping the lowest bit always gives a different byte, and often a plausible one: '0'
        // becomes '1', which only the checksum can tell from correct data.
        changed[i] = static_cast<char>(changed[i] ^ 0x01);
        EXPECT_FALSE(Check(changed)->IsValid()) << "byte " << i << " changed";
    }
}

TEST(SwdeChecker, EveryTruncationIsCaught) {
    std::string file = BuildFile(Body("sections.swd.in"));
    // One past the semicolon that ends the checksum line. The longest cut tried lacks just that
    // character, the shortest is an empty file.
    size_t complete = file.rfind(';') + 1;
    for (size_t n = 0; n < complete; ++n)
        EXPECT_FALSE(Check(file.substr(0, n))->IsValid()) << "cut after " << n << " bytes";
    // The line end after the semicolon is not needed. This also shows that the loop ran right up
    // to the first length that is accepted.
    EXPECT_TRUE(Check(file.substr(0, complete))->IsValid());
}

TEST(SwdeChecker, EveryMergeOfTwoLinesOfTheExportersFileIsCaught) {
    // A lost line end leaves the checksum as it was; only the syntax can tell.
    std::string file = swdetest::ReadFile(swdetest::DataPath("golden/precinct/expected.swd"));
    // Without this the test would prove nothing: in a file that was already invalid, every merge
    // below would seem to be caught.
    ASSERT_TRUE(Check(file)->IsValid());
    size_t merges = 0;
    for (size_t end = file.find("\r\n"); end != std::string::npos; end = file.find("\r\n", end + 2)) {
        // Next to an empty line, removing a line end only takes the empty line away and joins no
        // two texts, so such places are skipped. In "A\r\n\r\nB" both line ends fall out, the
        // first through blankAfter and the second through blankBefore.
        bool blankBefore = end == 0 || file[end - 1] == '\n';
        // The first test covers the last line end of the file, behind which there is no byte to
        // look at.
        bool blankAfter = end + 2 >= file.size() || file[end + 2] == '\r';
        if (blankBefore || blankAfter)
            continue;
        ++merges;
        // Only the two bytes CR LF are dropped, so the neighbouring lines run together with
        // nothing between them.
        std::string merged = file.substr(0, end) + file.substr(end + 2);
        // Shows up to 60 bytes of the original text from the start of the first merged line. `end`
        // is at least 1 here, because a line end at 0 counts as blankBefore.
        EXPECT_FALSE(Check(merged)->IsValid())
            << "merged after byte " << end << ": " << file.substr(file.rfind('\n', end - 1) + 1, 60);
    }
    // Guards against a loop that finds nothing to do: an expected file with bare LF line ends
    // would give no merges and pass unnoticed.
    EXPECT_GT(merges, 300u);
}

struct LineEndCase {
    const char* name;
    // A `from` of a single "\n" is a special case: it stands for every line end of the finished
    // file instead of the first match in the body.
    std::string from, to;
    std::string expected; // "code line" of every finding
};

TEST(SwdeChecker, NamesLineEndsThatReadersSeeDifferently) {
    // The values are placed so that one cause gives one finding. In the last case the digits alone
    // fill the permitted length, so the start of the D line pushes it over the limit. The mixed
    // line ends must give no finding.
    const LineEndCase cases[] = {
        {"lone CR inside a value", "D,123\n", "D,1\r23\n", "lone-cr 60"},
        {"CR LF and LF mixed", "SX;\n\nSP;\n", "SX;\r\n\r\nSP;\n", ""},
        {"CR line ends", "\n", "\r", "cr-line-ends 1"},
        {"a line too long", "D,123\n", "D," + std::string(kSwdeMaxLineLength, '1') + "\n",
         "line-too-long 60"},
    };
    for (const LineEndCase& c : cases) {
        // Edit would change only the first line end, so the CR case takes the body unedited and is
        // converted after the file is complete, with its checksum line included.
        std::string file =
            BuildFile(c.from == "\n" ? Body("sections.swd.in") : Edit(Body("sections.swd.in"), c.from, c.to));
        if (c.from == "\n")
            std::replace(file.begin(), file.end(), '\n', '\r');
        auto checked = Check(file);
        std::string found;
        // Compares codes and lines instead of messages. As all findings are listed, the file with
        // CR line ends must give its one finding without a trail of errors about header or
        // sections.
        for (const SwdeFinding& f : checked->findings)
            found += (found.empty() ? "" : ", ") + std::string(f.code) + " " + std::to_string(f.line);
        EXPECT_EQ(found, c.expected) << c.name;
    }
}

TEST(SwdeChecker, EmptyInputLacksTheHeaderOnly) {
    // The whole list is compared, so the missing sections and the missing checksum line must not
    // be reported on top of the header.
    auto checker = Check("");
    EXPECT_EQ(Messages(*checker, true),
              std::vector<std::string>{
                  "line 1: the file does not begin with the header line \"SWDE.w.2.00.(C) GUGiK 2000;\""});
}

/// What swde-check prints for `file` with these options.
std::string Printed(const std::string& file, SwdeReportOptions options) {
    // Connects checker and printer as a full run does: findings are printed while the stream is
    // read, and the summary follows from the finished checker.
    return swdetest::PrintedBy([&](std::FILE* out) {
        // Declared before the checker, whose callback refers to it.
        CSwdeReportPrinter printer(out, options);
        CSwdeChecker checker([&printer](const SwdeFinding& f) { printer.Finding(f); });
        std::istringstream in(file);
        EXPECT_TRUE(SwdeCheckStream(in, checker));
        // Must come after the stream has been read, because the summary takes its totals from the
        // checker.
        printer.Finish(checker);
    });
}

// Leaves only errors in the output, without warnings or summary, so a test can compare or count
// just the lines it is about.
SwdeReportOptions Quiet(const char* name) {
    SwdeReportOptions options;
    options.fileName = name;
    options.quiet = true;
    return options;
}

// One attribute line is replaced by 30 undeclared ones. All 30 are counted, but the report shows
// 20 of them and a closing line for the other 10, which makes 21 lines.
TEST(SwdeCheckReport, PrintsTheFirstFindingsAndCountsThemAll) {
    std::string many;
    for (int i = 0; i < 30; ++i)
        many += "  D, G5XYZ, D,1\n";
    std::string file = BuildFile(Edit(Body("sections.swd.in"), "  D, G5NRO, D,123\n", many));
    auto checker = Check(file);
    EXPECT_EQ(checker->ErrorCount(), 30u);
    SwdeReportOptions options = Quiet("f.swd");
    std::string report = Printed(file, options);
    EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 21);
    EXPECT_NE(report.find("f.swd: 10 more error(s) not shown\n"), std::string::npos) << report;
    // Zero lifts the limit, so all 30 errors appear and the line about hidden ones is gone.
    options.maxShown = 0;
    report = Printed(file, options);
    EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 30);
}

// ---------------------------------------------------------------------------------------------------
// The report

TEST(SwdeCheckReport, SummarisesAValidFile) {
    std::string file = BuildFile(Body("geometry.swd.in"));
    auto checker = Check(file);
    // Taken from the checker, so the expected report does not depend on the fixture's present
    // checksum.
    std::string crc = std::to_string(checker->ComputedChecksum());
    SwdeReportOptions options;
    options.fileName = "g.swd";
    // The line about shape checks is expected only where the build lacks them, so the test holds
    // for both kinds of build. The totals by base start with RD, while the types below start with
    // RO.
    EXPECT_EQ(Printed(file, options),
              "g.swd: valid, 0 errors, 0 warnings\n"
              "lines: 125\n"
              "checksum: " +
                  crc + ", correct\n" +
                  (SwdeCheckHasShapeChecks()
                       ? ""
                       : "shape checks: off (this swde-check was built without GEOS)\n") +
                  "records: 5 (RD 1, RP 2, RL 1, RO 1)\n"
                  "  RO G5DZE  1\n"
                  "  RD G5KLU  1\n"
                  "  RP G5PZG  2\n"
                  "  RL LINIA  1\n");
}

TEST(SwdeCheckReport, QuietPrintsOnlyErrors) {
    // "x" does not fit type FL, which is only a warning, so the quiet report stays empty.
    std::string body = Edit(Body("sections.swd.in"), "D,0.0125", "D,x");
    EXPECT_EQ(Printed(BuildFile(body), Quiet("v.swd")), "");
    body = Edit(body, "WG, wg1", "WG, wg9");
    EXPECT_EQ(Printed(BuildFile(body), Quiet("v.swd")),
              "v.swd:56: error: relation wg9 is not declared in SP [undeclared-relation]\n");
}

TEST(SwdeCheckReport, OnlyErrorsKeepsTheSummary) {
    std::string body = Edit(Edit(Body("sections.swd.in"), "D,0.0125", "D,x"), "WG, wg1", "WG, wg9");
    SwdeReportOptions options;
    options.fileName = "v.swd";
    options.onlyErrors = true;
    std::string report = Printed(BuildFile(body), options);
    // Compares the part before the line count, which covers the findings and the verdict. The
    // warning is not printed but still counted.
    EXPECT_EQ(report.substr(0, report.find("lines:")),
              "v.swd:56: error: relation wg9 is not declared in SP [undeclared-relation]\n"
              "v.swd: invalid, 1 error, 1 warning\n");
}

TEST(SwdeCheckReport, JsonHasOneObjectPerFinding) {
    // The value holds a quotation mark and a backslash, as does the file name below, so both
    // fields have to be escaped for JSON. Comparing the whole output also shows that no summary
    // follows the objects.
    std::string body = Edit(Edit(Body("sections.swd.in"), "D,0.0125", "D,\"x\\"), "WG, wg1", "WG, wg9");
    SwdeReportOptions options;
    options.fileName = "dir\\v \"1\".swd";
    options.format = SwdeReportOptions::Format::Json;
    EXPECT_EQ(
        Printed(BuildFile(body), options),
        "{\"file\":\"dir\\\\v \\\"1\\\".swd\",\"line\":55,\"severity\":\"warning\",\"code\":\"value-type\","
        "\"message\":\"value \\\"\\\"x\\\\\\\" of attribute G5PEW does not fit its type FL\"}\n"
        "{\"file\":\"dir\\\\v "
        "\\\"1\\\".swd\",\"line\":56,\"severity\":\"error\",\"code\":\"undeclared-relation\","
        "\"message\":\"relation wg9 is not declared in SP\"}\n");
}

TEST(SwdeCheckReport, ShowsPolishNamesInUtf8) {
    // The name goes through two conversions: BuildFile writes it in the single-byte encoding of
    // the file, and the report has to turn it back into UTF-8.
    std::string body = Edit(Body("geometry.swd.in"), "WG, G5RPWŁ,", "WG, G5RPWĄ,");
    EXPECT_EQ(Printed(BuildFile(body), Quiet("p.swd")),
              "p.swd:90: error: relation G5RPWĄ is not declared in SP [undeclared-relation]\n");
}

// ---------------------------------------------------------------------------------------------------
// Helpers

TEST(SwdeCheckCodes, OneDistinctNameAndTextPerKind) {
    // Shared by both loops, so a reader code and a check code may not have the same name or text
    // either.
    std::set<std::string> names, texts;
    auto add = [&](const SwdeCodeInfo& info) {
        EXPECT_TRUE(names.insert(info.name).second) << info.name;
        EXPECT_TRUE(texts.insert(info.text).second) << info.text;
        EXPECT_FALSE(std::string(info.name).empty());
    };
    // Walks the enumeration by number up to Count, so Count must stay last and the values must run
    // from 0 without gaps; a new code is then covered without a change here.
    for (int i = 0; i < static_cast<int>(SwdeReadCode::Count); ++i)
        add(SwdeReadCodeInfo(static_cast<SwdeReadCode>(i)));
    for (int i = 0; i < static_cast<int>(SwdeCheckCode::Count); ++i)
        add(SwdeCheckCodeInfo(static_cast<SwdeCheckCode>(i)));
    // Count itself is no code and gets an empty name, which is why a real code may not have one.
    EXPECT_STREQ(SwdeCheckCodeInfo(SwdeCheckCode::Count).name, "");
    EXPECT_STREQ(SwdeReadCodeInfo(SwdeReadCode::Count).name, "");
}

struct TextCase {
    std::string in, out;
};

TEST(SwdeDisplayText, ConvertsIsoToUtf8AndEscapesControls) {
    // The text with 0x01 is written as two literals because a hexadecimal escape takes every hex
    // digit that follows, and "\x01b" would be the single byte 0x1B. The last case is one
    // character over the limit: 61 become 60 and three dots.
    const TextCase cases[] = {
        {"G5RPW\xA3", "G5RPWŁ"},
        {"\xA1\xA6\xAC\xB1\xB6\xBC\xAF\xBF", "ĄŚŹąśźŻż"},
        {"a\x01"
         "b\x7F",
         "a\\x01b\\x7F"},
        {"\x8A", "\\x8A"},
        {std::string(61, 'a'), std::string(60, 'a') + "..."},
    };
    for (const TextCase& c : cases)
        EXPECT_EQ(SwdeDisplayText(c.in), c.out);
}

TEST(SwdeFoldCase, FoldsAsciiAndPolishLetters) {
    // Polish letters lie at two distances from their capitals in ISO-8859-2: 0xB1 becomes 0xA1,
    // but 0xE6 becomes 0xC6. The third case holds bytes from the same ranges that must not move;
    // subtracting 0x20 from 0xF7, for example, would turn it into another character.
    const TextCase cases[] = {
        {"g5rpw\xB3", "G5RPW\xA3"},                                                       // ł
        {"\xB1\xE6\xEA\xB3\xF1\xF3\xB6\xBC\xBF", "\xA1\xC6\xCA\xA3\xD1\xD3\xA6\xAC\xAF"}, // ąćęłńóśźż
        {"\xF7\xDF\xB2\xFF", "\xF7\xDF\xB2\xFF"},                                         // no letters
        {"G5DZE_1", "G5DZE_1"},
    };
    for (const TextCase& c : cases)
        EXPECT_EQ(SwdeFoldCase(c.in), c.out);
}

} // namespace

// UTF-8 texts into Windows-1250 fields: the converted bytes, or the problem that names the character, for
// texts of every kind the common path takes and of every kind it leaves to the full conversion; a string
// and a fixed field give the same answer.
#include "ToolText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// One text with its expected outcome. `name` also ends up as the test's suffix, which GoogleTest
// accepts only when it is unique and made of letters, digits and underscores.
struct TextCase {
    const char* name;
    std::string utf8;
    // The field's size with its terminating NUL, so the longest text has one character less: "abc"
    // fits a width of 4, while "abcd" is refused with a limit of 3.
    size_t width;
    bool ok;
    std::string expected; // the Windows-1250 bytes, or the problem
};
// GoogleTest finds this overload through the argument's type and prints the case's name in its
// reports; without it the struct would be dumped as raw bytes.
void PrintTo(const TextCase& c, std::ostream* os) {
    *os << c.name;
}

class ToolTextFields : public ::testing::TestWithParam<TextCase> {};

TEST_P(ToolTextFields, ConvertOrNameTheProblem) {
    const TextCase& c = GetParam();
    // The old content must be replaced, not kept or appended to: for the "empty" case the result
    // has to be "" and not "stale".
    std::string out = "stale", problem;
    ASSERT_EQ(ToolTextToCp1250(c.utf8, c.width, out, problem), c.ok) << problem;
    EXPECT_EQ(c.ok ? out : problem, c.expected);

    // One byte more than the conversion is told about. That last byte must still be 'x'
    // afterwards, which shows that the terminator, too, stayed within `width`.
    std::string field(c.width + 1, 'x'), fieldProblem;
    ASSERT_EQ(ToolTextToField(c.utf8, &field[0], c.width, fieldProblem), c.ok) << fieldProblem;
    if (c.ok) {
        EXPECT_EQ(std::string(field.c_str()), c.expected);
        EXPECT_EQ(field.back(), 'x') << "nothing is written past the field";
    } else {
        EXPECT_EQ(fieldProblem, c.expected);
    }
}

// Lengths and positions count characters, not UTF-8 bytes: "ąęó" is six bytes but three
// characters, and the line end in "ż\n" is the third byte but character 2. Byte strings are split
// after an escape such as "\xF3" when a hexadecimal digit follows, because "\xF3d" would be read
// as one escape.
INSTANTIATE_TEST_SUITE_P(
    Texts, ToolTextFields,
    ::testing::Values(
        TextCase{"empty", "", 4, true, ""}, TextCase{"ascii_with_tab", "a\tb ~", 8, true, "a\tb ~"},
        TextCase{"polish", "Łódź Śląsk", 16, true,
                 "\xA3\xF3"
                 "d\x9F \x8Cl\xB9sk"},
        TextCase{"no_break_space",
                 "a\xC2\xA0"
                 "b",
                 8, true,
                 "a\xA0"
                 "b"},
        TextCase{"fills_the_field", "abc", 4, true, "abc"},
        TextCase{"one_too_many", "abcd", 4, false,
                 "text of 4 characters is longer than the field's limit of 3"},
        TextCase{"polish_too_long", "ąęó", 3, false,
                 "text of 3 characters is longer than the field's limit of 2"},
        TextCase{"control", "ab\x01", 8, false,
                 "text holds the control character U+0001 at character 3; texts must be single lines without "
                 "control characters"},
        TextCase{"delete", "\x7F", 8, false,
                 "text holds the control character U+007F at character 1; texts must be single lines without "
                 "control characters"},
        TextCase{"line_end_after_polish", "ż\n", 8, false,
                 "text holds a line end (U+000A) at character 2; texts must be single lines without control "
                 "characters"},
        TextCase{"not_in_windows_1250", "aЖ", 8, false,
                 "character 'Ж' (U+0416) at position 2 cannot be written in Windows-1250"},
        TextCase{
            "refused_two_byte", "š", 8, false,
            "character 'š' (U+0161) at position 1 cannot be written in an SWDE file, which is ISO-8859-2"},
        TextCase{
            "refused_three_byte", "x€", 8, false,
            "character '€' (U+20AC) at position 2 cannot be written in an SWDE file, which is ISO-8859-2"},
        TextCase{"lone_lead_byte", "a\xC3", 8, false,
                 "character malformed UTF-8 at position 2 cannot be written in Windows-1250"},
        TextCase{"overlong", "\xC0\x80", 8, false,
                 "character '\xC0\x80' (U+0000) at position 1 cannot be written in Windows-1250"}),
    [](const ::testing::TestParamInfo<TextCase>& text) { return std::string(text.param.name); });

// With transliteration a character the file cannot hold gets its ASCII form; the texts that convert
// as they are, and those with a character without such a form, fare as without it.
class ToolTextTransliterated : public ::testing::TestWithParam<TextCase> {};

TEST_P(ToolTextTransliterated, GiveAsciiFormsOrNameTheProblem) {
#if defined(_WIN32)
    // This also leaves the test body, so nothing below runs on Windows, though it must still
    // compile there.
    GTEST_SKIP() << "the ASCII forms come from iconv, which Windows lacks (--transliterate is refused there)";
#endif
    const TextCase& c = GetParam();
    std::string out, problem;
    // Starts as true so that the call has to clear it: a text that converts as it is, or one that
    // is refused, must come back with false.
    bool changed = true;
    ASSERT_EQ(ToolTextToCp1250(c.utf8, c.width, out, problem, &changed), c.ok) << problem;
    EXPECT_EQ(c.ok ? out : problem, c.expected);
    std::string plain, unused;
    // The flag must be set exactly when the conversion succeeds here but fails without
    // transliteration. "Łódź" converts either way, so false; "Šťastná žena" succeeds only here, so
    // true; a refused text gives false without the second conversion being tried.
    EXPECT_EQ(changed, c.ok && !ToolTextToCp1250(c.utf8, c.width, plain, unused)) << "only when needed";
    std::string field(c.width + 1, 'x');
    // Starting from the opposite value makes the comparison below fail if the field version never
    // writes the flag.
    bool fieldChanged = !changed;
    ASSERT_EQ(ToolTextToField(c.utf8, &field[0], c.width, problem, &fieldChanged), c.ok) << problem;
    EXPECT_EQ(fieldChanged, changed);
}

// Only what cannot be kept is replaced: ó and ż stay single Windows-1250 bytes while € becomes
// EUR. The limit applies to the result, so "a…" has two characters but is refused as the four of
// "a...". Positions still refer to the text as given: the control character after „a” is character
// 4, although „ alone turns into two commas.
INSTANTIATE_TEST_SUITE_P(
    Texts, ToolTextTransliterated,
    ::testing::Values(
        TextCase{"kept", "Łódź", 8, true,
                 "\xA3\xF3"
                 "d\x9F"},
        TextCase{"typographic", "„Róż” – 5 €…", 32, true, ",,R\xF3\xBF\" - 5 EUR..."},
        TextCase{"letters_outside_polish", "Šťastná žena", 16, true, "Stastn\xE1 zena"},
        TextCase{"longer_than_the_field", "a…", 4, false,
                 "text of 4 characters is longer than the field's limit of 3 (with its characters in "
                 "ASCII)"},
        TextCase{"no_ascii_form", "Київ", 8, false,
                 "character 'К' (U+041A) at position 1 cannot be written in Windows-1250"},
        TextCase{"control", "„a”\x01", 8, false,
                 "text holds the control character U+0001 at character 4; texts must be single lines "
                 "without control characters"},
        TextCase{"too_long_as_it_is", "abcdé", 4, false,
                 "text of 5 characters is longer than the field's limit of 3"}),
    [](const ::testing::TestParamInfo<TextCase>& text) { return std::string(text.param.name); });

// Printable ASCII goes by words (the last overlapping) and anything else by characters: every length
// around the word sizes and the field widths, with an odd character at every place, gives what the
// string conversion gives, and a field is written only up to its terminator.
TEST(ToolTextFields, EveryLengthWithAnOddCharacterAtEveryPlace) {
    struct Odd {
        const char* utf8;
        const char* cp1250; // nullptr: refused
    };
    // The empty entry drops the character at that place, giving a text one shorter. The \xC3 entry
    // is a lead byte that no continuation byte follows, as only a letter or the end comes after
    // it.
    const Odd odds[] = {{"", ""},          {"~", "~"},           {" ", " "},
                        {"\t", "\t"},      {"\xC4\x85", "\xB9"}, {"\x7F", nullptr},
                        {"\x1F", nullptr}, {"\x01", nullptr},    {"\xC3", nullptr}};
    // These widths allow 3, 8, 15, 16 and 32 characters. Lengths run to 40, so even the widest
    // field meets texts that are too long.
    for (size_t width : {size_t{4}, size_t{9}, size_t{16}, size_t{17}, size_t{33}}) {
        for (size_t length = 0; length <= 40; ++length) {
            // When `place` equals `length` the loop below never reaches it, and the text is plain
            // letters.
            for (size_t place = 0; place <= length; ++place) {
                for (const Odd& odd : odds) {
                    std::string utf8, expected;
                    for (size_t i = 0; i < length; ++i) {
                        utf8 += i == place ? odd.utf8 : std::string(1, static_cast<char>('a' + i % 26));
                        // `expected` grows by one byte for a refused character as well, so its
                        // size remains the text's length in characters; ą adds two bytes to `utf8`
                        // but one here.
                        expected += i == place && odd.cp1250 ? odd.cp1250 : std::string(1, utf8.back());
                    }
                    std::string out, problem;
                    bool ok = ToolTextToCp1250(utf8, width, out, problem);
                    // The strict comparison leaves room for the terminator. With width 9 and
                    // length 9, "~" gives nine characters and is refused, while the empty entry
                    // gives eight and fits.
                    bool fits = expected.size() < width && (place == length || odd.cp1250);
                    ASSERT_EQ(ok, fits) << utf8 << " in " << width << ": " << problem;
                    std::string field(width + 8, '#'), fieldProblem;
                    ASSERT_EQ(ToolTextToField(utf8, &field[0], width, fieldProblem), ok) << utf8;
                    if (ok) {
                        EXPECT_EQ(out, expected);
                        EXPECT_EQ(std::string(field.c_str()), expected) << utf8 << " in " << width;
                        // Everything after the terminator must be untouched, inside the field as
                        // well as past it. For width 9 and a text of 3, the buffer has 17 bytes
                        // and the 13 from index 4 on must still be '#'. A word stored beyond the
                        // text's end would show here.
                        EXPECT_EQ(field.substr(expected.size() + 1),
                                  std::string(width + 7 - expected.size(), '#'))
                            << "written past the text";
                    } else {
                        // A text can be both too long and hold a refused character; whichever is
                        // reported, both functions must report the same.
                        EXPECT_EQ(fieldProblem, problem);
                    }
                }
            }
        }
    }
}

TEST(ToolTextFields, LineFieldNamesItsFirstSeparator) {
    for (size_t length = 1; length <= 20; ++length) {
        for (size_t place = 0; place < length; ++place) {
            for (char separator : {',', ';'}) {
                std::string text(length, 'x');
                text[place] = separator;
                // Puts the other separator at the end, so a search for one kind before the other,
                // or from the back, names the wrong one. Length 5 with ',' at place 1 gives
                // "x,xx;", and the message must name ',' at character 2.
                if (place + 1 < length)
                    text[length - 1] = separator == ',' ? ';' : ',';
                std::string problem;
                ASSERT_FALSE(ToolCheckLineField(text, problem)) << text;
                // The comma after the number keeps character 1 from matching a message about
                // character 12.
                EXPECT_NE(problem.find(std::string("holds '") + separator + "' at character " +
                                       std::to_string(place + 1) + ","),
                          std::string::npos)
                    << problem;
            }
        }
        std::string problem;
        EXPECT_TRUE(ToolCheckLineField(std::string(length, 'x'), problem));
    }
}

} // namespace

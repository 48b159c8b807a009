// Texts and typed values of attribute lines: the decoding of ISO-8859-2 (with the Windows-1250 bytes some
// writers leave), and which texts are values of each type.
#include "SwdeValues.h"

#include <gtest/gtest.h>

namespace {

// Literal texts go through the decoder, the check of whether a text suits a field kind, and the
// parsers that split a value into its parts. The tests share no state and can run in any order.
TEST(SwdeValues, TextsAreDecodedFromIso88592AndLeftoverWindows1250Bytes) {
    // The literal is split because d is a hexadecimal digit and would otherwise be read as part of
    // the escape \xF3.
    EXPECT_EQ(SwdeToUtf8("\xA3\xF3"
                         "d\xBC"),
              "Łódź");
    EXPECT_EQ(SwdeToUtf8("\xA1\xB1\xA6\xB6\xAC\xBC\xAF\xBF\xEA\xE6\xF1"), "ĄąŚśŹźŻżęćń");
    // 0x80 to 0x9F are control characters in ISO-8859-2: Windows-1250 letters and quotes there.
    EXPECT_EQ(SwdeToUtf8("\x8C\x9C\x8F\x9F \x84x\x94"), "ŚśŹź „x”");
    EXPECT_EQ(SwdeToUtf8("plain ASCII, 12/3"), "plain ASCII, 12/3");
}

struct FitCase {
    SwdeFieldKind kind;
    const char* text;
    bool fits;
};

// Twenty nines are all digits but exceed the 64-bit range. Both separators of a date must be the
// same, and hour 24 is out of range.
const FitCase kFits[] = {
    {SwdeFieldKind::Real, "5042.87", true},
    {SwdeFieldKind::Real, "-1e-5", true},
    {SwdeFieldKind::Real, "12,5", false},
    {SwdeFieldKind::Real, "", true},
    {SwdeFieldKind::Integer, "48500", true},
    {SwdeFieldKind::Integer, "+7", true},
    {SwdeFieldKind::Integer, "4.5", false},
    {SwdeFieldKind::Integer, "99999999999999999999", false},
    {SwdeFieldKind::Date, "2014.05.12", true},
    {SwdeFieldKind::Date, "2014-05-12", true},
    {SwdeFieldKind::Date, "2014.13.12", false},
    {SwdeFieldKind::Date, "2014.05-12", false},
    {SwdeFieldKind::Date, " 2014.05.12 ", true},
    {SwdeFieldKind::DateTime, "2015.03.02-08:00:00", true},
    {SwdeFieldKind::DateTime, "2015-03-02 08:00:00", true},
    {SwdeFieldKind::DateTime, "2015.03.02", true},
    {SwdeFieldKind::DateTime, "2015.03.02-24:00:00", false},
    {SwdeFieldKind::Time, "09:05:03", true},
    {SwdeFieldKind::Time, "9:05", false},
    {SwdeFieldKind::Text, "anything, at all", true},
};

TEST(SwdeValues, EachTypeTakesTheTextsOfItsValues) {
    for (const FitCase& c : kFits)
        EXPECT_EQ(SwdeValueFits(c.kind, c.text), c.fits) << "'" << c.text << "' as kind " << int(c.kind);
}

TEST(SwdeValues, DatesAndTimesAreParsedIntoTheirParts) {
    SwdeTimeValue t;
    ASSERT_TRUE(SwdeParseDateTime("2015.03.02-08:07:06", t));
    // The parts are packed into one number, so swapping month and day would show as 20150203.
    EXPECT_EQ(t.year * 10000 + t.month * 100 + t.day, 20150302);
    EXPECT_EQ(t.hour * 10000 + t.minute * 100 + t.second, 80706);
    long long n = 0;
    // This is -(2^53 + 1), which a double cannot hold: parsing through one would end in 992.
    ASSERT_TRUE(SwdeParseInteger("-9007199254740993", n));
    EXPECT_EQ(n, -9007199254740993LL);
}

} // namespace

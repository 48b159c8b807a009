// Connection strings as messages show them and as the GIS reader opens them.
#include "GisName.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// An empty value removes the variable.
void SetVariable(const char* name, const char* value) {
#if defined(_WIN32)
    (void)::_putenv_s(name, value);
#else
    // On POSIX an empty value would leave the variable set but empty, so removing it takes
    // unsetenv. The 1 lets setenv replace an existing value.
    if (*value)
        (void)::setenv(name, value, 1);
    else
        (void)::unsetenv(name);
#endif
}

struct NameCase {
    const char* given;
    const char* shown;  ///< OgrDisplayName
    const char* opened; ///< OgrWithConnectTimeout
};
void PrintTo(const NameCase& c, std::ostream* os) {
    *os << swdetest::PrintableBytes(c.given);
}

class GisName : public ::testing::TestWithParam<NameCase> {};

TEST_P(GisName, HidesThePasswordAndBoundsTheWait) {
    const NameCase& c = GetParam();
    // Cleared first, because a timeout in the environment of whoever runs the tests would keep the
    // string from being extended.
    SetVariable("PGCONNECT_TIMEOUT", "");
    EXPECT_EQ(OgrDisplayName(c.given), c.shown);
    bool added = false;
    EXPECT_EQ(OgrWithConnectTimeout(c.given, added), c.opened);
    // The flag must be true exactly when the string was changed. Making one side a std::string
    // compares the contents, not the pointers.
    EXPECT_EQ(added, std::string(c.given) != c.opened);
}

// The timeout is added in the syntax of the string: after a space for key=value pairs, after "?"
// for a URI, after "&" if the URI has a query already. A timeout given in any letter case stays,
// and a file name is left alone.
INSTANTIATE_TEST_SUITE_P(
    Names, GisName,
    ::testing::Values(
        NameCase{"PG:dbname=ewid host=db password=secret", "PG:dbname=ewid host=db password=***",
                 "PG:dbname=ewid host=db password=secret connect_timeout=10"},
        NameCase{"PG:password='a b\\' c' dbname=ewid", "PG:password=*** dbname=ewid",
                 "PG:password='a b\\' c' dbname=ewid connect_timeout=10"},
        NameCase{"PG:dbname=ewid Connect_Timeout=3", "PG:dbname=ewid Connect_Timeout=3",
                 "PG:dbname=ewid Connect_Timeout=3"},
        NameCase{"PG:postgresql://ewid:secret@db:5432/ewid", "PG:postgresql://ewid:***@db:5432/ewid",
                 "PG:postgresql://ewid:secret@db:5432/ewid?connect_timeout=10"},
        NameCase{"PG:postgres://db/ewid?sslmode=require", "PG:postgres://db/ewid?sslmode=require",
                 "PG:postgres://db/ewid?sslmode=require&connect_timeout=10"},
        NameCase{"parcels.gpkg", "parcels.gpkg", "parcels.gpkg"}));

TEST(GisNameTimeout, TheEnvironmentsTimeoutIsTheUsers) {
    SetVariable("PGCONNECT_TIMEOUT", "30");
    // Starts as true, so the check below proves that the function sets it to false.
    bool added = true;
    EXPECT_EQ(OgrWithConnectTimeout("PG:dbname=ewid", added), "PG:dbname=ewid");
    EXPECT_FALSE(added);
    // Removed again, since the environment is shared by the tests that run later in this process.
    SetVariable("PGCONNECT_TIMEOUT", "");
}

} // namespace

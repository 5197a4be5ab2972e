/*
 * Checks two small services by direct calls: a wait count turned into a bounded duration, and an
 * environment variable copied into a caller's buffer of fixed size.
 */
#include "qn/GeneralServices.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace qn;
using namespace std::chrono_literals;

TEST(GeneralServices, WaitIsInHundredthsUpToADay)
{
    EXPECT_EQ(waitDuration(0), 0ms);
    EXPECT_EQ(waitDuration(-5), 0ms);
    EXPECT_EQ(waitDuration(5), 50ms);
    // 9'000'000 hundredths are 90'000 seconds or 25 hours, so the cap of a day applies.
    EXPECT_EQ(waitDuration(9'000'000), std::chrono::hours(24));
    IGWAIT(1);
}

TEST(GeneralServices, EnvironmentLookup)
{
    ::setenv("QN_TEST_VALUE", "abc", 1);
    ::unsetenv("QN_TEST_MISSING");
    // Holds three characters and the NUL: "abc" just fits and "abcd" does not.
    char buffer[4] = {'x', 'y', 'z', '\0'};
    EXPECT_EQ(IGGENV(buffer, "QN_TEST_MISSING"), -1);
    EXPECT_STREQ(buffer, "xyz") << "unchanged for a variable that is not set";
    EXPECT_EQ(IGGENV(buffer, "QN_TEST_VALUE"), 3);
    EXPECT_STREQ(buffer, "abc");
    ::setenv("QN_TEST_VALUE", "abcd", 1);
    EXPECT_EQ(IGGENV(buffer, "QN_TEST_VALUE"), -1) << "a value needs fewer characters than the buffer holds";
    EXPECT_STREQ(buffer, "");
    ::unsetenv("QN_TEST_VALUE");
}

// The console peer's script: its steps, its escapes and the output it makes.
#include "sim/peers/ConsoleScript.h"

#include <gtest/gtest.h>

using namespace simpeers;
using namespace std::chrono_literals;

namespace {

// Seven lines give five steps: the comment and the blank line make none, and a line may end in CR
// LF as well as LF.
TEST(ConsoleScript, ParsesEveryStep)
{
    auto steps = parseConsoleScript("# a console\n"
                                    "write login: \\x80\\xFF\\r\\n\n"
                                    "\n"
                                    "burst 70\r\n"
                                    "opermsg 7 Mount VOL001\n"
                                    "sleep 25\n"
                                    "expect 4 1000\n");
    ASSERT_TRUE(steps) << steps.error().text;
    ASSERT_EQ(steps->size(), 5u);
    const auto& s = steps.value();
    EXPECT_EQ(s[0].kind, ScriptStep::Kind::Write);
    EXPECT_EQ(s[0].bytes, "login: \x80\xFF\r\n");
    EXPECT_EQ(s[1].bytes, burstBytes(70));
    EXPECT_EQ(s[2].bytes, "*****  QN OPERATOR MESSAGE\r\r\nMount VOL001\r");
    // The number after opermsg lands in cut and is no part of the bytes.
    EXPECT_EQ(s[2].cut, 7u);
    EXPECT_EQ(s[3].kind, ScriptStep::Kind::Sleep);
    EXPECT_EQ(s[3].ms, 25ms);
    EXPECT_EQ(s[4].kind, ScriptStep::Kind::Expect);
    EXPECT_EQ(s[4].count, 4u);
    EXPECT_EQ(s[4].ms, 1000ms);
}

TEST(ConsoleScript, RefusesWhatItCannotPlay)
{
    const char* bad[] = {"type x",   "write \\q",  "write \\x4", "write a\\",   "burst",
                         "burst -1", "sleep soon", "expect 4",   "opermsg text"};
    for (const char* line : bad) {
        auto steps = parseConsoleScript(std::string("write fine\n") + line + "\n");
        ASSERT_FALSE(steps) << line;
        EXPECT_NE(steps.error().text.find("line 2"), std::string::npos) << steps.error().text;
    }
}

TEST(ConsoleScript, BurstsAreLinesOfLettersAndDigits)
{
    // The first line takes 62 characters and CR LF, so the second starts at 64. As 130 is no
    // multiple of 64, the exact size shows that a burst may stop inside a line.
    const std::string burst = burstBytes(130);
    ASSERT_EQ(burst.size(), 130u);
    EXPECT_EQ(burst.substr(0, 3), "ABC");
    EXPECT_EQ(burst.substr(62, 2), "\r\n");
    EXPECT_EQ(burst.substr(64, 3), "BCD") << "each line starts one letter later";
    EXPECT_EQ(burstBytes(0), "");
}

} // namespace

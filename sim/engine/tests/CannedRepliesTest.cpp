// Canned replies: a [reply] section of the fixture answers its whole command line ahead of the command table,
// letter case and outer blanks aside, with its lines and its pause; a bad section is refused when the fixture is
// read, and a written fixture keeps the sections.
#include "sim/engine/CannedReplies.h"
#include "sim/engine/Fixture.h"
#include "sim/engine/SiteEngine.h"

#include <gtest/gtest.h>

namespace qnsim {
namespace {

constexpr std::string_view s_site = R"(
[parameters]
RELEASE = "5.6"

[account ADMIN]
PASSWORD = ADMIN1

[reply "EXPORT VOLUME TFA002:A /NOCONFIRM"]
LINES = %EXPORT-I-QUEUED, volume TFA002:A\r\n\x1Bdone\tnow\\\r\n
DELAY_MS = 8000

[reply "SHOW TIME"]
LINES = canned time
)";

TEST(CannedReplies, AnswerTheirWholeLineAheadOfTheCommandTable)
{
    auto model = parseFixture(s_site);
    ASSERT_TRUE(model) << model.error().text;
    SiteEngine engine(*model);
    auto session = engine.openSession("ADMIN");

    const CommandReply exported = session->execute("  export volume tfa002:a /noconfirm ");
    EXPECT_EQ(exported.lines, (std::vector<std::string>{"%EXPORT-I-QUEUED, volume TFA002:A", "\x1B"
                                                                                             "done\tnow\\"}));
    EXPECT_EQ(exported.delay, std::chrono::milliseconds(8000));
    EXPECT_EQ(exported.status, 0);
    EXPECT_FALSE(exported.prompt);

    // A known command is answered by its canned reply; the same verb with other words goes to the table.
    EXPECT_EQ(session->execute("SHOW TIME").lines, std::vector<std::string>{"canned time"});
    EXPECT_EQ(session->execute("SHOW TIME").delay, std::chrono::milliseconds(0));
    const CommandReply other = session->execute("EXPORT VOLUME TFA002:A");
    EXPECT_EQ(other.delay, std::chrono::milliseconds(0));
    EXPECT_NE(other.lines, exported.lines);
    EXPECT_FALSE(cannedReply(*model, "EXPORT VOLUME TFA002:A /NOCONFIRM /X"));
    session.reset();

    // Written back, the sections read as they were.
    auto again = parseFixture(formatFixture(*model));
    ASSERT_TRUE(again) << again.error().text;
    EXPECT_EQ(*again, *model);
}

TEST(CannedReplies, ABadSectionIsRefusedWhenTheFixtureIsRead)
{
    const std::pair<const char*, const char*> cases[] = {
        {"[reply \"X\"]\nLINES = a\\qb\n", "LINES"},        {"[reply \"X\"]\nLINES = a\\x4\n", "LINES"},
        {"[reply \"X\"]\nDELAY_MS = soon\n", "DELAY_MS"},   {"[reply \"X\"]\nDELAY_MS = -5\n", "DELAY_MS"},
        {"[reply \"X\"]\nSTATUS = 1\n", "no field STATUS"}, {"[reply]\nLINES = a\n", "needs a name"},
    };
    for (const auto& [fixture, complaint] : cases) {
        auto model = parseFixture(fixture);
        ASSERT_FALSE(model) << fixture;
        EXPECT_NE(model.error().text.find(complaint), std::string::npos) << model.error().text;
    }
}

} // namespace
} // namespace qnsim

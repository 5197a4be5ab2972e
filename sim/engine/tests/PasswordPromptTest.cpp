// SET ACCOUNT /NEWPASSWORD: the prompts it asks, answered on the line after '~' or one at a time.
#include "EngineTestSupport.h"

namespace qnsim::testing {
namespace {

// Changes account passwords through SET ACCOUNT /NEWPASSWORD and checks the prompts, the reply and
// the sign-on that results. Answers come either after '~' on the command line or through answer()
// on the same session, which keeps the unfinished command between calls. The administrator's
// session is asked for the new password and its verification; an account changing its own is asked
// for the old one first.
class PasswordPrompts : public SampleSiteTest
{
protected:
    std::unique_ptr<CommandSession> signOn(const char* account) { return engine().openSession(account); }
};

TEST_F(PasswordPrompts, AnswersOnTheLineChangeThePasswordAtOnce)
{
    // The password is typed in small letters and checked in capitals, so the case of its letters
    // does not count at sign-on.
    CommandReply reply = run("SET ACCOUNT OPER /REPORT /NEWPASSWORD~newpw~newpw");
    EXPECT_FALSE(reply.prompt);
    EXPECT_EQ(replyText(reply), "ACCOUNT OPER Updated");
    EXPECT_TRUE(engine().checkSignon("OPER", "NEWPW"));
    EXPECT_FALSE(engine().checkSignon("OPER", "OPER1"));
}

TEST_F(PasswordPrompts, MissingAnswersAreAskedForWithoutEcho)
{
    CommandReply first = run("SET ACCOUNT OPER /REPORT /NEWPASSWORD");
    ASSERT_TRUE(first.prompt);
    EXPECT_EQ(*first.prompt, "New password: ");
    EXPECT_TRUE(first.promptSuppressed);
    EXPECT_TRUE(first.lines.empty());
    CommandReply second = session().answer("SECRET9");
    ASSERT_TRUE(second.prompt);
    EXPECT_EQ(*second.prompt, "Verification: ");
    EXPECT_TRUE(second.promptSuppressed);
    CommandReply done = session().answer("SECRET9");
    EXPECT_FALSE(done.prompt);
    EXPECT_EQ(replyText(done), "ACCOUNT OPER Updated");
    for (const CommandReply* reply : {&first, &second, &done})
        EXPECT_EQ(replyText(*reply).find("SECRET9"), std::string::npos) << "a password was echoed";
    EXPECT_TRUE(engine().checkSignon("oper", "secret9"));
}

TEST_F(PasswordPrompts, OwnPasswordNeedsTheOldOneWithoutAnyAccount)
{
    auto oper = signOn("OPER");
    CommandReply partial = oper->execute("SET ACCOUNT /REPORT /NEWPASSWORD~OPER1");
    ASSERT_TRUE(partial.prompt);
    EXPECT_EQ(*partial.prompt, "New password: ");
    // OPER1 on the line answered the old password, so the first P2 is the new one and brings up
    // the verification prompt; the second P2 completes the change.
    EXPECT_TRUE(oper->answer("P2").prompt);
    EXPECT_EQ(replyText(oper->answer("P2")), "ACCOUNT OPER Updated");
    EXPECT_TRUE(engine().checkSignon("OPER", "P2"));

    // Naming the own account makes no difference: the old password is still asked for first.
    CommandReply asked = oper->execute("SET ACCOUNT OPER /NEWPASSWORD");
    ASSERT_TRUE(asked.prompt);
    EXPECT_EQ(*asked.prompt, "Old password: ");
}

TEST_F(PasswordPrompts, WrongAnswersChangeNothing)
{
    auto oper = signOn("OPER");
    struct Case
    {
        CommandSession* session;
        const char* line;
        const char* code;
    };
    // Three of the lines also carry /DISABLED, so a command that applied its other options before
    // the password check failed would show up in the model comparison below. The first two fail on
    // the old password and on the verification, the third on another's account, the last on the
    // value itself.
    const Case cases[] = {
        {oper.get(), "SET ACCOUNT /REPORT /DISABLED /NEWPASSWORD~WRONG~A~A", "XPWOLD"},
        {oper.get(), "SET ACCOUNT /REPORT /DISABLED /NEWPASSWORD~OPER1~A~B", "XPWVERIFY"},
        {oper.get(), "SET ACCOUNT CLERK /REPORT /NEWPASSWORD~A~A", "XNOPRIV"},
        {&session(), "SET ACCOUNT OPER /REPORT /DISABLED /NEWPASSWORD~A/B~A/B", "XCCIVVAL"},
    };
    SiteModel before = model();
    for (const Case& c : cases) {
        CommandReply reply = c.session->execute(c.line);
        EXPECT_FALSE(reply.prompt) << c.line;
        EXPECT_NE(replyText(reply).find(c.code), std::string::npos) << c.line << " gave " << replyText(reply);
    }
    EXPECT_TRUE(model() == before);
    auto sqlbk = signOn("SQLBK"); // holds neither PASSWORD nor ANYACCOUNT
    EXPECT_NE(replyText(sqlbk->execute("SET ACCOUNT /NEWPASSWORD~SQLBK1~A~A")).find("XNOPRIV"), std::string::npos);
}

TEST_F(PasswordPrompts, OtherChangesGoWithThePassword)
{
    EXPECT_EQ(text("SET ACCOUNT OPER /REPORT /DISABLED /NEWPASSWORD~A1~A1"), "ACCOUNT OPER Updated");
    EXPECT_EQ(model().find("account", "OPER")->get("STATUS"), "DISABLED");
    EXPECT_FALSE(engine().checkSignon("OPER", "A1")) << "a disabled account does not sign on";
}

TEST_F(PasswordPrompts, ANewCommandDropsTheWaitingPrompt)
{
    // The waiting prompt belongs to the session. SHOW TIME must clear it, or the stray answer
    // would be taken as the new password.
    ASSERT_TRUE(run("SET ACCOUNT OPER /NEWPASSWORD").prompt);
    EXPECT_EQ(text("SHOW TIME"), "05-DEC-2026 14:30:00");
    CommandReply stray = session().answer("X");
    EXPECT_NE(stray.status, 0);
    EXPECT_TRUE(engine().checkSignon("OPER", "OPER1"));
}

} // namespace
} // namespace qnsim::testing

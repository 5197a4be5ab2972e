// CHECKPOINT, NEWLOG, RESERVE SYSTEM, MESSAGE, SHUTDOWN and MIGRATE on the sample site: the answers the system
// dialogs read, the state each leaves in the site, the lines refused, and the privilege they need.
#include "sim/engine/SiteModel.h"

#include "EngineTestSupport.h"

namespace qnsim::testing {
namespace {

class SystemOperations : public SampleSiteTest
{
protected:
    // Asks model() afresh on each call, so a check made after run() sees what that command left.
    // The value is copied into a string so that it doesn't depend on the model it was read from.
    std::string state(std::string_view name) const { return std::string(model().value("operations", name)); }
};

TEST_F(SystemOperations, TheAnswersAreTheOnesTheDialogsRead)
{
    struct Case
    {
        const char* line;
        const char* answer; //!< the whole reply text, or with a leading '~' a part of it
    };
    // The rows run from top to bottom against one site, so their order is part of the test. The
    // first SHUTDOWN /CANCEL finds nothing to cancel, the /DELAY=10 row then starts a shutdown,
    // and the same cancel line now answers SHUTDOWN CANCELLED. A row put between these three must
    // not start or end a shutdown. The refused rows cover, among others, a delay of 0 and one of
    // 70000, a comma inside a size (5,000G, where 5G is taken), and a VSET migrated onto itself.
    const Case cases[] = {
        {"CHECKPOINT /NOCONFIRM", "APICMDEND"},
        {"CHECKPOINT /REPORT /NOCONFIRM", "~Checkpoint complete."},
        {"NEWLOG /ADMINISTRATION /USER", "APICMDEND"},
        {"NEWLOG /USER /REPORT", "~activity log version"},
        {"RESERVE SYSTEM \"Maintenance until noon\"", "APICMDEND"},
        {"RESERVE SYSTEM /CANCEL", "APICMDEND"},
        {"MESSAGE \"Backup at five\" /UID=* /BELL", "APICMDEND"},
        {"SHUTDOWN /CANCEL /NOCONFIRM", "%QN-I-XSSNSHUT, no shutdown is in progress"},
        {"SHUTDOWN \"Going down\" /DELAY=10 /TIMEOUT=30 /NOCONFIRM", "Arkelon QN: SHUTDOWN COMMENCES IN 10 MINUTES"},
        {"SHUTDOWN /CANCEL /NOCONFIRM", "SHUTDOWN CANCELLED"},
        {"SHUTDOWN /NOW /NOCONFIRM", "APICMDEND"},
        {"MIGRATE", "~XWOK"},
        {"MIGRATE /ALL", "~XWOK"},
        {"MIGRATE /BY_VSET PRIMARY1 /WAIT /ORDER_BY=LAST /MINIMUM=5G BACKUP1", "~complete"},
        // Refused.
        {"SHUTDOWN /NOCONFIRM", "~XCCSYNTAX"},
        {"SHUTDOWN /NOW /DELAY=5", "~XCCSYNTAX"},
        {"SHUTDOWN /DELAY=0", "~XCCIVVAL"},
        {"SHUTDOWN /DELAY=70000", "~XCCIVVAL"},
        {"MESSAGE /BELL", "~XCCSYNTAX"},
        {"MESSAGE \"hi\" /UID=(0901,NOBODY)", "~XTNOFIND"},
        {"MIGRATE /BY_VSET PRIMARY1 /MANDATORY=EXPIRED BACKUP1", "~XCCIVQUAL"},
        {"MIGRATE /BY_VSET PRIMARY1 /MAXIMUM=8G BACKUP1", "~XCCIVQUAL"},
        {"MIGRATE /BY_VSET PRIMARY1 /ORDER_BY=DISMOUNT BACKUP1", "~XCCIVVAL"},
        {"MIGRATE /BY_VSET PRIMARY1 /MINIMUM=5,000G BACKUP1", "~XCCIVVAL"},
        {"MIGRATE /BY_VSET PRIMARY1 PRIMARY1", "~XCCIVVAL"},
        {"MIGRATE /BY_VSET PRIMARY1 NOSUCH", "~XTNOFIND"},
        {"MIGRATE /WAIT", "~XCCIVQUAL"},
    };
    for (const Case& c : cases) {
        const std::string answer = text(c.line);
        // A row with '~' asks only for its text somewhere in the reply, and the + 1 steps over the
        // mark: "~XWOK" searches for "XWOK". A row without it must equal the whole reply, so a
        // stray extra line beside APICMDEND fails.
        if (c.answer[0] == '~')
            EXPECT_NE(answer.find(c.answer + 1), std::string::npos) << c.line << ": " << answer;
        else
            EXPECT_EQ(answer, c.answer) << c.line;
    }
}

TEST_F(SystemOperations, TheOperationsLeaveTheirStateInTheSite)
{
    // The holder is recorded under the name of the account that ran the command, and /CANCEL
    // empties it again.
    run("RESERVE SYSTEM \"Maintenance\"");
    EXPECT_EQ(state("RESERVED_BY"), "ADMIN");
    EXPECT_EQ(state("RESERVED_TEXT"), "Maintenance");
    run("RESERVE SYSTEM /CANCEL");
    EXPECT_EQ(state("RESERVED_BY"), "");

    // The first command moves only the administration log on, the second, without a qualifier,
    // moves both. Starting from version 1 that makes two steps for ADMINLOG_VERSION (3) and one
    // for USERLOG_VERSION (2).
    run("NEWLOG /ADMINISTRATION");
    run("NEWLOG");
    EXPECT_EQ(state("ADMINLOG_VERSION"), "3");
    EXPECT_EQ(state("USERLOG_VERSION"), "2");

    // The stored form keeps the quotes and the given qualifiers. A message sent without /UID is
    // stored with /UID=*, as the second one shows.
    run("MESSAGE \"one\" /UID=(0901) /BELL /LOG");
    run("MESSAGE \"Welcome back\" /SYSTEM");
    // The model is held in a local because messages refers into it and has to stay valid for the
    // checks below.
    const SiteModel site = model();
    const auto& messages = site.section("messages");
    // Stops the test here if the count is wrong, since the next lines index both entries.
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].value, "\"one\" /UID=(0901) /BELL /LOG");
    EXPECT_EQ(messages[1].value, "\"Welcome back\" /UID=* /SYSTEM");
    // Only the /SYSTEM message becomes the welcome text; "one" went to a user and leaves no trace
    // here.
    EXPECT_EQ(state("WELCOME"), "Welcome back");

    run("SHUTDOWN /DELAY=3 /NOCONFIRM");
    EXPECT_EQ(state("SHUTDOWN"), "3");
    // The checkpoint is still taken while the shutdown is pending. The test asks only that
    // something was recorded, not what.
    run("CHECKPOINT /NOCONFIRM");
    EXPECT_FALSE(state("LAST_CHECKPOINT").empty());
}

TEST_F(SystemOperations, ReleasesBefore50TakeTheMandatoryOptionsAndAMaximum)
{
    // A site of its own with just an account and two VSETs, so that the release is the setting
    // under test. The sample site refuses /MANDATORY, /MAXIMUM and /ORDER_BY=DISMOUNT in the first
    // test; here the same options complete.
    auto site = siteFromText("[parameters]\nRELEASE = \"4.2\"\n[account ADMIN]\nPRIVILEGE = (ALLPRIVILEGE)\n[vset "
                             "PRIMARY1]\n[vset BACKUP1]\n");
    auto session = site.engine().openSession("ADMIN");
    EXPECT_NE(replyText(session->execute("MIGRATE /BY_VSET PRIMARY1 /MANDATORY=DEACTIVATED,EXPIRED /ORDER_BY=DISMOUNT "
                                         "/MAXIMUM=8G /MINIMUM=5G BACKUP1"))
                  .find("complete"),
              std::string::npos);
    // The difference runs both ways: /WAIT and /ALL, which the sample site accepts, are unknown
    // qualifiers at release 4.2.
    EXPECT_NE(replyText(session->execute("MIGRATE /BY_VSET PRIMARY1 /WAIT BACKUP1")).find("XCCIVQUAL"),
              std::string::npos);
    EXPECT_NE(replyText(session->execute("MIGRATE /ALL")).find("XCCIVQUAL"), std::string::npos);
}

TEST_F(SystemOperations, MigrationNotRequiredAndThePrivilegesNeeded)
{
    // Two accounts on one site: ADMIN shows the answer when migration is not required, while
    // CLERK, holding SHOW alone, shows the refusals.
    auto site = siteFromText("[system]\nMIGRATION_REQUIRED = NO\n[parameters]\nRELEASE = \"5.6\"\n"
                             "[account ADMIN]\nPRIVILEGE = (ALLPRIVILEGE)\n[account CLERK]\nPRIVILEGE = (SHOW)\n");
    auto admin = site.engine().openSession("ADMIN");
    EXPECT_NE(replyText(admin->execute("MIGRATE")).find("XRMIGNOTREQ"), std::string::npos);
    auto clerk = site.engine().openSession("CLERK");
    // Each line is well-formed enough to reach the privilege check, so XNOPRIV comes back and not
    // a syntax message.
    for (const char* line : {"CHECKPOINT /NOCONFIRM", "NEWLOG", "RESERVE SYSTEM", "SHUTDOWN /NOW /NOCONFIRM"})
        EXPECT_NE(replyText(clerk->execute(line)).find("XNOPRIV"), std::string::npos) << line;
}

TEST_F(SystemOperations, TheSchedulerChecksTheOperationsQualifiers)
{
    // The command after '!' is checked when the schedule is defined, not when it falls due.
    // Message lines carry a '%', so a reply without one means that nothing was reported.
    EXPECT_EQ(text("SCHEDULE /START=06-DEC-2026:02:00:00 !NEWLOG /USER").find('%'), std::string::npos);
    // The bad qualifier belongs to NEWLOG, yet the refusal is the scheduler's own, XCCSCHED.
    EXPECT_NE(text("SCHEDULE /START=06-DEC-2026:02:00:00 !NEWLOG /WIDGET").find("XCCSCHED"), std::string::npos);
}

} // namespace
} // namespace qnsim::testing

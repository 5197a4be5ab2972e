// TArkelon and its worker against the simulated storage manager: sign-on and sign-off statuses, command chains
// that answer prompts, the end marks of a reply, an unanswered prompt, a lost session, the synchronous waits and
// the file-information document.
#include "filecopy/tests/ComponentFixture.h"

#include "filecopy/ArkelonCodes.h"

using namespace eoxfertest;
using eoxfer::TArkelon;

namespace {

// The tests compare exact texts, counts and timings against this script, so changing a block
// changes what they must expect. In PDF0404 the longer record, "second", has 6 characters and
// there are two records, which matches MAXREC 6 and COUNT 2 in the expected document. SLOW's delay
// has to outlast the 200 ms wait that one test sets.
constexpr const char* Site = R"(
account ADMIN ADMIN1 SYSLOG - -
command ASK
  line Deleting everything.
  prompt Are you sure?
  line Answered.
  line Done.
  status 0
end
command TWO
  line two-1
  line two-2
  status 0
end
command ONE
  line one-1
  status 0
end
command LOSE
  line going
  drop
end
command SLOW
  delay 1500
  line slow
  status 0
end
command WIDE
  line 0123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890
  line after
  status 0
end
file PDF0404 group=SYSLOG type=binary date=02-MAY-2004:12:00:00 last-access=none modified=none backup=none
  record <a&b>
  record second
end
file VNF group=SYSLOG
  records 3 10
end
file A&B<'1'> group=SYSLOG
  record x
end
)";

// SetUp runs before every test, so each one starts with its own server and a component that is not
// yet signed on. Tests that need a session call signOn() themselves.
class SessionComponentTest : public ComponentTest
{
protected:
    void SetUp() override
    {
        startServer(Site);
        makeComponents();
    }
};

} // namespace

TEST_F(SessionComponentTest, SignOnAndOffGiveTheirStatusesAndAWrongPasswordFailsOnce)
{
    // Nothing signed on: Disconnect returns at once, even before the first Connect.
    EXPECT_EQ(m_arkelon->Disconnect(0, true), 0);
    EXPECT_FALSE(m_arkelon->Connected());

    // With the last argument true the status is the return value. The error event still reaches
    // the log and carries 7, the number passed to Connect.
    EXPECT_EQ(m_arkelon->Connect("ARK1", "ADMIN", "WRONG", 7, true), eoxfer::StatusSignOnFailed);
    EXPECT_FALSE(m_arkelon->Connected());
    const auto errors = m_log.ofKind("error");
    // ASSERT stops the test here if the count is wrong, because the lines below index errors[0].
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].code, eoxfer::LibBadLogon);
    EXPECT_EQ(errors[0].cmdObj, 7);
    EXPECT_EQ(errors[0].text, "$$$$$ bad return from Arkelon function LQNCON = 2065.");
    EXPECT_TRUE(m_log.ofKind("status").empty()) << "a synchronous sign-on's status goes to the internal handler";
    EXPECT_EQ(m_arkelon->Disconnect(0, true), 0) << "status 5 leaves it signed off";

    // Clearing the log drops the failed sign-on's error, so the last check proves that a
    // synchronous sign-on and sign-off log nothing at all.
    m_log.clear();
    EXPECT_EQ(m_arkelon->Connect("ARK1", "ADMIN", "ADMIN1", 0, true), eoxfer::StatusSignedOn);
    EXPECT_TRUE(m_arkelon->Connected());
    EXPECT_EQ(m_arkelon->Disconnect(3, true), eoxfer::StatusSignedOff);
    EXPECT_FALSE(m_arkelon->Connected());
    EXPECT_EQ(m_arkelon->Disconnect(3, true), 0);
    EXPECT_TRUE(m_log.events().empty());
}

TEST_F(SessionComponentTest, AReconnectShowsTheOwnerOnlyTheNewSignOn)
{
    signOn();
    // An asynchronous Connect returns 0 at once and its outcome arrives later as an event tagged
    // 4, so the log may only be compared after the wait below. The session from signOn() is still
    // open at this point, which makes this a reconnect.
    EXPECT_EQ(m_arkelon->Connect("ARK1", "ADMIN", "ADMIN1", 4, false), 0);
    ASSERT_TRUE(m_log.waitForKind("status", eoxfer::StatusSignedOn));
    EXPECT_EQ(m_log.events(), (std::vector<Event>{{"status", 4, 1, {}}})) << "the sign-off's 2 is not the owner's";
    EXPECT_TRUE(m_arkelon->Connected());
    EXPECT_EQ(m_arkelon->Disconnect(0, true), 2);
}

TEST_F(SessionComponentTest, ChainsAnswerPromptsAndOnlyTheLastLineEndsTheCommand)
{
    // The part after '~' is held back as the answer to a prompt. Because it is answered, "Are you
    // sure?" does not appear among the lines, whereas the next test, which sends ASK alone, does
    // receive it.
    signOn();
    // A's reply stops at its prompt; B is the answer and its lines follow under the same tag.
    m_arkelon->SendCommand("ASK~YES", 11);
    ASSERT_TRUE(waitForEnd(11));
    EXPECT_EQ(linesOf(11), (std::vector<std::string>{"Deleting everything.", "Answered.", "Done.", "*"}));

    // A's output ends by the end flag: B is never sent.
    m_arkelon->SendCommand("ONE~TWO", 12);
    ASSERT_TRUE(waitForEnd(12));
    // Running TWO under its own tag gives a wrongly sent TWO from the chain time to show up. The
    // lines of 12 are therefore checked only after 13 has ended.
    m_arkelon->SendCommand("TWO", 13);
    ASSERT_TRUE(waitForEnd(13));
    EXPECT_EQ(linesOf(12), (std::vector<std::string>{"one-1", "*"}));
    EXPECT_EQ(linesOf(13), (std::vector<std::string>{"two-1", "two-2", "*"}));
    EXPECT_TRUE(m_log.ofKind("error").empty());
}

TEST_F(SessionComponentTest, AnUnansweredPromptIsAbortedAndTheNextCommandRuns)
{
    signOn();
    m_arkelon->SendCommand("ASK", 21);
    ASSERT_TRUE(waitForEnd(21));
    // A normal reply ends with a separate "*" line, but here the mark is attached to the prompt
    // text itself, so the last line is "Are you sure?*".
    EXPECT_EQ(linesOf(21), (std::vector<std::string>{"Deleting everything.", "Are you sure?*"}));
    m_arkelon->SendCommand("TWO", 22);
    ASSERT_TRUE(waitForEnd(22));
    EXPECT_EQ(linesOf(22), (std::vector<std::string>{"two-1", "two-2", "*"})) << "TWO ran, not taken as the answer";
    EXPECT_TRUE(m_log.ofKind("error").empty());
}

TEST_F(SessionComponentTest, ALineTooWideIsOneErrorAndTheSessionStaysUsable)
{
    signOn();
    m_arkelon->SendCommand("WIDE", 31);
    // ONE is queued without waiting for WIDE, since WIDE delivers no lines, not even an end mark.
    // The end of 32 shows that the worker has finished with 31.
    m_arkelon->SendCommand("ONE", 32);
    ASSERT_TRUE(waitForEnd(32));
    const auto errors = m_log.ofKind("error");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].code, 2982);
    EXPECT_TRUE(linesOf(31).empty());
    EXPECT_EQ(linesOf(32), (std::vector<std::string>{"one-1", "*"}));
}

TEST_F(SessionComponentTest, ALostSessionGivesStatus14OnceAndOneErrorWithoutAnEnd)
{
    signOn();
    m_arkelon->SendCommand("LOSE", 41);
    ASSERT_TRUE(m_log.waitForKind("status", eoxfer::StatusSessionLost));
    // The lost status and the command's error are separate events, so each is waited for and
    // neither order is assumed.
    ASSERT_TRUE(m_log.waitFor([](const Event& e) { return e.kind == "error"; }));
    EXPECT_FALSE(m_arkelon->Connected());
    EXPECT_TRUE(m_arkelon->sessionLost());

    // Later requests fail with their error only; no second 14.
    m_arkelon->SendCommand("ONE", 42);
    // The error for 42 also acts as a fence: the counts below are taken only after a further
    // request has failed, when a second status 14 would have had its chance to appear.
    ASSERT_TRUE(m_log.waitFor([](const Event& e) { return e.kind == "error" && e.cmdObj == 42; }));
    const auto events = m_log.events();
    int lost = 0;
    int errors41 = 0;
    for (const Event& event : events) {
        // Each comparison adds 0 or 1, so the totals count matching events over the whole log.
        lost += event.kind == "status" && event.code == eoxfer::StatusSessionLost;
        errors41 += event.kind == "error" && event.cmdObj == 41;
        // A receive event with code 1 is the end of a reply, which a lost session must not report
        // for either command.
        EXPECT_FALSE(event.kind == "receive" && event.code == 1) << event;
    }
    EXPECT_EQ(lost, 1);
    EXPECT_EQ(errors41, 1);
    EXPECT_EQ(m_arkelon->Disconnect(0, true), 0) << "a lost session is not signed on";

    // A new sign-on on the same component works.
    EXPECT_EQ(m_arkelon->Connect("ARK1", "ADMIN", "ADMIN1", 0, true), 1);
    EXPECT_FALSE(m_arkelon->sessionLost());
}

TEST_F(SessionComponentTest, FileInformationIsOneEscapedLineAndTheNextEntryNeedsAQuery)
{
    // Before any Connect there is no worker to wait for.
    std::string document = "unchanged";
    EXPECT_EQ(m_arkelon->FileInfo("PDF0404", 0, "", "", "", &document, 0, true), eoxfer::CodeWaitAbandoned);
    // There is no worker here either, yet the result differs from the call above: the missing
    // result text is reported ahead of the missing worker.
    EXPECT_EQ(m_arkelon->FileInfo("PDF0404", 0, "", "", "", nullptr, 0, true), eoxfer::CodeNoResultText);
    signOn();

    // An empty name asks for the next entry of a query. None has been started, so the event
    // carries an empty text. A null document is accepted because this call does not wait.
    m_arkelon->FileInfo("", 0, "", "", "", nullptr, 51, false);
    ASSERT_TRUE(m_log.waitFor([](const Event& e) { return e.kind == "fileinfo" && e.cmdObj == 51; }));
    EXPECT_EQ(m_log.ofKind("fileinfo")[0].text, "");

    ASSERT_EQ(m_arkelon->FileInfo("PDF0404", 0, "", "", "", &document, 0, true), 0);
    // The whole document is compared, so element order and defaults are fixed too: the three dates
    // given as "none" come out as 01-JAN-1970:00:00:00.
    EXPECT_EQ(document,
              "<FILEINFO><FILE>PDF0404</FILE><GROUP>SYSLOG</GROUP><VSET></VSET><FSET></FSET><VOL></VOL>"
              "<CREATED>02-MAY-2004:12:00:00</CREATED><ACCESSED>01-JAN-1970:00:00:00</ACCESSED>"
              "<MODIFIED>01-JAN-1970:00:00:00</MODIFIED><BACKUP>01-JAN-1970:00:00:00</BACKUP><MAXREC>6</MAXREC>"
              "<SIZE>1</SIZE><VERS>1</VERS><TYPE>66</TYPE><ATTR>0</ATTR><VTF>0</VTF><ATF>0</ATF>"
              "<PROTECTION>0</PROTECTION><ACCESSES>0</ACCESSES><LIMIT>0</LIMIT><ORG>0</ORG><STDIS>0</STDIS>"
              "<STNEW>0</STNEW><LEVEL>0</LEVEL><REV>1</REV><COUNT>2</COUNT><KEYED>0</KEYED></FILEINFO>");

    // The query is in progress now: its next entry is asked for, and there is none.
    m_log.clear();
    document.clear();
    // The call returns 0 although there is no entry, so the failure shows only in the error event.
    // The log was cleared first so that this error is the only one in it.
    ASSERT_EQ(m_arkelon->FileInfo("", 0, "", "", "", &document, 0, true), 0);
    EXPECT_EQ(document, "") << "a failed entry stores nothing";
    ASSERT_EQ(m_log.ofKind("error").size(), 1u);
    EXPECT_EQ(m_log.ofKind("error")[0].text, "$$$$$ bad return from Arkelon function LQNFIN = 3068.");

    // Names from the storage manager are text, not markup.
    ASSERT_EQ(m_arkelon->FileInfo("A&B<'1'>", 0, "", "", "", &document, 0, true), 0);
    // The name holds an ampersand, both angle brackets and apostrophes, and each must come back as
    // its entity. Only the FILE element is searched for, as the rest is covered above.
    EXPECT_NE(document.find("<FILE>A&amp;B&lt;&apos;1&apos;&gt;</FILE>"), std::string::npos) << document;
}

TEST_F(SessionComponentTest, AShortenedWaitTimesOutAndTheLateAnswerReachesTheOwner)
{
    signOn();
    m_arkelon->SyncWait = 200ms;
    // SLOW keeps the worker busy, so the FileInfo queued behind it cannot be answered within 200
    // ms.
    m_arkelon->SendCommand("SLOW", 61);
    std::string document = "unchanged";
    EXPECT_EQ(m_arkelon->FileInfo("VNF", 0, "", "", "", &document, 0, true), eoxfer::CodeWaitTimedOut);
    // The late answer must have arrived before the text is checked; otherwise "unchanged" would
    // hold merely because nothing had come yet.
    ASSERT_TRUE(m_log.waitFor([](const Event& e) { return e.kind == "fileinfo"; }));
    EXPECT_EQ(document, "unchanged") << "a document after the time-out is not written into the caller's text";
    EXPECT_NE(m_log.ofKind("fileinfo")[0].text.find("<FILE>VNF</FILE>"), std::string::npos);
    m_arkelon->SyncWait = 10s;
}

TEST_F(SessionComponentTest, DestroyingTheComponentEndsTheWorkerWithRequestsQueued)
{
    signOn();
    // Five slow commands under tags 70 to 74 ensure that most are still queued when the component
    // is destroyed.
    for (int n = 0; n < 5; ++n)
        m_arkelon->SendCommand("SLOW", 70 + n);
    m_arkelon.reset(); // joins; what was queued is dropped
    // A complete SLOW reply is two lines, "slow" and "*", so at most one line means that command
    // 71 did not run to its end.
    EXPECT_LE(linesOf(71).size(), 1u);
}

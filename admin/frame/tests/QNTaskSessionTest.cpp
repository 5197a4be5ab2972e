// The single-command task's session logic with a recording client: the steps from sign-on to output, the
// "SET USER" line, the output rules, the status line and the failed sends.
#include "admin/frame/QNTaskSession.h"
#include "admin/frame/ConsoleRecords.h"

#include <gtest/gtest.h>

#include <deque>

using namespace arkadmin;

namespace {

// Stands in for the window and network behind a session. What the session sends, logs or shows
// lands in public members that the tests compare, while account, clock and session id are fixed,
// so that expected records and stamps can be written as constants.
class RecordingClient : public QNTaskClient
{
public:
    int16_t netSend(std::span<const uint8_t> record) override
    {
        // The bytes are copied because a span owns nothing. The record is kept even when the
        // scripted result is a failure, so sent counts attempts, not successes.
        sent.emplace_back(record.begin(), record.end());
        return sendResults.empty() ? 0 : takeFront(sendResults);
    }
    uint16_t nextTag() override { return ++tag; }
    int32_t sessionId() const override { return 12; }
    TaskAccount account() const override { return {"ADMIN", "SECRET", "ARK1"}; }
    SessionDefaults sessionDefaults() const override { return defaults; }
    void armReplyTimer() override { ++timerArmed; }
    void logDebug(std::string_view line) override { log.emplace_back(line); }
    void errorBox(std::string_view text) override { boxes.emplace_back(text); }
    void showAdvisory(std::string_view reply) override { advisories.emplace_back(reply); }
    void setScreenCursor(ui::Cursor value) override { cursor = value; }
    void writeLog(std::string_view text) override { logFile.emplace_back(text); }
    DateTime now() const override { return *makeDateTime(2024, 2, 1, 10, 30, 0); }
    void memoReplaced(const std::string& memo) override { shownMemo = memo; }
    void memoAppended(std::string_view addition) override { shownMemo += addition; }
    void statusChanged(const std::string& text) override { status = text; }

    // The queue must not be empty, which netSend checks first. The value is copied out before
    // pop_front, which destroys the element and returns nothing.
    static int16_t takeFront(std::deque<int16_t>& values)
    {
        const int16_t value = values.front();
        values.pop_front();
        return value;
    }

    std::vector<Bytes> sent;
    // One result for each send, in order. Once the queue is used up, further sends return 0, which
    // the session takes as success.
    std::deque<int16_t> sendResults;
    uint16_t tag = 100;
    // With the flag false no "SET USER" line is sent, and the command follows the sign-on
    // directly.
    SessionDefaults defaults{false, "none", "none", "none"};
    int timerArmed = 0;
    std::vector<std::string> log, boxes, advisories, logFile;
    ui::Cursor cursor = ui::Cursor::Default;
    // shownMemo is put together from the replace and append calls alone, so comparing it with
    // memo() shows that the window was told of every change.
    std::string shownMemo, status;
};

// Builds a command reply with id 1 in its header. That id matches none of the tags the client
// hands out from 101 on, and the session is still expected to take the text as output.
Bytes reply(std::string_view text)
{
    // The header goes in front of the text rather than the text after a twelve-byte header, which GCC 12 at -O2
    // takes for a write past that header (-Warray-bounds).
    const Bytes header = {MT_COMMAND, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    Bytes record(text.begin(), text.end());
    record.push_back(0);
    record.insert(record.begin(), header.begin(), header.end());
    return record;
}

// GoogleTest makes a new fixture for each test, so the client's tags start again at 101 and
// nothing recorded by one test is seen by the next.
class TaskSession : public ::testing::Test
{
protected:
    // Connected and signed on: the command has been sent.
    void runTo(QNTaskSession& session)
    {
        session.ProcessSessionStatus(3);
        // The echo carries 101, the first tag of a new client, so runTo has to come before
        // anything else that draws a tag. With changed defaults, it is the "SET USER" line that
        // has been sent afterwards.
        session.ProcessSessionMsg(buildSignonRecord(101, "ADMIN", "", 0, "ARK1"));
    }

    RecordingClient client;
};

// Follows one session through its whole life. The three sends draw tags 101, 102 and 103 for
// sign-on, command and sign-off, and each step is checked before the message that causes the next
// one is fed in.
TEST_F(TaskSession, SignsOnThenSendsTheCommandAndCollectsItsOutput)
{
    QNTaskSession session(client, "SHOW TIME", "Task: SHOW TIME");
    session.ProcessSessionStatus(3);
    EXPECT_EQ(client.status, " Started: 02/01/2024 10:30:00");
    EXPECT_EQ(session.step(), QNTaskSession::Step::SignOnEcho);
    ASSERT_EQ(client.sent.size(), 1u);
    EXPECT_EQ(client.sent[0], buildSignonRecord(101, "ADMIN", "SECRET", SO_SIGNON, "ARK1"));
    EXPECT_EQ(client.timerArmed, 1);
    EXPECT_EQ(client.log.back(), "\r\n>> N12: New connection log-in sent");

    session.ProcessSessionMsg(buildSignonRecord(101, "ADMIN", "", 2, "ARK1")); // the result is not judged
    // Index 1 rather than back(): the same call goes on to send the command and logs that after
    // the acceptance.
    EXPECT_EQ(client.log[1], "N12: Login accepted");
    EXPECT_EQ(session.step(), QNTaskSession::Step::CommandOutput);
    ASSERT_EQ(client.sent.size(), 2u);
    EXPECT_EQ(client.sent[1], buildCommandRequest(102, CMD_TEXT, "SHOW TIME"));
    EXPECT_EQ(session.memo(), "Task: SHOW TIME\r\nProcessing...");
    EXPECT_EQ(client.log.back(), "\r\n>> N12: SHOW TIME");
    EXPECT_EQ(client.cursor, ui::Cursor::HourGlass);

    session.ProcessSessionMsg(Bytes{MT_PUSH, 0, 0, 0, 1, '<', 0}); // pushes are not output
    session.ProcessSessionMsg(reply("01-FEB-2024 10:29:58 \\"));
    // The backslash that closes the server's line becomes a line break and the blank before it
    // stays. Another break parts the output from "Processing...".
    EXPECT_EQ(session.memo(), "Task: SHOW TIME\r\nProcessing...\r\n01-FEB-2024 10:29:58 \r\n");
    EXPECT_EQ(client.shownMemo, session.memo());
    // The log file gets the output alone, without the heading or the break that the memo puts in
    // front of it.
    EXPECT_EQ(client.logFile, std::vector<std::string>{"01-FEB-2024 10:29:58 \r\n"});
    EXPECT_EQ(client.status, " Started: 02/01/2024 10:30:00     Ended: 02/01/2024 10:30:00");
    EXPECT_EQ(client.cursor, ui::Cursor::Default);

    // A second piece moves the end stamp instead of adding another.
    session.ProcessSessionMsg(reply("APICMDEND"));
    EXPECT_TRUE(session.memo().ends_with("\r\nCommand ended."));
    EXPECT_EQ(client.status, " Started: 02/01/2024 10:30:00     Ended: 02/01/2024 10:30:00");

    EXPECT_TRUE(session.SignOff());
    EXPECT_EQ(client.sent.back(), buildSignonRecord(103, "ADMIN", "SECRET", SO_SIGNOFF, "ARK1"));
    EXPECT_EQ(client.log.back(), "\r\n>> N12: Connection log-off sent");
    // The password is in both the sign-on and the sign-off record, so each log line is searched
    // for it.
    for (const std::string& line : client.log)
        EXPECT_EQ(line.find("SECRET"), std::string::npos) << line;
}

TEST_F(TaskSession, ChangedDefaultsGoFirstAsSetUser)
{
    // Group and file set differ from "none" and the name between them does not, so only two
    // qualifiers are expected in the line.
    client.defaults = {true, "SYSTEM", "none", "ARCHIVE"};
    QNTaskSession session(client, "SHOW TIME", "Task: SHOW TIME");
    runTo(session);
    ASSERT_EQ(client.sent.size(), 2u);
    EXPECT_EQ(replyText(client.sent[1]), "SET USER /GROUP=SYSTEM /FSET=ARCHIVE");
    EXPECT_EQ(session.step(), QNTaskSession::Step::SetUserReply);
    EXPECT_EQ(session.memo(), ""); // the "SET USER" line is no task of its own

    session.ProcessSessionMsg(reply("%QN-W-NODEF, no such group"));
    // The answer to "SET USER" goes to the advisory and not to the memo. Even a warning does not
    // hold back the command, which is sent in the same call.
    EXPECT_EQ(client.advisories, std::vector<std::string>{"%QN-W-NODEF, no such group"});
    ASSERT_EQ(client.sent.size(), 3u);
    EXPECT_EQ(replyText(client.sent[2]), "SHOW TIME");
    EXPECT_EQ(session.memo(), "Task: SHOW TIME\r\nProcessing...");

    // A default set back to the account's own is sent empty.
    EXPECT_EQ(setUserLine({true, "", "none", "none"}), "SET USER /GROUP=");
    // A name of "none" adds no qualifier, so with three of them only the bare command is left,
    // although the flag is set.
    EXPECT_EQ(setUserLine({true, "none", "none", "none"}), "SET USER");
}

TEST_F(TaskSession, OutputRules)
{
    EXPECT_EQ(taskOutputText("A \\B \\"), "A \r\nB \r\n");
    // The message text keeps its backslash, since a break there would tear the path apart.
    EXPECT_EQ(taskOutputText("%QN-E-BAD, path a\\b"), "%QN-E-BAD, path a\\b");
    EXPECT_EQ(taskOutputText("APICMDEND"), "Command ended.");
    // The limit counts the command only, not "Task: " or the dots: 20 characters pass whole, 21
    // are cut to 20 and get the dots.
    EXPECT_EQ(taskHeading(std::string(20, 'x'), 20), "Task: " + std::string(20, 'x'));
    EXPECT_EQ(taskHeading(std::string(21, 'x'), 20), "Task: " + std::string(20, 'x') + "...");
}

TEST_F(TaskSession, RelocationTellsItsEndByItsOwnLines)
{
    QNTaskSession session(client, "RELOCATE FILE X", "Task: RELOCATE FILE X");
    runTo(session);
    // Kept to show that ordinary output adds no end stamp here, whereas SHOW TIME gets one with
    // its first piece.
    const std::string started = client.status;
    session.ProcessSessionMsg(reply("Relocating X"));
    EXPECT_EQ(client.status, started);
    session.ProcessSessionMsg(reply("%QN-E-XTNOFIND, file not found"));
    EXPECT_EQ(client.status, "Error");
    session.ProcessSessionMsg(reply("Total files relocated: 0"));
    // The end stamp is added behind "Error" instead of replacing it, so the failure can still be
    // seen once the totals line has arrived.
    EXPECT_EQ(client.status, "Error     Ended: 02/01/2024 10:30:00");
}

TEST_F(TaskSession, SessionEventsAndFailedSends)
{
    QNTaskSession session(client, "SHOW TIME", "Task: SHOW TIME");
    session.ProcessSessionStatus(-5);
    EXPECT_EQ(client.status, "Session failed.");
    session.ProcessSessionStatus(10);
    EXPECT_EQ(client.status, "Session ended.");
    session.ProcessSessionStatus(-9);
    // The three texts follow one another without a break, since each event only appends. No
    // heading stands before them because no command was sent.
    EXPECT_EQ(session.memo(),
              "The server communications session failed before this task completed. The server application may be "
              "down, or the network may be having difficulties. Consult your in-house technical support staff."
              "The server ended the network connection for this task. The server application may be down or the "
              "network may be having difficulties. Re-try this task or consult your in-house technical support "
              "staff.Network Error: -9 occurred.");
    EXPECT_TRUE(client.sent.empty());

    // One failure each for sign-on, command and sign-off. The session goes on after a failed send,
    // so the echo fed in below still brings out the command.
    client.sendResults = {-4, -4, -4};
    session.ProcessSessionStatus(3);
    session.ProcessSessionMsg(buildSignonRecord(101, "ADMIN", "", 0, "ARK1"));
    EXPECT_FALSE(session.SignOff());
    EXPECT_EQ(client.boxes,
              (std::vector<std::string>{"Login.NetSend failed, returned -4", "SendRequest.NetSend failed, returned -4",
                                        "FormCloseQuery.NetSend failed, returned -4"}));
    // Lines starting with ">>" report a send that went out, so none of the three failures may
    // leave one.
    EXPECT_EQ(std::count_if(client.log.begin(), client.log.end(),
                            [](const std::string& line) { return line.starts_with("\r\n>>"); }),
              0);
}

} // namespace

// The sign-on helper of the windows with a session of their own, on a recording link: the records it sends, the
// "SET USER" step, the failed sends, and a window that goes away while the advisory box of "SET USER" is shown.
#include "admin/frame/TaskSession.h"
#include "admin/frame/ConsoleRecords.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace arkadmin;

namespace {

// Stands in for the window that owns a session: it keeps records, log lines, box texts and
// advisories in the order they arrive, so that a test can compare whole sequences. The fixed
// account and session number make the expected records and the "N4" log prefix predictable.
class RecordingLink : public TaskSessionLink
{
public:
    int16_t netSend(std::span<const uint8_t> record) override
    {
        // The bytes are copied before the result is returned, since the span only views the
        // caller's buffer. A send that is told to fail is therefore still recorded here.
        sent.emplace_back(record.begin(), record.end());
        return sendResult;
    }
    // Counts before returning, so with a start of 10 the first record carries tag 11, the next 12
    // and the one after it 13.
    uint16_t nextTag() override { return ++tag; }
    int32_t sessionId() const override { return 4; }
    TaskAccount account() const override { return {"OPER", "HUSH99", "ARK1"}; }
    SessionDefaults sessionDefaults() const override { return defaults; }
    void armReplyTimer() override { ++timerArmed; }
    void logDebug(std::string_view line) override { log.emplace_back(line); }
    void errorBox(std::string_view text) override { boxes.emplace_back(text); }
    void showAdvisory(std::string_view reply) override
    {
        advisories.emplace_back(reply);
        // Runs while takeReply() is still on the stack, which lets a test destroy the session from
        // inside the advisory.
        if (duringAdvisory)
            duringAdvisory();
    }

    std::vector<Bytes> sent;
    int16_t sendResult = 0;
    uint16_t tag = 10;
    SessionDefaults defaults{false, "none", "none", "none"};
    int timerArmed = 0;
    std::vector<std::string> log, boxes, advisories;
    std::function<void()> duringAdvisory;
};

TEST(TaskSessionHelper, SignsOnSetsTheChangedDefaultsAndSignsOff)
{
    RecordingLink link;
    link.defaults = {true, "none", "ARCHIVE", "none"};
    TaskSession session(link, "SendRequest");
    ASSERT_TRUE(session.signOn());
    EXPECT_EQ(session.stage(), TaskSession::Stage::SignOnEcho);
    EXPECT_EQ(link.timerArmed, 1);
    ASSERT_EQ(link.sent.size(), 1u);
    EXPECT_EQ(link.sent[0], buildSignonRecord(11, "OPER", "HUSH99", SO_SIGNON, "ARK1"));

    // The text of the echo plays no part. It only moves the helper on to "SET USER", because the
    // defaults are flagged as changed, so the window has to wait for one more reply.
    EXPECT_EQ(session.takeReply("whatever the echo holds"), TaskSession::Progress::Waiting);
    ASSERT_EQ(link.sent.size(), 2u);
    EXPECT_EQ(link.sent[1], buildCommandRequest(12, CMD_TEXT, "SET USER /VSET=ARCHIVE"));
    // A warning in answer to "SET USER" does not stop the sign-on: the text is shown and logged,
    // and the session is ready all the same.
    EXPECT_EQ(session.takeReply("%QN-W-NODEF, no such volume set"), TaskSession::Progress::Ready);
    EXPECT_EQ(link.advisories, std::vector<std::string>{"%QN-W-NODEF, no such volume set"});
    EXPECT_EQ(session.stage(), TaskSession::Stage::Ready);
    // Once signed on, replies are the window's own.
    EXPECT_EQ(session.takeReply("output"), TaskSession::Progress::NotSigningOn);
    EXPECT_EQ(link.sent.size(), 2u);

    ASSERT_TRUE(session.signOff());
    EXPECT_EQ(link.sent.back(), buildSignonRecord(13, "OPER", "HUSH99", SO_SIGNOFF, "ARK1"));
    EXPECT_EQ(link.log,
              (std::vector<std::string>{"\r\n>> N4: New connection log-in sent", "N4: Login accepted",
                                        "\r\n>> N4: SET USER /VSET=ARCHIVE", "N4: %QN-W-NODEF, no such volume set",
                                        "\r\n>> N4: Connection log-off sent"}));
    EXPECT_TRUE(link.boxes.empty());
}

TEST(TaskSessionHelper, UnchangedDefaultsAreReadyAtTheEchoAndFailedSendsSayWhichStep)
{
    RecordingLink link;
    TaskSession session(link, "SMLogin");
    EXPECT_EQ(session.takeReply("before any sign-on"), TaskSession::Progress::NotSigningOn);
    link.sendResult = -4;
    // The name given here replaces the constructor's for this one step. The box reads
    // "QNLogin.NetSend", while the later command falls back to "SMLogin.NetSend".
    EXPECT_FALSE(session.signOn("QNLogin"));
    EXPECT_EQ(session.takeReply("echo"), TaskSession::Progress::Ready);
    EXPECT_FALSE(session.sendCommand("SET USER /CONSOLE"));
    EXPECT_FALSE(session.signOff());
    EXPECT_EQ(link.boxes,
              (std::vector<std::string>{"QNLogin.NetSend failed, returned -4", "SMLogin.NetSend failed, returned -4",
                                        "FormCloseQuery.NetSend failed, returned -4"}));
    EXPECT_EQ(link.log, std::vector<std::string>{"N4: Login accepted"}); // nothing unsent is logged as sent
}

TEST(TaskSessionHelper, AWindowClosedDuringTheAdvisoryIsNotTouchedAfterIt)
{
    RecordingLink link;
    link.defaults = {true, "OPS", "none", "none"};
    auto session = std::make_unique<TaskSession>(link, "SendCmd");
    ASSERT_TRUE(session->signOn());
    ASSERT_EQ(session->takeReply("echo"), TaskSession::Progress::Waiting);
    // The session is held by a unique_ptr so that this hook can free it in the middle of the call,
    // as closing the window would.
    link.duringAdvisory = [&] { session.reset(); }; // the window (and its helper) freed inside the box
    // Gone tells the caller that the helper no longer exists, so nothing reached through it may be
    // used after the call returns.
    EXPECT_EQ(session->takeReply("%QN-W-NODEF, no such group"), TaskSession::Progress::Gone);
    EXPECT_EQ(session, nullptr);
}

TEST(TaskSessionHelper, TextsOfTheSessionEventsAndTheSetUserLine)
{
    // Only the word "none" leaves a qualifier out. An empty group is still written, as "/GROUP="
    // with nothing after it.
    EXPECT_EQ(setUserLine({true, "", "none", "none"}), "SET USER /GROUP=");
    EXPECT_EQ(setUserLine({true, "G", "V", "F"}), "SET USER /GROUP=G /VSET=V /FSET=F");
    EXPECT_TRUE(taskSessionEventText(-5).starts_with("The server communications session failed"));
    EXPECT_TRUE(taskSessionEventText(10).starts_with("The server ended the network connection"));
    // A code without a text of its own gets the general line with its number filled in, here -2.
    EXPECT_EQ(taskSessionEventText(-2), "Network Error: -2 occurred.");
}

} // namespace

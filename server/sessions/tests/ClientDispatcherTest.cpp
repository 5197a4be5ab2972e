// The dispatcher of a client session: queueing, length limits, unknown types, the busy requeue, the FormId rule,
// sends and the traces of records.
#include "SessionFixture.h"

#include "server/sessions/TraceMasking.h"

using namespace hgserver;
using namespace hgserver::testing;

namespace {

// Builds a record of exactly the given length with a header and a body of zeros, for tests where
// just the type and the length matter.
std::vector<std::byte> recordOf(uint8_t type, size_t length, uint16_t formId = 9)
{
    std::vector<std::byte> record(length, std::byte{0});
    const TMsgHeader header{type, 0, formId};
    // A length below the header size copies only the part that fits, so a cut-off header can be
    // built without writing past the vector.
    std::memcpy(record.data(), &header, std::min(length, sizeof header));
    return record;
}

TEST_F(SessionTest, LengthLimitsOfTheTypes)
{
    struct Case
    {
        uint8_t type;
        size_t length;
        bool tooLong;
    };
    // The limit depends on the type, and the pairs sit on both sides of it: 267 bytes of port data
    // pass and 268 do not, 31752 bytes pass for a file write and 31753 do not. A file write may
    // thus be far longer than a command, which is refused at 16385.
    const Case cases[] = {{MT_COMMAND, 16385, true}, {MT_PORTDATA, 268, true},   {MT_PORTDATA, 267, false},
                          {MT_FXWRITE, 31753, true}, {MT_FXWRITE, 31752, false}, {MT_QNLIST, 16384, false}};
    for (const Case& c : cases) {
        net->clear();
        handle(recordOf(c.type, c.length));
        const auto records = sent();
        if (c.tooLong) {
            // The type is converted to int because a uint8_t would be printed as a character.
            ASSERT_EQ(records.size(), 1u) << int(c.type) << "/" << c.length;
            EXPECT_EQ(+(readRecord<TStatusRec>(records[0]).Code), SC_MSG_TOO_LONG);
            EXPECT_EQ(statusText(records[0]), "Message too long");
            EXPECT_TRUE(
                log.hasText("CL7: Inbound message from client is too long (" + std::to_string(c.length) + " bytes)"));
        } else {
            // A request that fits reaches its handler (keystrokes for no port get no reply at all).
            for (const auto& record : records)
                EXPECT_FALSE(readHeader(record).MsgType == MT_STATUS &&
                             readRecord<TStatusRec>(record).Code == SC_MSG_TOO_LONG)
                    << int(c.type) << "/" << c.length;
        }
        // A refused record must leave the queue just like a handled one, or it would be met again
        // at the next dispatch.
        EXPECT_EQ(session->queuedCount(), 0u);
    }
}

TEST_F(SessionTest, UnknownTypeIsAnsweredWithItsHeaderAndStatus17003)
{
    // MT_ADMDEBUG is a record that the server sends to clients, so it has no handler when it
    // arrives as a request.
    handle(recordOf(MT_ADMDEBUG, 10, 77));
    const auto records = sent();
    ASSERT_EQ(records.size(), 1u);
    const auto status = readRecord<TStatusRec>(records[0]);
    EXPECT_EQ(+(status.Header.MsgType), MT_STATUS);
    EXPECT_EQ(+(status.Header.FormId), 77);
    EXPECT_EQ(+(status.Code), SC_UNKNOWN_TYPE);
    EXPECT_EQ(statusText(records[0]), "Unknown message type received at Server");
    // The fixed part takes 8 bytes and the text 39, so the text goes out without a terminating
    // zero.
    EXPECT_EQ(records[0].size(), 8u + 39);
    EXPECT_TRUE(log.has(LogColor::Red, "CL7: sent an unknown message (type = 36)"));
}

TEST_F(SessionTest, CancelIsNeverQueuedAndIsForgottenAtTheNextDispatch)
{
    // QueueMsg is called without a dispatch, because the state between the two is what counts: the
    // flag is set at once, so a cancel need not wait behind queued requests.
    session->QueueMsg(buildCancelRec());
    EXPECT_EQ(session->queuedCount(), 0u);
    EXPECT_TRUE(session->hasFlags(CF_CANCEL));
    // A wait of zero milliseconds tests the event without blocking. It stays unset because there
    // is nothing to fetch from the queue.
    EXPECT_FALSE(session->MsgReadyEvent->wait(std::chrono::milliseconds(0)));
    handle(buildQNListRequest(1, 22));
    // The flag is cleared when the next request is dispatched, so a cancel that comes too late
    // does not stop a request it was not meant for. That request gets its normal reply.
    EXPECT_FALSE(session->hasFlags(CF_CANCEL));
    EXPECT_EQ(sent().size(), 1u);
}

TEST_F(SessionTest, CommandOnABusySessionIsRequeuedAndRunsLater)
{
    signOn();
    net->clear();
    qn->script("SHOW X", {{"x"}});
    // The flag stands in for a command still running; the dispatch then puts the record back
    // instead of answering it.
    session->setFlags(CF_BUSY);
    handle(buildCommandRequest(4, 0, "SHOW X"));
    EXPECT_TRUE(log.has(LogColor::Yellow, "CL7: Message for Arkelon requeued because the interface is busy (#1)"));
    EXPECT_EQ(session->queuedCount(), 1u);
    EXPECT_TRUE(sent().empty());
    // Requeueing has to set the event again, or a thread waiting on it would not return for the
    // record.
    EXPECT_TRUE(session->MsgReadyEvent->wait(std::chrono::milliseconds(0)));

    session->clearFlags(CF_BUSY);
    // Nothing new is queued here, so the reply can only come from the requeued command.
    session->ProcMsgFromClient();
    EXPECT_EQ(session->queuedCount(), 0u);
    ASSERT_EQ(sent().size(), 1u);
    EXPECT_EQ(commandReplyText(sent()[0]), "x ");
}

TEST_F(SessionTest, RecordsWithoutATagGetTheTagOfTheLastRequest)
{
    // This request leaves its FormId, 42, as the tag for records that are sent later without one
    // of their own.
    handle(buildQNListRequest(42, 22));
    auto notice = buildNoticeRec("hello");
    ASSERT_TRUE(session->SendResponse(notice, static_cast<int32_t>(notice.size())));
    EXPECT_EQ(+(headerOf(sent().back()).FormId), 42);
    auto tagged = buildNoticeRec("tagged");
    // The FormId occupies bytes 2 and 3 with the low byte first, so changing byte 2 alone turns 0
    // into 5. A tag that is already there must not be overwritten with 42.
    tagged[2] = std::byte{5};
    session->SendResponse(tagged, static_cast<int32_t>(tagged.size()));
    EXPECT_EQ(+(headerOf(sent().back()).FormId), 5);
}

TEST_F(SessionTest, FailedSendMarksTheClientGoneAndLaterRequestsAreDropped)
{
    net->setFailSends(true);
    auto notice = buildNoticeRec("x");
    EXPECT_FALSE(session->SendResponse(notice, static_cast<int32_t>(notice.size())));
    EXPECT_EQ(session->SendFailures.load(), 1u);
    EXPECT_FALSE(session->hasFlags(CF_CONNECTED));
    // Sending works again from here, so the missing reply below is due to the cleared CF_CONNECTED
    // and not to the network. The dropped request is also taken off the queue.
    net->setFailSends(false);
    handle(buildQNListRequest(1, 22));
    EXPECT_TRUE(sent().empty());
    EXPECT_TRUE(log.has(LogColor::Yellow, "CL7: Received a msg from disconnected client."));
    EXPECT_EQ(session->queuedCount(), 0u);
}

TEST_F(SessionTest, TracesDumpOnlyTheHeaderOfRecordsThatCarryAPassword)
{
    // The flag must be set before the sign-on, since the traces checked below are written while it
    // is handled.
    ServerFlags.set(SF_DETAILEDDEBUG);
    signOn();
    EXPECT_TRUE(log.hasText("CL7: Adding a 59 byte msg to MsgQueue."));
    EXPECT_TRUE(log.hasText("CL7: Sending 59 bytes."));
    const auto texts = log.texts(LogColor::Plain);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "hex dump of 59 bytes"), 0);
    // One dump belongs to the request and one to its reply, both 59 bytes long. The text lines
    // still give the full length; just the dumps stop after the header.
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "hex dump of 4 bytes"), 2);
}

struct SecretCase
{
    std::vector<std::byte> record;
    bool secret;
};

TEST(TraceMasking, RecordsThatCarryASecret)
{
    // For the sign-on, file and configuration types the type alone decides, even when the body is
    // all zeros. For a command the text decides: with NEWPW77 after the account name it carries a
    // secret, with just /REPORT it does not.
    const SecretCase cases[] = {
        {buildSignonRequest(1, "A", "B", SO_SIGNON, "Q"), true},
        {recordOf(MT_FXOPEN, 312), true},
        {recordOf(MT_ADMCONFIG, 40), true},
        {recordOf(MT_ADMUPDATE, 40), true},
        {buildCommandRequest(1, 0, "SET ACCOUNT X /PW=Y"), true},
        {buildCommandRequest(1, 0, "CREATE ACCOUNT NEWBIE NEWPW77 /REPORT"), true},
        {buildCommandRequest(1, 0, "CREATE ACCOUNT NEWBIE /REPORT"), false},
        {buildCommandRequest(1, 0, "SHOW VSET *"), false},
        {buildQNListRequest(1, 22), false},
    };
    for (const SecretCase& c : cases) {
        EXPECT_EQ(recordCarriesSecret(c.record), c.secret) << int(readHeader(c.record).MsgType);
        EXPECT_EQ(dumpableLength(c.record), c.secret ? 4u : c.record.size());
    }
}

TEST(TraceMasking, PasswordValuesAreMasked)
{
    // A value ends at a blank, at a semicolon or at its closing quote, and a blank after the colon
    // is skipped. The mask has four stars whatever the length of the value, and quotes around it
    // stay.
    const std::pair<const char*, const char*> cases[] = {
        {"SET ACCOUNT JOE /PASSWORD=abc /GROUP=G", "SET ACCOUNT JOE /PASSWORD=**** /GROUP=G"},
        {"UID=x;PWD=secret;", "UID=x;PWD=****;"},
        {"password: hunter2 ok", "password: **** ok"},
        {"/pw=\"x y\" /Q", "/pw=\"****\" /Q"},
        {"no secrets here", "no secrets here"},
    };
    for (const auto& [line, masked] : cases)
        EXPECT_EQ(maskPasswordValues(line), masked) << line;
}

TEST(TraceMasking, PasswordOperandsAreMasked)
{
    // A quoted name and a bracketed list such as (R, W) count as one word despite their blanks, so
    // neither is taken for the password. Unlike a value after a keyword, a quoted operand is
    // replaced together with its quotes. The rest of the text, double blanks included, stays as
    // typed.
    const std::pair<const char*, const char*> cases[] = {
        {"CREATE ACCOUNT NEWBIE NEWPW77 /REPORT", "CREATE ACCOUNT NEWBIE **** /REPORT"},
        {"create  account newbie /REPORT /GROUP=USERS pw", "create  account newbie /REPORT /GROUP=USERS ****"},
        {"CREATE ACCOUNT \"A B\" /RIGHTS=(R, W) \"p w\"", "CREATE ACCOUNT \"A B\" /RIGHTS=(R, W) ****"},
        {"CREATE ACCOUNT NEWBIE", "CREATE ACCOUNT NEWBIE"},
        // Each line of a command text is a command of its own.
        {"SHOW VSET *~CREATE ACCOUNT X PW1~SHOW TIME", "SHOW VSET *~CREATE ACCOUNT X ****~SHOW TIME"},
        {"CREATE ACCOUNT X\nCREATE ACCOUNT Y PW2", "CREATE ACCOUNT X\nCREATE ACCOUNT Y ****"},
        // Other commands and words that only look like it keep their operands.
        {"CREATE GROUP G /REPORT", "CREATE GROUP G /REPORT"},
        {"CREATE ACCOUNTS X Y", "CREATE ACCOUNTS X Y"},
        {"RECREATE ACCOUNT X Y", "RECREATE ACCOUNT X Y"},
        {"SHOW ACCOUNT X", "SHOW ACCOUNT X"},
    };
    for (const auto& [text, masked] : cases)
        EXPECT_EQ(maskPasswordOperands(text), masked) << text;
}

} // namespace

// The relational-database session thread: connect and disconnect replies, the token, the count of open
// connections through every way a connection closes (idle time-out, cancel, disconnect, the client's end) and
// their races, the queue, failed sends, and what the log must never hold.
#include "SessionTestFixture.h"

#include "server/core/ServerFlags.h"

#include <random>

using namespace hgserver;
using namespace hgserver::testing;

namespace {

// Runs during static initialisation, so GoogleTest calls SetUp before the first test and the
// driver manager's variables and working folder are in place before a session opens a connection.
// GoogleTest owns and deletes the object; the pointer is there only so that the call has a place
// at namespace scope.
const auto* const s_environment = ::testing::AddGlobalTestEnvironment(new OdbcEnvironment);

// Copies instead of casting, because the bytes carry no alignment for the record. The shorter of
// the two sizes bounds the copy, so a reply of the wrong length fails the test without reading
// past either side, and fields it did not fill stay zero.
TQDConnectRec connectReply(const std::vector<std::byte>& bytes)
{
    TQDConnectRec reply{};
    EXPECT_EQ(bytes.size(), sizeof reply);
    std::memcpy(&reply, bytes.data(), std::min(bytes.size(), sizeof reply));
    return reply;
}

// The number after QDCL follows the client's NetId: a second client made below with NetId 8 is
// logged as QDCL8.
const std::string TimedOutLine = "QDCL7: Connection to session.db on QN1 (dns=qnhost.test) timed out for admin";

using QDDBThreadTest = SessionTest;

} // namespace

TEST_F(QDDBThreadTest, ConnectAnswersWithTheTokenAndCountsTheConnection)
{
    auto first = start();
    ASSERT_TRUE(first);
    // The request is built and queued by hand because the raw reply and the record's return are
    // both checked. Its token is 0, as the client learns the session's token only from the reply.
    TNetRecvRecord* request = client->record(connectRequest(0x21, QD_OP_CONNECT, 0, SessionDatabase));
    ASSERT_TRUE(first->QueueRequest(request));
    // The wait is bounded and returns whatever has arrived, so the size must be asserted before
    // the first reply is used.
    const auto sent = client->waitForSent(1);
    ASSERT_EQ(sent.size(), 1u);
    const TQDConnectRec reply = connectReply(sent[0]);
    EXPECT_EQ(reply.Header.MsgType, MT_QDCONNECT);
    EXPECT_EQ(reply.Header.FormId, 0x21);
    EXPECT_EQ(reply.Operation, 0);
    EXPECT_EQ(fieldText(reply.Database), SessionDatabase);
    // Neither value may be given out as a token: the lookups at the end of this test expect both
    // to find no session.
    EXPECT_NE(reply.Token, 0);
    EXPECT_NE(reply.Token, QD_TOKEN_NONE);
    EXPECT_EQ(reply.Token, first->token());
    // The reply can be seen before the record comes back, so this needs its own wait. The count is
    // then read without one: the connection must be counted before the record is returned.
    EXPECT_TRUE(client->waitForFreed(request)) << "the session returns the request record";
    EXPECT_EQ(counter->value(), 1);

    // Sessions of one server never share a token; a token names only a session of this client's list.
    auto second = start();
    const int32_t secondToken = connect(second);
    EXPECT_NE(secondToken, reply.Token);
    EXPECT_EQ(counter->value(), 2);
    EXPECT_EQ(sessions->FindQDDBThread(reply.Token), first);
    EXPECT_EQ(sessions->FindQDDBThread(secondToken), second);
    EXPECT_EQ(sessions->FindQDDBThread(0), nullptr);
    EXPECT_EQ(sessions->FindQDDBThread(QD_TOKEN_NONE), nullptr);
    // A fresh list holds no sessions, so a token valid in this client's list finds nothing there.
    EXPECT_EQ(TQDThreadList().FindQDDBThread(reply.Token), nullptr);
}

TEST_F(QDDBThreadTest, FailedConnectIsAnsweredAndLeavesTheCount)
{
    auto session = start(timing(), "nosuch.test");
    ASSERT_TRUE(session);
    TNetRecvRecord* request = client->record(connectRequest(0x22, QD_OP_CONNECT, 0, SessionDatabase));
    ASSERT_TRUE(session->QueueRequest(request));
    // Once the session has ended nothing more is sent, so the replies can be read below without
    // waiting.
    ASSERT_TRUE(session->waitForEnd(std::chrono::milliseconds(10000))) << "a failed connect ends the session";

    const auto sent = client->sent();
    ASSERT_EQ(sent.size(), 1u);
    const DecodedError error = decodeError(sent[0]);
    EXPECT_EQ(error.header.MsgType, MT_QDCONNECT);
    EXPECT_EQ(error.header.FormId, 0x22);
    EXPECT_EQ(error.code, -1);
    EXPECT_EQ(error.text, "Could not locate a suitable ODBC driver.  DSN=nosuch.test");
    EXPECT_TRUE(log.has(LogColor::Red, "QDCL7: ODBC Error...Unable to connect"));
    EXPECT_TRUE(log.has(LogColor::Red, error.text + ", rc = -1, caller was QDConnect1"));
    EXPECT_EQ(log.events().size(), 1u);
    // The history is checked and not just the value, since a +1 taken back by a -1 would also
    // leave 0.
    EXPECT_TRUE(counter->changes().empty());
    EXPECT_EQ(sessions->size(), 0u);
    EXPECT_TRUE(client->waitForFreed(request));
}

TEST_F(QDDBThreadTest, DisconnectRequestAnswersTokenNoneAndEndsTheSession)
{
    auto session = start();
    const int32_t token = connect(session);
    ASSERT_NE(token, 0);

    ASSERT_TRUE(session->QueueRequest(client->record(connectRequest(0x23, QD_OP_DISCONNECT, token, SessionDatabase))));
    ASSERT_TRUE(session->waitForEnd(std::chrono::milliseconds(10000)));
    const auto sent = client->sent();
    ASSERT_EQ(sent.size(), 2u);
    const TQDConnectRec reply = connectReply(sent[1]);
    EXPECT_EQ(reply.Header.FormId, 0x23);
    EXPECT_EQ(reply.Operation, 0);
    EXPECT_EQ(reply.Token, QD_TOKEN_NONE);
    EXPECT_EQ(fieldText(reply.Database), SessionDatabase);
    EXPECT_EQ(counter->changes(), (std::vector<int>{+1, -1}));
    EXPECT_EQ(sessions->size(), 0u);
    // One record for the connect request and one for the disconnect request.
    EXPECT_EQ(client->freedCount(), 2u);

    // A handler that still holds the session can use it safely; it takes nothing more.
    session->Disconnect();
    TNetRecvRecord* late = client->record(sqlRequest(0x24, 0, token, 0, "SELECT 1"));
    // On refusal the session must not free the record. Its storage is in the client's own list, so
    // the test has nothing to release.
    EXPECT_FALSE(session->QueueRequest(late)) << "the record stays with the caller";
    EXPECT_EQ(counter->changes(), (std::vector<int>{+1, -1}));
}

TEST_F(QDDBThreadTest, IdleConnectionClosesAndTheNextRequestReconnects)
{
    auto session = start(timing(std::chrono::milliseconds(50)));
    ASSERT_NE(connect(session), 0);
    // Waits on the length of the history, which only grows, so a short-lived state cannot be
    // missed: +1 for the connect and -1 for the idle close make 2.
    ASSERT_TRUE(waitUntil([&] { return counter->changes().size() == 2; }));
    EXPECT_FALSE(session->ODBC().IsConnected());
    EXPECT_TRUE(log.has(LogColor::Plain, TimedOutLine));

    // No connect request is sent here; the query itself must reopen the connection. Its two
    // replies are the column descriptions and the single row.
    const auto replies = query(session, "SELECT 1, 2");
    ASSERT_EQ(replies.size(), 2u);
    EXPECT_EQ(decodePiece(replies[0]).head.Header.Sequence, SEQ_FIRST);
    EXPECT_EQ(decodePiece(replies[1]).head.Header.Sequence, SEQ_LAST);
    ASSERT_TRUE(waitUntil([&] { return counter->changes().size() == 4; }));
    EXPECT_EQ(counter->changes(), (std::vector<int>{+1, -1, +1, -1})) << "reconnected, then idle again";
    EXPECT_EQ(counter->value(), 0);

    // A disconnect request on the closed connection is answered the same and moves nothing.
    ASSERT_TRUE(session->QueueRequest(
        client->record(connectRequest(0x25, QD_OP_DISCONNECT, session->token(), SessionDatabase))));
    ASSERT_TRUE(session->waitForEnd(std::chrono::milliseconds(10000)));
    const auto sent = client->sent();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(connectReply(sent.back()).Token, QD_TOKEN_NONE);
    EXPECT_EQ(counter->changes(), (std::vector<int>{+1, -1, +1, -1}));
}

TEST_F(QDDBThreadTest, CancelDuringALongQueryEndsTheResultAndTheSessionReconnects)
{
    database.exec("INSERT INTO t VALUES (1, 'a', 'b'), (2, 'c', 'd')");
    auto session = start();
    ASSERT_NE(connect(session), 0);
    // Drops the connect reply, so that what is recorded from here on belongs to the query.
    client->clearSent();

    // The query waits inside the driver for the lock that the test holds.
    database.lockExclusive();
    TNetRecvRecord* request = client->record(sqlRequest(0x31, 0, session->token(), 0, "SELECT id, name, note FROM t"));
    ASSERT_TRUE(session->QueueRequest(request));
    // Without this wait the cancel could arrive before the statement runs, and the test would not
    // cover a cancel inside the driver.
    ASSERT_TRUE(waitUntil([&] { return session->ODBC().IsBusy(); }));
    session->Disconnect(); // the cancel handler's call, on the client session's thread
    // Read without waiting and with the lock still held, so Disconnect must count the connection
    // off before it returns, not when the query finishes.
    EXPECT_EQ(counter->changes(), (std::vector<int>{+1, -1})) << "counted off at once";
    database.release();

    // The record comes back after the last reply to its request, so the list of sent records is
    // complete here.
    ASSERT_TRUE(client->waitForFreed(request));
    const auto sent = client->sent();
    ASSERT_FALSE(sent.empty());
    ASSERT_TRUE(isErrorReply(sent.back()));
    const DecodedError error = decodeError(sent.back());
    EXPECT_EQ(error.code, QD_ERROR_INTERNAL);
    EXPECT_EQ(error.header.FormId, 0x31);
    EXPECT_TRUE(log.has(LogColor::Red, error.text + ", rc = 9999, caller was QDRequest5"));
    // Adding 1 on the left avoids an unsigned wrap. If the error is the only reply the loop does
    // nothing; with two replies it checks index 0 and leaves the error at index 1 out.
    for (size_t piece = 0; piece + 1 < sent.size(); ++piece)
        EXPECT_EQ(decodePiece(sent[piece]).head.Header.Sequence, SEQ_FIRST) << "only the descriptions came before";

    const auto replies = query(session, "SELECT id, name, note FROM t ORDER BY id");
    // One reply for the descriptions and one for each of the two rows, so index 2 is the row with
    // id 2, whose name is 'c'.
    ASSERT_EQ(replies.size(), 3u) << "answered normally after reconnecting";
    EXPECT_EQ(decodePiece(replies[2]).head.Header.Sequence, SEQ_LAST);
    EXPECT_EQ(decodePiece(replies[2]).entries.at(1).Text, "c");
    EXPECT_EQ(counter->changes(), (std::vector<int>{+1, -1, +1}));
}

TEST_F(QDDBThreadTest, CancelRacingTheIdleTimeOutCountsOffOnce)
{
    // The 3 ms idle limit lies in the middle of the 0 to 6 ms pauses below, so the cancel falls
    // before, near and after the time-out.
    auto session = start(timing(std::chrono::milliseconds(3)));
    ASSERT_NE(connect(session), 0);
    // The fixed seed repeats the same pauses in each run, though thread scheduling still varies.
    std::mt19937 random(12345);
    std::uniform_int_distribution<int> pause(0, 6000);
    for (int round = 0; round < 30; ++round) {
        // The connection is reopened only when closed; the first round may still use the one made
        // by the connect above.
        if (!session->ODBC().IsConnected()) {
            ASSERT_EQ(query(session, "SELECT 1").size(), 2u);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(pause(random)));
        session->Disconnect();
        ASSERT_TRUE(waitUntil([&] { return !session->ODBC().IsConnected(); }));
        // The closed state and the count are waited for separately, so no order between them is
        // assumed. An even length means each +1 has its -1; a second count-off would make it odd.
        ASSERT_TRUE(waitUntil([&] { return counter->changes().size() % 2 == 0; }));
    }
    // The order matters as well as the sum: +1, -1, -1, +1 also adds up to 0 but would mean one
    // close was counted twice.
    const std::vector<int> changes = counter->changes();
    for (size_t at = 0; at < changes.size(); ++at)
        ASSERT_EQ(changes[at], at % 2 == 0 ? +1 : -1) << "change " << at << " of " << changes.size();
    EXPECT_EQ(counter->value(), 0);
}

TEST_F(QDDBThreadTest, RequestsAreAnsweredInOrder)
{
    auto session = start();
    ASSERT_NE(connect(session), 0);
    client->clearSent();
    TNetRecvRecord* first = client->record(sqlRequest(0x41, 0, session->token(), 0, "SELECT 'one'"));
    TNetRecvRecord* second = client->record(sqlRequest(0x42, 0, session->token(), 0, "SELECT 'two'"));
    ASSERT_TRUE(session->QueueRequest(first));
    ASSERT_TRUE(session->QueueRequest(second));
    // Waiting for the second record is enough: with requests answered in order, all four replies
    // have been sent by then.
    ASSERT_TRUE(client->waitForFreed(second));
    const auto sent = client->sent();
    ASSERT_EQ(sent.size(), 4u);
    const uint16_t formIds[] = {0x41, 0x41, 0x42, 0x42};
    for (size_t at = 0; at < sent.size(); ++at)
        EXPECT_EQ(decodePiece(sent[at]).head.Header.FormId, formIds[at]);
    EXPECT_EQ(decodePiece(sent[1]).entries.at(0).Text, "one");
    EXPECT_EQ(decodePiece(sent[3]).entries.at(0).Text, "two");
}

TEST_F(QDDBThreadTest, ClientEndEndsEverySession)
{
    // Holding the pointers keeps the session objects alive after the list has dropped them.
    std::vector<std::shared_ptr<QDDBThread>> started;
    for (int count = 0; count < 3; ++count) {
        started.push_back(start());
        ASSERT_NE(connect(started.back()), 0);
    }
    EXPECT_EQ(counter->value(), 3);
    EXPECT_EQ(sessions->size(), 3u);

    EXPECT_TRUE(sessions->endAll(std::chrono::milliseconds(10000)));
    EXPECT_EQ(counter->value(), 0);
    // The three +1 come first because each connect is awaited before the next session starts, and
    // none closes before endAll.
    EXPECT_EQ(counter->changes(), (std::vector<int>{+1, +1, +1, -1, -1, -1}));
    EXPECT_EQ(sessions->size(), 0u);
    EXPECT_EQ(client->freedCount(), 3u);
}

TEST_F(QDDBThreadTest, FailedSendMarksTheClientGone)
{
    auto session = start();
    ASSERT_NE(connect(session), 0);
    // Set only after the connect reply has gone out, so the query's first piece is the first send
    // to fail.
    client->setSendResult(NR_NOT_SENT);
    query(session, "SELECT 1");
    EXPECT_FALSE(client->isConnected());
    EXPECT_TRUE(log.has(LogColor::Yellow, "QDCL7: QDClient message send failed, client disconnected."));
    // The fake client counts a call before it looks at the result to return, so failed sends are
    // included: 1 + 1 = 2.
    EXPECT_EQ(client->sendCalls(), 2u) << "the connect reply and the first piece; the last piece is not sent";

    // A different failure on a client of its own: this result is logged with its code but must
    // leave the client connected, unlike NR_NOT_SENT above.
    auto other = std::make_shared<FakeClient>(8, "admin", SessionPassword);
    other->setSendResult(NR_NO_MEMORY);
    auto second = start(timing(), OtherDSN, other);
    ASSERT_TRUE(second->QueueRequest(other->record(connectRequest(1, QD_OP_CONNECT, 0, SessionDatabase))));
    ASSERT_TRUE(waitUntil([&] { return other->sendCalls() == 1; }));
    // The send is counted before its result reaches the session, so the log line needs a wait of
    // its own.
    ASSERT_TRUE(waitUntil([&] { return log.has(LogColor::Yellow, "QDCL8: QDClient message send failed, rc = -16"); }));
    EXPECT_TRUE(other->isConnected());
}

TEST_F(QDDBThreadTest, DetailedTracesNeverShowThePassword)
{
    ServerFlags.set(SF_DEBUG | SF_DETAILEDDEBUG);
    // SQLite's printf repeats the character by the precision, giving a 300-character note that is
    // long enough for the trace to cut it.
    database.exec("INSERT INTO t VALUES (1, 'a', printf('%.300c', 'v'))");
    auto session = start(timing(std::chrono::milliseconds(20)));
    ASSERT_NE(connect(session), 0);
    ASSERT_EQ(query(session, "SELECT id, note FROM t").size(), 2u);
    // Lets the idle close happen first, so that its log lines are searched below too.
    ASSERT_TRUE(waitUntil([&] { return counter->value() == 0; }));

    EXPECT_TRUE(log.has(LogColor::Blue, "QDCL7: QDThread created for client admin, database = session.db"));
    EXPECT_TRUE(log.has(LogColor::Blue, "QDCL7: QD Message queued for processing, queue depth is 1"));
    EXPECT_TRUE(log.has(LogColor::Blue, "QDCL7: QDThread for admin connected to session.db on qnhost.test"));
    EXPECT_TRUE(log.has(LogColor::Green, "QDCL7: Processing SQL statement 'SELECT id, note FROM t'"));
    EXPECT_TRUE(log.has(LogColor::Green, "Column info: 2 columns returned:"));
    EXPECT_TRUE(log.has(LogColor::Green, "  Col Name = note, Col name actual length = 4"));
    EXPECT_TRUE(
        log.has(LogColor::Green, "  Col value = vvvvvvvvvvvvvvvvvvvv (truncated)... Col value actual length = 300"));
    EXPECT_TRUE(log.has(LogColor::Plain, "QDCL7: Sending 45 bytes to client."));
    // Only a short fragment is searched for, so a line that shows just part of the password fails
    // as well.
    for (const LoggedLine& line : log.lines())
        EXPECT_EQ(line.text.find("s3cr"), std::string::npos) << line.text;
    for (const auto& event : log.events())
        EXPECT_EQ(event.second.find("s3cr"), std::string::npos) << event.second;
}

TEST_F(QDDBThreadTest, SessionThatCannotStartIsNotCreated)
{
    // Filled in by hand because the thread starter has to be replaced.
    QDDBThread::Setup setup;
    setup.client = client;
    setup.sessions = sessions;
    setup.storageManager = QDStorageManager{"QN1", OtherDSN, "QN1", counter};
    // Reports failure without running the function it is given, so no session thread exists.
    // create must then return null and leave nothing in the list.
    setup.startThread = [](std::function<void()>) { return false; };
    EXPECT_EQ(QDDBThread::create(SessionDatabase, setup), nullptr);
    EXPECT_TRUE(log.has(LogColor::Red, "QDCL7: Could not start QDDB thread."));
    EXPECT_EQ(sessions->size(), 0u);
}

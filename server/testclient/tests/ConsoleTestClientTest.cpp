// The console-protocol client against a server side made of plain sockets on 127.0.0.1, which reads and writes the
// transport's frames by hand.
#include "server/testclient/ConsoleTestClient.h"
#include "platform/Socket.h"
#include "server/core/ConsoleProtocol.h"

#include <gtest/gtest.h>

#include <thread>

using namespace hgserver;
using namespace hgconsole;
using namespace std::chrono_literals;

namespace {

// Holds one listener and one accepted connection. The port can be used from construction on, but
// accept() has to come before the frame calls, which work on the accepted connection.
class FrameServer
{
public:
    FrameServer()
    {
        // Port 0 lets the system choose a free port, which localPort reads back for the client to
        // connect to.
        auto listener = platform::listenTcp(0, SOMAXCONN, "127.0.0.1");
        EXPECT_TRUE(listener.ok());
        m_listener = std::move(listener.value());
        m_port = platform::localPort(m_listener).valueOr(0);
    }

    uint16_t port() const { return m_port; }

    // Waits for a client, so the connecting side has to run on another thread, as connectTo
    // arranges.
    void accept()
    {
        auto connection = platform::acceptConnection(m_listener);
        ASSERT_TRUE(connection.ok());
        m_connection = std::move(connection.value());
    }

    //! One frame: '*', the length with its low half first (each half high byte first), the body.
    Record readFrame()
    {
        std::byte header[5];
        // When nothing arrives within 10 seconds or the header cannot be read, the result is an
        // empty record, which then fails the caller's comparison.
        if (!platform::waitReadable(m_connection.fd(), 10000).valueOr(false) ||
            !platform::receiveExact(m_connection.fd(), header).ok())
            return {};
        EXPECT_EQ(header[0], std::byte{'*'});
        auto at = [&](int i) { return std::to_integer<uint32_t>(header[i]); };
        // For example, the header bytes 23 45 00 01 (hex) give 0x2345 from the low half and
        // 0x10000 from the high half, together 0x12345.
        const uint32_t length = (at(1) << 8) | at(2) | (at(3) << 24) | (at(4) << 16);
        Record body(length);
        EXPECT_TRUE(platform::receiveExact(m_connection.fd(), body).ok());
        return body;
    }

    void writeFrame(const Record& body)
    {
        const auto length = static_cast<uint32_t>(body.size());
        // Each std::byte conversion keeps the low 8 bits of the shifted length: a body of 259
        // bytes (0x0103) is announced as 01 03 00 00.
        Record frame{std::byte{'*'}, std::byte(length >> 8), std::byte(length), std::byte(length >> 24),
                     std::byte(length >> 16)};
        frame.insert(frame.end(), body.begin(), body.end());
        ASSERT_TRUE(platform::sendAll(m_connection.fd(), frame).ok());
    }

    // Closes the accepted connection and leaves the listener open.
    void close() { m_connection.close(); }

private:
    platform::Socket m_listener;
    platform::Socket m_connection;
    uint16_t m_port = 0;
};

// Returns the connected client, or null after recording a test failure, so callers assert the
// pointer before using it.
std::unique_ptr<ConsoleTestClient> connectTo(FrameServer& server)
{
    std::unique_ptr<ConsoleTestClient> client;
    // connect() waits until the connection is up, so it runs beside accept(). The join comes
    // before client is read, because the other thread writes it.
    std::thread connecting([&] {
        auto connected = ConsoleTestClient::connect("127.0.0.1", server.port());
        EXPECT_TRUE(connected.ok()) << (connected.ok() ? "" : connected.error().text);
        if (connected.ok())
            client = std::move(connected.value());
    });
    server.accept();
    connecting.join();
    return client;
}

} // namespace

TEST(ConsoleTestClient, FramesRequestsAndReceivesReplies)
{
    FrameServer server;
    auto client = connectTo(server);
    ASSERT_TRUE(client);

    ASSERT_EQ(client->sendSignon(7, "ADMIN", "secret", "QN1"), 0);
    const Record signon = server.readFrame();
    EXPECT_EQ(signon, buildSignonRequest(7, "ADMIN", "secret", SO_SIGNON, "QN1"));
    // The reply is built from the request as it was received, and receiveReply(7) finds it by the
    // FormId of that request.
    server.writeFrame(buildSignonReply(readRecord<TSignonRec>(signon), SIGNON_OK));
    const auto reply = client->receiveReply(7);
    ASSERT_TRUE(reply);
    ASSERT_EQ(reply->pieces.size(), 1u);
    EXPECT_EQ(reply->pieces[0].size(), 59u);
    EXPECT_EQ(readRecord<TSignonRec>(reply->pieces[0]).Op, SIGNON_OK);

    ASSERT_EQ(client->sendQNList(8), 0);
    EXPECT_EQ(server.readFrame().size(), 4u);
    ASSERT_EQ(client->sendCancel(), 0);
    EXPECT_EQ(server.readFrame(), buildCancelRec());
    // One character less than COMMAND_TEXT_SIZE leaves room for the closing NUL.
    const std::string longest(COMMAND_TEXT_SIZE - 1, 'x');
    ASSERT_EQ(client->sendCommand(9, longest), 0);
    EXPECT_EQ(server.readFrame().size(), 16384u);
}

// The replies complete in another order than they begin: the status for 5, then the output of 6,
// the output of 5 and the notice.
TEST(ConsoleTestClient, AssemblesInterleavedPiecesAndKeepsOtherReplies)
{
    FrameServer server;
    auto client = connectTo(server);
    ASSERT_TRUE(client);

    server.writeFrame(buildCommandReply(5, SEQ_FIRST, "A \\B "));
    server.writeFrame(buildCommandReply(6, SEQ_FIRST, "X "));
    // The status has the FormId of the command that is still open, yet must neither end nor join
    // its reply.
    server.writeFrame(buildStatusRec(TMsgHeader{MT_COMMAND, 0, 5}, SC_CMD_ABORTED, SC_CMD_ABORTED_TEXT));
    // The text with its final space is COMMAND_TEXT_SIZE - 1 characters long, so the middle piece
    // is a full-size record.
    server.writeFrame(buildCommandReply(5, SEQ_NEXT, std::string(COMMAND_TEXT_SIZE - 2, 'c') + " "));
    server.writeFrame(buildCommandReply(6, SEQ_LAST, "Y "));
    server.writeFrame(buildCommandReply(5, SEQ_LAST, "D "));
    server.writeFrame(buildNoticeRec("Bye"));

    const auto status = client->receiveReply(5);
    ASSERT_TRUE(status);
    EXPECT_EQ(status->type, MT_STATUS);
    EXPECT_EQ(statusText(status->pieces[0]), "Command aborted");

    // The second call for 5 has to pass over the finished reply of 6, which the later call for 6
    // must still find.
    const auto output = client->receiveReply(5);
    ASSERT_TRUE(output);
    ASSERT_EQ(output->pieces.size(), 3u);
    EXPECT_EQ(output->pieces[1].size(), 16384u);
    const auto lines = output->commandLines();
    // The lines are A and B from the first piece, the long run of c from the second and D from the
    // last.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines.front(), "A");
    EXPECT_EQ(lines.back(), "D");

    const auto other = client->receiveReply(6);
    ASSERT_TRUE(other) << "the reply completed meanwhile was kept";
    EXPECT_EQ(other->commandLines(), (std::vector<std::string>{"X", "Y"}));
    const auto notice = client->receiveReply();
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->type, MT_NOTICE);
    EXPECT_FALSE(client->receiveReply(50ms)) << "nothing else came";
}

TEST(ConsoleTestClient, SeesTheServerCloseAfterItsLastRecords)
{
    FrameServer server;
    auto client = connectTo(server);
    ASSERT_TRUE(client);
    server.writeFrame(buildNoticeRec("The Helmgate Server is shutting down NOW.  Please exit Helmgate."));
    server.close();
    // Waiting for the close first means the client meets the notice while it waits and has to keep
    // it for receiveRecord.
    ASSERT_TRUE(client->waitClosed());
    const auto notice = client->receiveRecord();
    ASSERT_TRUE(notice) << "a record that came before the close is still delivered";
    EXPECT_EQ(notice->size(), 259u);
    EXPECT_FALSE(client->receiveRecord(50ms));
    EXPECT_NE(client->send(buildCancelRec()), 0);
}

TEST(ConsoleTestClient, RefusedConnectionIsAnError)
{
    uint16_t port = 0;
    {
        // The inner scope ends the listener but keeps its port number, so the connection attempt
        // goes to a port that was just given up.
        FrameServer closed;
        port = closed.port();
    }
    auto client = ConsoleTestClient::connect("127.0.0.1", port, 5000ms);
    EXPECT_FALSE(client.ok());
}

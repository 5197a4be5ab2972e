/*
 * Exercises the TCP socket helpers against the real kernel over loopback, so no outside network is
 * needed. Tests that need a connection take both ends from connectLoopback, send on one descriptor
 * and receive on the other, and then check the bytes or the error that comes back. Failures are
 * checked through the result's error code: an errno value, or 0 when the peer closed in an orderly
 * way. The remaining tests cover address lookup, the errno to Winsock mapping and the text of
 * errors.
 */
#include "platform/Socket.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <pthread.h>
#include <thread>
#include <vector>

using namespace platform;
using namespace std::chrono_literals;

namespace {

// A connected loopback pair: the client end and the accepted end.
struct LoopbackPair
{
    Socket client;
    Socket server;
};

// Port 0 lets the kernel pick a free port, which localPort then reads back, so tests running at
// the same time don't collide. The listener closes on return; the accepted connection has its own
// descriptor and stays open.
LoopbackPair connectLoopback()
{
    auto listener = listenTcp(0, SOMAXCONN, "127.0.0.1");
    EXPECT_TRUE(listener.ok()) << listener.error().text;
    auto port = localPort(*listener);
    EXPECT_TRUE(port.ok());
    // Connecting before accepting works in one thread because the kernel completes the handshake
    // for the listener's backlog.
    auto client = connectTcp("127.0.0.1", *port);
    EXPECT_TRUE(client.ok()) << client.error().text;
    auto server = acceptConnection(*listener);
    EXPECT_TRUE(server.ok()) << server.error().text;
    return {std::move(*client), std::move(*server)};
}

// The span refers to the caller's characters without copying them, and no terminating NUL is
// included.
std::span<const std::byte> asBytes(std::string_view text)
{
    return std::as_bytes(std::span(text.data(), text.size()));
}

} // namespace

TEST(Socket, ConnectToClosedPortIsRefused)
{
    uint16_t port = 0;
    {
        // The inner scope closes the listener, leaving a port number that was just valid but has
        // nobody listening.
        auto listener = listenTcp(0, SOMAXCONN, "127.0.0.1");
        ASSERT_TRUE(listener.ok());
        port = *localPort(*listener);
    }
    auto client = connectTcp("127.0.0.1", port);
    ASSERT_FALSE(client.ok());
    EXPECT_EQ(client.error().code, ECONNREFUSED);
    EXPECT_EQ(winsockCode(client.error().code), 10061);
}

TEST(Socket, ExchangeAndPeerAddress)
{
    auto pair = connectLoopback();
    EXPECT_EQ(peerAddress(pair.server), "127.0.0.1");
    setNoDelay(pair.client, true);

    ASSERT_TRUE(sendAll(pair.client.fd(), asBytes("hello, world")).ok());
    std::vector<std::byte> buffer(12);
    ASSERT_TRUE(receiveExact(pair.server.fd(), buffer).ok());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer.data()), buffer.size()), "hello, world");

    // All 12 bytes sent have been read by now, so the 10 ms wait has nothing to report. A timeout
    // is a successful result holding false, not an error.
    auto idle = waitReadable(pair.server.fd(), 10);
    ASSERT_TRUE(idle.ok());
    EXPECT_FALSE(*idle) << "nothing to read yet: the wait times out";
}

TEST(Socket, PeerClosingGivesClosedResult)
{
    auto pair = connectLoopback();
    ASSERT_TRUE(sendAll(pair.client.fd(), asBytes("ab")).ok());
    pair.client.close();

    std::vector<std::byte> buffer(4);
    auto exact = receiveExact(pair.server.fd(), buffer);
    ASSERT_FALSE(exact.ok()) << "two bytes came, four were asked for";
    // Code 0 separates an orderly close from a failed call, which carries an errno value.
    EXPECT_EQ(exact.error().code, 0);
    EXPECT_EQ(exact.error().text, "closed");

    auto readable = waitReadable(pair.server.fd(), 5000);
    ASSERT_TRUE(readable.ok());
    EXPECT_TRUE(*readable) << "end of stream counts as readable";
    auto some = receiveSome(pair.server.fd(), buffer);
    ASSERT_TRUE(some.ok());
    EXPECT_EQ(*some, 0u);
}

TEST(Socket, SendToClosedPeerGivesEpipeWithoutSignal)
{
    auto pair = connectLoopback();
    pair.client.close();
    // Take the peer's FIN first, so that the connection is half-closed and the peer's reset means EPIPE.
    std::byte scratch[1];
    ASSERT_TRUE(*waitReadable(pair.server.fd(), 5000));
    ASSERT_EQ(*receiveSome(pair.server.fd(), scratch), 0u);

    // The first send still succeeds locally; the peer answers it with a reset.
    Result<void> sent;
    // The loop relies on a default Result<void> being ok. The reset arrives asynchronously, so
    // sending is repeated for up to 200 rounds of 5 ms, about one second, until a send fails.
    for (int attempt = 0; attempt < 200 && sent.ok(); ++attempt) {
        sent = sendAll(pair.server.fd(), asBytes("data"));
        if (sent.ok())
            std::this_thread::sleep_for(5ms);
    }
    ASSERT_FALSE(sent.ok());
    EXPECT_EQ(sent.error().code, EPIPE) << sent.error().text;
    EXPECT_EQ(winsockCode(EPIPE), EPIPE) << "no Winsock code: left as it is";
}

namespace {
// The body is empty because only the interruption matters; without a handler, SIGUSR1 would by
// default end the test process.
void ignoreSignal(int) {}
} // namespace

TEST(Socket, ReceiveRetriesWhenInterruptedBySignal)
{
    // A handler without SA_RESTART makes the blocked recv fail with EINTR, which the helper must retry.
    struct sigaction action
    {
    };
    action.sa_handler = ignoreSignal;
    struct sigaction previous
    {
    };
    ASSERT_EQ(sigaction(SIGUSR1, &action, &previous), 0);

    auto pair = connectLoopback();
    // Atomic because this thread polls it while the reader may set it. The result and the buffer
    // need no such care, as they are examined only after the join.
    std::atomic<bool> done = false;
    Result<void> received;
    std::vector<std::byte> buffer(3);
    std::thread reader([&] {
        received = receiveExact(pair.server.fd(), buffer);
        done = true;
    });
    // Several signals are spread over about 50 ms because the first may land before the reader has
    // blocked in its receive.
    for (int i = 0; i < 5 && !done; ++i) {
        pthread_kill(reader.native_handle(), SIGUSR1);
        std::this_thread::sleep_for(10ms);
    }
    EXPECT_FALSE(done) << "a signal must not end the receive";
    ASSERT_TRUE(sendAll(pair.client.fd(), asBytes("xyz")).ok());
    reader.join();
    // The signal disposition belongs to the whole process, so it is put back for the tests that
    // follow.
    sigaction(SIGUSR1, &previous, nullptr);
    EXPECT_TRUE(received.ok()) << received.error().text;
}

TEST(Socket, ResolveAndWinsockCodes)
{
    auto loopback = resolveIPv4("127.0.0.1");
    ASSERT_TRUE(loopback.ok());
    EXPECT_EQ(*loopback, htonl(INADDR_LOOPBACK));
    auto named = resolveIPv4("localhost");
    ASSERT_TRUE(named.ok());
    EXPECT_EQ(*named, htonl(INADDR_LOOPBACK));

    struct Case
    {
        int err;
        int expected;
    };
    // The last three rows have no Winsock counterpart and must come back unchanged, including 0.
    const Case cases[] = {
        {ECONNREFUSED, 10061}, {ENOBUFS, 10055},   {EPROTONOSUPPORT, 10043},
        {ENETUNREACH, 10051},  {ETIMEDOUT, 10060}, {ECONNRESET, 10054},
        {ENFILE, ENFILE},      {EPIPE, EPIPE},     {0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(winsockCode(c.err), c.expected) << "errno " << c.err;
}

TEST(Socket, ErrorFromErrnoKeepsNumberAndNamesContext)
{
    const Error error = Error::fromErrno(EMFILE, "socket");
    EXPECT_EQ(error.code, 24);
    EXPECT_EQ(error.text.rfind("socket: ", 0), 0u) << error.text;
    // The prefix "socket: " is 8 characters long, so a longer text proves that a description of
    // the error follows it.
    EXPECT_GT(error.text.size(), 8u);
}

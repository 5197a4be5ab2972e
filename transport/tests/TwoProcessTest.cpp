// Two processes over loopback: this test and transport_peer, each with its own copy of the library, exchange
// messages of 1 byte to several MB both ways, in both byte orders and in block mode, and the peer is driven into
// the failures that need a process of their own (descriptor limits).

#include "TransportTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <regex>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// Handed to posix_spawn so that the child gets this process's environment. POSIX leaves the
// declaration to the program.
extern char** environ;

using namespace transport::test;

namespace {

// The peer program as a child process with a pipe to its standard input and one from its standard output.
class PeerProcess
{
public:
    explicit PeerProcess(const std::vector<std::string>& args)
    {
        std::signal(SIGPIPE, SIG_IGN); // a peer that died must fail the test, not kill it
        int toChild[2];
        int fromChild[2];
        // Close-on-exec keeps the original pipe ends out of the child, while the copies made by
        // dup2 on descriptors 0 and 1 stay open. If the child held the write end of its own input,
        // it would never see that input end.
        EXPECT_EQ(::pipe2(toChild, O_CLOEXEC), 0);
        EXPECT_EQ(::pipe2(fromChild, O_CLOEXEC), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, toChild[0], 0);
        posix_spawn_file_actions_adddup2(&actions, fromChild[1], 1);
        std::vector<std::string> all{TRANSPORT_PEER_PATH};
        all.insert(all.end(), args.begin(), args.end());
        // The pointers lead into the strings of all, which must not change until the spawn has
        // returned. The list has to end with a null pointer.
        std::vector<char*> argv;
        for (std::string& arg : all)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        const int spawned = ::posix_spawn(&m_pid, TRANSPORT_PEER_PATH, &actions, nullptr, argv.data(), environ);
        EXPECT_EQ(spawned, 0) << "cannot start " << TRANSPORT_PEER_PATH;
        // The child's pipe ends are closed here as well, so that the end of the child shows as end
        // of file on its output.
        posix_spawn_file_actions_destroy(&actions);
        ::close(toChild[0]);
        ::close(fromChild[1]);
        m_input = toChild[1];
        m_output = fromChild[0];
    }

    // The order matters: the peer prints BYE and then joins its command reader, which ends only
    // when its input is closed. Waiting for the exit before closing m_input would run into the
    // kill in waitExit.
    ~PeerProcess()
    {
        if (m_pid > 0) {
            command("quit");
            waitLine("BYE");
            ::close(m_input);
            m_input = -1;
            EXPECT_EQ(waitExit(), 0) << "the peer did not end cleanly";
        }
        if (m_input >= 0)
            ::close(m_input);
        ::close(m_output);
    }

    // Command lines are far shorter than what a pipe takes in one piece, so a single write is
    // enough and a short one counts as a failure.
    void command(const std::string& line)
    {
        const std::string text = line + "\n";
        EXPECT_EQ(::write(m_input, text.data(), text.size()), ssize_t(text.size()));
    }

    //! The first unread line that passes the test, removed; the lines before it are kept for later waits.
    std::optional<std::string> waitFor(const std::function<bool(const std::string&)>& test, const std::string& what)
    {
        const auto deadline = std::chrono::steady_clock::now() + NoticeWait;
        for (;;) {
            // Searched again after each read, since one read can bring several lines or only part
            // of one.
            const auto it = std::find_if(m_unread.begin(), m_unread.end(), test);
            if (it != m_unread.end()) {
                std::string line = *it;
                m_unread.erase(it);
                return line;
            }
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            // readMore also fails at the end of the output, so a peer that died fails the test at
            // once and not after the full NoticeWait.
            if (left.count() <= 0 || !readMore(left)) {
                ADD_FAILURE() << "the peer printed no line " << what;
                return std::nullopt;
            }
        }
    }

    bool waitLine(const std::string& line)
    {
        return waitFor([&](const std::string& candidate) { return candidate == line; }, "\"" + line + "\"").has_value();
    }

    bool waitMatch(const std::string& pattern)
    {
        // regex_match must fit the whole line, so the pattern has to cover it from start to end.
        const std::regex expression(pattern);
        return waitFor([&](const std::string& line) { return std::regex_match(line, expression); }, "like " + pattern)
            .has_value();
    }

    //! The number in the first group of a line that matches the pattern; -1 when none came.
    int waitMatchNumber(const std::string& pattern)
    {
        const std::regex expression(pattern);
        const auto line = waitFor([&](const std::string& candidate) { return std::regex_match(candidate, expression); },
                                  "like " + pattern);
        // The line is matched a second time because the search keeps only the line, not its
        // groups. The match points into that string, so it needs the named local and not a
        // temporary.
        std::smatch match;
        if (!line || !std::regex_match(*line, match, expression))
            return -1;
        return std::stoi(match[1].str());
    }

    // Also sees lines that a wait has already taken, but reads nothing new. Before checking that a
    // line is absent, wait for one that the peer prints later.
    bool printed(const std::string& line) const { return std::find(m_all.begin(), m_all.end(), line) != m_all.end(); }

private:
    // True means that bytes came, not that a line is complete. False covers time-out, end of file
    // and error.
    bool readMore(std::chrono::milliseconds timeout)
    {
        pollfd entry{m_output, POLLIN, 0};
        if (::poll(&entry, 1, int(timeout.count())) <= 0)
            return false;
        char buffer[4096];
        const ssize_t count = ::read(m_output, buffer, sizeof buffer);
        if (count <= 0)
            return false;
        m_partial.append(buffer, size_t(count));
        // What follows the last newline stays for the next read: "RECV 2 1" and then "0\nSTA" give
        // the line "RECV 2 10" and leave "STA".
        for (size_t end; (end = m_partial.find('\n')) != std::string::npos; m_partial.erase(0, end + 1)) {
            m_unread.push_back(m_partial.substr(0, end));
            m_all.push_back(m_unread.back());
        }
        return true;
    }

    // Tries 200 times, 50 ms apart, so about 10 seconds, then kills and reaps the child and
    // returns -1. Death by a signal gives 128 plus its number, so 134 for SIGABRT (6), which the
    // destructor's check for 0 reports as well.
    int waitExit()
    {
        for (int i = 0; i < 200; ++i) {
            int status = 0;
            if (::waitpid(m_pid, &status, WNOHANG) == m_pid)
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            std::this_thread::sleep_for(50ms);
        }
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
        return -1;
    }

    pid_t m_pid = -1;
    int m_input = -1;
    int m_output = -1;
    std::string m_partial;
    // Complete lines that no wait has taken yet, in the order printed.
    std::vector<std::string> m_unread;
    // Each complete line read so far; nothing is removed, which is what printed relies on.
    std::vector<std::string> m_all;
};

// Decimal with the flag bits included, as the peer parses it with std::stoul.
std::string netTypeArgument(uint32_t netType)
{
    return std::to_string(netType);
}

// Sends every size, then checks the echoes in order.
void exchangeMessages(Notices& notices, int16_t netId)
{
    // 65535 is the last length that fits in 16 bits and 65536 the first that does not. 74565 is
    // 0x00012345, whose bytes all differ, so any mix-up of the length bytes shows.
    const size_t sizes[] = {1, 2, 1000, 65535, 65536, 74565, 1 << 20, (5 << 20) + 3};
    for (size_t size : sizes) {
        // The size is also the seed, so the check below can build the same bytes again without
        // keeping the messages.
        const auto message = patternBytes(size, uint32_t(size));
        // All sizes go out before the first echo is awaited, so traffic can run both ways at once
        // and the echoes have to queue up in order.
        ASSERT_EQ(SendNetworkMsg(netId, message.data(), int32_t(size)), 0);
    }
    for (size_t size : sizes) {
        SCOPED_TRACE(size);
        TNetRecvRecord* echo = notices.waitRecord(netId);
        ASSERT_NE(echo, nullptr);
        EXPECT_TRUE(std::ranges::equal(recordBytes(echo), patternBytes(size, uint32_t(size))));
        FreeRecv(netId, echo);
    }
}

struct ExchangeCase
{
    // Either 0 or NET_ORDER_LENGTH. It goes into the net type of both processes, which must agree
    // on how a length is written.
    uint32_t order;
    // True when the child listens and the test connects; false turns the roles round.
    bool peerListens;
};

class TwoProcessExchange : public ::testing::TestWithParam<ExchangeCase>
{
};

} // namespace

// NetIds belong to one process, so each side's ids are learnt from its own notices: the test's
// from the message queue, the peer's from the lines it prints.
TEST_P(TwoProcessExchange, MessagesBothWaysWithTheStatusesOfEachSide)
{
    const uint32_t netType = nmMessage | GetParam().order;
    Notices notices;
    if (GetParam().peerListens) {
        // Declared before the client, so on leaving the scope the client ends first and the peer
        // is told to quit afterwards.
        PeerProcess peer({"listen", "0", netTypeArgument(netType)});
        const int port = peer.waitMatchNumber(R"(PORT (\d+))");
        ASSERT_GT(port, 0);
        // Read before the client connects, so that the id of the accepted connection can be
        // compared with it.
        const int listenerId = peer.waitMatchNumber(R"(STATUS (\d+) 4)");
        Operation client(clientParams(loopbackPartner(uint16_t(port)), netType));
        ASSERT_TRUE(notices.waitStatus(client.id(), NS_CONNECTED));
        const int accepted = peer.waitMatchNumber(R"(STATUS (\d+) 3)");
        EXPECT_NE(accepted, listenerId);
        exchangeMessages(notices, client.id());
        EXPECT_EQ(client.end(), NR_ENDED);
        // The side that did not end the connection is the one that is told of it.
        EXPECT_TRUE(peer.waitLine("STATUS " + std::to_string(accepted) + " 10"));
    } else {
        Operation listener(listenerParams("0", netType));
        ASSERT_TRUE(notices.waitStatus(listener.id(), NS_LISTENING));
        PeerProcess peer({"connect", loopbackPartner(listener.port()), netTypeArgument(netType)});
        const auto accepted = notices.waitConnected();
        ASSERT_TRUE(accepted);
        const int client = peer.waitMatchNumber(R"(STATUS (\d+) 3)");
        exchangeMessages(notices, *accepted);
        peer.command("end " + std::to_string(client));
        EXPECT_TRUE(peer.waitLine("RESULT end 8"));
        EXPECT_TRUE(notices.waitStatus(*accepted, NS_CLOSED));
        // The side that ends a connection gets the result of its call and no closing status;
        // NS_CLOSED goes to the other side.
        EXPECT_FALSE(peer.printed("STATUS " + std::to_string(client) + " 10"));
        // No Operation object holds the accepted connection, so the test ends it by hand.
        EndNetworkOps(*accepted);
    }
}

// Both byte orders, each with either side as the listener. An order of 0 leaves the flag out and
// gives the swapped halves that frameBytes writes.
INSTANTIATE_TEST_SUITE_P(Orders, TwoProcessExchange,
                         ::testing::Values(ExchangeCase{0, true}, ExchangeCase{0, false},
                                           ExchangeCase{NET_ORDER_LENGTH, true},
                                           ExchangeCase{NET_ORDER_LENGTH, false}));

// Block mode delivers what was asked for: each record here follows a ReceiveNetworkMsg with its
// exact size, first for the length and then for the body.
TEST(TwoProcess, BlockModeBothWays)
{
    Notices notices;
    PeerProcess peer({"listen", "0", netTypeArgument(nmBlock)});
    const int port = peer.waitMatchNumber(R"(PORT (\d+))");
    Operation client(clientParams(loopbackPartner(uint16_t(port)), nmBlock));
    ASSERT_TRUE(notices.waitStatus(client.id(), NS_CONNECTED));
    // All sizes share one connection, so a byte too many or too few in one round would shift the
    // next.
    for (size_t size : {size_t(1), size_t(1000), size_t(1 << 20), size_t(3 << 20)}) {
        SCOPED_TRACE(size);
        // Shifts give big-endian bytes on any host: 1000 becomes 00 00 03 E8.
        const uint8_t length[4] = {uint8_t(size >> 24), uint8_t(size >> 16), uint8_t(size >> 8), uint8_t(size)};
        const auto body = patternBytes(size, 3);
        ASSERT_EQ(SendNetworkMsg(client.id(), length, 4), 0);
        ASSERT_EQ(SendNetworkMsg(client.id(), body.data(), int32_t(size)), 0);
        ASSERT_EQ(ReceiveNetworkMsg(client.id(), 4), 0);
        TNetRecvRecord* echoedLength = notices.waitRecord(client.id());
        ASSERT_NE(echoedLength, nullptr);
        EXPECT_EQ(echoedLength->Length, 4);
        EXPECT_EQ(std::memcmp(echoedLength->Data, length, 4), 0);
        FreeRecv(client.id(), echoedLength);
        ASSERT_EQ(ReceiveNetworkMsg(client.id(), int32_t(size)), 0);
        TNetRecvRecord* echoedBody = notices.waitRecord(client.id());
        ASSERT_NE(echoedBody, nullptr);
        EXPECT_TRUE(std::ranges::equal(recordBytes(echoedBody), body));
        FreeRecv(client.id(), echoedBody);
    }
}

// The failures are set off inside the child, so this process's own system calls keep working. The
// poll failure comes last because it has no count: it lasts until the peer leaves its message
// loop.
TEST(TwoProcess, ResourceFailuresGiveTheirStatuses)
{
    Notices notices;
    PeerProcess peer({"listen", "0", netTypeArgument(nmMessage)});
    const int port = peer.waitMatchNumber(R"(PORT (\d+))");
    const std::string listener = std::to_string(peer.waitMatchNumber(R"(STATUS (\d+) 4)"));
    const std::string partner = loopbackPartner(uint16_t(port));

    // An accepted connection that cannot be set up: NS_NO_WINSOCK with a NetId that is never listed.
    peer.command("fail eventfd 1");
    // The answer shows that the failure is armed. Connecting earlier could let the peer accept
    // before it has read the command.
    ASSERT_TRUE(peer.waitLine("RESULT fail eventfd"));
    {
        Operation refused(clientParams(partner));
        // The TCP handshake is complete before the peer gives the connection up, so the client
        // sees NS_CONNECTED first and NS_CLOSED after it.
        EXPECT_TRUE(notices.waitStatus(refused.id(), NS_CONNECTED));
        const int unlisted = peer.waitMatchNumber(R"(STATUS (\d+) -2)");
        EXPECT_NE(std::to_string(unlisted), listener);
        EXPECT_TRUE(notices.waitStatus(refused.id(), NS_CLOSED));
        peer.command("end " + std::to_string(unlisted));
        // An id that was never listed gives -9, where ending a listed connection gives 8 further
        // down.
        EXPECT_TRUE(peer.waitLine("RESULT end -9"));
    }

    // A failed accept: NS_CONNECT_FAILED with the listener's NetId; the listener goes on and takes the connection.
    peer.command("fail accept4 1");
    ASSERT_TRUE(peer.waitLine("RESULT fail accept4"));
    Operation client(clientParams(partner));
    // The replaced accept4 fails before it touches the listen queue, so the connection stays
    // pending. The count of 1 is then used up and the next call takes it.
    EXPECT_TRUE(notices.waitStatus(client.id(), NS_CONNECTED));
    EXPECT_TRUE(peer.waitLine("STATUS " + listener + " -5"));
    const std::string accepted = std::to_string(peer.waitMatchNumber(R"(STATUS (\d+) 3)"));
    // An echo shows that the connection taken after the failure carries data both ways.
    ASSERT_EQ(SendNetworkMsg(client.id(), "hello", 5), 0);
    TNetRecvRecord* echo = notices.waitRecord(client.id());
    ASSERT_NE(echo, nullptr);
    EXPECT_EQ(std::string(echo->Data, size_t(echo->Length)), "hello");

    // Waits that fail: the listener reports NS_LISTEN_FAILED, the connection NS_SOCKET_ERROR and is finished:
    // its socket is closed and nothing more can be sent on it.
    peer.command("fail poll");
    EXPECT_TRUE(peer.waitLine("STATUS " + listener + " -6"));
    EXPECT_TRUE(peer.waitLine("STATUS " + accepted + " -19"));
    EXPECT_TRUE(notices.waitStatus(client.id(), NS_CLOSED));
    peer.command("send " + accepted + " 10 1");
    EXPECT_TRUE(peer.waitLine("RESULT send -13"));
    peer.command("end " + accepted);
    // A connection finished by an error keeps its NetId until it is ended, so this still gives 8
    // although the send before it was refused.
    EXPECT_TRUE(peer.waitLine("RESULT end 8"));
    peer.command("send " + accepted + " 10 1"); // a round trip: a notice posted by the ending would be printed by now
    EXPECT_TRUE(peer.waitLine("RESULT send -13"));
    // The error status was the connection's last: neither the failure nor the explicit end adds a
    // closing status.
    EXPECT_FALSE(peer.printed("STATUS " + accepted + " 10"));
}

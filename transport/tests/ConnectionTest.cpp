// Connections over loopback in one process: the frame on the wire, send queue order, ending and closing, block and
// raw modes, window targets, and delivery functions that call back into the library.

#include "TransportTestSupport.h"

#include "transport/SendRun.h"

#include "platform/Event.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <thread>

using namespace transport::test;

namespace {

// A library listener with one library client connected to it.
struct ConnectedPair
{
    explicit ConnectedPair(Notices& notices, uint32_t netType = nmMessage)
        : listener(listenerParams("0", netType)), client(clientParams(loopbackPartner(listener.port()), netType))
    {
        EXPECT_TRUE(notices.waitStatus(listener.id(), NS_LISTENING));
        EXPECT_TRUE(notices.waitStatus(client.id(), NS_CONNECTED));
        accepted = notices.waitConnected({client.id()}).value_or(0);
        EXPECT_GT(accepted, 0);
    }
    ~ConnectedPair()
    {
        if (accepted > 0)
            EndNetworkOps(accepted);
    }

    Operation listener;
    Operation client;
    int16_t accepted = 0;
};

std::vector<uint8_t> toBytes(std::span<const std::byte> bytes)
{
    std::vector<uint8_t> result;
    for (std::byte b : bytes)
        result.push_back(std::to_integer<uint8_t>(b));
    return result;
}

double processCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// How many connections the kernel queues for this process's listening socket on that port before it accepts them
// (for a listener the kernel reports its queue limit in the acknowledgement counts); nullopt when none listens.
std::optional<uint32_t> listenQueueLimit(uint16_t port)
{
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        const int fd = std::stoi(entry.path().filename().string());
        sockaddr_in local{};
        socklen_t length = sizeof local;
        int listening = 0;
        socklen_t flagLength = sizeof listening;
        if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) != 0 || local.sin_family != AF_INET ||
            ntohs(local.sin_port) != port ||
            ::getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &flagLength) != 0 || listening == 0)
            continue;
        tcp_info info{};
        socklen_t infoLength = sizeof info;
        if (::getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &infoLength) == 0)
            return info.tcpi_sacked;
    }
    return std::nullopt;
}

} // namespace

// A burst of clients connecting at once must not overflow the listener's queue: it is as long as the system
// allows (the kernel cuts the asked length to its own limit).
TEST(Connection, TheListenerQueuesAsManyConnectionsAsTheSystemAllows)
{
    Notices notices;
    Operation listener(listenerParams());
    ASSERT_TRUE(notices.waitStatus(listener.id(), NS_LISTENING));
    uint32_t systemLimit = SOMAXCONN;
    std::ifstream("/proc/sys/net/core/somaxconn") >> systemLimit;
    EXPECT_EQ(listenQueueLimit(listener.port()), std::min<uint32_t>(SOMAXCONN, systemLimit));
}

TEST(Connection, MessagesBothWaysInBothByteOrders)
{
    for (uint32_t order : {0u, NET_ORDER_LENGTH}) {
        SCOPED_TRACE(order);
        Notices notices;
        ConnectedPair pair(notices, nmMessage | order);
        const size_t sizes[] = {1, 5, 255, 256, 65535, 65536, 74565, 300000};
        for (size_t size : sizes) {
            const auto message = patternBytes(size, uint32_t(size));
            ASSERT_EQ(SendNetworkMsg(pair.client.id(), message.data(), int32_t(size)), 0);
            ASSERT_EQ(SendNetworkMsg(pair.accepted, message.data(), int32_t(size)), 0);
        }
        for (size_t size : sizes) {
            SCOPED_TRACE(size);
            const auto expected = patternBytes(size, uint32_t(size));
            TNetRecvRecord* atServer = notices.waitRecord(pair.accepted);
            ASSERT_NE(atServer, nullptr);
            EXPECT_TRUE(std::ranges::equal(recordBytes(atServer), expected));
            FreeRecv(pair.accepted, atServer);
            TNetRecvRecord* atClient = notices.waitRecord(pair.client.id());
            ASSERT_NE(atClient, nullptr);
            EXPECT_TRUE(std::ranges::equal(recordBytes(atClient), expected));
            FreeRecv(pair.client.id(), atClient);
        }
    }
}

TEST(Connection, FrameOnTheWireInBothByteOrders)
{
    struct Case
    {
        uint32_t netType;
        std::vector<uint8_t> header;
    };
    const Case cases[] = {
        {nmMessage, {0x2A, 0x23, 0x45, 0x00, 0x01}},
        {nmMessage | NET_ORDER_LENGTH, {0x2A, 0x00, 0x01, 0x23, 0x45}},
    };
    for (const Case& c : cases) {
        Notices notices;
        RawListener raw;
        Operation client(clientParams(loopbackPartner(raw.port()), c.netType));
        RawPeer peer(raw.accept());
        ASSERT_TRUE(notices.waitStatus(client.id(), NS_CONNECTED));
        const auto message = patternBytes(74565, 7);
        ASSERT_EQ(SendNetworkMsg(client.id(), message.data(), int32_t(message.size())), 0);
        const auto header = peer.receive(5);
        EXPECT_EQ(toBytes(header), c.header);
        EXPECT_TRUE(std::ranges::equal(peer.receive(message.size()), message));
    }
}

TEST(Connection, MixedOrderRefusesLengthsThatEveryReceiverDrops)
{
    Notices notices;
    ConnectedPair mixed(notices, nmMessage);
    std::vector<std::byte> large(0xFF0000 + 5);
    EXPECT_EQ(SendNetworkMsg(mixed.client.id(), large.data(), 0xFF0000), NR_NOT_SENT);
    EXPECT_EQ(SendNetworkMsg(mixed.client.id(), large.data(), 0xFF0005), NR_NOT_SENT);
    ASSERT_EQ(SendNetworkMsg(mixed.client.id(), large.data(), 0xFEFFFF), 0);
    TNetRecvRecord* record = notices.waitRecord(mixed.accepted);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->Length, 0xFEFFFF);

    // In network order the same length is an ordinary one.
    ConnectedPair network(notices, nmMessage | NET_ORDER_LENGTH);
    ASSERT_EQ(SendNetworkMsg(network.client.id(), large.data(), 0xFF0000), 0);
    record = notices.waitRecord(network.accepted);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->Length, 0xFF0000);
}

TEST(Connection, LargeMessageGoesOutWholeBeforeTheNextEvenWhenThePeerReadsSlowly)
{
    Notices notices;
    RawListener raw;
    Operation client(clientParams(loopbackPartner(raw.port())));
    RawPeer peer(raw.accept());
    ASSERT_TRUE(notices.waitStatus(client.id(), NS_CONNECTED));
    const auto large = patternBytes(8 << 20, 1);
    const auto small = patternBytes(10, 2);
    // The socket takes only part of the large message at once; the rest waits in the queue, and the caller is
    // never held up.
    ASSERT_EQ(SendNetworkMsg(client.id(), large.data(), int32_t(large.size())), 0);
    ASSERT_EQ(SendNetworkMsg(client.id(), small.data(), int32_t(small.size())), 0);
    std::this_thread::sleep_for(100ms);
    const auto expected = frameBytes(large, nmMessage);
    EXPECT_TRUE(std::ranges::equal(peer.receive(expected.size()), expected));
    EXPECT_TRUE(std::ranges::equal(peer.receive(15), frameBytes(small, nmMessage)));
}

// A run hands its messages to the connection's writer; the sends after it go out at once only when nothing of the
// run is left to write. Either way the peer gets every message whole and in the order sent. Runs nest, and an end
// without a beginning leaves the thread's later runs as they are.
TEST(Connection, ARunOfSendsAndTheSendsAfterItArriveWholeAndInOrder)
{
    Notices notices;
    ConnectedPair pair(notices);
    std::vector<std::vector<std::byte>> sent;
    const auto send = [&](size_t size) {
        sent.push_back(patternBytes(size, uint32_t(sent.size())));
        ASSERT_EQ(SendNetworkMsg(pair.accepted, sent.back().data(), int32_t(size)), 0);
    };
    transport::endSendRun();
    transport::beginSendRun();
    transport::beginSendRun();
    for (int i = 0; i < 120; ++i)
        send(i % 3 == 0 ? 16396 : size_t(12 + i));
    transport::endSendRun();
    for (int i = 0; i < 60; ++i)
        send(16396);
    transport::endSendRun();
    for (size_t size : {size_t(5), size_t(70000), size_t(9)})
        send(size);
    for (size_t i = 0; i < sent.size(); ++i) {
        SCOPED_TRACE(i);
        TNetRecvRecord* record = notices.waitRecord(pair.client.id());
        ASSERT_NE(record, nullptr);
        EXPECT_TRUE(std::ranges::equal(recordBytes(record), sent[i]));
        FreeRecv(pair.client.id(), record);
    }
}

TEST(Connection, SendingToAPeerThatIsGoneRaisesNoSignal)
{
    // SIGPIPE keeps its default action in this process: a write that raised it would end the test run.
    struct sigaction current
    {
    };
    ASSERT_EQ(sigaction(SIGPIPE, nullptr, &current), 0);
    ASSERT_EQ(current.sa_handler, SIG_DFL);
    // A block-mode connection with nothing armed reads nothing, so it goes on sending after the peer has gone: the
    // first write draws a reset, the later ones fail with EPIPE.
    Notices notices;
    RawListener raw;
    Operation client(clientParams(loopbackPartner(raw.port()), nmBlock));
    {
        RawPeer peer(raw.accept());
        ASSERT_TRUE(notices.waitStatus(client.id(), NS_CONNECTED));
    }
    const auto message = patternBytes(1000, 5);
    for (int i = 0; i < 20; ++i) {
        const int16_t result = SendNetworkMsg(client.id(), message.data(), int32_t(message.size()));
        EXPECT_TRUE(result == 0 || result == NR_NOT_SENT) << result;
        std::this_thread::sleep_for(5ms);
    }
    ASSERT_EQ(ReceiveNetworkMsg(client.id(), 10), 0);
    EXPECT_TRUE(notices.waitStatus(client.id(), NS_CLOSED));
}

TEST(Connection, EndingAConnectedClientPostsNoClosedButItsPeerSeesClosed)
{
    Notices notices;
    ConnectedPair pair(notices);
    const int16_t clientId = pair.client.id();
    EXPECT_EQ(pair.client.end(), NR_ENDED);
    EXPECT_TRUE(notices.waitStatus(pair.accepted, NS_CLOSED));
    notices.collect(100ms);
    EXPECT_TRUE(notices.keptStatuses(clientId).empty());
    // The ended side of the accepted connection can no longer send.
    EXPECT_EQ(SendNetworkMsg(pair.accepted, "x", 1), NR_NOT_SENT);
}

TEST(Connection, PeerClosingGivesClosedAndRecordsStayValidUntilReturned)
{
    Notices notices;
    Operation listener(listenerParams("0"));
    RawPeer peer(listener.port());
    const auto accepted = notices.waitConnected();
    ASSERT_TRUE(accepted);
    const std::vector<uint8_t> frame{0x2A, 0x00, 0x03, 0x00, 0x00, 'a', 'b', 'c'};
    peer.send(frame);
    TNetRecvRecord* record = notices.waitRecord(*accepted);
    ASSERT_NE(record, nullptr);
    peer.close();
    EXPECT_TRUE(notices.waitStatus(*accepted, NS_CLOSED));
    EXPECT_EQ(std::string(record->Data, size_t(record->Length)), "abc");
    EXPECT_EQ(SendNetworkMsg(*accepted, "x", 1), NR_NOT_SENT);
    FreeRecv(*accepted, record);
    FreeRecv(*accepted, record); // already returned: ignored
    FreeRecv(31999, record);     // unknown NetId: ignored
    EXPECT_EQ(EndNetworkOps(*accepted), NR_ENDED);
}

TEST(Connection, RecordsNotReturnedAreFreedByEndNetworkOps)
{
    Notices notices;
    ConnectedPair pair(notices);
    for (int i = 0; i < 20; ++i)
        ASSERT_EQ(SendNetworkMsg(pair.client.id(), "record", 6), 0);
    for (int i = 0; i < 20; ++i)
        ASSERT_NE(notices.waitRecord(pair.accepted), nullptr);
    // None is returned: ending the connection frees them (the leak checker would report them otherwise).
    EXPECT_EQ(EndNetworkOps(pair.accepted), NR_ENDED);
    pair.accepted = 0;
}

TEST(Connection, BlockModeDeliversExactlyTheArmedLengths)
{
    Notices notices;
    Operation listener(listenerParams("0", nmBlock));
    RawPeer peer(listener.port());
    const auto accepted = notices.waitConnected();
    ASSERT_TRUE(accepted);

    ASSERT_EQ(ReceiveNetworkMsg(*accepted, 10), 0);
    peer.send(std::vector<uint8_t>{'0', '1', '2', '3'});
    std::this_thread::sleep_for(50ms);
    peer.send(std::vector<uint8_t>{'4', '5', '6', '7', '8', '9', 'x', 'y', 'z'});
    TNetRecvRecord* block = notices.waitRecord(*accepted);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(std::string(block->Data, size_t(block->Length)), "0123456789");
    FreeRecv(*accepted, block);

    // Unarmed data waits in the socket without the reader spinning on it.
    const double cpuBefore = processCpuSeconds();
    notices.collect(700ms);
    EXPECT_EQ(notices.keptRecords(*accepted), 0u);
    EXPECT_LT(processCpuSeconds() - cpuBefore, 0.35);
    ASSERT_EQ(ReceiveNetworkMsg(*accepted, 3), 0);
    block = notices.waitRecord(*accepted);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(std::string(block->Data, size_t(block->Length)), "xyz");

    // Sending passes the bytes as they are.
    ASSERT_EQ(SendNetworkMsg(*accepted, "raw bytes", 9), 0);
    EXPECT_EQ(toBytes(peer.receive(9)), (std::vector<uint8_t>{'r', 'a', 'w', ' ', 'b', 'y', 't', 'e', 's'}));

    // No memory for an arming: the caller hears of it both ways.
    EXPECT_EQ(ReceiveNetworkMsg(*accepted, -1), NR_NO_MEMORY);
    EXPECT_TRUE(notices.waitStatus(*accepted, NS_NO_MEMORY));

    // An armed length of 0 reads as a closed peer when data comes.
    ASSERT_EQ(ReceiveNetworkMsg(*accepted, 0), 0);
    peer.send(std::vector<uint8_t>{'!'});
    EXPECT_TRUE(notices.waitStatus(*accepted, NS_CLOSED));
    EndNetworkOps(*accepted);
}

TEST(Connection, ReceiveNetworkMsgNeedsABlockModeConnection)
{
    Notices notices;
    ConnectedPair pair(notices);
    EXPECT_EQ(ReceiveNetworkMsg(pair.client.id(), 10), NR_NOT_BLOCK_MODE);
    EXPECT_EQ(ReceiveNetworkMsg(pair.listener.id(), 10), NR_NOT_BLOCK_MODE);
    Operation blockListener(listenerParams("0", nmBlock));
    EXPECT_EQ(ReceiveNetworkMsg(blockListener.id(), 10), NR_NOT_BLOCK_MODE);
}

TEST(Connection, RawModeOnlySendsAndNeverSpinsOnIncomingData)
{
    Notices notices;
    RawListener raw;
    Operation client(clientParams(loopbackPartner(raw.port()), nmRaw));
    RawPeer peer(raw.accept());
    ASSERT_TRUE(notices.waitStatus(client.id(), NS_CONNECTED));
    ASSERT_EQ(SendNetworkMsg(client.id(), "unframed", 8), 0);
    EXPECT_EQ(toBytes(peer.receive(8)), (std::vector<uint8_t>{'u', 'n', 'f', 'r', 'a', 'm', 'e', 'd'}));

    peer.send(std::vector<uint8_t>(1000, 'q'));
    const double cpuBefore = processCpuSeconds();
    notices.collect(500ms);
    EXPECT_LT(processCpuSeconds() - cpuBefore, 0.25);
    EXPECT_EQ(notices.keptRecords(client.id()), 0u);
    EXPECT_TRUE(notices.keptStatuses(client.id()).empty());

    peer.close();
    EXPECT_TRUE(notices.waitStatus(client.id(), NS_CLOSED));
}

TEST(Connection, NotificationsToAWindowCarryTheWindow)
{
    Notices notices;
    const platform::WindowHandle window = platform::registerThreadWindow(notices.thread());
    TNetOpsParams params = listenerParams("0");
    params.nRole = ROLE_SERVER;
    params.hWnd = window;
    Operation listener(params);
    ASSERT_GT(listener.id(), 0);
    const auto listening = notices.waitFor([&](const Notice& n) { return n.isStatus(listener.id(), NS_LISTENING); });
    ASSERT_TRUE(listening);
    EXPECT_EQ(listening->window, window);
    RawPeer peer(listener.port());
    const auto connected = notices.waitFor([](const Notice& n) { return int16_t(n.lParam) == NS_CONNECTED; });
    ASSERT_TRUE(connected);
    EXPECT_EQ(connected->window, window);
    EndNetworkOps(connected->netId);
    platform::unregisterWindow(window);
}

TEST(Connection, DeliveryFunctionsMayEndOperationsOnTheLibrarysThreads)
{
    // A window's delivery function runs in the posting thread (the library's listener or reader) and holds the
    // window while it runs. This one ends its own connection and then the listener, while the listener waits to
    // deliver a new connection's NS_CONNECTED to the same window: the library must neither join a thread from
    // itself nor wait for a thread that waits for this delivery.
    platform::Event done(platform::ResetMode::Manual);
    std::atomic<int16_t> listenerId{0};
    std::atomic<int16_t> laterConnection{0};
    std::atomic<int> endedConnections{0};
    std::unique_ptr<RawPeer> second;
    const platform::WindowHandle window = platform::registerWindow([&](const platform::Message& message) {
        const auto netId = int16_t(message.wParam);
        if (message.message == StatusMessage && int16_t(message.lParam) == NS_CONNECTED && done.isSet())
            laterConnection = netId;
        if (message.message != ReceiveMessage)
            return;
        second = std::make_unique<RawPeer>(transport::listeningPort(listenerId).value_or(0));
        std::this_thread::sleep_for(200ms); // the listener accepts it and waits for this window
        if (EndNetworkOps(netId) == NR_ENDED)
            ++endedConnections;
        EndNetworkOps(listenerId);
        done.set();
    });
    TNetOpsParams params = listenerParams("0");
    params.nRole = ROLE_SERVER;
    params.hWnd = window;
    listenerId = BeginNetworkOps(&params);
    ASSERT_GT(listenerId.load(), 0);
    RawPeer peer(transport::listeningPort(listenerId).value_or(0));
    peer.send(std::vector<uint8_t>{0x2A, 0x00, 0x01, 0x00, 0x00, 'e'});
    ASSERT_TRUE(done.wait(NoticeWait));
    EXPECT_EQ(endedConnections.load(), 1);
    EXPECT_TRUE(peer.waitClosed());
    EXPECT_EQ(EndNetworkOps(listenerId), NR_UNKNOWN_NETID);
    // The connection accepted while the listener was being ended is an operation of its own.
    for (int i = 0; i < 100 && laterConnection == 0; ++i)
        std::this_thread::sleep_for(10ms);
    if (laterConnection != 0) {
        EXPECT_EQ(EndNetworkOps(laterConnection), NR_ENDED);
    }
    platform::unregisterWindow(window);
}

// Hand-made byte streams from raw peers: each misbehaving connection gets the right status, and the listener goes
// on serving its other connections. Runs with HELMGATE_NET_MAX_FRAME=1048576 (see CMakeLists.txt).

#include "TransportTestSupport.h"

#include <gtest/gtest.h>

#include <thread>

using namespace transport::test;

namespace {

// Has to equal the HELMGATE_NET_MAX_FRAME value the test runs with, otherwise the tests at the
// limit and one above it miss the boundary.
constexpr size_t MaxFrame = 1 << 20;

// Writes the mixed order by hand, low half first, independently of the production encoder: 1000 is
// 0x3E8 and becomes 2A 03 E8 00 00.
std::vector<uint8_t> mixedHeader(uint32_t length)
{
    return {0x2A, uint8_t(length >> 8), uint8_t(length), uint8_t(length >> 24), uint8_t(length >> 16)};
}

std::vector<uint8_t> operator+(std::vector<uint8_t> a, const std::vector<uint8_t>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::vector<uint8_t> frame(const std::string& body)
{
    return mixedHeader(uint32_t(body.size())) + std::vector<uint8_t>(body.begin(), body.end());
}

// Each test gets a listener plus one steady client connection to it. Raw peers then misbehave
// beside that connection, and a ping and pong over it show that the listener was not disturbed.
class MalformedStreams : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_GT(m_listener.id(), 0);
        ASSERT_TRUE(m_notices.waitStatus(m_listener.id(), NS_LISTENING));
        ASSERT_TRUE(m_notices.waitStatus(m_steady.id(), NS_CONNECTED));
        // The accepted side has a NetId of its own, found by waiting for a connected NetId other
        // than the client's. A time-out turns into 0 and fails the assertion below.
        m_steadyAccepted = m_notices.waitConnected({m_steady.id()}).value_or(0);
        ASSERT_GT(m_steadyAccepted, 0);
    }

    // A new raw connection and the NetId the listener gave it.
    std::pair<std::unique_ptr<RawPeer>, int16_t> connectRaw()
    {
        auto peer = std::make_unique<RawPeer>(m_listener.port());
        // Both ends of the steady connection are excluded, so the NetId found belongs to the new
        // peer.
        const int16_t netId = m_notices.waitConnected({m_steady.id(), m_steadyAccepted}).value_or(0);
        EXPECT_GT(netId, 0);
        return {std::move(peer), netId};
    }

    std::string nextRecord(int16_t netId)
    {
        TNetRecvRecord* record = m_notices.waitRecord(netId);
        if (record == nullptr)
            return "<none>";
        // The text is copied before FreeRecv because the record must not be read after it has been
        // released.
        std::string text(record->Data, size_t(record->Length));
        FreeRecv(netId, record);
        return text;
    }

    // The well-behaved connection still works both ways.
    void expectSteadyServed()
    {
        // Each message is sent on one end's NetId and must arrive under the other's. A failed
        // ASSERT leaves just this helper, not the calling test.
        ASSERT_EQ(SendNetworkMsg(m_steady.id(), "ping", 4), 0);
        EXPECT_EQ(nextRecord(m_steadyAccepted), "ping");
        ASSERT_EQ(SendNetworkMsg(m_steadyAccepted, "pong", 4), 0);
        EXPECT_EQ(nextRecord(m_steady.id()), "pong");
    }

    // The order of these members matters: the notices exist before the operations that post to
    // them, and the client's initialiser needs the port of a listener already constructed.
    Notices m_notices;
    Operation m_listener{listenerParams("0")};
    Operation m_steady{clientParams(loopbackPartner(m_listener.port()))};
    int16_t m_steadyAccepted = 0;
};

} // namespace

TEST_F(MalformedStreams, BadHeaderIsReportedAndTheNextFrameRead)
{
    auto [peer, netId] = connectRaw();
    // Bad header and good frame go out in one send, so the reader must carry on right after the
    // five bad bytes.
    peer->send(std::vector<uint8_t>{'A', 'B', 'C', 'D', 'E'} + frame("after"));
    EXPECT_TRUE(m_notices.waitStatus(netId, NS_BAD_HEADER));
    EXPECT_EQ(nextRecord(netId), "after");
    expectSteadyServed();
    EndNetworkOps(netId);
}

TEST_F(MalformedStreams, OverLongLengthEndsOnlyThatConnectionWithoutAllocating)
{
    struct Case
    {
        const char* name;
        std::vector<uint8_t> header;
    };
    // 0xFEFEFFFF is chosen because neither upper byte is 0xFF; with one there, the frame would
    // count as dropped rather than as too long.
    const Case cases[] = {
        {"one above the maximum", mixedHeader(MaxFrame + 1)},
        {"close to 4 GB", mixedHeader(0xFEFEFFFF)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto [peer, netId] = connectRaw();
        peer->send(c.header + std::vector<uint8_t>(100, 'b'));
        // An over-long frame is reported with the same status as failed memory, followed by the
        // closing of the connection.
        EXPECT_TRUE(m_notices.waitStatus(netId, NS_NO_MEMORY));
        EXPECT_TRUE(m_notices.waitStatus(netId, NS_CLOSED));
        EXPECT_TRUE(peer->waitClosed());
        // No record may have been kept for the 100 body bytes sent along.
        EXPECT_EQ(m_notices.keptRecords(netId), 0u);
        expectSteadyServed();
        EndNetworkOps(netId);
    }
}

TEST_F(MalformedStreams, FrameOfExactlyTheMaximumIsDelivered)
{
    auto [peer, netId] = connectRaw();
    peer->send(mixedHeader(MaxFrame) + std::vector<uint8_t>(MaxFrame, 'm'));
    TNetRecvRecord* record = m_notices.waitRecord(netId);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(size_t(record->Length), MaxFrame);
    EndNetworkOps(netId);
}

TEST_F(MalformedStreams, DroppedFrameAndPartialFrames)
{
    auto [peer, netId] = connectRaw();
    // 0xFF in byte 3: 16 bytes are read and thrown away, nothing is reported.
    peer->send(std::vector<uint8_t>{0x2A, 0x00, 0x10, 0xFF, 0x00} + std::vector<uint8_t>(16, 'd'));
    // A frame that arrives one byte at a time is delivered once, whole.
    for (uint8_t byte : frame("trickled")) {
        // The pauses make it likely that the bytes arrive in separate reads, so header and body
        // are put together from fragments.
        peer->send(std::vector<uint8_t>{byte});
        std::this_thread::sleep_for(2ms);
    }
    EXPECT_EQ(nextRecord(netId), "trickled");
    // Leaves time for late notices; without it, the checks for absence could pass too early.
    m_notices.collect(50ms);
    EXPECT_TRUE(m_notices.keptStatuses(netId).empty());
    EXPECT_EQ(m_notices.keptRecords(netId), 0u);
    expectSteadyServed();
    EndNetworkOps(netId);
}

TEST_F(MalformedStreams, PeerClosingMidFrameOrAnnouncingNothing)
{
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
        bool peerCloses;
    };
    // In the last case the peer keeps its socket open, so the NS_CLOSED must come from the zero
    // length itself. The frame behind it must not be delivered.
    const Case cases[] = {
        {"closed in the body", mixedHeader(1000) + std::vector<uint8_t>(10, 'p'), true},
        {"closed in the header", {0x2A, 0x00}, true},
        {"length 0 reads as closed", mixedHeader(0) + frame("never"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto [peer, netId] = connectRaw();
        peer->send(c.bytes);
        if (c.peerCloses)
            peer->close();
        EXPECT_TRUE(m_notices.waitStatus(netId, NS_CLOSED));
        EXPECT_EQ(m_notices.keptRecords(netId), 0u);
        // The NetId is still held here, yet sending on a closed connection is refused.
        EXPECT_EQ(SendNetworkMsg(netId, "x", 1), NR_NOT_SENT);
        expectSteadyServed();
        EndNetworkOps(netId);
    }
}

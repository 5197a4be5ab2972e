/*
 * Runs the network calls in a task fixture against a scripted loopback peer. An open hands back a
 * state and two events; the reads, writes, checks and closes then find the state without being
 * given it. A check completes posted work and brings its length, and a lost link is remembered in
 * the state and answers the calls that follow. The state outlives even a failed open, so each test
 * ends by releasing it with IGNREL.
 */
#include "qn/NetworkServices.h"

#include "LoopbackPeer.h"
#include "TaskFixture.h"

#include <array>

using namespace qn;

namespace {

class NetworkServices : public TaskFixture
{
protected:
    Status open(const std::string& linkName)
    {
        return IGNOP1(NetworkOpenRequest{'T', "127.0.0.1", linkName, "parm", 768, 768, 't'}, &m_state, &m_readEvent,
                      &m_writeEvent);
    }

    NetworkState* m_state = nullptr;
    TaskEvent* m_readEvent = nullptr;
    TaskEvent* m_writeEvent = nullptr;
};

} // namespace

TEST_F(NetworkServices, OpenWithoutListenerGivesNoOfferAndKeepsTheStateForRelease)
{
    EXPECT_EQ(open(unusedLinkName()), NetNoOffer);
    EXPECT_EQ(ringTexts().back(), "XIG121I No Network Session OFFER from QN.\n");
    // The state is still there to be examined after the failure; the release is what clears both
    // this pointer and the one in the context.
    ASSERT_NE(m_state, nullptr);
    EXPECT_EQ(m_state->link, nullptr) << "the link is ended";
    EXPECT_EQ(m_readEvent, nullptr) << "events are given only on success";
    EXPECT_TRUE(traced("IGERR2  VNSNOLNK - Link not found.")) << "the trace gets the link's own text";
    IGNREL(&m_state);
    EXPECT_EQ(m_state, nullptr);
    EXPECT_EQ(m_context.network, nullptr);
}

TEST_F(NetworkServices, LinkLostByThePartnerIsStickyForReadsWritesAndCompletions)
{
    LoopbackPeer peer([](platform::Socket& socket) { socket.close(); });
    ASSERT_EQ(open(peer.linkName()), 0);
    // Waits until the peer has closed, so that the read starts on a link already given up by the
    // partner.
    peer.join();
    std::array<std::byte, 768> buffer{};
    // The read that discovers the loss gives NetFailed and a message; the calls after it get
    // NetLinkLost.
    EXPECT_EQ(IGNREA(IoMode::Synchronous, buffer), NetFailed);
    EXPECT_EQ(ringTexts().back(), "XIG123I Unexpected Disconnect of Network Link, Codes=0x1E, 0\n");
    EXPECT_EQ(m_state->failure, NetLinkLost);

    int32_t length = -1;
    EXPECT_EQ(IGNREA(IoMode::Synchronous, buffer), NetLinkLost);
    EXPECT_EQ(IGNWRI(IoMode::Asynchronous, bytesOf("x")), NetLinkLost);
    EXPECT_EQ(IGNCHK(IoDirection::Read, length), NetLinkLost);
    EXPECT_EQ(IGNCHK(IoDirection::Write, length), NetLinkLost);
    EXPECT_EQ(length, 0);
    EXPECT_EQ(m_state->write.posted, false) << "the write never reached the link";
    IGNREL();
}

TEST_F(NetworkServices, PostedReadsAndWritesCompleteWithTheirLengths)
{
    std::vector<std::byte> fromClient;
    LoopbackPeer peer([&](platform::Socket& socket) {
        LoopbackPeer::sendBlock(socket, {});
        // The length is given because the text contains NULs, at which a plain conversion would
        // stop: 4 + 1 + 4 + 1 is 10.
        LoopbackPeer::sendBlock(socket, bytesOf(std::string_view("2020\0line\0", 10)));
        bool ok = false;
        fromClient = LoopbackPeer::receiveBlock(socket, ok);
        LoopbackPeer::partnerClosed(socket);
    });
    ASSERT_EQ(open(peer.linkName()), 0);
    ASSERT_NE(m_readEvent, nullptr);
    ASSERT_NE(m_writeEvent, nullptr);
    std::array<std::byte, 768> buffer{};
    int32_t length = -1;

    EXPECT_EQ(IGNREA(IoMode::Asynchronous, buffer), 0);
    EXPECT_TRUE(m_readEvent->isPosted());
    // Peek leaves the event posted, so the reset seen below is the work of IGNCHK.
    EXPECT_EQ(m_readEvent->take(TakeMode::Peek), 0);
    EXPECT_EQ(IGNCHK(IoDirection::Read, length), NetZeroLength) << "an empty block";
    EXPECT_FALSE(m_readEvent->isPosted()) << "the completion resets the event";

    EXPECT_EQ(IGNREA(IoMode::Asynchronous, buffer), 0);
    EXPECT_EQ(IGNCHK(IoDirection::Read, length), 0);
    EXPECT_EQ(length, 10);
    // The dump shows 32-bit words as a little-endian machine holds them: the bytes 32 30 32 30 of
    // "2020" appear as 30323032, and the NUL with "lin" as 6E696C00.
    EXPECT_TRUE(traced("IGNCHK  Buffer Contents 0:7 Hex: 30323032 6E696C00 Char: 2020"));

    EXPECT_EQ(IGNWRI(IoMode::Synchronous, bytesOf("2040")), 0);
    // A synchronous write is also completed by a check, which gives its length and uses the
    // completion up.
    EXPECT_EQ(IGNCHK(IoDirection::Write, length), 0);
    EXPECT_EQ(length, 4);

    EXPECT_EQ(IGNCHK(IoDirection::Write, length), NetFailed) << "nothing posted";
    EXPECT_EQ(ringTexts().back(), "XID195E Software Logic Error.\n");
    EXPECT_TRUE(traced("Check called but io unposted, rop=0"));

    EXPECT_EQ(IGNCLO(CloseMode::Orderly), 0);
    peer.join();
    EXPECT_EQ(fromClient, bytesOf("2040"));
    IGNREL();
}

TEST_F(NetworkServices, AbortedCloseEndsTheConnection)
{
    bool closedSeen = false;
    // The result needs a receive of 0 bytes, so even after an abort the peer must see the end of
    // the stream and not an error.
    LoopbackPeer peer([&](platform::Socket& socket) { closedSeen = LoopbackPeer::partnerClosed(socket); });
    ASSERT_EQ(open(peer.linkName()), 0);
    EXPECT_EQ(IGNCLO(CloseMode::Abort), 0);
    peer.join();
    EXPECT_TRUE(closedSeen);
    IGNREL();
}

TEST_F(NetworkServices, UnimplementedNetworkTypeFailsAndIsLost)
{
    // The link layer prints a line for this type; it is caught here to keep it out of the test's
    // output and is not compared.
    testing::internal::CaptureStderr();
    EXPECT_EQ(IGNOP1(NetworkOpenRequest{'N', "host", "1200", "", 0, 0, 'b'}, &m_state), NetFailed);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(ringTexts().back(), "XIG125I Network function logical error, Codes=0x7530, 0\n");
    EXPECT_EQ(m_state->failure, NetLinkLost);
    IGNREL();
}

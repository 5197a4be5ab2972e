// The network component and the routing of connections, on a scripted transport: message numbers, the start
// record, copies and returns of received records, routing by NetId, failing handlers and the server notice.
#include "shell/ConnectionRouter.h"
#include "shell/Tqvrnetmt.h"

#include "ui/testing/ScriptedResponder.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace hgframe {
namespace {

using ui::testing::runPendingEvents;

// Takes the place of the network and does no I/O: it keeps what it was called with, so a test can
// compare whole call lists in order. It holds no ownership of the records passed to it.
class ScriptedTransport final : public NetworkTransport
{
public:
    int16_t beginNetworkOps(TNetOpsParams& params) override
    {
        begun.push_back(params);
        // A scripted result is used up front first and takes no NetId: after the two results {0,
        // NR_BAD_PARAMETER} the next start still gets 1.
        if (!results.empty()) {
            const int16_t result = results.front();
            results.pop_front();
            return result;
        }
        return m_next++;
    }
    int16_t endNetworkOps(int16_t netId) override
    {
        ended.push_back(netId);
        return NR_ENDED;
    }
    int16_t sendNetworkMsg(int16_t netId, const void* data, int32_t length) override
    {
        // The length is passed explicitly because message headers hold zero bytes: {2, 0, 7, 0}
        // read as a C string would end after its first byte.
        sent.emplace_back(netId, std::string(static_cast<const char*>(data), size_t(length)));
        return 0;
    }
    // Notes the address without reading the record, so a test may compare identities even when the
    // record lives in its own stack frame.
    void freeRecv(int16_t netId, TNetRecvRecord* record) override { freed.emplace_back(netId, record); }

    std::deque<int16_t> results; //!< start results to give, before counting NetIds from 1
    std::vector<TNetOpsParams> begun;
    std::vector<int16_t> ended;
    std::vector<std::pair<int16_t, std::string>> sent;
    std::vector<std::pair<int16_t, TNetRecvRecord*>> freed;

private:
    int16_t m_next = 1;
};

// Keeps what the router delivers and can be told to fail. Both handlers note the call before they
// throw, so a test can tell a failing handler from one that was not called.
struct Owner final : ConnectionOwner
{
    void connectionStatus(uint16_t netId, int16_t status) override
    {
        statuses.emplace_back(netId, status);
        if (failStatus)
            throw std::runtime_error("status handler failed");
    }
    void connectionReceive(uint16_t netId, int32_t size, const char* data) override
    {
        // Runs before the bytes are copied out of data, so a hook that ruins the transport's
        // buffer shows whether data points to a separate copy.
        if (whileReceiving)
            whileReceiving(netId);
        received.emplace_back(netId, std::string(data, size_t(size)));
        if (failOn == netId)
            throw std::runtime_error("receive handler failed");
    }

    std::vector<std::pair<uint16_t, int16_t>> statuses;
    std::vector<std::pair<uint16_t, std::string>> received;
    std::function<void(uint16_t)> whileReceiving;
    bool failStatus = false;
    // 0 stands for no failure: the scripted transport counts its NetIds from 1, so the comparison
    // in connectionReceive matches no connection.
    uint16_t failOn = 0;
};

// Builds a notice record: type 14 in the first byte, the text from offset 4, and zeros up to 259
// bytes, which also end the text.
std::vector<char> notice()
{
    std::vector<char> bytes(259, '\0');
    bytes[0] = 14;
    std::strcpy(bytes.data() + 4, "The Helmgate Server is shutting down NOW.  Please exit Helmgate.");
    return bytes;
}

struct Network
{
    // The router takes the component by reference, so component must be initialised first; the
    // member order below sees to that.
    Network()
        : component(new Tqvrnetmt(&window, transport)), router(*component, [this](const QString& text) {
              // The text is noted before the hook runs, so a notice shown from inside the hook
              // would come second in the list.
              notices.push_back(text);
              if (whileNoticeShown)
                  whileNoticeShown();
          })
    {
        // Connect, disconnect and error share one handler. The status value alone tells them
        // apart, so the owner sees them all through connectionStatus.
        component->OnConnect = component->OnDisconnect = component->OnError =
            [this](Tqvrnetmt*, uint16_t netId, int16_t status) { router.routeStatus(netId, status); };
        component->OnReceive = [this](Tqvrnetmt*, uint16_t netId, int32_t size, const char* data) {
            router.routeReceive(netId, size, data);
        };
    }

    // Posts as the transport would and then runs the event queue, so the handlers have finished
    // when this returns.
    void postStatus(uint16_t netId, int16_t status)
    {
        platform::postMessage(component->windowHandle(), component->statusMessage(), netId, status);
        runPendingEvents();
    }
    void postRecord(uint16_t netId, TNetRecvRecord* record)
    {
        // The record travels as a bare pointer in the message, so it must stay alive until the
        // queue has run. The tests keep theirs in local variables for that.
        platform::postMessage(component->windowHandle(), component->receiveMessage(), netId,
                              reinterpret_cast<intptr_t>(record));
        runPendingEvents();
    }

    ScriptedTransport transport;
    QWidget window;
    Tqvrnetmt* component;
    std::vector<QString> notices;
    std::function<void()> whileNoticeShown;
    // Declared last and so destroyed first: the component, the list of notices and the transport
    // are still there while the router goes.
    ConnectionRouter router;
};

TEST(Tqvrnetmt, EachComponentOfAWindowGetsTheNextMessageNumbers)
{
    ScriptedTransport transport;
    QWidget window;
    Tqvrnetmt first(&window, transport);
    Tqvrnetmt second(&window, transport);
    // Status and receive messages count up in two separate ranges, one step for each component on
    // the window, so two components on one window don't take each other's messages.
    EXPECT_EQ(first.statusMessage(), 1525);
    EXPECT_EQ(first.receiveMessage(), 1725);
    EXPECT_EQ(second.statusMessage(), 1526);
    EXPECT_EQ(second.receiveMessage(), 1726);
}

TEST(Tqvrnetmt, OpenFillsTheStartRecordAndRefusesLongAddresses)
{
    Network network;
    network.component->Partner = "server.example,8020";
    EXPECT_EQ(network.component->Open(), 1);
    ASSERT_EQ(network.transport.begun.size(), 1u);
    // This reference points into a vector that the next Open appends to and may reallocate, so the
    // checks on it come before the Open calls further down.
    const TNetOpsParams& params = network.transport.begun[0];
    const uint32_t netType = params.nNetType;
    const uint32_t role = params.nRole;
    const uint16_t statusMessage = params.StatusMsg;
    const uint16_t receiveMessage = params.ReceiveMsg;
    EXPECT_EQ(netType, 0u);
    EXPECT_EQ(role, ROLE_CLIENT);
    EXPECT_STREQ(params.Partner, "server.example,8020");
    EXPECT_STREQ(params.OurName, "");
    EXPECT_EQ(statusMessage, 1525);
    EXPECT_EQ(receiveMessage, 1725);
    const uint32_t window = params.hWnd; // a packed field: read it into an aligned value first
    EXPECT_EQ(window, network.component->windowHandle());

    network.component->Partner = std::string(20, 'h'); // fills the field
    EXPECT_EQ(network.component->Open(), 2);
    network.component->Partner = std::string(21, 'h'); // would be cut: refused
    EXPECT_EQ(network.component->Open(), NR_BAD_PARAMETER);
    // The refused address was not passed on: of the three Open calls that ended in 1, 2 and
    // NR_BAD_PARAMETER, two reached the transport.
    EXPECT_EQ(network.transport.begun.size(), 2u);
}

TEST(ConnectionRouter, FailedStartsRegisterNothing)
{
    Network network;
    Owner owner;
    // Both kinds of failure are tried, since a zero result and an error code have to be told from
    // a NetId.
    network.transport.results = {0, NR_BAD_PARAMETER};
    EXPECT_EQ(network.router.netConnect(&owner, "127.0.0.1,8020"), 0);
    EXPECT_EQ(network.router.netConnect(&owner, "127.0.0.1,8020"), NR_BAD_PARAMETER);
    EXPECT_EQ(network.router.connectionCount(), 0u);
    // Had the first failed start been registered under its result 0, this status would find the
    // owner.
    network.postStatus(0, NS_CONNECT_FAILED);
    EXPECT_TRUE(owner.statuses.empty());
}

TEST(ConnectionRouter, StatusAndMessagesReachTheOwnerOfTheirNetId)
{
    Network network;
    Owner first;
    Owner second;
    ASSERT_EQ(network.router.netConnect(&first, "127.0.0.1,8020"), 1);
    ASSERT_EQ(network.router.netConnect(&second, "127.0.0.1,8020"), 2);
    // The first owner gets a second connection, with NetIds 1 and 3 around the other owner's 2, so
    // routing by the latest or the nearest owner would show up below.
    ASSERT_EQ(network.router.netConnect(&first, "127.0.0.1,8021"), 3);

    // Posted in the order 2, 3, 1: the first owner's list must hold 3 before 1, the order of
    // arrival and not of the NetIds.
    network.postStatus(2, NS_CONNECTED);
    network.postStatus(3, NS_CLOSED);
    network.postStatus(1, NS_SOCKET_ERROR);
    EXPECT_EQ(second.statuses, (std::vector<std::pair<uint16_t, int16_t>>{{2, NS_CONNECTED}}));
    EXPECT_EQ(first.statuses, (std::vector<std::pair<uint16_t, int16_t>>{{3, NS_CLOSED}, {1, NS_SOCKET_ERROR}}));
    EXPECT_EQ(network.router.connectionCount(), 3u); // a closed connection stays until it is disconnected

    // Four header bytes and two of text with no closing zero, so the size 6 in the record is the
    // sole mark of its end.
    char bytes[] = {2, 0, 7, 0, 'h', 'i'};
    TNetRecvRecord record{sizeof bytes, bytes};
    network.postRecord(3, &record);
    ASSERT_EQ(first.received.size(), 1u);
    EXPECT_EQ(first.received[0], (std::pair<uint16_t, std::string>{3, std::string(bytes, sizeof bytes)}));
    EXPECT_TRUE(second.received.empty());
    EXPECT_EQ(network.transport.freed, (std::vector<std::pair<int16_t, TNetRecvRecord*>>{{3, &record}}));

    // Four of the six bytes are sent, which shows that the length given counts and not the array's
    // size.
    EXPECT_EQ(network.router.netSend(2, bytes, 4), 0);
    EXPECT_EQ(network.transport.sent.back(), (std::pair<int16_t, std::string>{2, std::string(bytes, 4)}));
}

TEST(ConnectionRouter, HandlerReadsItsOwnCopyAndTheRecordReturnsAfterIt)
{
    Network network;
    Owner owner;
    ASSERT_EQ(network.router.netConnect(&owner, "127.0.0.1,8020"), 1);
    char bytes[] = {2, 0, 1, 0, 'o', 'k'};
    TNetRecvRecord record{sizeof bytes, bytes};
    // The handler disconnects (the transport then frees its records) and the bytes are overwritten meanwhile.
    owner.whileReceiving = [&](uint16_t netId) {
        // Nothing has been returned yet while the handler runs: the record goes back after the
        // handler, not before it.
        EXPECT_TRUE(network.transport.freed.empty());
        network.router.netDisconnect(netId);
        std::memset(bytes, 'X', sizeof bytes);
    };
    network.postRecord(1, &record);
    ASSERT_EQ(owner.received.size(), 1u);
    // The length 6 keeps the zero bytes in the string. The last escape ends before the letter o,
    // which is no hex digit.
    EXPECT_EQ(owner.received[0].second, std::string("\x02\x00\x01\x00ok", 6));
    EXPECT_EQ(network.transport.ended, std::vector<int16_t>{1});
    // One return although the connection ended inside the handler: netDisconnect does not make the
    // component skip or repeat it.
    EXPECT_EQ(network.transport.freed.size(), 1u);

    // A message for the NetId that is gone now is dropped, and still returned.
    network.postRecord(1, &record);
    EXPECT_EQ(owner.received.size(), 1u);
    EXPECT_EQ(network.transport.freed.size(), 2u);
}

TEST(ConnectionRouter, FailingHandlerLosesOnlyItsConnection)
{
    Network network;
    Owner owner;
    ASSERT_EQ(network.router.netConnect(&owner, "127.0.0.1,8020"), 1);
    ASSERT_EQ(network.router.netConnect(&owner, "127.0.0.1,8020"), 2);
    // One owner holds both connections, so the test can tell losing a connection from losing the
    // owner.
    owner.failOn = 1;
    char bytes[] = {2, 0, 0, 0};
    TNetRecvRecord record{sizeof bytes, bytes};
    network.postRecord(1, &record);
    network.postRecord(2, &record);
    EXPECT_EQ(network.transport.ended, std::vector<int16_t>{1});
    EXPECT_EQ(network.router.ownerOf(1), nullptr);
    EXPECT_EQ(network.router.ownerOf(2), &owner);
    // Both messages are counted, since the owner notes a message before it throws. The failure on
    // 1 did not stop the delivery on 2.
    EXPECT_EQ(owner.received.size(), 2u);

    // A throwing status handler costs its connection too: 2 was the last one left, so the count
    // falls to 0.
    owner.failStatus = true;
    network.postStatus(2, NS_CLOSED);
    EXPECT_EQ(network.router.connectionCount(), 0u);
}

TEST(ConnectionRouter, NoticeIsShownOnceForAllConnections)
{
    Network network;
    Owner first;
    Owner second;
    ASSERT_EQ(network.router.netConnect(&first, "127.0.0.1,8020"), 1);
    ASSERT_EQ(network.router.netConnect(&second, "127.0.0.1,8020"), 2);
    std::vector<char> bytes = notice();
    // Two records share the same bytes, one for each connection, as the server sends its notice
    // once per connection.
    TNetRecvRecord one{int32_t(bytes.size()), bytes.data()};
    TNetRecvRecord two{int32_t(bytes.size()), bytes.data()};
    // The second connection's notice arrives while the first one's box is up.
    network.whileNoticeShown = [&] {
        network.whileNoticeShown = nullptr;
        network.postRecord(2, &two);
    };
    // Runs nested: the box for 1 calls the hook, which delivers the notice of 2 before this call
    // returns. One text is expected from the two deliveries.
    network.postRecord(1, &one);
    EXPECT_EQ(network.notices,
              std::vector<QString>{"The Helmgate Server is shutting down NOW.  Please exit Helmgate."});
    // Both connections have delivered the notice, so the count is back at its start, which the
    // second round below depends on.
    EXPECT_EQ(network.router.noticeCounter(), 0);
    // The router keeps a notice to itself; the owners don't get it as a message.
    EXPECT_TRUE(first.received.empty());
    EXPECT_TRUE(second.received.empty());

    // Once every connection has delivered it, the next notice shows again.
    network.postRecord(1, &one);
    network.postRecord(2, &two);
    EXPECT_EQ(network.notices.size(), 2u);
}

TEST(ConnectionRouter, ForgottenOwnerLosesItsConnections)
{
    Network network;
    Owner gone;
    Owner staying;
    network.router.netConnect(&gone, "127.0.0.1,8020");
    network.router.netConnect(&staying, "127.0.0.1,8020");
    network.router.netConnect(&gone, "127.0.0.1,8020");
    network.router.forgetOwner(&gone);
    // The connections of the forgotten owner are ended in the transport as well, not merely
    // dropped from the router's list. They got 1 and 3 because starts are numbered in call order.
    EXPECT_EQ(network.transport.ended, (std::vector<int16_t>{1, 3}));
    EXPECT_EQ(network.router.connectionsOf(&staying), std::vector<uint16_t>{2});
}

TEST(Tqvrnetmt, RecordsThatNeverReachTheWindowAreReturned)
{
    ScriptedTransport transport;
    QWidget window;
    auto* component = new Tqvrnetmt(&window, transport);
    char bytes[] = {2, 0, 0, 0};
    TNetRecvRecord record{sizeof bytes, bytes};
    platform::postMessage(component->windowHandle(), component->receiveMessage(), 5,
                          reinterpret_cast<intptr_t>(&record));
    platform::postMessage(component->windowHandle(), component->statusMessage(), 5, NS_CLOSED);
    // Deleted with both messages still queued. The record is handed back to the transport during
    // this, so the transport has to outlive the component. The queued status carries no record and
    // leaves no trace.
    delete component;
    EXPECT_EQ(transport.freed, (std::vector<std::pair<int16_t, TNetRecvRecord*>>{{5, &record}}));
}

TEST(Tqvrnetmt, NoticesQueuedBeforeCloseAreDroppedWithoutTouchingTheirRecords)
{
    Network network;
    Owner owner;
    ASSERT_EQ(network.router.netConnect(&owner, "127.0.0.1,8020"), 1);
    // Posts without running the queue, unlike the helpers of Network, so that messages are still
    // waiting when Close is called.
    const auto post = [&](uint32_t message, intptr_t lParam) {
        platform::postMessage(network.component->windowHandle(), message, 1, lParam);
    };
    char bytes[] = {2, 0, 0, 0};
    // Ending the operation frees the records the transport still lists: this one is gone before its notice runs.
    auto stale = std::make_unique<TNetRecvRecord>(TNetRecvRecord{sizeof bytes, bytes});
    post(network.component->receiveMessage(), reinterpret_cast<intptr_t>(stale.get()));
    post(network.component->statusMessage(), NS_CLOSED);
    network.component->Close(1);
    // From here the first pointer in the queue dangles, and reading it or passing it to freeRecv
    // would be an error.
    stale.reset();
    // A new operation with the same NetId posts after the close; its notices count.
    TNetRecvRecord fresh{sizeof bytes, bytes};
    post(network.component->statusMessage(), NS_CONNECTED);
    post(network.component->receiveMessage(), reinterpret_cast<intptr_t>(&fresh));
    runPendingEvents();

    // The stale notice caused no return, while the fresh one with the same NetId did. Telling them
    // apart by NetId alone would not work, as both carry 1.
    EXPECT_EQ(network.transport.freed, (std::vector<std::pair<int16_t, TNetRecvRecord*>>{{1, &fresh}}));
    // NS_CLOSED was queued before the close and is gone too; if it were delivered, the new
    // operation would look closed at once.
    EXPECT_EQ(owner.statuses, (std::vector<std::pair<uint16_t, int16_t>>{{1, NS_CONNECTED}}));
    EXPECT_EQ(owner.received.size(), 1u);
}

} // namespace
} // namespace hgframe

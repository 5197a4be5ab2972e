// BeginNetworkOps checks, NetIds, EndNetworkOps, debug texts and client connects that fail or never finish.

#include "TransportTestSupport.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <netinet/in.h>
#include <regex>
#include <sys/socket.h>
#include <unistd.h>

using namespace transport::test;

namespace {

// Guards s_debugTexts. Both are globals because the debug callback is a plain function that
// receives nothing but the text, so it cannot reach a DebugTexts object.
std::mutex s_debugLock;
std::vector<std::string> s_debugTexts;

void collectDebugText(const char* text)
{
    std::lock_guard guard(s_debugLock);
    s_debugTexts.emplace_back(text);
}

// Collects debug texts for the life of a test.
class DebugTexts
{
public:
    DebugTexts()
    {
        // Throws away texts left by an earlier test before the callback is installed.
        take();
        SetDebugProc(collectDebugText);
    }
    // Unregisters the callback, so operations in later tests do not add to the list.
    ~DebugTexts() { SetDebugProc(nullptr); }
    std::vector<std::string> take()
    {
        std::lock_guard guard(s_debugLock);
        // Hands out the list and leaves an empty one under a single lock, so a text added
        // meanwhile falls into this call or the next and is not lost. Each call therefore returns
        // what came since the previous one.
        return std::exchange(s_debugTexts, {});
    }
};

// A listener whose backlog is full: a new connect to it is never answered, so it stays in progress.
class UnansweredListener
{
public:
    // With a backlog of 0 and nobody accepting, a few connections are enough to fill the queue.
    UnansweredListener() : m_listener(0)
    {
        for (auto& filler : m_fillers) {
            // Non-blocking, because the connects that no longer fit would otherwise hang the
            // constructor. Their results are ignored for the same reason: staying in progress is
            // expected.
            filler = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            address.sin_port = htons(m_listener.port());
            ::connect(filler, reinterpret_cast<const sockaddr*>(&address), sizeof address);
        }
        usleep(100'000); // lets the fillers' handshakes complete
    }
    ~UnansweredListener()
    {
        // The fillers are closed before the listener, since members are destroyed after this body
        // has run.
        for (int filler : m_fillers)
            ::close(filler);
    }
    uint16_t port() const { return m_listener.port(); }

private:
    RawListener m_listener;
    int m_fillers[4] = {};
};

} // namespace

// The caller's nRole serves as a probe for the order of the checks: it is still untouched if a
// call fails in the early checks, and has lost ROLE_THREAD_MSG if it fails in a later one.
TEST(BeginNetworkOps, ParameterChecksInOrder)
{
    struct Case
    {
        const char* name;
        std::function<void(TNetOpsParams&)> change;
        bool roleRewritten; // the check comes after ROLE_THREAD_MSG is taken out of the caller's record
    };
    // The row with two faults shows that the message check comes before the mode check, because
    // its role must stay unchanged.
    const Case cases[] = {
        {"StatusMsg 0", [](TNetOpsParams& p) { p.StatusMsg = 0; }, false},
        {"ReceiveMsg 0", [](TNetOpsParams& p) { p.ReceiveMsg = 0; }, false},
        {"hWnd 0", [](TNetOpsParams& p) { p.hWnd = 0; }, false},
        {"StatusMsg 0 before a bad mode", [](TNetOpsParams& p) { p.StatusMsg = 0, p.nNetType = 3; }, false},
        {"mode 3", [](TNetOpsParams& p) { p.nNetType = 3; }, true},
        {"mode 255", [](TNetOpsParams& p) { p.nNetType = 0xFF | NET_ORDER_LENGTH; }, true},
        {"role 3", [](TNetOpsParams& p) { p.nRole = 3 | ROLE_THREAD_MSG; }, true},
        {"role 0", [](TNetOpsParams& p) { p.nRole = ROLE_THREAD_MSG; }, true},
        {"empty OurName", [](TNetOpsParams& p) { p.OurName[0] = 0; }, true},
        {"OurName above 65535", [](TNetOpsParams& p) { std::strcpy(p.OurName, "65536"); }, true},
    };
    Notices notices;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TNetOpsParams params = listenerParams("0");
        c.change(params);
        // Saved after the change and before the call, which may rewrite it: 3 | ROLE_THREAD_MSG
        // must come back as 3.
        const uint32_t role = params.nRole;
        EXPECT_EQ(BeginNetworkOps(&params), NR_BAD_PARAMETER);
        EXPECT_EQ(params.nRole, c.roleRewritten ? (role & ~ROLE_THREAD_MSG) : role);
    }
    // In turn: nothing at all, no port, no host, port 0 and no comma.
    const std::string badPartners[] = {"", "host,", ",80", "host,0", "127.0.0.1"};
    for (const std::string& partner : badPartners) {
        SCOPED_TRACE(partner);
        TNetOpsParams params = clientParams(partner);
        EXPECT_EQ(BeginNetworkOps(&params), NR_BAD_PARAMETER);
    }
    EXPECT_EQ(BeginNetworkOps(nullptr), NR_BAD_PARAMETER);
    // Nothing is listed or posted for a failed call.
    notices.collect(100ms);
    // The predicate accepts any notice, so a single stray one fails the test. No further waiting
    // is needed after the collect above.
    EXPECT_FALSE(notices.waitFor([](const Notice&) { return true; }, 0ms));
}

TEST(BeginNetworkOps, ThreadMessageRoleIsRewrittenAndListeningArrivesAsThreadMessage)
{
    Notices notices;
    TNetOpsParams params = listenerParams("0");
    params.nRole = ROLE_SERVER | ROLE_THREAD_MSG;
    const int16_t netId = BeginNetworkOps(&params);
    ASSERT_GT(netId, 0);
    // The flag is removed in the caller's own structure, so reusing it for a second call would no
    // longer ask for thread messages.
    EXPECT_EQ(params.nRole, ROLE_SERVER);
    const auto listening = notices.waitFor([&](const Notice& n) { return n.isStatus(netId, NS_LISTENING); });
    ASSERT_TRUE(listening);
    // A thread message carries no window, which tells it apart from a notice posted to hWnd.
    EXPECT_EQ(listening->window, 0u);
    EXPECT_EQ(EndNetworkOps(netId), NR_ENDED);
}

TEST(BeginNetworkOps, BindFailureAndListenerOnSystemChosenPort)
{
    Notices notices;
    // Without leading digits OurName names port 0: the system picks one.
    Operation first(listenerParams("any"));
    ASSERT_GT(first.id(), 0);
    ASSERT_NE(first.port(), 0);
    // A second listener on that port cannot bind (address reuse does not allow two listeners).
    TNetOpsParams params = listenerParams(std::to_string(first.port()));
    // Cleared first, so that EADDRINUSE can only stem from this call.
    errno = 0;
    EXPECT_EQ(BeginNetworkOps(&params), NR_NO_WINSOCK);
    EXPECT_EQ(errno, EADDRINUSE) << "the system's reason is left for the caller";
    // A failure that is none of the system's leaves no reason.
    TNetOpsParams bad = listenerParams("70000");
    // Set to a stale value on purpose: the call has to reset errno, or a caller would take the old
    // value for the reason of this failure.
    errno = EINVAL;
    EXPECT_EQ(BeginNetworkOps(&bad), NR_BAD_PARAMETER);
    EXPECT_EQ(errno, 0);
}

TEST(EndNetworkOps, EndsOnceAndUnknownNetIdIsRefused)
{
    // 31999 is the highest NetId before the counter wraps, far beyond what these tests reach.
    EXPECT_EQ(EndNetworkOps(31999), NR_UNKNOWN_NETID);
    EXPECT_EQ(EndNetworkOps(-1), NR_UNKNOWN_NETID);
    TNetOpsParams params = listenerParams("0");
    const int16_t netId = BeginNetworkOps(&params);
    ASSERT_GT(netId, 0);
    EXPECT_EQ(EndNetworkOps(netId), NR_ENDED);
    EXPECT_EQ(EndNetworkOps(netId), NR_UNKNOWN_NETID);
    // An ended NetId is refused like an unknown one. FreeRecv and ProcessTCPMessage give no result
    // to check, so for them the test requires just that they return.
    EXPECT_EQ(SendNetworkMsg(netId, "x", 1), NR_NOT_SENT);
    EXPECT_EQ(ReceiveNetworkMsg(netId, 1), NR_NOT_SENT);
    FreeRecv(netId, nullptr);
    ProcessTCPMessage(1, 2);
}

TEST(DebugTexts, EachExportReportsItsText)
{
    Notices notices;
    DebugTexts debug;
    // The day may be padded with a blank, which is why its first place also accepts a space.
    const std::regex banner(R"(Build: [A-Z][a-z]{2} [ 0-9][0-9] [0-9]{4} - [0-9]{2}:[0-9]{2}:[0-9]{2} TCPIP)");

    TNetOpsParams bad = listenerParams("0");
    bad.StatusMsg = 0;
    EXPECT_EQ(BeginNetworkOps(&bad), NR_BAD_PARAMETER);
    auto texts = debug.take();
    ASSERT_EQ(texts.size(), 1u); // the banner comes first, also for a failing call; the failure text reaches nobody
    EXPECT_TRUE(std::regex_match(texts[0], banner)) << texts[0];

    Operation listener(listenerParams("0"));
    texts = debug.take();
    // A successful creation gives two texts, the banner and then the outcome.
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_TRUE(std::regex_match(texts[0], banner));
    EXPECT_EQ(texts[1], "Server created successfully");

    Operation client(clientParams(loopbackPartner(listener.port())));
    // The wait makes sure the connect has finished before the texts are read. Looking at the last
    // one skips the banner that came before it.
    ASSERT_TRUE(notices.waitStatus(client.id(), NS_CONNECTED));
    EXPECT_EQ(debug.take().back(), "Client created successfully");

    // A listener cannot send, and the text reported for the attempt is the same as after its
    // creation.
    EXPECT_EQ(SendNetworkMsg(listener.id(), "x", 1), NR_NOT_SENT);
    EXPECT_EQ(debug.take(), std::vector<std::string>{"Server created successfully"});
    // These calls separate the refusals by text: length 0 is an illegal size, while a null pointer
    // with a valid length gives the "NOT queued" text. Taking the texts after each call keeps them
    // from mixing.
    EXPECT_EQ(SendNetworkMsg(client.id(), std::string(42, 'm').data(), 42), 0);
    EXPECT_EQ(debug.take(), std::vector<std::string>{"Queued: Sending 42 bytes"});
    EXPECT_EQ(SendNetworkMsg(client.id(), "x", 0), NR_NOT_SENT);
    EXPECT_EQ(debug.take(), std::vector<std::string>{"Illegal message size"});
    EXPECT_EQ(SendNetworkMsg(client.id(), nullptr, 5), NR_NOT_SENT);
    EXPECT_EQ(debug.take(), std::vector<std::string>{"Message NOT queued for sending."});
    // The client is connected but not in block mode, so asking for a number of bytes is refused
    // with a code of its own.
    EXPECT_EQ(ReceiveNetworkMsg(client.id(), 10), NR_NOT_BLOCK_MODE);
    EXPECT_EQ(debug.take(), std::vector<std::string>{"Not block mode or not client"});
    EXPECT_EQ(SendNetworkMsg(9999, "x", 1), NR_NOT_SENT); // unknown NetId: no text
    EXPECT_TRUE(debug.take().empty());

    // Kept in a local because the expected text needs the number after the operation has ended.
    const int16_t clientId = client.id();
    client.end();
    EXPECT_EQ(debug.take(), std::vector<std::string>{"EndNetOps for NetId: " + std::to_string(clientId)});

    // Without a callback, creating and ending an operation must still work, and nothing may reach
    // the list.
    SetDebugProc(nullptr);
    TNetOpsParams more = listenerParams("0");
    const int16_t another = BeginNetworkOps(&more);
    EndNetworkOps(another);
    EXPECT_TRUE(debug.take().empty());
}

TEST(ClientConnect, FailuresArriveAsConnectFailed)
{
    Notices notices;
    // The inner scope borrows a free port and closes its listener again, so a connect to that port
    // is refused.
    uint16_t closedPort = 0;
    {
        RawListener listener;
        closedPort = listener.port();
    }
    const std::string partners[] = {
        loopbackPartner(closedPort), // refused
        "a.b.c.d,80",                // three dots make an address, which does not convert
        "nosuchhost.invalid,80",     // the lookup fails
    };
    for (const std::string& partner : partners) {
        SCOPED_TRACE(partner);
        Operation client(clientParams(partner));
        // These partners are well formed, so BeginNetworkOps accepts them and the failure follows
        // as a status. A malformed one such as "host,0" is refused in the call itself.
        ASSERT_GT(client.id(), 0);
        EXPECT_TRUE(notices.waitStatus(client.id(), NS_CONNECT_FAILED));
        EXPECT_EQ(SendNetworkMsg(client.id(), "x", 1), NR_NOT_SENT);
    }
}

TEST(ClientConnect, EndingAConnectInProgressNeitherWaitsNorLosesItsOutcome)
{
    Notices notices;
    UnansweredListener unanswered;
    TNetOpsParams params = clientParams(loopbackPartner(unanswered.port()));
    const int16_t netId = BeginNetworkOps(&params);
    ASSERT_GT(netId, 0);
    // Gives a refused or completed connect time to show up, so an empty status list means that it
    // is still pending.
    notices.collect(200ms);
    EXPECT_TRUE(notices.keptStatuses(netId).empty()) << "the connect should still be in progress";
    EXPECT_EQ(SendNetworkMsg(netId, "x", 1), NR_NOT_SENT); // not connected yet

    // A steady clock keeps changes of the system time out of the measurement.
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(EndNetworkOps(netId), NR_ENDED);
    // A blocking connect would hold EndNetworkOps for the system's connect time-out (minutes).
    EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
    // The interrupted connect reports its outcome with the ended NetId, and nothing else follows.
    EXPECT_TRUE(notices.waitStatus(netId, NS_CONNECT_FAILED, 0ms));
    // The outcome was consumed above, so a status found now would be an extra one for an ended
    // NetId.
    notices.collect(100ms);
    EXPECT_TRUE(notices.keptStatuses(netId).empty());
}

// Throughput and round-trip latency of the message transport over loopback, against a plain blocking-socket
// baseline with the same framing ('*', 4-byte length, body), measured in the same run: rates are the best of
// several rounds of either side, ratios the median over paired rounds. Targets: at least 0.8 of the baseline's
// throughput, at most 1.5 times its round-trip time.
//
// Library side: a listener and a client in this process, each notifying a thread of its own by thread messages; the
// receiver returns every record with FreeRecv. Baseline side: one thread sends frames with blocking sends, the
// other reads each header and body with blocking receives.

#include "transport/ListeningPort.h"
#include "transport/Qvrnetmt.h"

#include "platform/Event.h"
#include "platform/ThreadMessages.h"

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <functional>
#include <mutex>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <string>
#include <sys/socket.h>
#include <sys/uio.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr uint16_t StatusMessage = 1427;
constexpr uint16_t ReceiveMessage = 1428;
constexpr uint32_t StopMessage = platform::WM_USER + 1;
constexpr int Rounds = 7;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// ---- library side ----------------------------------------------------------------------------------------------

// A thread with a message queue that hands every notification to a handler until it is stopped.
class NoticeThread
{
public:
    using Handler = std::function<void(const platform::Message&)>;

    NoticeThread()
    {
        platform::Event ready(platform::ResetMode::Manual);
        m_thread = std::thread([this, &ready] {
            platform::ensureMessageQueue();
            m_id = platform::currentThreadId();
            ready.set();
            platform::Message message;
            while (platform::getMessage(message) && message.message != StopMessage) {
                std::lock_guard guard(m_lock);
                if (m_handler)
                    m_handler(message);
            }
        });
        ready.wait();
    }
    ~NoticeThread()
    {
        platform::postThreadMessage(m_id, StopMessage, 0, 0);
        m_thread.join();
    }
    void setHandler(Handler handler)
    {
        std::lock_guard guard(m_lock);
        m_handler = std::move(handler);
    }
    platform::ThreadId id() const { return m_id; }

private:
    std::thread m_thread;
    std::mutex m_lock;
    Handler m_handler;
    platform::ThreadId m_id = 0;
};

TNetOpsParams params(uint32_t role, platform::ThreadId target, const char* text)
{
    TNetOpsParams p{};
    p.nNetType = nmMessage;
    p.nRole = role | ROLE_THREAD_MSG;
    p.StatusMsg = StatusMessage;
    p.ReceiveMsg = ReceiveMessage;
    p.hWnd = target;
    std::strncpy(role == ROLE_SERVER ? p.OurName : p.Partner, text, 20);
    return p;
}

// A connected listener/client pair; the accepted connection notifies serverThread, the client clientThread.
struct LibraryPair
{
    NoticeThread serverThread;
    NoticeThread clientThread;
    int16_t listener = 0;
    int16_t client = 0;
    std::atomic<int16_t> accepted{0};

    LibraryPair()
    {
        platform::Event connected(platform::ResetMode::Manual);
        serverThread.setHandler([&](const platform::Message& m) {
            if (m.message == StatusMessage && int16_t(m.lParam) == NS_CONNECTED) {
                accepted = int16_t(m.wParam);
                connected.set();
            }
        });
        TNetOpsParams listen = params(ROLE_SERVER, serverThread.id(), "0");
        listener = BeginNetworkOps(&listen);
        const std::string partner = "127.0.0.1," + std::to_string(transport::listeningPort(listener).value_or(0));
        TNetOpsParams connect = params(ROLE_CLIENT, clientThread.id(), partner.c_str());
        platform::Event clientUp(platform::ResetMode::Manual);
        clientThread.setHandler([&](const platform::Message& m) {
            if (m.message == StatusMessage && int16_t(m.lParam) == NS_CONNECTED)
                clientUp.set();
        });
        client = BeginNetworkOps(&connect);
        if (!connected.wait(10s) || !clientUp.wait(10s)) {
            std::fprintf(stderr, "library connection did not come up\n");
            std::exit(1);
        }
        serverThread.setHandler(nullptr);
        clientThread.setHandler(nullptr);
    }
    ~LibraryPair()
    {
        EndNetworkOps(client);
        EndNetworkOps(accepted);
        EndNetworkOps(listener);
    }
};

// Sending never blocks, so a sender that outruns the network queues without bound; like any caller that streams,
// the sender here keeps at most InFlightBytes (about what the baseline's socket buffers hold) unanswered.
constexpr size_t InFlightBytes = 4 << 20;

double libraryThroughput(LibraryPair& pair, size_t size, int count)
{
    std::vector<char> message(size, 'm');
    const int window = int(std::max<size_t>(1, InFlightBytes / size));
    const int notifyEvery = std::max(1, window / 4);
    std::mutex lock;
    std::condition_variable progressed;
    std::atomic<int> received{0};
    pair.serverThread.setHandler([&](const platform::Message& m) {
        if (m.message != ReceiveMessage)
            return;
        FreeRecv(int16_t(m.wParam), reinterpret_cast<TNetRecvRecord*>(m.lParam));
        const int now = received.fetch_add(1) + 1;
        if (now % notifyEvery == 0 || now == count) {
            std::lock_guard guard(lock);
            progressed.notify_one();
        }
    });
    auto waitUntil = [&](auto done) {
        std::unique_lock guard(lock);
        while (!done())
            progressed.wait_for(guard, 1ms);
    };
    const auto start = Clock::now();
    for (int i = 0; i < count; ++i) {
        if (i - received.load() >= window)
            waitUntil([&] { return i - received.load() < window; });
        SendNetworkMsg(pair.client, message.data(), int32_t(size));
    }
    waitUntil([&] { return received.load() == count; });
    const double seconds = secondsSince(start);
    pair.serverThread.setHandler(nullptr);
    return seconds;
}

double libraryRoundTrip(LibraryPair& pair, int count)
{
    std::vector<char> message(64, 'p');
    const int16_t accepted = pair.accepted;
    pair.serverThread.setHandler([&](const platform::Message& m) {
        if (m.message != ReceiveMessage)
            return;
        auto* record = reinterpret_cast<TNetRecvRecord*>(m.lParam);
        SendNetworkMsg(accepted, record->Data, record->Length);
        FreeRecv(accepted, record);
    });
    platform::Event done(platform::ResetMode::Manual);
    int answered = 0;
    const int16_t client = pair.client;
    pair.clientThread.setHandler([&](const platform::Message& m) {
        if (m.message != ReceiveMessage)
            return;
        FreeRecv(client, reinterpret_cast<TNetRecvRecord*>(m.lParam));
        if (++answered == count)
            done.set();
        else
            SendNetworkMsg(client, message.data(), int32_t(message.size()));
    });
    const auto start = Clock::now();
    SendNetworkMsg(client, message.data(), int32_t(message.size()));
    done.wait(60s);
    const double seconds = secondsSince(start);
    pair.serverThread.setHandler(nullptr);
    pair.clientThread.setHandler(nullptr);
    return seconds / count;
}

// ---- baseline side ---------------------------------------------------------------------------------------------

struct SocketPair
{
    int sender = -1;
    int receiver = -1;

    SocketPair()
    {
        const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(listener, 1);
        socklen_t length = sizeof address;
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
        sender = ::socket(AF_INET, SOCK_STREAM, 0);
        ::connect(sender, reinterpret_cast<sockaddr*>(&address), sizeof address);
        receiver = ::accept(listener, nullptr, nullptr);
        ::close(listener);
        const int on = 1;
        ::setsockopt(sender, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        ::setsockopt(receiver, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    }
    ~SocketPair()
    {
        ::close(sender);
        ::close(receiver);
    }
};

void sendFrame(int fd, const char* body, uint32_t length)
{
    const uint8_t header[5] = {'*', uint8_t(length >> 8), uint8_t(length), uint8_t(length >> 24),
                               uint8_t(length >> 16)};
    iovec parts[2] = {{const_cast<uint8_t*>(header), 5}, {const_cast<char*>(body), length}};
    size_t left = 5 + length;
    msghdr message{};
    message.msg_iov = parts;
    message.msg_iovlen = 2;
    while (left > 0) {
        const ssize_t sent = ::sendmsg(fd, &message, MSG_NOSIGNAL);
        if (sent <= 0)
            return;
        left -= size_t(sent);
        // Move the parts on past what went out.
        size_t skip = size_t(sent);
        while (message.msg_iovlen > 0 && skip >= message.msg_iov[0].iov_len) {
            skip -= message.msg_iov[0].iov_len;
            ++message.msg_iov;
            --message.msg_iovlen;
        }
        if (message.msg_iovlen > 0) {
            message.msg_iov[0].iov_base = static_cast<char*>(message.msg_iov[0].iov_base) + skip;
            message.msg_iov[0].iov_len -= skip;
        }
    }
}

bool receiveExact(int fd, char* buffer, size_t length)
{
    while (length > 0) {
        const ssize_t received = ::recv(fd, buffer, length, 0);
        if (received <= 0)
            return false;
        buffer += received;
        length -= size_t(received);
    }
    return true;
}

bool receiveFrame(int fd, std::vector<char>& body)
{
    uint8_t header[5];
    if (!receiveExact(fd, reinterpret_cast<char*>(header), 5))
        return false;
    const uint32_t length =
        uint32_t(header[1]) << 8 | header[2] | uint32_t(header[3]) << 24 | uint32_t(header[4]) << 16;
    body.resize(length);
    return receiveExact(fd, body.data(), length);
}

double baselineThroughput(size_t size, int count)
{
    SocketPair pair;
    std::vector<char> message(size, 'm');
    const auto start = Clock::now();
    std::thread receiver([&] {
        std::vector<char> body;
        for (int i = 0; i < count; ++i)
            receiveFrame(pair.receiver, body);
    });
    for (int i = 0; i < count; ++i)
        sendFrame(pair.sender, message.data(), uint32_t(size));
    receiver.join();
    return secondsSince(start);
}

double baselineRoundTrip(int count)
{
    SocketPair pair;
    std::thread echo([&] {
        std::vector<char> body;
        for (int i = 0; i < count; ++i) {
            receiveFrame(pair.receiver, body);
            sendFrame(pair.receiver, body.data(), uint32_t(body.size()));
        }
    });
    std::vector<char> message(64, 'p');
    std::vector<char> body;
    const auto start = Clock::now();
    for (int i = 0; i < count; ++i) {
        sendFrame(pair.sender, message.data(), uint32_t(message.size()));
        receiveFrame(pair.sender, body);
    }
    const double seconds = secondsSince(start);
    echo.join();
    return seconds / count;
}

// Rounds of both sides, taken in turns (library, then baseline) so that a change in the machine's load meets both
// alike. The rates shown are the best of each side; the ratio is the median of the ratios of the rounds, which a
// load that comes and goes disturbs least.
struct Comparison
{
    double library = 0;  //!< best time of the library side
    double baseline = 0; //!< best time of the baseline side
    double ratio = 0;    //!< median of baseline time / library time over the rounds
};

Comparison compare(const std::function<double()>& library, const std::function<double()>& baseline)
{
    std::vector<double> ratios;
    Comparison result{1e300, 1e300, 0};
    for (int round = 0; round < Rounds; ++round) {
        const double libraryTime = library();
        const double baselineTime = baseline();
        result.library = std::min(result.library, libraryTime);
        result.baseline = std::min(result.baseline, baselineTime);
        ratios.push_back(baselineTime / libraryTime);
    }
    std::sort(ratios.begin(), ratios.end());
    result.ratio = ratios[ratios.size() / 2];
    return result;
}

} // namespace

// Arguments (optional, for profiling one part alone): "library" or "baseline", then a message size.
int main(int argc, char** argv)
{
    const std::string only = argc > 1 ? argv[1] : "";
    if (!only.empty()) {
        const size_t size = argc > 2 ? std::stoul(argv[2]) : 64;
        const int count = int(std::max<size_t>(100, (64u << 20) / std::max<size_t>(size, 64)));
        if (only == "library") {
            LibraryPair pair;
            std::printf("library %zu B: %.0f msg/s\n", size, count / libraryThroughput(pair, size, count));
        } else {
            std::printf("baseline %zu B: %.0f msg/s\n", size, count / baselineThroughput(size, count));
        }
        return 0;
    }

    struct Load
    {
        const char* name;
        size_t size;
        int count;
    };
    const Load loads[] = {{"64 B", 64, 200000}, {"4 KB", 4096, 40000}, {"1 MB", 1 << 20, 200}};

    LibraryPair pair;
    std::printf("%-6s %14s %14s %10s %10s %8s\n", "size", "library msg/s", "baseline msg/s", "lib MB/s", "base MB/s",
                "ratio");
    bool met = true;
    for (const Load& load : loads) {
        const Comparison c = compare([&] { return libraryThroughput(pair, load.size, load.count); },
                                     [&] { return baselineThroughput(load.size, load.count); });
        const double libraryRate = load.count / c.library;
        const double baselineRate = load.count / c.baseline;
        met = met && c.ratio >= 0.8;
        std::printf("%-6s %14.0f %14.0f %10.1f %10.1f %8.2f\n", load.name, libraryRate, baselineRate,
                    libraryRate * double(load.size) / 1e6, baselineRate * double(load.size) / 1e6, c.ratio);
    }
    constexpr int Trips = 20000;
    const Comparison trip =
        compare([&] { return libraryRoundTrip(pair, Trips); }, [] { return baselineRoundTrip(Trips); });
    // For latency the ratio is library time over baseline time.
    const double tripRatio = 1 / trip.ratio;
    met = met && tripRatio <= 1.5;
    std::printf("round trip (64 B): library %.1f us, baseline %.1f us, ratio %.2f\n", trip.library * 1e6,
                trip.baseline * 1e6, tripRatio);
    std::printf("ratios are medians of %d paired rounds; targets (throughput >= 0.80, round trip <= 1.50): %s\n",
                Rounds, met ? "met" : "NOT met");
    return 0;
}

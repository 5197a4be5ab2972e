// Throughput and round-trip latency of the message transport over loopback, against a plain blocking-socket
// baseline with the same framing ('*', 4-byte length, body), measured in the same run in paired rounds (see
// bench/PairedRounds.h): the rates shown are the medians of either side, the ratios the median and spread of the
// per-pair ratios. First bars: at least 0.8 of the baseline's throughput, at most 1.5 times its round-trip time.
// Goals: at least 0.9 of its throughput at every size; the round trip stays at 1.5, as the transport hands every
// record on twice (reader thread, then the owner's thread) where the baseline reads it in place.
//
// Library side: a listener and a client in this process, each notifying a thread of its own by thread messages; the
// receiver returns every record with FreeRecv. Baseline side: one thread sends frames with blocking sends, the
// other reads each header and body with blocking receives.

#include "transport/ListeningPort.h"
#include "transport/Qvrnetmt.h"

#include "bench/PairedRounds.h"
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
// Has to differ from the two notification numbers above, or a notice would end the thread's loop.
constexpr uint32_t StopMessage = platform::WM_USER + 1;
constexpr int Pairs = 9;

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

    // Returns once the thread has its message queue and m_id is set, so id() can be handed to the
    // library straight away.
    NoticeThread()
    {
        platform::Event ready(platform::ResetMode::Manual);
        m_thread = std::thread([this, &ready] {
            // The queue must exist before the id is given out, as a thread message posted earlier
            // would have nowhere to go.
            platform::ensureMessageQueue();
            m_id = platform::currentThreadId();
            ready.set();
            platform::Message message;
            while (platform::getMessage(message) && message.message != StopMessage) {
                // Held for the whole call of the handler, so setHandler cannot return while the
                // old handler is still running. The measuring functions rely on this: their
                // handlers refer to local variables. A handler must not call setHandler on its own
                // thread object, because the mutex is not recursive.
                std::lock_guard guard(m_lock);
                if (m_handler)
                    m_handler(message);
            }
        });
        ready.wait();
    }
    // The join keeps the lock and the handler alive until the loop has ended.
    ~NoticeThread()
    {
        platform::postThreadMessage(m_id, StopMessage, 0, 0);
        m_thread.join();
    }
    // A null handler makes the loop drop the messages that follow.
    void setHandler(Handler handler)
    {
        std::lock_guard guard(m_lock);
        m_handler = std::move(handler);
    }
    platform::ThreadId id() const { return m_id; }

private:
    // Started in the constructor's body and not in an initializer: as the first member it would
    // otherwise run before the lock and handler exist, and the initial 0 of m_id could overwrite
    // the id the thread stored.
    std::thread m_thread;
    std::mutex m_lock;
    Handler m_handler;
    platform::ThreadId m_id = 0;
};

// Fills the parameters for either role. ROLE_THREAD_MSG goes with a thread id in hWnd, which is
// how the notices reach a NoticeThread.
TNetOpsParams params(uint32_t role, platform::ThreadId target, const char* text)
{
    TNetOpsParams p{};
    p.nNetType = nmMessage;
    p.nRole = role | ROLE_THREAD_MSG;
    p.StatusMsg = StatusMessage;
    p.ReceiveMsg = ReceiveMessage;
    p.hWnd = target;
    // The test uses the plain role, since p.nRole already carries the extra flag. The loopback
    // address, a comma and a five-digit port make 15 characters, within the 20 copied.
    std::strncpy(role == ROLE_SERVER ? p.OurName : p.Partner, text, 20);
    return p;
}

// A connected listener/client pair; the accepted connection notifies serverThread, the client clientThread.
struct LibraryPair
{
    // The two threads are declared first and so are destroyed last: the destructor's body ends the
    // connections while the threads that receive their notices still run.
    NoticeThread serverThread;
    NoticeThread clientThread;
    int16_t listener = 0;
    int16_t client = 0;
    // Written on the server's notice thread and read by the thread that runs the measurements.
    std::atomic<int16_t> accepted{0};

    // Listens, connects to itself and returns when both ends have reported NS_CONNECTED; if one of
    // them fails to do so in time, the process exits with status 1.
    LibraryPair()
    {
        platform::Event connected(platform::ResetMode::Manual);
        serverThread.setHandler([&](const platform::Message& m) {
            if (m.message == StatusMessage && int16_t(m.lParam) == NS_CONNECTED) {
                // Stored before the event is set, so whoever wakes from the wait finds the handle
                // in place.
                accepted = int16_t(m.wParam);
                connected.set();
            }
        });
        // Port 0 leaves the choice of a free port to the system; listeningPort then tells which
        // one the client has to connect to.
        TNetOpsParams listen = params(ROLE_SERVER, serverThread.id(), "0");
        listener = BeginNetworkOps(&listen);
        const std::string partner = "127.0.0.1," + std::to_string(transport::listeningPort(listener).value_or(0));
        TNetOpsParams connect = params(ROLE_CLIENT, clientThread.id(), partner.c_str());
        platform::Event clientUp(platform::ResetMode::Manual);
        // In place before the client starts connecting, or its notice could arrive with no handler
        // and be lost.
        clientThread.setHandler([&](const platform::Message& m) {
            if (m.message == StatusMessage && int16_t(m.lParam) == NS_CONNECTED)
                clientUp.set();
        });
        client = BeginNetworkOps(&connect);
        // Both notices are needed: the client's end may be up before the accepted handle is known.
        if (!connected.wait(10s) || !clientUp.wait(10s)) {
            std::fprintf(stderr, "library connection did not come up\n");
            std::exit(1);
        }
        // These handlers refer to the local events, so they must be gone before the constructor
        // returns.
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

// Sends count messages from the calling thread while the server's notice thread counts and returns
// them, and gives the seconds until the last one was received. The window is 65536 messages at 64
// bytes, 1024 at 4096 bytes and 4 at 1 MB; a message larger than InFlightBytes still gets a window
// of 1.
double libraryThroughput(LibraryPair& pair, size_t size, int count)
{
    std::vector<char> message(size, 'm');
    const int window = int(std::max<size_t>(1, InFlightBytes / size));
    // Waking the sender for each record would add a lock and a thread switch to it, so it is woken
    // four times per window: every 16384 records at 64 bytes, every single one at 1 MB.
    const int notifyEvery = std::max(1, window / 4);
    std::mutex lock;
    std::condition_variable progressed;
    std::atomic<int> received{0};
    pair.serverThread.setHandler([&](const platform::Message& m) {
        if (m.message != ReceiveMessage)
            return;
        // Returned before it is counted, so when received reaches count the library has got back
        // all the records of this run.
        FreeRecv(int16_t(m.wParam), reinterpret_cast<TNetRecvRecord*>(m.lParam));
        const int now = received.fetch_add(1) + 1;
        if (now % notifyEvery == 0 || now == count) {
            std::lock_guard guard(lock);
            progressed.notify_one();
        }
    });
    // The condition can come true on a record that notifies nobody: with a window of 65536, the
    // first record received already makes room, but the next notification comes at 16384. The 1 ms
    // timeout makes the waiter look again by itself.
    auto waitUntil = [&](auto done) {
        std::unique_lock guard(lock);
        while (!done())
            progressed.wait_for(guard, 1ms);
    };
    const auto start = Clock::now();
    for (int i = 0; i < count; ++i) {
        // i messages have been sent at this point, so the difference is the number still
        // unanswered.
        if (i - received.load() >= window)
            waitUntil([&] { return i - received.load() < window; });
        SendNetworkMsg(pair.client, message.data(), int32_t(size));
    }
    // The clock stops at the last receipt, not the last send, as queued messages would otherwise
    // count as delivered.
    waitUntil([&] { return received.load() == count; });
    const double seconds = secondsSince(start);
    // Waits for a handler still running, which may be using the mutex and the condition variable
    // of this call.
    pair.serverThread.setHandler(nullptr);
    return seconds;
}

// Bounces one 64-byte message between the ends. The server's handler echoes it and the client's
// handler sends the next one when the echo arrives, so there is one message under way at a time
// and the calling thread merely waits. Returns seconds per trip.
double libraryRoundTrip(LibraryPair& pair, int count)
{
    std::vector<char> message(64, 'p');
    const int16_t accepted = pair.accepted;
    pair.serverThread.setHandler([&](const platform::Message& m) {
        if (m.message != ReceiveMessage)
            return;
        auto* record = reinterpret_cast<TNetRecvRecord*>(m.lParam);
        // The echo is sent from the record's own data, so the record may be freed only after this
        // call.
        SendNetworkMsg(accepted, record->Data, record->Length);
        FreeRecv(accepted, record);
    });
    platform::Event done(platform::ResetMode::Manual);
    // Needs no atomic, as it is touched by the client's notice thread alone once the handler is
    // set.
    int answered = 0;
    const int16_t client = pair.client;
    pair.clientThread.setHandler([&](const platform::Message& m) {
        if (m.message != ReceiveMessage)
            return;
        FreeRecv(client, reinterpret_cast<TNetRecvRecord*>(m.lParam));
        // The first message is sent below, so count answers take count - 1 sends from here.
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

    // Makes both ends of a loopback connection on one thread. The port stays 0 in the zeroed
    // address, so bind picks a free one and getsockname reads it back for the connect.
    SocketPair()
    {
        const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(listener, SOMAXCONN);
        socklen_t length = sizeof address;
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
        // The blocking connect completes against the listener's backlog, which is why it can come
        // before the accept on the same thread.
        sender = ::socket(AF_INET, SOCK_STREAM, 0);
        ::connect(sender, reinterpret_cast<sockaddr*>(&address), sizeof address);
        receiver = ::accept(listener, nullptr, nullptr);
        ::close(listener);
        // Without this, Nagle's algorithm could hold back small frames and distort the times; both
        // ends need it because the receiver sends the echoes.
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

// Hands header and body to the kernel in one call, without copying them together, and goes on
// until the whole frame is out. On a failed send it gives up silently.
void sendFrame(int fd, const char* body, uint32_t length)
{
    // The length goes out as two 16-bit halves, the low one first, each with its high byte first:
    // 0x12345678 is sent as 56 78 12 34. receiveFrame puts it together the same way.
    const uint8_t header[5] = {'*', uint8_t(length >> 8), uint8_t(length), uint8_t(length >> 24),
                               uint8_t(length >> 16)};
    iovec parts[2] = {{const_cast<uint8_t*>(header), 5}, {const_cast<char*>(body), length}};
    size_t left = 5 + length;
    msghdr message{};
    message.msg_iov = parts;
    message.msg_iovlen = 2;
    while (left > 0) {
        // MSG_NOSIGNAL turns a connection closed by the peer into an error return instead of a
        // SIGPIPE that would end the process.
        const ssize_t sent = ::sendmsg(fd, &message, MSG_NOSIGNAL);
        if (sent <= 0)
            return;
        left -= size_t(sent);
        // Move the parts on past what went out.
        size_t skip = size_t(sent);
        // Drops the parts that went out whole, then shortens the one cut in the middle. If 25
        // bytes of a frame with a 64-byte body were sent, the header's 5 go first and the body
        // continues at byte 20 with 44 left.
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

// A stream socket may deliver less than asked for, so this reads on until the buffer is full.
// False means an error or that the peer closed; a length of 0 succeeds without a read.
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
    // The vector keeps its capacity, so frames of equal size allocate once and not in every round
    // of the loop.
    body.resize(length);
    return receiveExact(fd, body.data(), length);
}

// Needs no window of its own: the blocking send stops by itself when the socket buffers are full.
// The connection is made before the clock starts, and the join makes the time run until the last
// frame has been read, as on the library side.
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

// The echo thread answers on the same connection, and the next frame goes out after the answer is
// in, matching the single message under way in libraryRoundTrip.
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

// The medians of either side's times and the per-pair ratios, as speeds (baseline time over library time).
struct Comparison
{
    // Seconds for a whole load, or for one trip when round trips are compared.
    double library = 0;
    double baseline = 0;
    bench::PairedRuns runs;
};

Comparison compare(const std::function<double()>& library, const std::function<double()>& baseline)
{
    Comparison result;
    result.runs = bench::runPairs(Pairs, library, baseline);
    result.library = bench::spreadOf(result.runs.library).median;
    result.baseline = bench::spreadOf(result.runs.baseline).median;
    return result;
}

} // namespace

// Arguments (optional, for profiling one part alone): "library" or "baseline", then a message size or "trip" for
// the round trip.
int main(int argc, char** argv)
{
    // A first argument other than "library" selects the baseline; without arguments the full
    // comparison runs.
    const std::string only = argc > 1 ? argv[1] : "";
    if (!only.empty() && argc > 2 && std::string(argv[2]) == "trip") {
        constexpr int Trips = 100000;
        if (only == "library") {
            LibraryPair pair;
            std::printf("library round trip: %.1f us\n", libraryRoundTrip(pair, Trips) * 1e6);
        } else {
            std::printf("baseline round trip: %.1f us\n", baselineRoundTrip(Trips) * 1e6);
        }
        return 0;
    }
    if (!only.empty()) {
        const size_t size = argc > 2 ? std::stoul(argv[2]) : 64;
        // Aims at 64 MB in total, but at least 100 messages: 4096 bytes give 16384 messages, while
        // 1 MB would give 64 and is raised to 100. Sizes below 64 count as 64, which caps the
        // number at 1048576.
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
    // The counts fall as the sizes grow, to keep the runs at about 13, 164 and 210 million bytes.
    const Load loads[] = {{"64 B", 64, 200000}, {"4 KB", 4096, 40000}, {"1 MB", 1 << 20, 200}};

    // One connection serves all the library's runs, whereas the baseline opens a new one per run;
    // neither side's set-up is timed.
    LibraryPair pair;
    std::printf("%-6s %14s %14s %10s %10s  %s\n", "size", "library msg/s", "baseline msg/s", "lib MB/s", "base MB/s",
                "ratio: median (lowest-highest)");
    bool firstBar = true;
    bool goal = true;
    for (const Load& load : loads) {
        const Comparison c = compare([&] { return libraryThroughput(pair, load.size, load.count); },
                                     [&] { return baselineThroughput(load.size, load.count); });
        // A rate comes from the side's median time, while the ratio is the median over the pairs,
        // so the printed ratio need not equal the quotient of the two rates.
        const double libraryRate = load.count / c.library;
        const double baselineRate = load.count / c.baseline;
        const bench::Spread ratio = bench::spreadOf(c.runs.speedRatios());
        // Once false it stays false, so a single size below the limit fails the bar for the whole
        // table.
        firstBar = firstBar && ratio.median >= 0.8;
        goal = goal && ratio.median >= 0.9;
        std::printf("%-6s %14.0f %14.0f %10.1f %10.1f  %s\n", load.name, libraryRate, baselineRate,
                    libraryRate * double(load.size) / 1e6, baselineRate * double(load.size) / 1e6,
                    bench::describe(ratio).c_str());
    }
    constexpr int Trips = 20000;
    const Comparison trip =
        compare([&] { return libraryRoundTrip(pair, Trips); }, [] { return baselineRoundTrip(Trips); });
    // For latency the ratio is library time over baseline time.
    const bench::Spread tripRatio = bench::spreadOf(trip.runs.timeRatios());
    std::printf("round trip (64 B): library %.1f us, baseline %.1f us, ratio %s\n", trip.library * 1e6,
                trip.baseline * 1e6, bench::describe(tripRatio).c_str());
    std::printf("medians of %d paired rounds, the side that runs first alternating\n", Pairs);
    // The bars are printed for the reader; the exit status is 0 whether they are met or not.
    bench::printBars({{"first bar", "throughput >= 0.80 x raw at every size", firstBar},
                      {"first bar", "round trip <= 1.50 x raw", tripRatio.median <= 1.5},
                      {"goal", "throughput >= 0.90 x raw at every size", goal},
                      {"goal", "round trip <= 1.50 x raw", tripRatio.median <= 1.5}});
    return 0;
}

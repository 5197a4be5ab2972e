/*
 * Lets a test thread drive the transport library and check it against plain sockets. The parameter
 * builders direct an operation's notifications to the calling thread's message queue; Notices
 * reads that queue under a deadline and stores what a wait passes over, and later waits search
 * that store before the queue. The raw peer and listener speak TCP on loopback without the
 * library, while the pattern and frame builders compute the expected bytes independently of it.
 * Parameters must be built on the thread that later waits, or the notices go to another queue.
 */
#include "TransportTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace transport::test {

namespace {

// The record starts zeroed, so the name field that the chosen role does not fill stays empty.
TNetOpsParams baseParams(uint32_t netType, uint32_t role)
{
    TNetOpsParams params{};
    params.nNetType = netType;
    params.nRole = role | ROLE_THREAD_MSG;
    params.StatusMsg = StatusMessage;
    params.ReceiveMsg = ReceiveMessage;
    // Done before any operation can begin, so that the queue is there for its first notification.
    platform::ensureMessageQueue();
    params.hWnd = platform::currentThreadId();
    return params;
}

// Keeps the field null-terminated whatever the length of the text: a 10-character text in an
// 8-byte field is cut to 7 characters and the last byte stays 0. The size must be at least 1,
// since size - 1 would wrap around.
void copyField(char* field, size_t size, const std::string& text)
{
    std::memset(field, 0, size);
    std::memcpy(field, text.data(), std::min(text.size(), size - 1));
}

// Returns the events that are ready, or 0 for a time-out and for a failed poll alike. A hang-up or
// error gives a non-zero result although it was not asked for, so the caller goes on to recv and
// learns of the end there.
int pollFor(int fd, short events, std::chrono::milliseconds timeout)
{
    pollfd entry{fd, events, 0};
    for (;;) {
        const int ready = ::poll(&entry, 1, int(timeout.count()));
        if (ready >= 0 || errno != EINTR)
            return ready > 0 ? entry.revents : 0;
    }
}

} // namespace

TNetOpsParams listenerParams(const std::string& ourName, uint32_t netType)
{
    TNetOpsParams params = baseParams(netType, ROLE_SERVER);
    copyField(params.OurName, sizeof params.OurName, ourName);
    return params;
}

TNetOpsParams clientParams(const std::string& partner, uint32_t netType)
{
    TNetOpsParams params = baseParams(netType, ROLE_CLIENT);
    copyField(params.Partner, sizeof params.Partner, partner);
    return params;
}

// A comma separates host and port, so port 5000 ends the text with ",5000".
std::string loopbackPartner(uint16_t port)
{
    return "127.0.0.1," + std::to_string(port);
}

// The code is narrowed to 16 bits before comparing, so -5 matches whether it was posted as 0xFFFB
// or sign-extended.
bool Notice::isStatus(int16_t id, int16_t code) const
{
    return message == StatusMessage && netId == id && int16_t(lParam) == code;
}

Notices::Notices()
{
    platform::ensureMessageQueue();
    m_thread = platform::currentThreadId();
}

// Takes the oldest match, as m_kept is in arrival order. The notice is copied out before the erase
// invalidates the iterator.
std::optional<Notice> Notices::takeKept(const std::function<bool(const Notice&)>& match)
{
    const auto it = std::find_if(m_kept.begin(), m_kept.end(), match);
    if (it == m_kept.end())
        return std::nullopt;
    Notice notice = *it;
    m_kept.erase(it);
    return notice;
}

// The kept notices are searched only once, because whatever the loop adds to them has already
// failed the match.
std::optional<Notice> Notices::waitFor(const std::function<bool(const Notice&)>& match,
                                       std::chrono::milliseconds timeout)
{
    if (auto kept = takeKept(match))
        return kept;
    // One deadline covers the whole wait, so unwanted messages cannot prolong it: 3 s into a 10 s
    // wait, the next getMessage gets 7 s.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // A time-out of 0 still takes a message that is already waiting.
        const auto left =
            std::max(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()),
                     std::chrono::milliseconds(0));
        auto message = platform::getMessage(left);
        if (!message)
            return std::nullopt;
        Notice notice{message->message, int16_t(message->wParam), message->lParam, message->window};
        if (match(notice))
            return notice;
        m_kept.push_back(notice);
    }
}

bool Notices::waitStatus(int16_t netId, int16_t code, std::chrono::milliseconds timeout)
{
    return waitFor([&](const Notice& notice) { return notice.isStatus(netId, code); }, timeout).has_value();
}

// Removes the notice but does not free the record; the caller passes it to FreeRecv once it has
// read the bytes.
TNetRecvRecord* Notices::waitRecord(int16_t netId, std::chrono::milliseconds timeout)
{
    auto notice = waitFor(
        [&](const Notice& candidate) { return candidate.message == ReceiveMessage && candidate.netId == netId; },
        timeout);
    return notice ? notice->record() : nullptr;
}

// A client begun on the same thread posts its own NS_CONNECTED to this queue, so its NetId belongs
// in exclude when an accepted connection is wanted.
std::optional<int16_t> Notices::waitConnected(const std::vector<int16_t>& exclude, std::chrono::milliseconds timeout)
{
    auto notice = waitFor(
        [&](const Notice& candidate) {
            return candidate.message == StatusMessage && int16_t(candidate.lParam) == NS_CONNECTED &&
                   std::find(exclude.begin(), exclude.end(), candidate.netId) == exclude.end();
        },
        timeout);
    if (!notice)
        return std::nullopt;
    return notice->netId;
}

// Nothing matches, so waitFor runs to its deadline and stores each message on the way.
void Notices::collect(std::chrono::milliseconds period)
{
    waitFor([](const Notice&) { return false; }, period);
}

// Does not read the queue. To check that a status did not come, call collect first, or a notice
// still waiting there is missed.
std::vector<int16_t> Notices::keptStatuses(int16_t netId) const
{
    std::vector<int16_t> codes;
    for (const Notice& notice : m_kept)
        if (notice.message == StatusMessage && notice.netId == netId)
            codes.push_back(int16_t(notice.lParam));
    return codes;
}

size_t Notices::keptRecords(int16_t netId) const
{
    return size_t(std::count_if(m_kept.begin(), m_kept.end(), [&](const Notice& notice) {
        return notice.message == ReceiveMessage && notice.netId == netId;
    }));
}

// A failed start leaves a result of zero or below in m_id, which the test can read through id().
Operation::Operation(TNetOpsParams params) : m_id(BeginNetworkOps(&params)) {}

Operation::~Operation()
{
    end();
}

uint16_t Operation::port() const
{
    return listeningPort(m_id).value_or(0);
}

// Calls EndNetworkOps at most once, so a test can end the operation itself and check the result,
// and the destructor then does nothing more.
int16_t Operation::end()
{
    if (m_ended || m_id <= 0)
        return NR_UNKNOWN_NETID;
    m_ended = true;
    return EndNetworkOps(m_id);
}

RawPeer::RawPeer(uint16_t port)
{
    m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    if (::connect(m_fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        // A fatal assertion returns from its function and cannot be used in a constructor, so the
        // failure is recorded and valid() turns false.
        ADD_FAILURE() << "connect to port " << port << ": " << std::strerror(errno);
        close();
        return;
    }
    // Keeps small hand-made pieces from being held back and merged while earlier ones are
    // unacknowledged.
    const int on = 1;
    ::setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

RawPeer::~RawPeer()
{
    close();
}

void RawPeer::close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    // Makes a second close do nothing; the old number may by then belong to another descriptor.
    m_fd = -1;
}

void RawPeer::send(std::span<const std::byte> bytes)
{
    // One call may take only part: if 60 of 100 bytes go out, the span shrinks to the last 40.
    // MSG_NOSIGNAL makes a closed connection fail the assertion instead of raising SIGPIPE.
    while (!bytes.empty()) {
        const ssize_t sent = ::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        ASSERT_GT(sent, 0) << std::strerror(errno);
        bytes = bytes.subspan(size_t(sent));
    }
}

void RawPeer::send(const std::vector<uint8_t>& bytes)
{
    send(std::as_bytes(std::span(bytes)));
}

std::vector<std::byte> RawPeer::receive(size_t count, std::chrono::milliseconds timeout)
{
    std::vector<std::byte> bytes(count);
    size_t filled = 0;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (filled < count) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || pollFor(m_fd, POLLIN, left) == 0)
            break;
        const ssize_t received = ::recv(m_fd, bytes.data() + filled, count - filled, 0);
        if (received < 0 && errno == EINTR)
            continue;
        if (received <= 0)
            break;
        filled += size_t(received);
    }
    // Cut to what arrived, so that a short read shows in the size and not as trailing zero bytes.
    bytes.resize(filled);
    return bytes;
}

// Data still under way is read and dropped, because the end of the stream shows only after it. A
// reset counts as closed too.
bool RawPeer::waitClosed(std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::byte sink[4096];
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || pollFor(m_fd, POLLIN, left) == 0)
            return false;
        const ssize_t received = ::recv(m_fd, sink, sizeof sink, 0);
        if (received == 0 || (received < 0 && errno != EINTR))
            return true;
    }
}

RawListener::RawListener(int backlog)
{
    m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(m_fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || ::listen(m_fd, backlog) != 0)
        ADD_FAILURE() << "raw listener: " << std::strerror(errno);
    // The address was bound with port 0, so the kernel chose the port and only getsockname can
    // tell which.
    socklen_t length = sizeof address;
    ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length);
    m_port = ntohs(address.sin_port);
}

RawListener::~RawListener()
{
    ::close(m_fd);
}

// Polls first because accept4 alone would block without limit. The caller owns the descriptor and
// can hand it to a RawPeer.
int RawListener::accept(std::chrono::milliseconds timeout)
{
    if (pollFor(m_fd, POLLIN, timeout) == 0)
        return -1;
    return ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC);
}

std::vector<std::byte> patternBytes(size_t length, uint32_t seed)
{
    std::vector<std::byte> bytes(length);
    uint32_t state = seed * 2654435761u + 1;
    for (std::byte& byte : bytes) {
        state = state * 1103515245u + 12345u;
        // The low bits of such a generator repeat after a few steps, so the top byte is used. Seed
        // 0 starts at state 1, steps to 0x41C67EA6 and gives 0x41 first.
        byte = std::byte(state >> 24);
    }
    return bytes;
}

std::vector<std::byte> frameBytes(std::span<const std::byte> body, uint32_t netType)
{
    // Written out here rather than taken from the library, so that a fault in its encoder shows.
    const auto length = uint32_t(body.size());
    // The marker and four length bytes make a frame 5 bytes longer than its body.
    std::vector<uint8_t> header{'*'};
    // A length of 74565 is 0x00012345: network order sends 00 01 23 45, the other order swaps the
    // 16-bit halves and sends 23 45 00 01.
    if ((netType & NET_ORDER_LENGTH) != 0)
        header.insert(header.end(),
                      {uint8_t(length >> 24), uint8_t(length >> 16), uint8_t(length >> 8), uint8_t(length)});
    else
        header.insert(header.end(),
                      {uint8_t(length >> 8), uint8_t(length), uint8_t(length >> 24), uint8_t(length >> 16)});
    std::vector<std::byte> frame(header.size() + body.size());
    std::memcpy(frame.data(), header.data(), header.size());
    std::memcpy(frame.data() + header.size(), body.data(), body.size());
    return frame;
}

// A view into the record, not a copy, so it must not be used after FreeRecv.
std::span<const std::byte> recordBytes(const TNetRecvRecord* record)
{
    return {reinterpret_cast<const std::byte*>(record->Data), size_t(record->Length)};
}

} // namespace transport::test

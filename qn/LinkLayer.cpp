/*
 * Carries length-prefixed blocks over a TCP socket held in a Link and records failures there for
 * later description. FNBEGIN creates the Link, FNCONN resolves the host and stores a configured
 * socket, and FNREAD and FNWRITE then use that socket until FNCLOSE or FNEND gives it up. The
 * internal helpers loop over partial transfers and store errors through fail; the public functions
 * trace the outcome and pass failures to the error routine. FNSTXT reads the stored state, so it
 * has to be called before another operation overwrites it.
 */
#include "qn/LinkLayer.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <new>
#include <optional>
#include <sys/socket.h>
#include <sys/uio.h>
#include <thread>
#include <unistd.h>

namespace qn {

namespace {

// Retries of a receive or send that failed for lack of buffer space.
constexpr int BufferSpaceRetries = 30;
// Lingering on an orderly close, in seconds.
constexpr int LingerSeconds = 30;
// The piece size in which the rest of an over-long block is read and dropped.
constexpr size_t DiscardPiece = 100;

// The format attribute lets the compiler check the values against the format, which is why callers
// cast their numbers to long for %ld.
void trace(const Link& link, const char* routine, const char* format, ...) __attribute__((format(printf, 3, 4)));

void trace(const Link& link, const char* routine, const char* format, ...)
{
    if ((link.flags & LinkTraceCalls) == 0 || link.traceRoutine == nullptr)
        return;
    // The value list is valid only during the call, so the trace routine must consume it before it
    // returns.
    va_list values;
    va_start(values, format);
    link.traceRoutine(routine, format, values);
    va_end(values);
}

// The detail text belongs to the caller's string, so an error routine that wants to keep it has to
// copy it.
void reportError(const Link& link, const char* where, const std::string& detail)
{
    if (link.errorRoutine != nullptr)
        link.errorRoutine(where, detail.c_str());
}

// The name up to its first blank, cut to its field.
std::string fieldText(std::string_view text, size_t width)
{
    // Without a blank, find gives npos and the whole text is kept. With width 8, "5000 x" becomes
    // "5000"; a leading blank gives an empty name.
    text = text.substr(0, text.find(' '));
    return std::string(text.substr(0, width));
}

// Returns the status it stores, so a caller can record a failure and leave in one statement. An
// err of 0 means that no system error number goes with the failure.
int32_t fail(Link& link, int32_t status, int err, const char* call)
{
    link.status = status;
    link.systemError = err;
    link.failedCall = std::string(call).substr(0, 12);
    return status;
}

// The link status of a failed socket, connect or similar call.
int32_t mappedStatus(int err)
{
    // Running out of descriptors or of buffer space counts as a session limit. A refused
    // connection and an unreachable network both become VNSNOLNK, and the exact errno stays
    // available in systemError.
    switch (err) {
    case ENFILE:
    case EMFILE:
    case ENOBUFS:
        return VNSSLIM;
    case EPROTONOSUPPORT:
        return VNSDOWN;
    case ENETUNREACH:
    case ECONNREFUSED:
        return VNSNOLNK;
    default:
        return VNSOTHER;
    }
}

// Errors that come from making the socket rather than from connecting it.
const char* connectCallName(int err)
{
    // The connect helper reports only an error code, so the name of the failed call is derived
    // from that code.
    switch (err) {
    case ENFILE:
    case EMFILE:
    case ENOBUFS:
    case ENOMEM:
    case EPROTONOSUPPORT:
    case EAFNOSUPPORT:
        return "socket";
    default:
        return "connect";
    }
}

bool setOption(int fd, int level, int name, const void* value, socklen_t size)
{
    return ::setsockopt(fd, level, name, value, size) == 0;
}

// Accepts only a complete decimal number from 1 to 65535. "5000" gives 5000, while "", "0", "80x",
// "-1" and "70000" give no port.
std::optional<uint16_t> portOf(std::string_view linkName)
{
    unsigned value = 0;
    const auto [end, error] = std::from_chars(linkName.data(), linkName.data() + linkName.size(), value);
    if (error != std::errc() || end != linkName.data() + linkName.size() || value == 0 || value > 65535)
        return std::nullopt;
    return uint16_t(value);
}

// Works in the order resolve, port check, connect, socket options, and stops at the first failure
// with the link's status set. The partner address is stored as soon as it is resolved, so it can
// be set even when the connection fails.
int32_t connectTcpLink(Link& link)
{
    auto address = platform::resolveIPv4(link.hostName);
    if (!address)
        return fail(link, VNSNOSYS, 0, "");
    link.partnerAddress = *address;

    const auto port = portOf(link.linkName);
    if (!port)
        return fail(link, VNSOTHER, EINVAL, "connect");

    char dotted[16] = {};
    const auto bytes = reinterpret_cast<const unsigned char*>(&link.partnerAddress);
    std::snprintf(dotted, sizeof dotted, "%u.%u.%u.%u", bytes[0], bytes[1], bytes[2], bytes[3]);
    auto socket = platform::connectTcp(dotted, *port);
    if (!socket) {
        const int err = socket.error().code;
        return fail(link, mappedStatus(err), err, connectCallName(err));
    }

    // Lingering on an orderly close, every block out at once, and a dead partner noticed in the end.
    const int fd = socket->fd();
    const linger lingering{1, LingerSeconds};
    const int on = 1;
    trace(link, "fntconn", "caller=%s option=%s on/off=%ld", "FNCONN", "SO_LINGER", 1L);
    trace(link, "fntconn", "  on/off=%ld timeout=%ld", 1L, long(LingerSeconds));
    // After one option fails, the && skips the remaining setsockopt calls, though their trace
    // texts are still passed on.
    bool set = setOption(fd, SOL_SOCKET, SO_LINGER, &lingering, sizeof lingering);
    trace(link, "fntconn", "caller=%s option=%s", "FNCONN", "TCP_NODELAY");
    set = set && setOption(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    trace(link, "fntconn", "caller=%s option=%s", "FNCONN", "SO_KEEPALIVE");
    set = set && setOption(fd, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
    if (!set) {
        const int32_t status = fail(link, VNSOTHER, errno, "setsockopt");
        trace(link, "fntconn", "status=%ld", long(status));
        return status;
    }
    // The socket moves into the link only after all options are set, so the link never holds a
    // partly configured connection.
    link.socket = std::move(*socket);
    return 0;
}

// Receives exactly bytes.size() bytes, repeating the system receive.
int32_t receiveExactly(Link& link, std::span<std::byte> bytes)
{
    // The count covers the whole call and is not reset when bytes arrive, so one call sleeps at
    // most 30 times for one second each.
    int retries = 0;
    while (!bytes.empty()) {
        auto received = platform::receiveSome(link.socket.fd(), bytes);
        if (received) {
            // The span is not empty here, so zero bytes mean that the partner closed. This gives
            // VNSDISC even in the middle of a block, and no system error goes with it.
            if (*received == 0)
                return fail(link, VNSDISC, 0, "recv");
            bytes = bytes.subspan(*received);
            continue;
        }
        const int err = received.error().code;
        if (err == ENOBUFS && retries < BufferSpaceRetries) {
            ++retries;
            std::this_thread::sleep_for(std::chrono::seconds(1));
            continue;
        }
        if (retries > 0)
            trace(link, "FNREAD", "Retried recv (ENOBUFS) %ld times", long(retries));
        return fail(link, VNSOTHER, err, "recv");
    }
    if (retries > 0)
        trace(link, "FNREAD", "Retried recv (ENOBUFS) %ld times", long(retries));
    return 0;
}

// Sends the length and the data of a block with one system call where the socket takes them, repeating the send
// for what is left: the block leaves as one segment (TCP_NODELAY is set), and the data are not copied first.
int32_t sendEverything(Link& link, std::span<const std::byte> head, std::span<const std::byte> data)
{
    int retries = 0;
    while (!head.empty() || !data.empty()) {
        iovec pieces[2];
        int count = 0;
        // Pieces already sent completely are left out. The loop condition guarantees that at least
        // one remains, so count is 1 or 2. The const_cast is needed only because iovec has a
        // non-const pointer; sendmsg reads the data.
        for (const std::span<const std::byte> piece : {head, data})
            if (!piece.empty())
                pieces[count++] = iovec{const_cast<std::byte*>(piece.data()), piece.size()};
        msghdr message{};
        message.msg_iov = pieces;
        message.msg_iovlen = size_t(count);
        // MSG_NOSIGNAL turns a write to a closed connection into EPIPE, which is mapped to VNSDISC
        // below, instead of a SIGPIPE that would by default end the process.
        const ssize_t sent = ::sendmsg(link.socket.fd(), &message, MSG_NOSIGNAL);
        if (sent >= 0) {
            size_t left = size_t(sent);
            // The bytes taken are charged to the length first, then to the data. With 2 + 300
            // bytes, a send of 1 leaves 1 + 300, and a following send of 101 leaves 0 + 200.
            const size_t fromHead = std::min(left, head.size());
            head = head.subspan(fromHead);
            left -= fromHead;
            data = data.subspan(std::min(left, data.size()));
            continue;
        }
        const int err = errno;
        if (err == EINTR)
            continue;
        if (err == ENOBUFS && retries < BufferSpaceRetries) {
            ++retries;
            continue;
        }
        if (retries > 0)
            trace(link, "FNWRITE", "Retried send (ENOBUFS) %ld times", long(retries));
        return fail(link, err == EPIPE ? VNSDISC : VNSOTHER, err, "send");
    }
    if (retries > 0)
        trace(link, "FNWRITE", "Retried send (ENOBUFS) %ld times", long(retries));
    return 0;
}

// Closes a socket that is still open, as the end of a link does.
void closeSocket(Link& link)
{
    // Makes the call harmless after FNCLOSE or for a link that was never connected.
    if (!link.socket.valid())
        return;
    ::shutdown(link.socket.fd(), SHUT_RDWR);
    link.socket.close();
}

} // namespace

// The views refer to string literals, so they stay valid without the link. LinkNoMemory has no
// case here and gives the default text.
std::string_view linkStatusText(int32_t status)
{
    switch (status) {
    case 0:
        return "";
    case VNS2MUCH:
        return "VNS2MUCH - Message too long.";
    case VNSCLOSE:
        return "VNSCLOSE - Net close detected.";
    case VNSDISC:
        return "VNSDISC - Net connection lost.";
    case VNSDOWN:
        return "VNSDOWN - Net not available.";
    case VNSNOLNK:
        return "VNSNOLNK - Link not found.";
    case VNSNOSYS:
        return "VNSNOSYS - System doesn't exist.";
    case VNSSLIM:
        return "VNSSLIM - Session limit exceeded.";
    case VNSTMO:
        return "VNSTMO - Request timed out.";
    case VNSOTHER:
        return "VNSOTHER - Other net error.";
    case VNSERR:
        return "VNSERR - Non-network error.";
    default:
        return "UNKNOWN STATUS.";
    }
}

int32_t FNBEGIN(char type, std::string_view device, LinkErrorRoutine errorRoutine, LinkTraceRoutine traceRoutine,
                std::unique_ptr<Link>& linkOut)
{
    // A link the caller still holds is destroyed first, and the pointer stays empty unless the
    // type is 'T'.
    linkOut.reset();
    std::unique_ptr<Link> link(new (std::nothrow) Link);
    if (!link)
        return LinkNoMemory;
    link->traceRoutine = traceRoutine;
    link->errorRoutine = errorRoutine;
    // The cast to unsigned char is needed because toupper is undefined for negative values other
    // than EOF.
    link->type = char(std::toupper(static_cast<unsigned char>(type)));
    link->device = fieldText(device, 16);

    const char* unimplemented = nullptr;
    switch (link->type) {
    case 'T':
        link->maxRead = LinkMaxBlock;
        link->maxWrite = LinkMaxBlock;
        linkOut = std::move(link);
        return 0;
    case 'C':
        unimplemented = "fncbegin";
        break;
    case 'D':
        unimplemented = "fndbegin";
        break;
    case 'N':
        unimplemented = "fnnbegin";
        break;
    default:
        break;
    }
    if (unimplemented != nullptr)
        std::fprintf(stderr, "\a***Invalid call to network function %s\n", unimplemented);
    // This link is destroyed on return, so the caller learns of the failure only through the
    // result and the error routine.
    link->status = VNSERR;
    reportError(*link, "FNBEGIN network", std::string(1, link->type));
    return VNSERR;
}

void FNSET(Link& link, uint32_t flags)
{
    // Flags are only ever added, never cleared. The trace comes afterwards, so the call that
    // switches tracing on is itself traced.
    link.flags |= flags;
    trace(link, "FNSET", "flags=0x%lX lcbp->flags=0x%lX", static_cast<unsigned long>(flags),
          static_cast<unsigned long>(link.flags));
}

int32_t FNCONN(Link& link, std::string_view hostName, std::string_view linkName)
{
    link.linkName = fieldText(linkName, 8);
    link.hostName = fieldText(hostName, 64);
    // Clears what an earlier call left, so FNSTXT cannot mix an old failure with this attempt.
    link.status = 0;
    link.systemError = 0;
    link.failedCall.clear();
    trace(link, "FNCONN", "(enter) linkname=%s sysname=%s", link.linkName.c_str(), link.hostName.c_str());
    const int32_t status = connectTcpLink(link);
    link.status = status;
    trace(link, "FNCONN", "(exit) status=%ld", long(status));
    if (status != 0)
        reportError(link, "FNNCONN status", std::to_string(status) + " " + link.linkName + " " + link.hostName);
    return status;
}

int32_t FNREAD(Link& link, std::span<std::byte> buffer, int32_t& length)
{
    link.status = 0;
    length = 0;
    // A negative maxRead counts as 0 instead of turning into a huge unsigned size.
    const size_t capacity = std::min(buffer.size(), size_t(std::max(link.maxRead, 0)));
    std::array<std::byte, 2> header{};
    int32_t status = link.socket.valid() ? receiveExactly(link, header) : fail(link, VNSERR, EBADF, "recv");
    size_t blockLength = 0;
    if (status == 0) {
        // The high byte comes first: 0x01 0x2C gives 300. Two bytes allow up to 65535, more than
        // LinkMaxBlock, so the length received has to be limited before anything is stored.
        blockLength = (size_t(header[0]) << 8) | size_t(header[1]);
        const size_t stored = std::min(blockLength, capacity);
        status = receiveExactly(link, buffer.first(stored));
        if (status == 0)
            length = int32_t(stored);
        // The rest of an over-long block is read and dropped, so that the next block is read correctly.
        size_t left = blockLength - stored;
        std::array<std::byte, DiscardPiece> discard{};
        // For a block of 300 and a capacity of 120, 180 bytes are left and are dropped in pieces
        // of 100 and 80. A failed receive ends the loop and its status takes precedence over
        // VNS2MUCH.
        while (status == 0 && left > 0) {
            const size_t piece = std::min(left, DiscardPiece);
            status = receiveExactly(link, std::span(discard).first(piece));
            left -= piece;
        }
        // Here length still holds the stored count, 120 in that case, so the caller can use the
        // beginning of the block together with VNS2MUCH.
        if (status == 0 && blockLength > stored)
            status = link.status = VNS2MUCH;
    }
    trace(link, "FNREAD", "status=%ld, bufsz=%ld, len=%ld", long(status), long(buffer.size()), long(length));
    // A lost connection is returned to the caller without telling the error routine.
    if (status != 0 && status != VNSDISC)
        reportError(link, "FNREAD link",
                    "status/bufsz " + std::to_string(status) + "/" + std::to_string(buffer.size()));
    return status;
}

int32_t FNWRITE(Link& link, std::span<const std::byte> data)
{
    link.status = 0;
    int32_t status = 0;
    // Checked before any byte goes out, so an oversized block leaves the stream at a block
    // boundary and the link can still be used.
    if (data.size() > size_t(std::max(link.maxWrite, 0))) {
        status = link.status = VNS2MUCH;
    } else if (!link.socket.valid()) {
        status = fail(link, VNSERR, EBADF, "send");
    } else {
        // With maxWrite at LinkMaxBlock the size fits in the two bytes; 300 becomes 0x01 0x2C,
        // matching what FNREAD decodes.
        const std::array<std::byte, 2> length{std::byte(data.size() >> 8), std::byte(data.size() & 0xFF)};
        status = sendEverything(link, length, data);
    }
    trace(link, "FNWRITE", "status=%ld, len=%ld", long(status), long(data.size()));
    if (status != 0 && status != VNSDISC)
        reportError(link, "FNWRITE status/length", "linkname " + link.linkName);
    return status;
}

int32_t FNCLOSE(Link& link, CloseMode mode)
{
    trace(link, "FNCLOSE", "(enter) abortb=%ld", long(mode == CloseMode::Abort));
    link.status = 0;
    if (link.socket.valid()) {
        const int fd = link.socket.fd();
        if (mode == CloseMode::Abort) {
            // Lingering off with a zero time-out: the close discards unsent data.
            const linger off{1, 0};
            trace(link, "fntclose", "caller=%s option=%s on/off=%ld", "FNCLOSE", "SO_LINGER", 1L);
            trace(link, "fntclose", "  on/off=%ld timeout=%ld", 1L, 0L);
            if (!setOption(fd, SOL_SOCKET, SO_LINGER, &off, sizeof off))
                fail(link, VNSOTHER, errno, "setsockopt");
        }
        // The checks on link.status keep the first failure of the sequence, while the later steps
        // still run so that the descriptor is given up.
        if (::shutdown(fd, SHUT_RDWR) != 0 && link.status == 0)
            fail(link, VNSOTHER, errno, "shutdown");
        // Taking the descriptor out of the socket object lets the result of close be checked here
        // and leaves the link without a connection for later calls.
        const int released = link.socket.release();
        if (::close(released) != 0 && link.status == 0)
            fail(link, VNSOTHER, errno, "close");
    }
    trace(link, "FNCLOSE", "(exit) status=%ld", long(link.status));
    if (link.status != 0)
        reportError(link, "FNCLOSE status/abortb",
                    std::to_string(link.status) + "/" + std::to_string(mode == CloseMode::Abort));
    return link.status;
}

void FNEND(std::unique_ptr<Link>& link)
{
    if (!link)
        return;
    trace(*link, "FNEND", "(enter)");
    closeSocket(*link);
    // A small stand-alone Link carries the trace routine and flags past the reset, because the
    // exit text is traced after the real link is gone.
    const Link kept{.errorRoutine = nullptr, .traceRoutine = link->traceRoutine, .flags = link->flags};
    link.reset();
    trace(kept, "FNEND", "(exit)");
}

// Builds the text from stored fields alone, leaving out an empty device, link name or host name.
// The system error's own text follows on a second line when its number is not 0.
std::string FNSTXT(const Link& link, int& systemError)
{
    systemError = link.systemError;
    std::string text(linkStatusText(link.status));
    if (text == "UNKNOWN STATUS.")
        std::fprintf(stderr, "%s %d\n", text.c_str(), int(link.status));
    text += " Net:";
    text += link.type;
    text += " func:" + link.failedCall;
    text += " stat:" + std::to_string(link.systemError);
    if (!link.device.empty())
        text += " device:" + link.device;
    if (!link.linkName.empty())
        text += " linkname:" + link.linkName;
    if (!link.hostName.empty())
        text += " sysname:" + link.hostName;
    if (link.systemError != 0) {
        char buffer[256] = {};
        // This relies on the GNU form of strerror_r, which returns the text's address; that may be
        // a static string, so the result is used and not the buffer.
        const char* systemText = strerror_r(link.systemError, buffer, sizeof buffer);
        text += "\nstat=<";
        text += (systemText != nullptr && *systemText != '\0') ? systemText : "???";
        text += ">";
    }
    return text;
}

} // namespace qn

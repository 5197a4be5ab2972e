#include "transport/TTCPServerThread.h"

#include "transport/PartnerAddress.h"
#include "transport/Qvrnetmt.h"

#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

namespace transport {

namespace {

// The system's maximum: a burst of clients connecting at once would otherwise overflow the queue, and the kernel
// drops the connections it cannot hold.
constexpr int ListenBacklog = SOMAXCONN;
constexpr int AcceptWaitMs = 1000;
// After a failed accept (no descriptors left, say) the pending connection is still there; a short pause keeps the
// listener from spinning and flooding its caller with NS_CONNECT_FAILED.
constexpr std::chrono::milliseconds AcceptRetryPause{100};

} // namespace

TTCPServerThread::TTCPServerThread(const std::string& ourName, ListenerHooks& hooks) : m_hooks(hooks)
{
    auto socket = newTcpSocket();
    if (!socket) {
        fail(NR_NO_WINSOCK, "SERVER: Could not create socket", errno);
        return;
    }
    m_socket = std::move(*socket);
    setConnectionOptions(m_socket.fd(), Linger::Off);

    const auto port = parseOurName(ourName);
    if (!port) {
        fail(NR_BAD_PARAMETER, "SERVER: Missing or invalid OurName field");
        return;
    }
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_ANY);
    local.sin_port = htons(*port);
    if (::bind(m_socket.fd(), reinterpret_cast<const sockaddr*>(&local), sizeof local) < 0) {
        fail(NR_NO_WINSOCK, "SERVER: Bind failed", errno);
        return;
    }
    if (::listen(m_socket.fd(), ListenBacklog) < 0) {
        fail(NR_LISTEN_FAILED, "SERVER: Listen failed", errno);
        return;
    }
    m_boundPort = platform::localPort(m_socket).valueOr(*port);

    auto stop = StopSignal::create();
    if (!stop) {
        fail(NR_NO_WINSOCK, "SERVER: Could not create socket");
        return;
    }
    m_stop = std::move(*stop);
    m_thread = std::make_unique<SuspendedThread>([this] { run(); });
}

TTCPServerThread::~TTCPServerThread()
{
    requestStop();
    join();
    m_thread.reset();
}

void TTCPServerThread::fail(int16_t result, const char* text, int systemError)
{
    m_result = result;
    m_statusText = text;
    m_systemError = systemError;
}

void TTCPServerThread::start(std::shared_ptr<void> keepAlive)
{
    m_thread->start(std::move(keepAlive));
}

void TTCPServerThread::requestStop()
{
    if (!m_thread)
        return;
    m_stop->raise();
    m_thread->cancel();
}

void TTCPServerThread::join()
{
    if (m_thread)
        m_thread->join();
}

void TTCPServerThread::run()
{
    while (!m_stop->raised()) {
        const WaitResult wait = waitForSocket(m_socket.fd(), POLLIN, *m_stop, AcceptWaitMs);
        if (wait.outcome == WaitOutcome::TimedOut)
            continue;
        if (wait.outcome == WaitOutcome::Stopped)
            break;
        if (wait.outcome == WaitOutcome::Failed) {
            // The listener accepts nothing more; its socket is closed when the operation is ended.
            m_hooks.statusHook(NS_LISTEN_FAILED);
            return;
        }
        const int fd = ::accept4(m_socket.fd(), nullptr, nullptr, SOCK_CLOEXEC);
        if (fd >= 0) {
            m_hooks.acceptHook(platform::Socket(fd), NS_CONNECTED);
            continue;
        }
        if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)
            continue;
        m_hooks.statusHook(NS_CONNECT_FAILED);
        m_stop->event().wait(AcceptRetryPause);
    }
    m_socket.close();
    m_hooks.endedHook();
}

} // namespace transport

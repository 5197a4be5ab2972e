// The socket calls of the transport's threads, on top of platform/Socket.h: waits that a stop request cuts short,
// a connect and a name lookup that never hold up a stop, and sends and receives that never wait.
//
// Threading: a StopSignal may be raised from any thread; the other functions act on the caller's descriptors.
#pragma once

#include "platform/Event.h"
#include "platform/Result.h"
#include "platform/Socket.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace transport {

//! Asks a listener's or a connection's threads to stop, and wakes them wherever they wait: in poll (its descriptor
//! becomes readable) and in event waits (its event is set).
class StopSignal
{
public:
    //! Fails (errno) when no descriptor is left for it.
    static platform::Result<std::unique_ptr<StopSignal>> create();
    ~StopSignal();
    StopSignal(const StopSignal&) = delete;
    StopSignal& operator=(const StopSignal&) = delete;

    void raise();
    bool raised() const { return m_raised.load(std::memory_order_acquire); }
    int fd() const { return m_fd; }
    platform::Event& event() { return m_event; }

private:
    explicit StopSignal(int fd);

    const int m_fd; // an eventfd, written once by raise()
    std::atomic<bool> m_raised{false};
    platform::Event m_event{platform::ResetMode::Manual};
};

enum class WaitOutcome
{
    Ready,    //!< one of the events (or a hang-up or error) is reported on the socket
    TimedOut, //!< nothing within the time-out
    Stopped,  //!< the stop signal was raised
    Failed,   //!< the wait itself failed (errno in WaitResult::error)
};

struct WaitResult
{
    WaitOutcome outcome = WaitOutcome::TimedOut;
    short revents = 0;
    int error = 0;
};

//! Waits up to timeoutMs until fd reports one of events, or the stop signal is raised. EINTR is retried.
WaitResult waitForSocket(int fd, short events, const StopSignal& stop, int timeoutMs);

//! A TCP socket for IPv4, close-on-exec.
platform::Result<platform::Socket> newTcpSocket();
//! TCP_NODELAY on, address reuse on; with Linger::Off a close returns at once (the system default).
enum class Linger
{
    Keep,
    Off,
};
void setConnectionOptions(int fd, Linger linger);

//! Receives what is there without waiting: a count, 0 when the peer closed, error EAGAIN when nothing is there.
platform::Result<size_t> receiveNow(int fd, std::span<std::byte> bytes);
//! Sends what the socket takes now of first and then second, without waiting: the count sent (maybe 0).
platform::Result<size_t> sendNow(int fd, std::span<const std::byte> first, std::span<const std::byte> second);

//! Converts a dotted IPv4 address (network order); std::nullopt when it is not one.
std::optional<uint32_t> parseDottedAddress(const std::string& text);
//! Looks a host name up. The lookup runs on a helper thread of its own, so that a stop request does not wait for
//! it: then the result is ECANCELED and the helper finishes alone.
platform::Result<uint32_t> resolveHostName(const std::string& name, const StopSignal& stop);
//! Connects fd to address:port; a stop request ends the wait with ECANCELED.
platform::Result<void> connectSocket(int fd, uint32_t address, uint16_t port, const StopSignal& stop);

} // namespace transport

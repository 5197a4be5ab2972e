// Helpers for the transport tests: parameter records aimed at the calling thread, a notice collector with bounded
// waits, operations that end themselves, and a raw loopback peer for hand-made byte streams.
#pragma once

#include "transport/ListeningPort.h"
#include "transport/Qvrnetmt.h"

#include "platform/ThreadMessages.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <sys/socket.h>
#include <vector>

namespace transport::test {

using namespace std::chrono_literals;

inline constexpr uint16_t StatusMessage = 1427;
inline constexpr uint16_t ReceiveMessage = 1428;
inline constexpr std::chrono::milliseconds NoticeWait = 10s; // bounded: a missing notice fails, never hangs

TNetOpsParams listenerParams(const std::string& ourName = "0", uint32_t netType = nmMessage);
TNetOpsParams clientParams(const std::string& partner, uint32_t netType = nmMessage);
std::string loopbackPartner(uint16_t port);

//! One notification as posted by the library.
struct Notice
{
    uint32_t message = 0;
    int16_t netId = 0;
    intptr_t lParam = 0;
    uint32_t window = 0;

    bool isStatus(int16_t id, int16_t code) const;
    TNetRecvRecord* record() const { return reinterpret_cast<TNetRecvRecord*>(lParam); }
};

//! Takes the calling thread's messages. Messages that a wait passes over are kept for later waits, so tests can
//! look for notices in any order.
class Notices
{
public:
    Notices();

    //! The first notice (kept or new) that matches, removed; std::nullopt after the time-out.
    std::optional<Notice> waitFor(const std::function<bool(const Notice&)>& match,
                                  std::chrono::milliseconds timeout = NoticeWait);
    bool waitStatus(int16_t netId, int16_t code, std::chrono::milliseconds timeout = NoticeWait);
    //! The next record of that NetId (still owned by the library), or null after the time-out.
    TNetRecvRecord* waitRecord(int16_t netId, std::chrono::milliseconds timeout = NoticeWait);
    //! The NetId of the next NS_CONNECTED whose NetId is not one of exclude (an accepted connection).
    std::optional<int16_t> waitConnected(const std::vector<int16_t>& exclude = {},
                                         std::chrono::milliseconds timeout = NoticeWait);
    //! Collects whatever arrives during the period into the kept notices.
    void collect(std::chrono::milliseconds period);
    //! The kept status codes of a NetId, in arrival order.
    std::vector<int16_t> keptStatuses(int16_t netId) const;
    //! Kept records of a NetId (count).
    size_t keptRecords(int16_t netId) const;

    platform::ThreadId thread() const { return m_thread; }

private:
    std::optional<Notice> takeKept(const std::function<bool(const Notice&)>& match);

    platform::ThreadId m_thread;
    std::vector<Notice> m_kept;
};

//! Ends its operation when it goes out of scope.
class Operation
{
public:
    explicit Operation(TNetOpsParams params);
    ~Operation();
    Operation(const Operation&) = delete;
    Operation& operator=(const Operation&) = delete;

    int16_t id() const { return m_id; }
    uint16_t port() const;
    int16_t end();

private:
    int16_t m_id = 0;
    bool m_ended = false;
};

//! A plain socket on loopback for writing and reading hand-made bytes.
class RawPeer
{
public:
    //! Connects to 127.0.0.1:port.
    explicit RawPeer(uint16_t port);
    //! Takes an accepted socket.
    explicit RawPeer(int fd) : m_fd(fd) {}
    ~RawPeer();
    RawPeer(const RawPeer&) = delete;
    RawPeer& operator=(const RawPeer&) = delete;

    bool valid() const { return m_fd >= 0; }
    int fd() const { return m_fd; }
    void send(std::span<const std::byte> bytes);
    void send(const std::vector<uint8_t>& bytes);
    //! Exactly count bytes, or fewer if the peer closed or the time-out passed.
    std::vector<std::byte> receive(size_t count, std::chrono::milliseconds timeout = NoticeWait);
    //! True when the peer closed within the time-out.
    bool waitClosed(std::chrono::milliseconds timeout = NoticeWait);
    void close();

private:
    int m_fd = -1;
};

//! A plain listener on 127.0.0.1 port 0.
class RawListener
{
public:
    explicit RawListener(int backlog = SOMAXCONN);
    ~RawListener();
    uint16_t port() const { return m_port; }
    //! Waits for a connection; -1 after the time-out.
    int accept(std::chrono::milliseconds timeout = NoticeWait);

private:
    int m_fd = -1;
    uint16_t m_port = 0;
};

//! Bytes of a deterministic pattern, so that a receiver can check what arrived.
std::vector<std::byte> patternBytes(size_t length, uint32_t seed);
//! A whole frame as the library sends it.
std::vector<std::byte> frameBytes(std::span<const std::byte> body, uint32_t netType);
std::span<const std::byte> recordBytes(const TNetRecvRecord* record);

} // namespace transport::test

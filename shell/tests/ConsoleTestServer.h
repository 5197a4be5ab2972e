// A small console server for the shell's tests, on the real transport over 127.0.0.1: it answers every command
// record (message type 2) with one reply that keeps the request's header and carries "REPLY " and the command
// text, answers the storage-manager list request (message type 12) with its list of storage managers ("QNPROD"
// and "QNTEST" unless told otherwise), and on request sends the shutdown notice (message type 14) on every
// connection. It records what it got.
//
// Threading: the server runs in a thread of its own; every member function may be called from any thread.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace hgframe::test {

inline constexpr const char* ShutdownNotice = "The Helmgate Server is shutting down NOW.  Please exit Helmgate.";

class ConsoleTestServer
{
public:
    struct Request
    {
        uint8_t type = 0;
        uint16_t formId = 0;
        std::string text;
    };

    ConsoleTestServer();  //!< listens on a port the system picks
    ~ConsoleTestServer(); //!< ends every operation and the thread

    uint16_t port() const { return m_port; }
    std::string address() const { return "127.0.0.1," + std::to_string(m_port); }

    //! The storage managers of the list reply, in order (at most 16, names of up to 7 characters).
    void setStorageManagers(std::vector<std::string> names);
    //! Sends the shutdown notice on every connection that is up.
    void broadcastNotice();
    //! Waits (bounded) until that many client connections are up.
    bool waitConnections(size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(10));
    size_t connectionCount() const;
    std::vector<Request> requests() const;

private:
    void run();
    void received(int16_t netId, const char* data, int32_t length);
    void sendNotice();
    void sendQNList(int16_t netId, const char* request);

    std::thread m_thread;
    uint32_t m_threadId = 0;
    uint16_t m_port = 0;
    int16_t m_listener = 0;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_ready = false;
    std::vector<int16_t> m_clients;
    std::vector<Request> m_requests;
    std::vector<std::string> m_storageManagers{"QNPROD", "QNTEST"};
};

} // namespace hgframe::test

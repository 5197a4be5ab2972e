// The listener of one server operation: accepts connections on its port and hands each one to its operation
// (AcceptHook), which makes it a connection of its own. It waits at most a second at a time and wakes at once
// for a stop request.
//
// Threading: the listener is this object's thread; start(), requestStop() and join() come from its operation.
#pragma once

#include "transport/OperationHooks.h"
#include "transport/SocketOps.h"
#include "transport/SuspendedThread.h"

#include "platform/Socket.h"

#include <memory>
#include <string>

namespace transport {

class TTCPServerThread
{
public:
    //! Sets the listener up on the port OurName names; result() tells the outcome.
    //! Throws std::system_error when its thread cannot be made.
    TTCPServerThread(const std::string& ourName, ListenerHooks& hooks);
    ~TTCPServerThread();
    TTCPServerThread(const TTCPServerThread&) = delete;
    TTCPServerThread& operator=(const TTCPServerThread&) = delete;

    int16_t result() const { return m_result; }
    const std::string& statusText() const { return m_statusText; }
    //! The system's error number of a failed set-up (0 when the failure was none of the system's).
    int systemError() const { return m_systemError; }
    //! The port the socket is bound to (the chosen one when OurName named port 0).
    uint16_t boundPort() const { return m_boundPort; }

    void start(std::shared_ptr<void> keepAlive);
    void requestStop();
    //! Waits for the thread to end; detaches when called on it.
    void join();

private:
    void fail(int16_t result, const char* text, int systemError = 0);
    void run();

    ListenerHooks& m_hooks;
    int16_t m_result = 0;
    std::string m_statusText; // written only during set-up
    int m_systemError = 0;    // written only during set-up
    uint16_t m_boundPort = 0;
    platform::Socket m_socket;
    std::unique_ptr<StopSignal> m_stop;
    std::unique_ptr<SuspendedThread> m_thread; // last: the thread uses the members above
};

} // namespace transport

// How the threads of a network operation report to it. The operation (TNetTCP) turns each call into a posted
// notification; the threads never post themselves.
#pragma once

#include "platform/Socket.h"

#include <cstdint>
#include <memory>

namespace transport {

class ReceivedRecord;

class ConnectionHooks
{
public:
    //! The connection is up (status NS_CONNECTED).
    virtual void connectedHook(int16_t status) = 0;
    virtual void statusHook(int16_t status) = 0;
    //! A complete message or block; the operation lists it until FreeRecv.
    virtual void receivedHook(std::unique_ptr<ReceivedRecord> record) = 0;
    //! The connection has ended (after it was up, or without ever coming up).
    virtual void endedHook() = 0;
    //! A record for a message of length bytes (possibly one returned earlier); null when there is no memory.
    //! From any thread (a block arming).
    virtual std::unique_ptr<ReceivedRecord> allocateRecord(uint32_t length) = 0;
    //! The same for a frame, on the reader's thread.
    virtual std::unique_ptr<ReceivedRecord> allocateFrameRecord(uint32_t length) = 0;
    //! Nothing arrived for a while: buffers kept for reuse may go.
    virtual void idleHook() = 0;

protected:
    ~ConnectionHooks() = default;
};

class ListenerHooks
{
public:
    //! status NS_CONNECTED: socket is a new connection to set up; another status is only reported.
    virtual void acceptHook(platform::Socket socket, int16_t status) = 0;
    virtual void statusHook(int16_t status) = 0;
    virtual void endedHook() = 0;

protected:
    ~ListenerHooks() = default;
};

} // namespace transport

// The server's road into the message transport: the exports that the main server thread and the client sessions
// call, behind one interface, so that a session can be driven without a network (the dispatcher's fuzzer) and the
// server runs on the real transport everywhere else.
//
// Threading: as the transport's own exports: every member may be called from any thread.
#pragma once

#include "transport/ListeningPort.h"
#include "transport/Qvrnetmt.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace hgserver {

class NetApi
{
public:
    virtual ~NetApi() = default;

    virtual int16_t BeginNetworkOps(TNetOpsParams* params) = 0;
    virtual int16_t EndNetworkOps(int16_t netId) = 0;
    virtual int16_t SendNetworkMsg(int16_t netId, const void* data, int32_t length) = 0;
    virtual void FreeRecv(int16_t netId, TNetRecvRecord* record) = 0;
    virtual void SetDebugProc(NetDebugProc proc) = 0;
    //! The port a listener is bound to (the chosen one for port 0).
    virtual std::optional<uint16_t> listeningPort(int16_t netId) = 0;
    //! The peer and local IPv4 addresses of an accepted connection (host byte order); none when unknown.
    virtual std::optional<transport::ConnectionAddresses> connectionAddresses(int16_t) { return std::nullopt; }
    //! Between these two, the calling thread's sends are one run (the pieces of one reply): the transport hands them
    //! to the connection's writer, so that the caller goes on while they are written. Order and results are as for
    //! single sends.
    virtual void beginSendRun() {}
    virtual void endSendRun() {}
};

//! The transport library itself.
std::unique_ptr<NetApi> makeTransportNetApi();

} // namespace hgserver

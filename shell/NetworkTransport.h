// The message transport as the shell uses it: the four calls of QVRNETMT behind an interface, so that tests can
// put a scripted transport in its place. qvrnetmtTransport() is the library itself.
#pragma once

#include "transport/Qvrnetmt.h"

#include <cstdint>

namespace hgframe {

class NetworkTransport
{
public:
    virtual ~NetworkTransport() = default;
    virtual int16_t beginNetworkOps(TNetOpsParams& params) = 0;
    virtual int16_t endNetworkOps(int16_t netId) = 0;
    virtual int16_t sendNetworkMsg(int16_t netId, const void* data, int32_t length) = 0;
    virtual void freeRecv(int16_t netId, TNetRecvRecord* record) = 0;
};

NetworkTransport& qvrnetmtTransport();

} // namespace hgframe

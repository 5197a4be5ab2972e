/*
 * Forwards each transport call to the matching library function and returns its result unchanged.
 */
#include "shell/NetworkTransport.h"

namespace hgframe {

namespace {

class LibraryTransport final : public NetworkTransport
{
public:
    int16_t beginNetworkOps(TNetOpsParams& params) override { return ::BeginNetworkOps(&params); }
    int16_t endNetworkOps(int16_t netId) override { return ::EndNetworkOps(netId); }
    int16_t sendNetworkMsg(int16_t netId, const void* data, int32_t length) override
    {
        return ::SendNetworkMsg(netId, data, length);
    }
    void freeRecv(int16_t netId, TNetRecvRecord* record) override { ::FreeRecv(netId, record); }
};

} // namespace

NetworkTransport& qvrnetmtTransport()
{
    // Created on the first call and shared by all later callers; it holds no state of its own.
    static LibraryTransport transport;
    return transport;
}

} // namespace hgframe

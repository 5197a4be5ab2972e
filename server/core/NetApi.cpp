/*
 * Implements NetApi by handing each call on unchanged to the transport library's free functions.
 * The object has no state of its own, so several instances would drive the same transport.
 */
#include "server/core/NetApi.h"

#include "transport/ListeningPort.h"
#include "transport/SendRun.h"

namespace hgserver {

namespace {

class TransportNetApi final : public NetApi
{
public:
    // The leading :: is needed in these forwards: without it the name would find the member
    // itself, and the call would recurse without end.
    int16_t BeginNetworkOps(TNetOpsParams* params) override { return ::BeginNetworkOps(params); }
    int16_t EndNetworkOps(int16_t netId) override { return ::EndNetworkOps(netId); }
    int16_t SendNetworkMsg(int16_t netId, const void* data, int32_t length) override
    {
        return ::SendNetworkMsg(netId, data, length);
    }
    void FreeRecv(int16_t netId, TNetRecvRecord* record) override { ::FreeRecv(netId, record); }
    void SetDebugProc(NetDebugProc proc) override { ::SetDebugProc(proc); }
    std::optional<uint16_t> listeningPort(int16_t netId) override { return transport::listeningPort(netId); }
    std::optional<transport::ConnectionAddresses> connectionAddresses(int16_t netId) override
    {
        return transport::connectionAddresses(netId);
    }
    void beginSendRun() override { transport::beginSendRun(); }
    void endSendRun() override { transport::endSendRun(); }
};

} // namespace

std::unique_ptr<NetApi> makeTransportNetApi()
{
    return std::make_unique<TransportNetApi>();
}

} // namespace hgserver

// The exported C interface. Every export catches everything: no exception reaches a caller.

#include "transport/Qvrnetmt.h"

#include "transport/ListeningPort.h"
#include "transport/OperationRegistry.h"
#include "transport/TNetTCP.h"

#include <atomic>
#include <cerrno>
#include <string>

using transport::OperationRegistry;
using transport::TNetTCP;

namespace {

// Read and written without a lock: it may be changed while other threads call the exports.
std::atomic<NetDebugProc> s_debugProc{nullptr};

void debugText(const std::string& text)
{
    if (NetDebugProc proc = s_debugProc.load())
        proc(text.c_str());
}

// The operation's status text, written out only when a debug callback is there to take it.
void debugStatusText(const TNetTCP& operation)
{
    if (NetDebugProc proc = s_debugProc.load())
        proc(operation.statusText().c_str());
}

const std::string& buildBanner()
{
    static const std::string banner = std::string("Build: ") + __DATE__ + " - " + __TIME__ + " TCPIP";
    return banner;
}

// Library unload (and process exit): every listed operation is ended, from the last listed to the first. The list
// is taken out under its lock and the operations are destroyed outside it, since a listener that is accepting a
// connection needs the lock to list it. Operations listed meanwhile are taken in the next round.
__attribute__((destructor)) void endAllOperations()
{
    try {
        for (;;) {
            auto operations = OperationRegistry::instance().removeAll();
            if (operations.empty())
                return;
            for (auto it = operations.rbegin(); it != operations.rend(); ++it)
                (*it)->destroy();
        }
    } catch (...) {
    }
}

int16_t beginNetworkOps(TNetOpsParams* params)
{
    debugText(buildBanner());
    if (params == nullptr)
        return NR_BAD_PARAMETER;
    OperationRegistry& registry = OperationRegistry::instance();
    const std::optional<int16_t> netId = registry.reserveNetId();
    if (!netId) {
        debugText("Failed to create TCP Object");
        return NR_NO_MEMORY;
    }
    std::shared_ptr<TNetTCP> operation;
    try {
        operation = TNetTCP::create(*params, *netId);
    } catch (...) {
        registry.release(*netId);
        debugText("Failed to create TCP Object");
        return NR_NO_MEMORY;
    }
    if (operation->result() != 0) {
        // The failure's status text reaches nobody; the system's reason is left in errno for the caller.
        const int systemError = operation->systemError();
        const int16_t result = operation->result();
        registry.release(*netId);
        operation.reset();
        errno = systemError;
        return result;
    }
    registry.add(operation);
    debugText(operation->statusText());
    operation->start();
    return *netId;
}

} // namespace

extern "C" {

int16_t BeginNetworkOps(TNetOpsParams* params)
{
    try {
        return beginNetworkOps(params);
    } catch (...) {
        return NR_NO_MEMORY;
    }
}

int16_t EndNetworkOps(int16_t netId)
{
    try {
        std::shared_ptr<TNetTCP> operation = OperationRegistry::instance().remove(netId);
        if (!operation)
            return NR_UNKNOWN_NETID;
        operation->destroy();
        debugText("EndNetOps for NetId: " + std::to_string(netId));
        return NR_ENDED;
    } catch (...) {
        return NR_ENDED;
    }
}

int16_t SendNetworkMsg(int16_t netId, const void* data, int32_t length)
{
    try {
        std::shared_ptr<TNetTCP> operation = OperationRegistry::instance().find(netId);
        if (!operation)
            return NR_NOT_SENT;
        int16_t result = NR_NOT_SENT;
        if (data != nullptr || length < 1)
            result = operation->send({static_cast<const std::byte*>(data), size_t(length < 0 ? 0 : length)});
        else
            operation->setSendStatus({transport::SendText::NotQueued, 0});
        debugStatusText(*operation);
        return result;
    } catch (...) {
        return NR_NOT_SENT;
    }
}

int16_t ReceiveNetworkMsg(int16_t netId, int32_t length)
{
    try {
        std::shared_ptr<TNetTCP> operation = OperationRegistry::instance().find(netId);
        if (!operation)
            return NR_NOT_SENT;
        const int16_t result = operation->receiveBlock(length);
        debugStatusText(*operation);
        return result;
    } catch (...) {
        return NR_NO_MEMORY;
    }
}

void FreeRecv(int16_t netId, TNetRecvRecord* record)
{
    try {
        if (std::shared_ptr<TNetTCP> operation = OperationRegistry::instance().find(netId))
            operation->freeRecv(record);
    } catch (...) {
    }
}

void ProcessTCPMessage(uint32_t, uint32_t) {}

void SetDebugProc(NetDebugProc proc)
{
    s_debugProc.store(proc);
}

} // extern "C"

namespace transport {

std::optional<uint16_t> listeningPort(int16_t netId)
{
    try {
        if (std::shared_ptr<TNetTCP> operation = OperationRegistry::instance().find(netId))
            return operation->listeningPort();
    } catch (...) {
    }
    return std::nullopt;
}

std::optional<ConnectionAddresses> connectionAddresses(int16_t netId)
{
    try {
        if (std::shared_ptr<TNetTCP> operation = OperationRegistry::instance().find(netId))
            return operation->acceptedAddresses();
    } catch (...) {
    }
    return std::nullopt;
}

} // namespace transport

// What the main server thread, the shutdown thread, the client sessions and the storage-manager threads share:
// the worker lists with their locks, the fixed waits, the roads into the transport and the storage-manager client
// library, the configuration store, and the threads of the workers.
//
// Every worker holds shared ownership of the context, so a worker that outlives the end of the server (its join
// timed out) never touches freed state.
//
// Threading: the lists lock themselves; everything else is set before the first worker starts and only read
// afterwards.
#pragma once

#include "server/core/AdminAccess.h"
#include "server/core/ChatClientList.h"
#include "server/core/ClientThreadList.h"
#include "server/core/NetApi.h"
#include "server/core/QnApi.h"
#include "server/core/ServerIdentity.h"
#include "server/core/TQNThread.h"
#include "server/core/Timing.h"
#include "server/core/VerifiedCredentials.h"
#include "server/core/WorkerThreads.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace platform {
class Registry;
}

namespace hgserver {

struct ServerContext;

//! Creates the storage-manager thread of one definition; the thread lists and starts itself when its definition
//! is usable. The back-end links provide it; tests give their own.
using QNThreadStarter = std::function<void(const std::shared_ptr<ServerContext>& context, const std::string& name)>;

struct ServerContext
{
    ServerContext(Timing timing, platform::Registry& registry, std::shared_ptr<QnApi> qn, std::shared_ptr<NetApi> net)
        : timing(timing), registry(registry), qn(std::move(qn)), net(std::move(net))
    {
    }

    const Timing timing;
    platform::Registry& registry;
    const std::shared_ptr<QnApi> qn;
    const std::shared_ptr<NetApi> net;
    QNThreadStarter startQNThread;

    TClientThreadList ClientThreadList;
    TQNThreadList QNThreadList;
    std::atomic<uint16_t> PeakClients{0};
    TChatClientList ChatClientList;
    std::atomic<uint32_t> ChatSendFailures{0}; //!< chat records that the transport refused
    VerifiedCredentials verifiedCredentials;   //!< sign-ons the storage managers accepted (hashes only)
    WorkerThreads workers;

    ServerIdentity identity;                  //!< host name, start time, installation folder
    AdminAccess adminAccess;                  //!< who may send administration requests (read at start-up)
    std::atomic<uint32_t> StatsReplyCount{0}; //!< statistics replies sent since the start
};

} // namespace hgserver

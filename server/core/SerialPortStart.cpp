/*
 * Starts a port thread for each enabled port definition of a storage manager and signals listed
 * port threads to stop. StartSerialPorts gives TSPThread::create a fresh record for each accepted
 * name, together with the callbacks and settings from portOptions. Through those callbacks the
 * thread reaches client sessions and the worker pool of the context. StopSerialPorts only sets the
 * stop events and does not wait for the threads to finish.
 */
#include "server/core/SerialPortStart.h"

#include "server/core/ConfigValues.h"
#include "server/core/SerialPortList.h"
#include "server/core/ServerConfig.h"
#include "server/core/ServerContext.h"
#include "server/core/ServerSettings.h"
#include "server/core/TClientThread.h"
#include "server/core/TQNThread.h"
#include "server/links/serial/TSPThread.h"

#include <string>
#include <vector>

namespace hgserver {

namespace {

constexpr std::string_view DefaultDeviceFolder = "/dev";

//! Sends a record to the connected session of the NetId. A session that has ended but is still listed under the
//! same NetId as a newer connection gets nothing.
void sendToSession(const std::weak_ptr<ServerContext>& weakContext, uint16_t netId, std::span<std::byte> record)
{
    const auto context = weakContext.lock();
    if (!context)
        return;
    // The callback cannot end forEach early, so this flag makes it pass over the remaining
    // sessions once one has matched.
    bool sent = false;
    context->ClientThreadList.forEach([&](TClientThread& session) {
        if (sent || static_cast<uint16_t>(session.NetId) != netId || !session.hasFlags(CF_CONNECTED) ||
            session.terminated())
            return;
        sent = true;
        session.SendResponse(record, static_cast<int32_t>(record.size()));
    });
}

TSPThread::Options portOptions(const std::shared_ptr<ServerContext>& context)
{
    // The callbacks capture the context weakly, so a port thread that keeps them does not keep the
    // context alive. Once it is gone, records are dropped and startThread answers false.
    const std::weak_ptr<ServerContext> weakContext = context;
    TSPThread::Options options;
    options.sendToSession = [weakContext](uint16_t netId, std::span<std::byte> record) {
        sendToSession(weakContext, netId, record);
    };
    const std::string folder = ServerSettings().PortDeviceDir.get();
    options.deviceFolder = folder.empty() ? std::string(DefaultDeviceFolder) : folder;
    // A plain pointer that keeps nothing alive: the registry must outlast its use by the port
    // thread.
    options.registry = &context->registry;
    options.startThread = [weakContext](std::function<void()> body) {
        const auto owner = weakContext.lock();
        return owner && owner->workers.start(std::move(body));
    };
    return options;
}

//! True when the storage manager already has a port of that name that runs or is being set up.
bool portListed(const TQNThread& owner, const std::string& portName)
{
    bool listed = false;
    SPParmsList().forEach([&](const std::string& name, TSPParms& parms) {
        // Ended entries do not count, so a port can be started again while its old record is still
        // listed.
        if ((parms.Flags.load() & (SPF_CHAT | SPF_ENDED)) == 0 && parms.QNName == owner.Name &&
            equalsNoCase(name, portName))
            listed = true;
    });
    return listed;
}

} // namespace

void StartSerialPorts(const std::shared_ptr<ServerContext>& context, const std::shared_ptr<TQNThread>& owner)
{
    std::vector<std::string> names;
    ReadValueNames(names, "QNList\\" + owner->Name + "\\SerialPorts", context->registry);
    for (const std::string& name : names) {
        const std::string portName = trimText(name);
        if (portName.empty() || portName.starts_with('*') || portListed(*owner, portName))
            continue;
        TSPThread::create(std::make_shared<TSPParms>(), portName, owner->Name, owner, portOptions(context));
    }
}

void StopSerialPorts()
{
    SPParmsList().forEach([](const std::string&, TSPParms& parms) {
        // A record whose thread object is already gone is skipped.
        if (const auto thread = parms.Thread.lock())
            thread->StopEvent->set();
    });
}

} // namespace hgserver

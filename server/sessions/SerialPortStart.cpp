#include "server/sessions/SerialPortStart.h"

#include "server/core/ConfigValues.h"
#include "server/core/RegistryValues.h"
#include "server/core/SerialPortList.h"
#include "server/core/ServerConfig.h"
#include "server/core/ServerContext.h"
#include "server/core/ServerSettings.h"
#include "server/core/TQNThread.h"
#include "server/links/serial/TSPThread.h"
#include "server/sessions/TClientThread.h"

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
    bool sent = false;
    context->ClientThreadList.forEach([&](ClientSession& session) {
        if (sent || static_cast<uint16_t>(session.NetId) != netId || !session.hasFlags(CF_CONNECTED) ||
            session.terminated())
            return;
        sent = true;
        session.SendResponse(record, static_cast<int32_t>(record.size()));
    });
}

//! Pushes an operator-message record to the viewer sessions signed on to the port's storage manager; each gets
//! its own copy, into which it writes its own request tag.
void pushToViewers(const std::weak_ptr<ServerContext>& weakContext, const std::weak_ptr<TQNThread>& weakOwner,
                   std::span<const std::byte> record)
{
    const auto context = weakContext.lock();
    const auto owner = weakOwner.lock();
    if (!context || !owner)
        return;
    context->ClientThreadList.forEach([&](ClientSession& session) {
        if (session.attachedQN() != owner || !session.hasFlags(CF_PUSHES) || session.account() != ViewerAccount)
            return;
        std::vector<std::byte> copy(record.begin(), record.end());
        session.SendResponse(copy, static_cast<int32_t>(copy.size()));
    });
}

TSPThread::Options portOptions(const std::shared_ptr<ServerContext>& context, const std::shared_ptr<TQNThread>& owner)
{
    const std::weak_ptr<ServerContext> weakContext = context;
    const std::weak_ptr<TQNThread> weakOwner = owner;
    TSPThread::Options options;
    options.sendToSession = [weakContext](uint16_t netId, std::span<std::byte> record) {
        sendToSession(weakContext, netId, record);
    };
    options.pushToViewers = [weakContext, weakOwner](std::span<std::byte> record) {
        pushToViewers(weakContext, weakOwner, record);
    };
    // The release is learnt by the storage-manager thread after its sign-on, so it is asked for at every read.
    options.qnRelease = [weakOwner] {
        const auto thread = weakOwner.lock();
        return thread ? static_cast<int>(thread->Release.load()) : 0;
    };
    options.qnDnsName =
        trimText(context->registry.readString(serverKey("QNList\\" + owner->Name), "DNSName").valueOr(std::string()));
    const std::string folder = ServerSettings().PortDeviceDir.get();
    options.deviceFolder = folder.empty() ? std::string(DefaultDeviceFolder) : folder;
    options.registry = &context->registry;
    options.startThread = [weakContext](std::function<void()> body) {
        const auto server = weakContext.lock();
        return server && server->workers.start(std::move(body));
    };
    return options;
}

//! True when the storage manager already has a port of that name that runs or is being set up.
bool portListed(const TQNThread& owner, const std::string& portName)
{
    bool listed = false;
    SPParmsList().forEach([&](const std::string& name, TSPParms& parms) {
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
        StartSerialPort(context, owner, portName);
    }
}

void StartSerialPort(const std::shared_ptr<ServerContext>& context, const std::shared_ptr<TQNThread>& owner,
                     const std::string& portName)
{
    TSPThread::create(std::make_shared<TSPParms>(), portName, owner->Name, owner, portOptions(context, owner));
}

void StopSerialPorts()
{
    StopPortThreads();
}

} // namespace hgserver

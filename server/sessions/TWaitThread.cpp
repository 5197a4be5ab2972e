#include "server/sessions/TWaitThread.h"

#include "platform/Event.h"
#include "server/core/LabelJobQueue.h"
#include "server/core/ServerContext.h"
#include "server/core/ServerFlags.h"
#include "server/core/ServerLog.h"
#include "server/sessions/TClientThread.h"

#include <string>
#include <thread>

namespace hgserver {

namespace {

const std::string HyphenLine(65, '-');

} // namespace

bool TWaitThread::start(const std::shared_ptr<ServerContext>& context, std::shared_ptr<platform::Event> terminatedEvent)
{
    return context->workers.start([context, terminatedEvent] { Execute(*context, *terminatedEvent); });
}

void TWaitThread::Execute(ServerContext& context, platform::Event& terminatedEvent)
{
    auto& log = Logger();
    log.LogColorMsg(LogColor::Grey, HyphenLine);
    log.LogColorMsg(LogColor::Grey, "Helmgate Server beginning shutdown NOW.");
    log.LogColorMsg(LogColor::Grey, HyphenLine);
    ServerFlags.set(SF_STOPPING);
    // The clients have the shutdown notice: meanwhile the main thread still lets go of those that sign off by
    // themselves, so that only the ones still there at the end are forced off. The grace period ends early once
    // the last of them has gone: nobody is left to wait for.
    if (!context.ClientThreadList.empty())
        (void)context.ClientThreadList.waitUntilEmpty(context.timing.shutdownGrace);
    StopAllThreads(context);
    terminatedEvent.set();
}

void TWaitThread::StopAllThreads(ServerContext& context)
{
    LabelJobQueue().forEachJob([](LabelJob& job) { job.stop(); });
    context.QNThreadList.forEach([](TQNThread& thread) {
        if (thread.StopEvent)
            thread.StopEvent->set();
    });
    context.ClientThreadList.forEach([](ClientSession& session) {
        Logger().LogColorMsg(LogColor::Yellow, "CL" + std::to_string(session.NetId) + ": " + session.account() +
                                                   " was forced to logoff.");
        session.StopEvent->set();
    });
    // Sessions still ending must find no chat window to send to, whatever they were doing.
    context.ChatClientList.clear();
    std::this_thread::sleep_for(context.timing.shutdownSettle);
}

} // namespace hgserver

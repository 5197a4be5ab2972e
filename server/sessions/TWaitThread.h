// TWaitThread: the shutdown thread. Started by the main server thread when it was told to stop (after the clients
// got the shutdown notice), it gives connected clients their grace period, tells every worker to stop, logs each
// session it forces off and sets the main thread's terminated event. It does this off the main thread, so that the
// main thread keeps emptying its message queue meanwhile.
//
// Threading: runs on a worker thread of its own; it takes QNListLock, ClientListLock and ChatLock one after the
// other, never two at once.
#pragma once

#include <memory>

namespace platform {
class Event;
}

namespace hgserver {

struct ServerContext;

class TWaitThread
{
public:
    //! Starts the shutdown thread. False when no thread could be made.
    static bool start(const std::shared_ptr<ServerContext>& context, std::shared_ptr<platform::Event> terminatedEvent);

    //! Signals every worker to stop, logs the forced log-offs, empties the chat and gives the threads their settling
    //! time.
    static void StopAllThreads(ServerContext& context);

private:
    static void Execute(ServerContext& context, platform::Event& terminatedEvent);
};

} // namespace hgserver

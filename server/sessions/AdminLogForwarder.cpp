/*
 * Walks the client list for each log line and passes it to the matching sessions; once the server
 * context is gone, lock() gives null and the line is dropped.
 */
#include "server/sessions/AdminLogForwarder.h"

#include "server/core/ServerContext.h"
#include "server/sessions/TClientThread.h"

namespace hgserver {

void AdminLogForwarder::sendToAdminSessions(uint32_t colour, std::string_view text)
{
    const auto context = m_context.lock();
    if (!context)
        return;
    context->ClientThreadList.forEach([&](ClientSession& listed) {
        if (!listed.hasFlags(CF_ADMIN) || !listed.hasFlags(CF_CONNECTED))
            return;
        if (auto* session = dynamic_cast<TClientThread*>(&listed))
            session->HGAdminDebugMsg(colour, text);
    });
}

} // namespace hgserver

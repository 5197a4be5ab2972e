// The road of the server's log lines to the administration sessions: every session that asked for the
// configuration (CF_ADMIN) and is still connected gets each forwarded line as a type-36 record.
//
// Threading: the logger's thread calls sendToAdminSessions; it holds ClientListLock while it sends.
#pragma once

#include "server/core/TLogThread.h"

#include <memory>

namespace hgserver {

struct ServerContext;

class AdminLogForwarder final : public AdminLogSink
{
public:
    explicit AdminLogForwarder(std::weak_ptr<ServerContext> context) : m_context(std::move(context)) {}
    void sendToAdminSessions(uint32_t colour, std::string_view text) override;

private:
    const std::weak_ptr<ServerContext> m_context;
};

} // namespace hgserver

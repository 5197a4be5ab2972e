/*
 * Routes log calls to whichever logger is installed, or to a do-nothing one, so that callers never
 * have to test for null.
 */
#include "server/core/ServerLog.h"

#include <atomic>
#include <string>

namespace hgserver {

namespace {

class NullLog final : public ServerLog
{
public:
    void LogColorMsg(uint32_t, std::string_view) override {}
    void LogEvent(uint32_t, std::string_view) override {}
    void HexDisplay(const void*, int32_t) override {}
    // Overridden too, since the base version would build a text only to drop it.
    void LogAllocFailure(std::string_view) override {}
};

NullLog s_nullLog;
std::atomic<ServerLog*> s_logger{nullptr};

} // namespace

void ServerLog::LogAllocFailure(std::string_view where)
{
    std::string text = "Buffer memory allocation failed in ";
    text += where;
    text += ", further processing may be unpredictable.";
    LogColorMsg(LogColor::Red, text);
    LogEvent(EVENT_ERROR, text);
}

ServerLog& Logger()
{
    ServerLog* logger = s_logger.load();
    return logger ? *logger : s_nullLog;
}

ServerLog* installLogger(ServerLog* logger)
{
    // Only the pointer is swapped; the previous logger is not deleted here.
    return s_logger.exchange(logger);
}

} // namespace hgserver

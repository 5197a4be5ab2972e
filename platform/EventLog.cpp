#include "platform/EventLog.h"

#include <mutex>
#include <string>
#include <syslog.h>

namespace platform {

namespace {

struct EventLogState
{
    std::mutex lock;
    EventSink sink;    // empty: syslog
    std::string ident; // openlog keeps the pointer, so the text lives here while it is in use
};

EventLogState& state()
{
    static EventLogState s_state;
    return s_state;
}

int priorityOf(EventType type)
{
    switch (type) {
    case EventType::Error:
        return LOG_ERR;
    case EventType::Warning:
        return LOG_WARNING;
    case EventType::Information:
        break;
    }
    return LOG_INFO;
}

} // namespace

void reportEvent(std::string_view source, EventType type, uint32_t eventId, std::string_view text)
{
    EventLogState& log = state();
    std::unique_lock guard(log.lock);
    if (log.sink) {
        // Called without the lock, so that a sink may itself report or replace the sink.
        const EventSink sink = log.sink;
        guard.unlock();
        sink(source, type, eventId, text);
        return;
    }
    if (log.ident != source) {
        closelog();
        log.ident = source;
        openlog(log.ident.c_str(), LOG_PID, LOG_DAEMON);
    }
    // The text always goes through "%s": it may hold anything, a '%' included.
    syslog(priorityOf(type), "[0x%08X] %.*s", unsigned(eventId), int(text.size()), text.data());
}

void setEventSink(EventSink sink)
{
    EventLogState& log = state();
    std::lock_guard guard(log.lock);
    log.sink = std::move(sink);
}

} // namespace platform

// The system event log as syslog: the source name is the ident; the type picks the priority.
// Tests replace the sink to see what was reported.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace platform {

enum class EventType
{
    Error,
    Warning,
    Information,
};

void reportEvent(std::string_view source, EventType type, uint32_t eventId, std::string_view text);

using EventSink = std::function<void(std::string_view source, EventType type, uint32_t eventId, std::string_view text)>;
//! Replaces where events go (an empty function restores syslog). For tests.
void setEventSink(EventSink sink);

} // namespace platform

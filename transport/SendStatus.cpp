/*
 * Turns a stored send outcome into text on demand; only the Queued kind uses the length, so 120
 * gives "Queued: Sending 120 bytes".
 */
#include "transport/SendStatus.h"

namespace transport {

std::string sendStatusText(SendStatus status)
{
    switch (status.text) {
    case SendText::IllegalSize:
        return "Illegal message size";
    case SendText::OutOfMemory:
        return "Out of memory";
    case SendText::NotConnected:
        return "Client not connected ... message not sent";
    case SendText::Queued:
        return "Queued: Sending " + std::to_string(status.length) + " bytes";
    case SendText::QueueFailed:
        return "WriteQueue failed ... message not sent";
    case SendText::NotQueued:
        return "Message NOT queued for sending.";
    }
    // Reached only by a value outside the enumeration, which yields an empty text.
    return {};
}

} // namespace transport

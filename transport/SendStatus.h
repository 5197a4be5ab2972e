// The status text a send leaves, kept as a kind and a length and written out only when someone reads it (the debug
// callback), since a busy connection sends far more often than anyone looks.
#pragma once

#include <cstddef>
#include <string>

namespace transport {

enum class SendText
{
    IllegalSize,  //!< "Illegal message size"
    OutOfMemory,  //!< "Out of memory"
    NotConnected, //!< "Client not connected ... message not sent"
    Queued,       //!< "Queued: Sending <n> bytes"
    QueueFailed,  //!< "WriteQueue failed ... message not sent"
    NotQueued,    //!< "Message NOT queued for sending."
};

struct SendStatus
{
    SendText text = SendText::Queued;
    size_t length = 0;
};

std::string sendStatusText(SendStatus status);

} // namespace transport

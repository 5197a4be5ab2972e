// The network services: each task has at most one link at a time (its network state), opened, read, written,
// completed and closed through these routines, which turn link statuses into task statuses and texts in the
// task's error-text ring. A read or write is posted (the link call itself completes before it returns) and then
// completed with IGNCHK, one of each direction at a time. Once the link is lost (link status 30, 40 or 30000)
// every later read, write and completion of the same state returns NetLinkLost at once.
//
// Results: 0, NetFailed (the reason is in the ring), NetNoOffer (open: nobody accepted; the caller may retry),
// NetZeroLength (a completion moved no bytes), NetLinkLost.
//
// Threading: all routines act on the network state of the task running in this thread.
#pragma once

#include "qn/LinkLayer.h"
#include "qn/Status.h"
#include "qn/TaskEvent.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

namespace qn {

enum class IoMode
{
    Synchronous,  //!< a failed link call is reported by the read or write itself
    Asynchronous, //!< the direction's event is posted with the link status; IGNCHK reports it
};

enum class IoDirection
{
    Write = 0,
    Read = 1,
};

//! What IGNOP1 opens. The parameters, lengths and transfer mode are only traced.
struct NetworkOpenRequest
{
    char networkType = 'T';
    std::string_view hostName;
    std::string_view linkName;
    std::string_view parameters;
    int32_t readLength = 0;
    int32_t writeLength = 0;
    char transferMode = 't'; //!< 't' command link, 'b' data link
};

class NetworkState
{
public:
    ~NetworkState();

    struct Direction
    {
        bool posted = false;
        int32_t status = 0; // of its last link call
        int32_t length = 0; // bytes read; bytes to write
        const std::byte* buffer = nullptr;
    };

    TaskEvent readEvent;
    TaskEvent writeEvent;
    std::unique_ptr<Link> link;
    Direction read;
    Direction write;
    Status failure = 0; // 0, or NetLinkLost once the link was lost
};

//! Opens the running task's link: a new network state in the thread's network slot (its place, read event and
//! write event are given where asked), the link created, set to trace its calls and connected.
Status IGNOP1(const NetworkOpenRequest& request, NetworkState** placeOut = nullptr, TaskEvent** readEventOut = nullptr,
              TaskEvent** writeEventOut = nullptr);
//! Reads one block into the buffer (the caller completes it with IGNCHK).
Status IGNREA(IoMode mode, std::span<std::byte> buffer);
//! Writes one block (the caller completes it with IGNCHK).
Status IGNWRI(IoMode mode, std::span<const std::byte> data);
//! Completes the posted read or write; length receives the bytes moved.
Status IGNCHK(IoDirection direction, int32_t& length);
//! Closes the connection (the link stays in the state until IGNREL).
Status IGNCLO(CloseMode mode);
//! Frees the thread's network state with its link and events, and empties the place when one is given.
void IGNREL(NetworkState** place = nullptr);

} // namespace qn

// The data-link side of a VRAM (random access) open: both directions at once. The client's frames carry data
// records (writes: appended, or put under a key when a key record goes before them), changes and command records
// (reads by next, number, key and next key, delete, checkpoint); the service answers each command record and each
// change with frames of its own: the record read, if any, then an answering command record (id 9) with the status.
//
// A change is not marked as such in the stream: the client flushes its frame before and after the changed record.
// The service takes a frame that holds one whole data record and was flushed (its length field gives the whole
// frame, yet more than the client's minimum free space is left, and it is not the last in file) as a change.
//
// Threading: runs on the transfer's thread; it works on its own copy of the file once it changes it.
#pragma once

#include "sim/qnsim/DataTransfer.h"
#include "sim/qnsim/Frames.h"

#include <optional>

namespace qnsim {

class DataLink;

struct VramPlan
{
    FileSnapshot file;
    bool writable = true;               //!< opened in a mode other than READ
    uint32_t startRecord = 0;           //!< the open's record number: a first read-next gives this record
    FrameLayout layout;                 //!< of both directions
    FrameFaults faults;                 //!< in the frames sent
    std::optional<uint32_t> closeAfter; //!< close the link after this many frames sent
    size_t clientMinimumFree = 0;       //!< the free space below which the client sends its frame on
};

//! Statuses of the answering command records (the storage manager's, 16 bits).
namespace vramstatus {
inline constexpr uint16_t EndOfFile = 0x3612;
inline constexpr uint16_t RecordNotFound = 0x4000 | 1007;
inline constexpr uint16_t NotOpenForWriting = 0x4000 | 1008;
inline constexpr uint16_t NotSupported = 0x4000 | 1009;
inline constexpr uint16_t NoCurrentRecord = 0x4000 | 1010;
inline constexpr uint16_t NotKeyed = 0x4000 | 1011;
} // namespace vramstatus

//! Calls dataEnded once both ends of data have passed, before it waits for the client to close.
TransferResult serveVram(DataLink& link, const VramPlan& plan, const std::function<void()>& dataEnded);

} // namespace qnsim

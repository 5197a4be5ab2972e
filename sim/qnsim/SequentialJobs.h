// The data-link side of the sequential transfers. A GET sends the file's records in frames (the last one marked
// last in file), then the end-of-data block, and waits for the client to close. A PUT reads the client's frames,
// checking each against what a client is bound to send (numbers in order from 1, record numbers and positions, the
// length field, only data records, a last-in-file frame before the end-of-data block), and keeps the records.
//
// Threading: each job runs on its transfer's thread and touches only its plan, its link and its result.
#pragma once

#include "sim/qnsim/DataTransfer.h"
#include "sim/qnsim/Frames.h"

#include <optional>

namespace qnsim {

class DataLink;

struct SendPlan
{
    FileSnapshot file;
    FrameLayout layout;
    FrameFaults faults;
    std::optional<uint32_t> closeAfter; //!< close the link after this many frames, without the end-of-data block
};

struct ReceivePlan
{
    FrameLayout layout;
    std::optional<uint32_t> closeAfter; //!< close the link after this many frames
};

//! How long a client may take to close its end after the end of data.
inline constexpr std::chrono::seconds ClosePatience{30};

//! Each job calls dataEnded once its data have gone through, before it waits for the client to close.
TransferResult sendFile(DataLink& link, const SendPlan& plan, const std::function<void()>& dataEnded);
TransferResult receiveFile(DataLink& link, const ReceivePlan& plan, const std::function<void()>& dataEnded);

} // namespace qnsim

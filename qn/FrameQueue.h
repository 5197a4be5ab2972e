// The frame buffers of a data task and the queues they travel on (FRAD descriptors): free output frames, frames
// ready to send, free input frames and received frames. A descriptor is on one queue at a time; it names that
// queue, so a descriptor taken from the wrong queue shows as a software error. Adding to an empty queue posts the
// queue's waiter note, if one was left by a reader that found the queue empty.
//
// Threading: owned by one data task.
#pragma once

#include "qn/TaskEvent.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace qn {

//! Queue identities.
enum class QueueId : uint8_t
{
    None = 0,
    FreeOutput = 1,
    Send = 2,
    FreeInput = 3,
    Received = 4,
};

//! A frame descriptor.
struct FRAD
{
    enum State : uint8_t
    {
        Free = 1,
        EndOfData = 2, //!< the input ended (or the output is complete): no frame data
        Abort = 3,     //!< the transfer was aborted
    };

    FRAD* next = nullptr;
    std::span<std::byte> buffer; //!< the frame buffer, of the frame size
    int32_t length = 0;          //!< bytes in use
    State state = Free;
    QueueId queue = QueueId::None;
};

class FrameQueue
{
public:
    explicit FrameQueue(QueueId id) : m_id(id) {}

    QueueId id() const { return m_id; }
    bool empty() const { return m_first == nullptr; }
    //! Appends a descriptor; posts the waiter note when the queue was empty and a reader is waiting.
    void add(FRAD& frame);
    //! The first descriptor, or null (then a waiter note for the event is left when one is given). A descriptor
    //! that names another queue is a software error: it is not given out, and mismatch reports it.
    FRAD* remove(TaskEvent* waiter = nullptr, int32_t parameter = 0);
    //! Set when remove() found a descriptor of another queue.
    const FRAD* mismatch() const { return m_mismatch; }

private:
    QueueId m_id;
    FRAD* m_first = nullptr;
    FRAD* m_last = nullptr;
    TaskEvent* m_waiter = nullptr;
    int32_t m_waiterParameter = 0;
    const FRAD* m_mismatch = nullptr;
};

//! The frames of one transfer: buffers allocated once and reused through the queues.
class FramePool
{
public:
    //! count frames of frameSize bytes, all on their free queues (output ones first); false when there is no
    //! memory (what was made stays).
    bool build(int32_t outputFrames, int32_t inputFrames, int32_t frameSize);
    size_t size() const { return m_frames.size(); }
    void release();

    FrameQueue freeOutput{QueueId::FreeOutput};
    FrameQueue send{QueueId::Send};
    FrameQueue freeInput{QueueId::FreeInput};
    FrameQueue received{QueueId::Received};

private:
    std::vector<std::unique_ptr<FRAD>> m_frames;
    std::vector<std::unique_ptr<std::byte[]>> m_buffers;
};

} // namespace qn

/*
 * Keeps frame descriptors in singly linked first-in, first-out lists and supplies them from a pool
 * that owns descriptors and buffers. The queues hold plain pointers, so a frame moves between them
 * without copying its data. A reader that finds a queue empty can leave one event, which the next
 * add posts.
 */
#include "qn/FrameQueue.h"

#include <new>

namespace qn {

void FrameQueue::add(FRAD& frame)
{
    frame.next = nullptr;
    frame.queue = m_id;
    const bool wasEmpty = m_first == nullptr;
    if (wasEmpty)
        m_first = &frame;
    else
        m_last->next = &frame;
    m_last = &frame;
    // The frame is linked before the post, and the note is cleared after it, so one note gives one
    // post.
    if (wasEmpty && m_waiter != nullptr) {
        m_waiter->post(m_waiterParameter);
        m_waiter = nullptr;
    }
}

FRAD* FrameQueue::remove(TaskEvent* waiter, int32_t parameter)
{
    FRAD* frame = m_first;
    if (frame == nullptr) {
        m_waiter = waiter;
        m_waiterParameter = parameter;
        return nullptr;
    }
    // A mismatched frame stays at the head and only its address is recorded.
    if (frame->queue != m_id) {
        m_mismatch = frame;
        return nullptr;
    }
    m_first = frame->next;
    if (m_first == nullptr)
        m_last = nullptr;
    frame->next = nullptr;
    frame->queue = QueueId::None;
    return frame;
}

bool FramePool::build(int32_t outputFrames, int32_t inputFrames, int32_t frameSize)
{
    const auto make = [&](FrameQueue& queue) {
        try {
            m_buffers.push_back(std::make_unique<std::byte[]>(size_t(frameSize)));
            m_frames.push_back(std::make_unique<FRAD>());
        } catch (const std::bad_alloc&) {
            return false;
        }
        FRAD& frame = *m_frames.back();
        // Growing the vectors moves only the owning pointers, so this span and the queued frame
        // address stay valid.
        frame.buffer = std::span(m_buffers.back().get(), size_t(frameSize));
        queue.add(frame);
        return true;
    };
    for (int32_t i = 0; i < outputFrames; ++i)
        if (!make(freeOutput))
            return false;
    for (int32_t i = 0; i < inputFrames; ++i)
        if (!make(freeInput))
            return false;
    return true;
}

void FramePool::release()
{
    // The queues are emptied before the frames they point to are destroyed; this also drops waiter
    // notes.
    freeOutput = FrameQueue(QueueId::FreeOutput);
    send = FrameQueue(QueueId::Send);
    freeInput = FrameQueue(QueueId::FreeInput);
    received = FrameQueue(QueueId::Received);
    m_frames.clear();
    m_buffers.clear();
}

} // namespace qn

// The writer of one connection: sends the items of the connection's send queue in order, each one completely
// before the next, with blocking sends, so that the callers of SendNetworkMsg never wait on the network. Items that
// wait together go out in one gathered send. It waits for work while the queue is empty and runs until its
// connection ends; a failed send drops the item at the head and posts nothing (the connection's reader notices the
// broken connection).
//
// Threading: the queue, the spare buffer and the stop request are guarded by the connection's QueueLock; the writer
// takes only that lock and sends outside it. Items stay in the queue while they are sent and only the writer
// removes them, so a sender that finds the queue empty knows that nothing is being written.
#pragma once

#include "transport/BufferReuse.h"
#include "transport/TSendItem.h"

#include <condition_variable>
#include <mutex>
#include <thread>

namespace transport {

class TTCPClientWriteThread
{
public:
    //! Starts the writer; throws std::system_error when no thread can be made.
    TTCPClientWriteThread(int fd, SendQueue& queue, KeptBuffers<SpareSendBuffer>& kept, std::mutex& queueLock);
    ~TTCPClientWriteThread();
    TTCPClientWriteThread(const TTCPClientWriteThread&) = delete;
    TTCPClientWriteThread& operator=(const TTCPClientWriteThread&) = delete;

    //! New items are in the queue. Call with QueueLock held.
    void wake();
    //! Ends the writer after its current send. Call with QueueLock held; a send blocked on the network returns
    //! once the connection shuts its socket down.
    void requestStop();
    //! Waits for the writer to end. Call without QueueLock.
    void join();

private:
    void run();
    //! Takes count sent bytes off the head of the queue. Call with QueueLock held.
    void consume(size_t count);
    void release(std::unique_ptr<TSendItem> item);

    const int m_fd;
    SendQueue& m_queue;
    KeptBuffers<SpareSendBuffer>& m_kept;
    std::mutex& m_queueLock;
    std::condition_variable m_changed;
    bool m_stopFlag = false; // guarded by m_queueLock
    std::thread m_thread;    // last: the thread uses the members above
};

} // namespace transport

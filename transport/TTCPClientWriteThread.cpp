/*
 * One loop gathers the unsent parts of the queued items under the lock, sends them unlocked, then
 * relocks and settles the byte count from the head of the queue. Finished items hand their buffers
 * to the kept ones, while a partly sent item stays at the head for the next round. A stop request
 * ends the loop even with items still queued.
 */
#include "transport/TTCPClientWriteThread.h"

#include <cerrno>
#include <sys/socket.h>
#include <sys/uio.h>
#include <vector>

namespace transport {

namespace {

// At most this much goes into one gathered send.
constexpr size_t MaxGatheredItems = 64;
constexpr size_t MaxGatheredBytes = 1024 * 1024;

} // namespace

TTCPClientWriteThread::TTCPClientWriteThread(int fd, SendQueue& queue, KeptBuffers<SpareSendBuffer>& kept,
                                             std::mutex& queueLock)
    : m_fd(fd), m_queue(queue), m_kept(kept), m_queueLock(queueLock)
{
    m_thread = std::thread([this] { run(); });
}

TTCPClientWriteThread::~TTCPClientWriteThread()
{
    {
        // The lock must be gone before join(): the writer needs it to wake or to come back from a
        // send.
        std::lock_guard guard(m_queueLock);
        requestStop();
    }
    join();
}

void TTCPClientWriteThread::wake()
{
    m_changed.notify_one();
}

void TTCPClientWriteThread::requestStop()
{
    m_stopFlag = true;
    m_changed.notify_one();
}

void TTCPClientWriteThread::join()
{
    if (m_thread.joinable())
        m_thread.join();
}

void TTCPClientWriteThread::run()
{
    std::vector<iovec> parts;
    parts.reserve(MaxGatheredItems);
    std::unique_lock guard(m_queueLock);
    for (;;) {
        m_changed.wait(guard, [this] { return m_stopFlag || !m_queue.empty(); });
        if (m_stopFlag)
            return;
        parts.clear();
        size_t gathered = 0;
        // The byte limit is checked before an item is added, so an item above 1 MiB still goes out
        // whole in the list.
        for (const auto& item : m_queue) {
            if (parts.size() == MaxGatheredItems || gathered >= MaxGatheredBytes)
                break;
            const std::span<const std::byte> unsent = item->unsent();
            parts.push_back({const_cast<std::byte*>(unsent.data()), unsent.size()});
            gathered += unsent.size();
        }
        // Senders may append during the send: parts points at the items' buffers, which a growing
        // queue does not move.
        guard.unlock();
        msghdr message{};
        message.msg_iov = parts.data();
        message.msg_iovlen = parts.size();
        ssize_t sent;
        do {
            sent = ::sendmsg(m_fd, &message, MSG_NOSIGNAL);
        } while (sent < 0 && errno == EINTR);
        guard.lock();
        if (sent < 0) {
            // The peer is gone or the socket was shut down: the item in hand is dropped.
            release(std::move(m_queue.front()));
            m_queue.pop_front();
            continue;
        }
        consume(size_t(sent));
    }
}

// With items of 100 and 50 bytes, a count of 120 releases the first and leaves the second at the
// head with Sent at 20.
void TTCPClientWriteThread::consume(size_t count)
{
    while (count > 0) {
        TSendItem& item = *m_queue.front();
        const size_t taken = std::min(count, item.Total - item.Sent);
        item.Sent += taken;
        count -= taken;
        if (item.Sent < item.Total)
            return;
        release(std::move(m_queue.front()));
        m_queue.pop_front();
    }
}

void TTCPClientWriteThread::release(std::unique_ptr<TSendItem> item)
{
    m_kept.keep(SpareSendBuffer{std::move(item->Data), item->Capacity});
}

} // namespace transport

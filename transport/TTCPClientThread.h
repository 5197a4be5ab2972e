// The thread of one connection, client or accepted: it connects (client only), reads and reassembles what arrives
// by the connection's mode, owns the send queue and its writer, and ends the connection. It reports only through
// its operation's hooks.
//
// Modes: nmMessage reads frames (FrameReader), small ones many to a read through a read-ahead buffer; nmBlock reads
// exactly the armed lengths and leaves unarmed data in the socket, looking for an arming every 500 ms; nmRaw only
// sends, and its reader watches for nothing but the peer's hang-up, so that unread data never wakes it.
//
// Threading: the reader is this object's thread. Senders enter send() and armBlock() from any thread. SendLock is
// held for a whole send and for the ending; QueueLock (inside it) guards the queue, Writable and the writer. The
// ending shuts the socket down before it waits for the writer, and closes it only after.
#pragma once

#include "transport/BufferReuse.h"
#include "transport/FrameReader.h"
#include "transport/OperationHooks.h"
#include "transport/PartnerAddress.h"
#include "transport/SendStatus.h"
#include "transport/SocketOps.h"
#include "transport/SuspendedThread.h"
#include "transport/TSendItem.h"
#include "transport/TTCPClientWriteThread.h"

#include "platform/Event.h"
#include "platform/Socket.h"

#include <mutex>
#include <optional>
#include <string>

namespace transport {

class TTCPClientThread
{
public:
    //! A client connection to the partner text; result() tells whether the set-up succeeded.
    //! Throws std::system_error when its thread cannot be made.
    TTCPClientThread(const std::string& partner, uint32_t netType, ConnectionHooks& hooks);
    //! A connection on a socket a listener accepted.
    TTCPClientThread(platform::Socket accepted, uint32_t netType, ConnectionHooks& hooks);
    ~TTCPClientThread();
    TTCPClientThread(const TTCPClientThread&) = delete;
    TTCPClientThread& operator=(const TTCPClientThread&) = delete;

    //! 0, or the result code of the failed set-up.
    int16_t result() const { return m_result; }
    std::string statusText() const;

    //! Lets the thread run; keepAlive is held until it ends.
    void start(std::shared_ptr<void> keepAlive);
    //! Asks the thread to stop (a connect or lookup in progress gives up at once).
    void requestStop();
    //! Waits for the thread to end (detaches when called on it) and releases what a never started thread holds.
    void join();

    struct SendOutcome
    {
        int16_t result = 0;
        SendStatus status;
    };
    //! Queues one message (framed in nmMessage mode).
    SendOutcome send(std::span<const std::byte> message);
    //! nmBlock: arms the reception of exactly length bytes. NR_NO_MEMORY after posting NS_NO_MEMORY.
    int16_t armBlock(int32_t length);

private:
    TTCPClientThread(uint32_t netType, ConnectionHooks& hooks);
    bool prepare(const char* failureText);
    void createThread();

    void run();
    bool connectToPartner();
    void readByMode(short revents);
    void readFrames();
    void readBlock();
    //! Nothing arrived for a while: the buffers kept for reuse go.
    void dropKeptBuffers();
    //! The ending: nothing more is queued, the writer is stopped, the queue freed and the socket closed.
    void finish();

    //! Hands buffered bytes to the frame reader; false when the connection must end.
    bool takeFrameEvent(FrameEvent event);
    void setStatusText(std::string text);
    //! A buffer for a send item of needed bytes: a kept one if it fits. Call with QueueLock held.
    std::unique_ptr<std::byte[]> sendBuffer(size_t needed, size_t& capacity);

    const uint32_t m_netType;
    ConnectionHooks& m_hooks;
    int16_t m_result = 0;
    std::optional<PartnerAddress> m_partner; // client only
    bool m_accepted = false;
    bool m_stopFlag = false; // reader only: the peer closed, a read failed or the connect failed

    mutable std::mutex m_textLock;
    std::string m_statusText; // guarded by m_textLock

    platform::Socket m_socket;
    std::unique_ptr<StopSignal> m_stop;

    std::mutex m_sendLock;
    bool m_finished = false; // guarded by m_sendLock
    std::mutex m_queueLock;
    bool m_writable = false;                         // guarded by m_queueLock
    SendQueue m_sendQueue;                           // guarded by m_queueLock
    KeptBuffers<SpareSendBuffer> m_keptSend;         // guarded by m_queueLock
    std::unique_ptr<TTCPClientWriteThread> m_writer; // guarded by m_queueLock

    std::optional<FrameReader> m_frames; // nmMessage; reader only
    // nmMessage: bytes read ahead of what the frame reader asked for, so that small frames need no read each.
    std::unique_ptr<std::byte[]> m_readAhead;
    size_t m_aheadStart = 0;
    size_t m_aheadEnd = 0;

    std::mutex m_blockLock;
    std::unique_ptr<ReceivedRecord> m_blockRecord; // nmBlock: the armed block; guarded by m_blockLock
    std::unique_ptr<platform::Event> m_blockEvent; // set by an arming

    std::atomic<bool> m_neverStarted{false};
    std::unique_ptr<SuspendedThread> m_thread; // last: the thread uses the members above
};

} // namespace transport

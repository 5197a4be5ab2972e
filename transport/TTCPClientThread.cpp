#include "transport/TTCPClientThread.h"

#include "transport/BufferReuse.h"
#include "transport/Qvrnetmt.h"
#include "transport/SendRun.h"
#include "transport/TransportSettings.h"

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>

namespace transport {

namespace {

// The reader's waits are bounded so that it looks at its stop request now and then even if a wake-up were lost.
constexpr int ReadWaitMs = 1000;
// How often a block-mode reader with unread data and nothing armed looks for an arming.
constexpr std::chrono::milliseconds BlockArmingWait{500};
// Small frames are read this much at a time; a body at least this long is read straight into its record.
constexpr size_t ReadAheadSize = 16 * 1024;

} // namespace

TTCPClientThread::TTCPClientThread(uint32_t netType, ConnectionHooks& hooks) : m_netType(netType), m_hooks(hooks) {}

TTCPClientThread::TTCPClientThread(const std::string& partner, uint32_t netType, ConnectionHooks& hooks)
    : TTCPClientThread(netType, hooks)
{
    auto socket = newTcpSocket();
    if (!socket) {
        m_result = NR_NO_WINSOCK;
        setStatusText("CLIENT: Could not create socket");
        return;
    }
    m_socket = std::move(*socket);
    setConnectionOptions(m_socket.fd(), Linger::Keep);

    PartnerParse parsed = parsePartner(partner);
    if (!parsed.address) {
        m_result = NR_BAD_PARAMETER;
        setStatusText(parsed.error == PartnerError::Missing ? "CLIENT: Missing Partner field"
                                                            : "CLIENT: Invalid PartnerName field");
        return;
    }
    m_partner = std::move(parsed.address);
    if (prepare("CLIENT: Could not create socket"))
        createThread();
}

TTCPClientThread::TTCPClientThread(platform::Socket accepted, uint32_t netType, ConnectionHooks& hooks)
    : TTCPClientThread(netType, hooks)
{
    m_socket = std::move(accepted);
    m_accepted = true;
    m_writable = true;
    setConnectionOptions(m_socket.fd(), Linger::Keep);
    if (prepare("CLIENT: Could not create socket"))
        createThread();
}

// What must exist before the thread runs, so that a send or an arming that comes first finds it.
bool TTCPClientThread::prepare(const char* failureText)
{
    auto stop = StopSignal::create();
    if (!stop) {
        m_result = NR_NO_WINSOCK;
        setStatusText(failureText);
        return false;
    }
    m_stop = std::move(*stop);
    if (modeOf(m_netType) == nmMessage) {
        m_frames.emplace(lengthOrderOf(m_netType), maxFrameLength(),
                         [this](uint32_t length) { return m_hooks.allocateFrameRecord(length); });
        m_readAhead = std::make_unique_for_overwrite<std::byte[]>(ReadAheadSize);
    }
    return true;
}

void TTCPClientThread::createThread()
{
    m_thread = std::make_unique<SuspendedThread>([this] { run(); });
    if (modeOf(m_netType) == nmBlock)
        m_blockEvent = std::make_unique<platform::Event>(platform::ResetMode::Manual, false,
                                                         "QVRNETBlockEvent-" + std::to_string(m_thread->threadId()));
}

TTCPClientThread::~TTCPClientThread()
{
    if (m_thread) {
        requestStop();
        join();
        m_thread.reset();
    }
    finish();
}

std::string TTCPClientThread::statusText() const
{
    std::lock_guard guard(m_textLock);
    return m_statusText;
}

void TTCPClientThread::setStatusText(std::string text)
{
    std::lock_guard guard(m_textLock);
    m_statusText = std::move(text);
}

void TTCPClientThread::start(std::shared_ptr<void> keepAlive)
{
    m_thread->start(std::move(keepAlive));
}

void TTCPClientThread::requestStop()
{
    if (!m_thread)
        return;
    m_stop->raise();
    if (m_thread->cancel())
        m_neverStarted = true;
}

void TTCPClientThread::join()
{
    if (!m_thread)
        return;
    m_thread->join();
    if (m_neverStarted)
        finish();
}

void TTCPClientThread::run()
{
    if (!m_accepted) {
        if (connectToPartner()) {
            {
                std::lock_guard guard(m_queueLock);
                m_writable = true;
            }
            m_hooks.connectedHook(NS_CONNECTED);
        } else {
            m_stopFlag = true;
        }
    }
    // A raw connection reads nothing: it waits only for the peer's hang-up, so that unread data never wakes it.
    const short events = modeOf(m_netType) == nmRaw ? short(POLLRDHUP) : short(POLLIN);
    while (!m_stop->raised() && !m_stopFlag) {
        const WaitResult wait = waitForSocket(m_socket.fd(), events, *m_stop, ReadWaitMs);
        if (wait.outcome == WaitOutcome::Stopped)
            break;
        if (wait.outcome == WaitOutcome::Failed) {
            // The connection is finished: nothing more can be sent on it, and no NS_CLOSED follows.
            m_hooks.statusHook(NS_SOCKET_ERROR);
            finish();
            return;
        }
        if (wait.outcome == WaitOutcome::Ready)
            readByMode(wait.revents);
        else
            dropKeptBuffers();
    }
    finish();
    m_hooks.endedHook();
}

bool TTCPClientThread::connectToPartner()
{
    platform::Result<uint32_t> address = platform::Error{EINVAL, "no address"};
    if (m_partner->isDottedAddress) {
        // Three dots make an address, which is converted and never looked up.
        if (auto dotted = parseDottedAddress(m_partner->host))
            address = *dotted;
    } else {
        address = resolveHostName(m_partner->host, *m_stop);
    }
    if (!address)
        return false;
    return connectSocket(m_socket.fd(), *address, m_partner->port, *m_stop).ok();
}

void TTCPClientThread::readByMode(short revents)
{
    switch (modeOf(m_netType)) {
    case nmMessage:
        readFrames();
        break;
    case nmBlock:
        readBlock();
        break;
    default:
        // nmRaw wakes only for a hang-up or an error.
        if ((revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0)
            m_stopFlag = true;
        break;
    }
}

void TTCPClientThread::readFrames()
{
    // Reads until the socket has nothing more. Small frames come through the read-ahead buffer, many to a read;
    // a long body goes straight into its record. A read that got less than it asked for has taken all there was:
    // the reader goes back to its wait instead of asking again only to hear that nothing is left (one system call
    // fewer for every record of a conversation); what arrives meanwhile ends that wait at once.
    bool drained = false;
    while (!m_stop->raised()) {
        if (m_aheadStart == m_aheadEnd) {
            if (drained)
                return;
            const std::span<std::byte> wanted = m_frames->readBuffer();
            const bool direct = wanted.size() >= ReadAheadSize;
            const std::span<std::byte> buffer = direct ? wanted : std::span(m_readAhead.get(), ReadAheadSize);
            auto received = receiveNow(m_socket.fd(), buffer);
            if (!received && received.error().code == EAGAIN)
                return;
            if (!received || *received == 0) {
                m_stopFlag = true;
                return;
            }
            drained = *received < buffer.size();
            if (direct) {
                if (!takeFrameEvent(m_frames->commit(*received)))
                    return;
                continue;
            }
            m_aheadStart = 0;
            m_aheadEnd = *received;
        }
        const std::span<std::byte> wanted = m_frames->readBuffer();
        const size_t count = std::min(wanted.size(), m_aheadEnd - m_aheadStart);
        std::memcpy(wanted.data(), m_readAhead.get() + m_aheadStart, count);
        m_aheadStart += count;
        if (!takeFrameEvent(m_frames->commit(count)))
            return;
    }
}

bool TTCPClientThread::takeFrameEvent(FrameEvent event)
{
    switch (event) {
    case FrameEvent::Delivered:
        m_hooks.receivedHook(m_frames->takeRecord());
        return true;
    case FrameEvent::BadHeader:
        m_hooks.statusHook(NS_BAD_HEADER);
        return true;
    case FrameEvent::NoMemory:
        m_hooks.statusHook(NS_NO_MEMORY);
        return true;
    case FrameEvent::TooLong:
        m_hooks.statusHook(NS_NO_MEMORY);
        m_stopFlag = true;
        return false;
    case FrameEvent::EmptyFrame:
        // A length of 0 reads as a closed peer.
        m_stopFlag = true;
        return false;
    case FrameEvent::Incomplete:
    case FrameEvent::Discarded:
        return true;
    }
    return true;
}

void TTCPClientThread::readBlock()
{
    std::unique_lock guard(m_blockLock);
    if (!m_blockRecord) {
        guard.unlock();
        platform::Event* events[] = {m_blockEvent.get(), &m_stop->event()};
        if (platform::waitAny(events, BlockArmingWait) != 0)
            return;
        guard.lock();
        if (!m_blockRecord)
            return;
    }
    m_blockEvent->reset();
    while (!m_blockRecord->complete()) {
        auto received = receiveNow(m_socket.fd(), m_blockRecord->unfilled());
        if (!received && received.error().code == EAGAIN)
            return;
        if (!received || *received == 0) {
            m_stopFlag = true;
            return;
        }
        m_blockRecord->filled(*received);
    }
    if (m_blockRecord->expected() == 0) {
        // An armed length of 0 reads as a closed peer.
        m_stopFlag = true;
        return;
    }
    std::unique_ptr<ReceivedRecord> block = std::move(m_blockRecord);
    guard.unlock();
    m_hooks.receivedHook(std::move(block));
}

void TTCPClientThread::dropKeptBuffers()
{
    m_hooks.idleHook();
    std::vector<SpareSendBuffer> dropped; // freed after the lock is released
    std::lock_guard guard(m_queueLock);
    dropped = m_keptSend.release();
}

int16_t TTCPClientThread::armBlock(int32_t length)
{
    std::unique_ptr<ReceivedRecord> record = length >= 0 ? m_hooks.allocateRecord(uint32_t(length)) : nullptr;
    if (!record) {
        m_hooks.statusHook(NS_NO_MEMORY);
        return NR_NO_MEMORY;
    }
    std::lock_guard guard(m_blockLock);
    m_blockRecord = std::move(record);
    m_blockEvent->set();
    return 0;
}

TTCPClientThread::SendOutcome TTCPClientThread::send(std::span<const std::byte> message)
{
    std::lock_guard sendGuard(m_sendLock);
    const size_t length = message.size();
    if (length == 0)
        return {NR_NOT_SENT, {SendText::IllegalSize, length}};
    const bool framed = modeOf(m_netType) == nmMessage;
    const LengthOrder order = lengthOrderOf(m_netType);
    if (framed && order == LengthOrder::Mixed && !mixedOrderCarries(uint32_t(length))) {
        // Every receiver would drop this frame: refuse it rather than report it as sent.
        return {NR_NOT_SENT, {SendText::IllegalSize, length}};
    }
    const FrameHeader frameHeader = encodeFrameHeader(uint32_t(length), order);
    const std::span<const std::byte> header =
        framed ? std::span<const std::byte>(frameHeader) : std::span<const std::byte>();
    const size_t total = header.size() + length;

    std::lock_guard queueGuard(m_queueLock);
    if (!m_writable)
        return {NR_NOT_SENT, {SendText::NotConnected, length}};
    // With the queue empty nothing is being written, so the message goes to the socket at once as far as the
    // socket takes it without waiting; only what is left is copied for the writer. Within a run of sends the
    // writer takes every message, so that the caller does not wait for each write.
    size_t sent = 0;
    if (m_sendQueue.empty() && !inSendRun()) {
        auto direct = sendNow(m_socket.fd(), header, message);
        // A failed send is not reported here, as with the writer: the reader notices the broken connection.
        sent = direct ? *direct : total;
        if (sent == total)
            return {0, {SendText::Queued, length}};
    }
    // Some of the frame may be out already; if the rest cannot be queued the peer would lose its place in the
    // stream, so the connection is ended instead.
    auto abandon = [&](SendText text, int16_t result) -> SendOutcome {
        if (sent > 0)
            ::shutdown(m_socket.fd(), SHUT_RDWR);
        return {result, {text, length}};
    };
    std::unique_ptr<TSendItem> item;
    try {
        item = std::make_unique<TSendItem>();
        item->Total = total - sent;
        // A large remainder gets room for the whole frame, so that its buffer can serve a later one when kept.
        item->Data = sendBuffer(LargeBuffers.worthKeeping(item->Total) ? total : item->Total, item->Capacity);
    } catch (const std::bad_alloc&) {
        return abandon(SendText::OutOfMemory, NR_NO_MEMORY);
    }
    std::byte* target = item->Data.get();
    if (sent < header.size()) {
        std::memcpy(target, header.data() + sent, header.size() - sent);
        target += header.size() - sent;
    }
    const size_t bodySent = sent > header.size() ? sent - header.size() : 0;
    std::memcpy(target, message.data() + bodySent, length - bodySent);
    try {
        if (!m_writer)
            m_writer = std::make_unique<TTCPClientWriteThread>(m_socket.fd(), m_sendQueue, m_keptSend, m_queueLock);
        m_sendQueue.push_back(std::move(item));
    } catch (...) {
        return abandon(SendText::QueueFailed, NR_QUEUE_FAILED);
    }
    m_writer->wake();
    return {0, {SendText::Queued, length}};
}

std::unique_ptr<std::byte[]> TTCPClientThread::sendBuffer(size_t needed, size_t& capacity)
{
    if (SpareSendBuffer kept = m_keptSend.take(needed); kept.data) {
        capacity = kept.capacity;
        return std::move(kept.data);
    }
    capacity = roomFor(needed);
    return std::make_unique_for_overwrite<std::byte[]>(capacity);
}

void TTCPClientThread::finish()
{
    std::lock_guard sendGuard(m_sendLock);
    if (m_finished)
        return;
    m_finished = true;
    std::unique_ptr<TTCPClientWriteThread> writer;
    {
        std::lock_guard queueGuard(m_queueLock);
        m_writable = false;
        if (m_writer)
            m_writer->requestStop();
        writer = std::move(m_writer);
    }
    if (m_socket.valid()) {
        // Unblocks a writer that waits on the network; the descriptor stays open until the writer is gone.
        ::shutdown(m_socket.fd(), SHUT_RDWR);
    }
    if (writer)
        writer->join();
    std::lock_guard queueGuard(m_queueLock);
    m_sendQueue.clear();
    m_keptSend.release();
    if (m_socket.valid() && ::close(m_socket.release()) != 0)
        setStatusText("CLIENT: Socket failed to close");
}

} // namespace transport

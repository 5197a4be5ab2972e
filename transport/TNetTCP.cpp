/*
 * Runs one network operation, either a listener or a single connection, and reports to its owner
 * by posted messages. create() checks the parameters and builds the thread, start() lets it run,
 * and the hooks then post status changes and received records. A received record stays in
 * m_recvList under its address until freeRecv() or destroy() removes it, and freed records can
 * serve later messages. For an accepted connection the listener makes a further operation with the
 * same target. m_recvLock guards the record list and the kept records, m_textLock the status
 * texts.
 */
#include "transport/TNetTCP.h"

#include "transport/BufferReuse.h"
#include "transport/FrameFormat.h"
#include "transport/OperationRegistry.h"
#include "transport/PartnerAddress.h"
#include "transport/Qvrnetmt.h"

#include "platform/ThreadMessages.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace transport {

namespace {

// Entries kept for records to come; a caller rarely holds more records than this at a time.
constexpr size_t MaxSpareEntries = 64;

} // namespace

TNetTCP::TNetTCP(int16_t netId, uint32_t netType, Target target) : m_netId(netId), m_netType(netType), m_target(target)
{
}

TNetTCP::~TNetTCP()
{
    // The threads go first: nothing they might still touch is gone before them.
    m_clientThread.reset();
    m_serverThread.reset();
}

// Returns an operation even when the parameters are refused or the thread reports a failed set-up.
// The failure is then in m_result and the status text, and no thread member is set, so start() has
// nothing to run.
std::shared_ptr<TNetTCP> TNetTCP::create(TNetOpsParams& params, int16_t netId)
{
    // The thread-message flag is read here because it is cleared from nRole below, where the role
    // is compared for equality.
    const Target target{params.hWnd, (params.nRole & ROLE_THREAD_MSG) != 0, params.StatusMsg, params.ReceiveMsg};
    auto operation = std::shared_ptr<TNetTCP>(new TNetTCP(netId, params.nNetType, target));
    if (params.StatusMsg == 0) {
        operation->fail("StatusMsg value is 0");
        return operation;
    }
    if (params.ReceiveMsg == 0) {
        operation->fail("ReceiveMsg value is 0");
        return operation;
    }
    if (params.hWnd == 0) {
        operation->fail("HWND is 0");
        return operation;
    }
    // The caller's record is rewritten: a caller that reuses it must set the flag again.
    if ((params.nRole & ROLE_THREAD_MSG) != 0)
        params.nRole &= ~ROLE_THREAD_MSG;
    if (modeOf(params.nNetType) > nmBlock) {
        operation->fail("nNetType not valid");
        return operation;
    }
    if (params.nRole == ROLE_CLIENT) {
        auto thread = std::make_unique<TTCPClientThread>(fieldText(params.Partner), params.nNetType, *operation);
        if (thread->result() != 0) {
            operation->m_result = thread->result();
            operation->setStatusText(thread->statusText());
            return operation;
        }
        operation->m_clientThread = std::move(thread);
        operation->setStatusText("Client created successfully");
    } else if (params.nRole == ROLE_SERVER) {
        auto thread = std::make_unique<TTCPServerThread>(fieldText(params.OurName), *operation);
        if (thread->result() != 0) {
            operation->m_result = thread->result();
            operation->m_systemError = thread->systemError();
            operation->setStatusText(thread->statusText());
            return operation;
        }
        operation->m_serverThread = std::move(thread);
        operation->setStatusText("Server created successfully");
    } else {
        operation->fail("Not CLIENT or SERVER");
    }
    return operation;
}

void TNetTCP::fail(const char* text)
{
    m_result = NR_BAD_PARAMETER;
    setStatusText(text);
}

// The latest setter wins: setStatusText() drops a stored send status, while setSendStatus() leaves
// the older text in place but hides it. The text of a send is built only here, on the reader's
// demand.
std::string TNetTCP::statusText() const
{
    std::lock_guard guard(m_textLock);
    return m_sendStatus ? sendStatusText(*m_sendStatus) : m_statusText;
}

void TNetTCP::setStatusText(std::string text)
{
    std::lock_guard guard(m_textLock);
    m_statusText = std::move(text);
    m_sendStatus.reset();
}

void TNetTCP::setSendStatus(SendStatus status)
{
    std::lock_guard guard(m_textLock);
    m_sendStatus = status;
}

std::optional<uint16_t> TNetTCP::listeningPort() const
{
    if (!m_serverThread)
        return std::nullopt;
    return m_serverThread->boundPort();
}

void TNetTCP::start()
{
    if (m_serverThread) {
        // Posted before the thread is let run, so that it precedes the notices of connections
        // accepted by it.
        postStatus(NS_LISTENING);
        m_serverThread->start(shared_from_this());
    } else if (m_clientThread) {
        m_clientThread->start(shared_from_this());
    }
}

// m_endedHookSet is cleared before the stop request, since the ending thread would otherwise post
// NS_CLOSED for an end the caller asked for. Records still listed are freed here, so addresses the
// caller holds from earlier notices become invalid.
void TNetTCP::destroy()
{
    if (m_serverThread) {
        m_endedHookSet = false;
        m_serverThread->requestStop();
        m_serverThread->join();
    }
    if (m_clientThread) {
        // A connection that is not up keeps its hooks, so that a connect in progress still reports its outcome.
        if (m_connected)
            m_endedHookSet = false;
        m_clientThread->requestStop();
        m_clientThread->join();
    }
    std::lock_guard guard(m_recvLock);
    m_recvList.clear();
    m_keptRecords.release();
    m_spareEntries.clear();
}

// Without a live connection the status text stays as it was; otherwise the outcome of the send
// replaces it.
int16_t TNetTCP::send(std::span<const std::byte> message)
{
    if (!m_clientThread || !m_connected)
        return NR_NOT_SENT;
    const TTCPClientThread::SendOutcome outcome = m_clientThread->send(message);
    setSendStatus(outcome.status);
    return outcome.result;
}

int16_t TNetTCP::receiveBlock(int32_t length)
{
    if (modeOf(m_netType) != nmBlock || !m_clientThread) {
        setStatusText("Not block mode or not client");
        return NR_NOT_BLOCK_MODE;
    }
    return m_clientThread->armBlock(length);
}

// The address is only looked up, not dereferenced, until it is found in the list; one that is not
// listed, such as null, is ignored.
void TNetTCP::freeRecv(TNetRecvRecord* record)
{
    std::unique_ptr<ReceivedRecord> freed;
    {
        std::lock_guard guard(m_recvLock);
        const auto it = m_recvList.find(record);
        if (it == m_recvList.end())
            return;
        // The map node is kept so that receivedHook() can list a later record without allocating.
        // The record is moved out first, so a spare entry owns nothing.
        RecvList::node_type entry = m_recvList.extract(it);
        freed = std::move(entry.mapped());
        if (m_spareEntries.size() < MaxSpareEntries)
            m_spareEntries.push_back(std::move(entry));
        // Judged by capacity rather than message length, because a reused record may hold a
        // message much shorter than its room.
        if (LargeBuffers.worthKeeping(freed->capacity())) {
            m_keptRecords.keep(std::move(freed));
            return;
        }
    }
    // A small frame record goes back to the reader that made it; anything else is freed here, outside the lock.
    if (modeOf(m_netType) == nmMessage && freed->capacity() <= SmallBuffers.largest)
        m_returnedFrames.give(std::move(freed));
}

// A kept record is taken under the lock because freeRecv() adds to the same store. A new one gets
// room for exactly length bytes; null means there is no memory.
std::unique_ptr<ReceivedRecord> TNetTCP::allocateRecord(uint32_t length)
{
    if (LargeBuffers.worthKeeping(length)) {
        std::lock_guard guard(m_recvLock);
        if (std::unique_ptr<ReceivedRecord> kept = m_keptRecords.take(length)) {
            kept->reuse(length);
            return kept;
        }
    }
    return ReceivedRecord::create(length);
}

// Must run on the reader's thread, as m_returnedFrames.take() requires. A new small record gets
// the room roomFor() gives for its length, and a returned one is chosen by whether its capacity
// fits.
std::unique_ptr<ReceivedRecord> TNetTCP::allocateFrameRecord(uint32_t length)
{
    if (length > SmallBuffers.largest)
        return allocateRecord(length);
    if (std::unique_ptr<ReceivedRecord> returned = m_returnedFrames.take(length))
        return returned;
    return ReceivedRecord::create(length, uint32_t(roomFor(length)));
}

// Gives up the memory held for later messages; records delivered and still listed are not touched.
// Must run on the reader's thread, or after it has ended, because of m_returnedFrames.clear().
void TNetTCP::idleHook()
{
    m_returnedFrames.clear();
    std::vector<std::unique_ptr<ReceivedRecord>> dropped; // freed after the lock is released
    std::lock_guard guard(m_recvLock);
    dropped = m_keptRecords.release();
    m_spareEntries.clear();
}

bool TNetTCP::post(uint16_t message, intptr_t lParam) const
{
    // Going through uint16_t keeps a negative NetId from being sign-extended: -1 arrives as 65535,
    // not as a value with all bits set.
    const auto wParam = uintptr_t(uint16_t(m_netId));
    try {
        if (m_target.threadMessages)
            return platform::postThreadMessage(m_target.handle, message, wParam, lParam);
        return platform::postMessage(m_target.handle, message, wParam, lParam);
    } catch (...) {
        // A window's delivery function that throws is a failed post, which is ignored.
        return false;
    }
}

void TNetTCP::postStatus(int16_t status) const
{
    post(m_target.statusMsg, intptr_t(status));
}

// The flag is set before the notice goes out, so a caller that sends as soon as it sees the notice
// is not refused by send().
void TNetTCP::connectedHook(int16_t status)
{
    m_connected = true;
    postStatus(status);
}

void TNetTCP::statusHook(int16_t status)
{
    postStatus(status);
}

// The record is listed before its address is posted, because the receiver may free it at once. The
// lock is released before the post, since a delivery function that calls freeRecv() on this thread
// would otherwise block on it.
void TNetTCP::receivedHook(std::unique_ptr<ReceivedRecord> record)
{
    TNetRecvRecord* address = record->record();
    {
        std::lock_guard guard(m_recvLock);
        if (m_spareEntries.empty()) {
            m_recvList.emplace(address, std::move(record));
        } else {
            RecvList::node_type entry = std::move(m_spareEntries.back());
            m_spareEntries.pop_back();
            // A key can be changed only while its node is outside the map; until now it still
            // names the record the node last held.
            entry.key() = address;
            entry.mapped() = std::move(record);
            m_recvList.insert(std::move(entry));
        }
    }
    // A failed post leaves the record listed until the operation is ended.
    post(m_target.receiveMsg, reinterpret_cast<intptr_t>(address));
}

void TNetTCP::endedHook()
{
    if (!m_endedHookSet || m_serverThread)
        return;
    // The exchange reads the old state and also makes later sends fail with NR_NOT_SENT. An
    // operation that was never connected reports a failed connect instead of a close.
    if (m_connected.exchange(false))
        postStatus(NS_CLOSED);
    else
        postStatus(NS_CONNECT_FAILED);
}

void TNetTCP::acceptHook(platform::Socket socket, int16_t status)
{
    if (status != NS_CONNECTED) {
        postStatus(status);
        return;
    }
    createAccepted(std::move(socket));
}

namespace {

std::optional<ConnectionAddresses> ipv4Addresses(int fd)
{
    sockaddr_in peer{};
    sockaddr_in local{};
    socklen_t peerLength = sizeof peer;
    socklen_t localLength = sizeof local;
    if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerLength) != 0 || peer.sin_family != AF_INET ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &localLength) != 0 || local.sin_family != AF_INET)
        return std::nullopt;
    return ConnectionAddresses{ntohl(peer.sin_addr.s_addr), ntohl(local.sin_addr.s_addr)};
}

} // namespace

// Runs on the listener's thread. The new operation is listed before its NS_CONNECTED is posted and its reader
// starts only after that, so the notice precedes every record of the connection.
void TNetTCP::createAccepted(platform::Socket socket)
{
    OperationRegistry& registry = OperationRegistry::instance();
    const std::optional<int16_t> netId = registry.reserveNetId();
    if (!netId)
        return; // every NetId is in use: the socket is closed
    auto operation = std::shared_ptr<TNetTCP>(new TNetTCP(*netId, m_netType, m_target));
    operation->m_connected = true;
    // Read before the socket is moved into the thread object, after which this function no longer
    // holds the descriptor.
    operation->m_acceptedAddresses = ipv4Addresses(socket.fd());
    std::unique_ptr<TTCPClientThread> thread;
    try {
        thread = std::make_unique<TTCPClientThread>(std::move(socket), m_netType, *operation);
    } catch (...) {
        // No thread could be made: reported like any other failed set-up.
    }
    if (!thread || thread->result() != 0) {
        operation->setStatusText(thread ? thread->statusText() : "CLIENT: Could not create thread");
        operation->m_connected = false;
        // Posted under the new NetId before that is released, so the number cannot already belong
        // to another operation when the notice goes out.
        operation->postStatus(NS_NO_WINSOCK);
        registry.release(*netId);
        return;
    }
    operation->m_clientThread = std::move(thread);
    operation->setStatusText("Client created successfully");
    registry.add(operation);
    operation->postStatus(NS_CONNECTED);
    // With no server thread set, this takes the client branch of start() and posts no
    // NS_LISTENING.
    operation->start();
}

} // namespace transport

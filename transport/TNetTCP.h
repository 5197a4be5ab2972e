// One network operation: a client connection, a listener, or a connection a listener accepted. It turns what its
// threads report (the hooks) into posted notifications, and keeps the received records that the caller has not
// returned yet.
//
// Lifetime: created by BeginNetworkOps (or by the listener for an accepted connection), listed in the
// OperationRegistry, ended by destroy() (EndNetworkOps, unload). Exports hold a shared reference while they use an
// operation, and its running threads hold one too, so it outlives every use even when it is ended meanwhile.
//
// Threading: hooks come from the operation's threads; the other members from the exports on any thread. RecvLock
// guards RecvList and is never held while posting.
#pragma once

#include "transport/BufferReuse.h"
#include "transport/ListeningPort.h"
#include "transport/OperationHooks.h"
#include "transport/ReceivedRecord.h"
#include "transport/ReturnedRecords.h"
#include "transport/SendStatus.h"
#include "transport/TTCPClientThread.h"
#include "transport/TTCPServerThread.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

struct TNetOpsParams;

namespace transport {

class TNetTCP final : public ConnectionHooks, public ListenerHooks, public std::enable_shared_from_this<TNetTCP>
{
public:
    //! Builds an operation from the caller's record (which may get ROLE_THREAD_MSG cleared in nRole). result()
    //! tells whether it can be listed. Throws when it cannot be made at all (no memory, no thread).
    static std::shared_ptr<TNetTCP> create(TNetOpsParams& params, int16_t netId);
    virtual ~TNetTCP();

    int16_t netId() const { return m_netId; }
    int16_t result() const { return m_result; }
    //! The system's error number of a failed set-up (0 when the failure was none of the system's).
    int systemError() const { return m_systemError; }
    std::string statusText() const;
    void setStatusText(std::string text);
    void setSendStatus(SendStatus status);
    bool isListener() const { return m_serverThread != nullptr; }
    std::optional<uint16_t> listeningPort() const;
    //! The addresses of an accepted IPv4 connection, taken at accept; std::nullopt for every other operation.
    std::optional<ConnectionAddresses> acceptedAddresses() const { return m_acceptedAddresses; }

    //! Starts the listed operation's thread; a listener first posts NS_LISTENING.
    void start();
    //! Stops and waits for the threads (a connect in progress still reports its outcome), frees the records.
    void destroy();

    int16_t send(std::span<const std::byte> message);
    int16_t receiveBlock(int32_t length);
    void freeRecv(TNetRecvRecord* record);

    // ConnectionHooks and ListenerHooks
    void connectedHook(int16_t status) override;
    void statusHook(int16_t status) override;
    void receivedHook(std::unique_ptr<ReceivedRecord> record) override;
    void endedHook() override;
    void acceptHook(platform::Socket socket, int16_t status) override;
    std::unique_ptr<ReceivedRecord> allocateRecord(uint32_t length) override;
    std::unique_ptr<ReceivedRecord> allocateFrameRecord(uint32_t length) override;
    void idleHook() override;

private:
    struct Target
    {
        uint32_t handle = 0; //!< window handle or thread id
        bool threadMessages = false;
        uint16_t statusMsg = 0;
        uint16_t receiveMsg = 0;
    };
    TNetTCP(int16_t netId, uint32_t netType, Target target);

    void fail(const char* text);
    void createAccepted(platform::Socket socket);
    bool post(uint16_t message, intptr_t lParam) const;
    void postStatus(int16_t status) const;

    const int16_t m_netId;
    int16_t m_result = 0;
    int m_systemError = 0;
    const uint32_t m_netType;
    const Target m_target;
    std::optional<ConnectionAddresses> m_acceptedAddresses; // set before the operation is listed
    std::unique_ptr<TTCPServerThread> m_serverThread;       // listener only
    std::unique_ptr<TTCPClientThread> m_clientThread;       // connections only
    std::atomic<bool> m_connected{false};
    std::atomic<bool> m_endedHookSet{true};

    std::mutex m_recvLock;
    using RecvList = std::unordered_map<TNetRecvRecord*, std::unique_ptr<ReceivedRecord>>;
    RecvList m_recvList; // guarded by m_recvLock
    // Entries of m_recvList taken out by FreeRecv, put back by the next records without allocating; m_recvLock.
    std::vector<RecvList::node_type> m_spareEntries;
    KeptBuffers<std::unique_ptr<ReceivedRecord>> m_keptRecords; // large returned records; guarded by m_recvLock
    ReturnedRecords m_returnedFrames; // small returned records of an nmMessage connection, for its reader

    mutable std::mutex m_textLock;
    std::string m_statusText;               // guarded by m_textLock
    std::optional<SendStatus> m_sendStatus; // the last send's text, when it is the current one; m_textLock
};

} // namespace transport

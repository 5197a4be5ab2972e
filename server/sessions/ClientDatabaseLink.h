// ClientDatabaseLink: the client session as one of its relational-database sessions sees it (QDClient). Each
// database session gets its own link, which keeps the account and the password of the sign-on that opened it,
// so that the session reopens its connection with the same credentials, and holds the copies of the request
// records handed to the session until the session returns them.
//
// The link holds the client session weakly: a database session never keeps its client alive, and once the
// client has gone it counts as disconnected and nothing more is sent.
//
// Threading: every member may be called from any thread; the held records are guarded by the link's lock.
#pragma once

#include "server/core/NetApi.h"
#include "server/links/odbc/QDClient.h"
#include "server/links/odbc/QDSessionCounter.h"

#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

namespace hgserver {

class TClientThread;
class TQNThread;

class ClientDatabaseLink final : public QDClient
{
public:
    ClientDatabaseLink(std::weak_ptr<TClientThread> session, std::shared_ptr<NetApi> net, int16_t netId,
                       std::string account, std::string password);
    ~ClientDatabaseLink() override;
    ClientDatabaseLink(const ClientDatabaseLink&) = delete;
    ClientDatabaseLink& operator=(const ClientDatabaseLink&) = delete;

    int16_t NetId() const override { return m_netId; }
    std::string Account() const override { return m_account; }
    std::string Password() const override { return m_password; }
    bool isConnected() const override;
    void markDisconnected() override;
    int16_t SendNetworkMsg(const void* data, int32_t length) override;
    void FreeRecv(TNetRecvRecord* record) override;

    //! A copy of a request as a transport record, held until it comes back through FreeRecv (or the link ends).
    TNetRecvRecord* holdRecord(std::span<const std::byte> bytes);
    size_t heldCount() const;

private:
    struct HeldRecord
    {
        TNetRecvRecord record{};
        std::vector<std::byte> bytes;
    };

    const std::weak_ptr<TClientThread> m_session;
    const std::shared_ptr<NetApi> m_net;
    const int16_t m_netId;
    const std::string m_account;
    std::string m_password;

    mutable std::mutex m_lock;
    std::map<const TNetRecvRecord*, std::unique_ptr<HeldRecord>> m_held;
};

//! TQNThread.QDSessionCount as the database sessions count it: it never goes below 0. Holds the storage-manager
//! thread, so a session that outlives it still counts against the same number.
class StorageManagerSessionCount final : public QDSessionCounter
{
public:
    explicit StorageManagerSessionCount(std::shared_ptr<TQNThread> thread) : m_thread(std::move(thread)) {}
    void add() override;
    void subtract() override;
    int16_t value() const override;

private:
    const std::shared_ptr<TQNThread> m_thread;
};

} // namespace hgserver

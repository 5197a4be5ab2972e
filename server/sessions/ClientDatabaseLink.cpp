/*
 * Lets database sessions on other threads reach their client without owning it. Before a send, the
 * weak session pointer is locked and the session's flags are tested. Request copies are filed
 * under the address of their transport record, which is also the key that gives them back. The
 * session counter works on the storage-manager thread's own atomic, so all its sessions share one
 * number.
 */
#include "server/sessions/ClientDatabaseLink.h"

#include "server/core/TQNThread.h"
#include "server/sessions/TClientThread.h"

#include <algorithm>

namespace hgserver {

ClientDatabaseLink::ClientDatabaseLink(std::weak_ptr<TClientThread> session, std::shared_ptr<NetApi> net, int16_t netId,
                                       std::string account, std::string password)
    : m_session(std::move(session)), m_net(std::move(net)), m_netId(netId), m_account(std::move(account)),
      m_password(std::move(password))
{
}

ClientDatabaseLink::~ClientDatabaseLink()
{
    // The password of the sign-on is not left in freed memory.
    std::fill(m_password.begin(), m_password.end(), '\0');
}

bool ClientDatabaseLink::isConnected() const
{
    const auto session = m_session.lock();
    return session && !session->terminated() && session->hasFlags(CF_CONNECTED);
}

void ClientDatabaseLink::markDisconnected()
{
    if (const auto session = m_session.lock())
        session->clearFlags(CF_CONNECTED);
}

int16_t ClientDatabaseLink::SendNetworkMsg(const void* data, int32_t length)
{
    if (!isConnected())
        return NR_NOT_SENT;
    return m_net->SendNetworkMsg(m_netId, data, length);
}

void ClientDatabaseLink::FreeRecv(TNetRecvRecord* record)
{
    std::unique_ptr<HeldRecord> released; // freed after the lock
    std::lock_guard guard(m_lock);
    // An address that is not held, such as one already given back, is ignored.
    const auto at = m_held.find(record);
    if (at != m_held.end()) {
        released = std::move(at->second);
        m_held.erase(at);
    }
}

TNetRecvRecord* ClientDatabaseLink::holdRecord(std::span<const std::byte> bytes)
{
    auto held = std::make_unique<HeldRecord>();
    held->bytes.assign(bytes.begin(), bytes.end());
    held->record.Length = static_cast<int32_t>(held->bytes.size());
    // Data points into the vector's buffer, so bytes must not be resized from here on. Moving the
    // unique_ptr into the map leaves both addresses valid.
    held->record.Data = reinterpret_cast<char*>(held->bytes.data());
    TNetRecvRecord* record = &held->record;
    std::lock_guard guard(m_lock);
    m_held.emplace(record, std::move(held));
    return record;
}

size_t ClientDatabaseLink::heldCount() const
{
    std::lock_guard guard(m_lock);
    return m_held.size();
}

void StorageManagerSessionCount::add()
{
    m_thread->QDSessionCount.fetch_add(1);
}

void StorageManagerSessionCount::subtract()
{
    int16_t count = m_thread->QDSessionCount.load();
    // A failed exchange reloads count, so the test for 0 is repeated: if two threads subtract from
    // 1, one stores 0 and the other stops.
    while (count > 0 && !m_thread->QDSessionCount.compare_exchange_weak(count, static_cast<int16_t>(count - 1))) {
    }
}

int16_t StorageManagerSessionCount::value() const
{
    return m_thread->QDSessionCount.load();
}

} // namespace hgserver

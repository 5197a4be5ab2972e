// A transport for sessions that run without a network: what the session sends is recorded by NetId, and a
// listener is never opened.
//
// Threading: every member may be called from any thread.
#pragma once

#include "server/core/NetApi.h"

#include <algorithm>
#include <cstddef>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace hgserver::testing {

class FakeNet final : public NetApi
{
public:
    using Record = std::vector<std::byte>;

    int16_t BeginNetworkOps(TNetOpsParams* params) override
    {
        std::lock_guard guard(m_lock);
        // A client's operation names its partner ("Connect host,port"), a listener its port.
        if (params->OurName[0] == '\0' && params->Partner[0] != '\0')
            m_calls.push_back("Connect " + std::string(params->Partner));
        else
            m_calls.push_back("Begin " + std::string(params->OurName));
        return m_listenResult;
    }
    int16_t EndNetworkOps(int16_t netId) override
    {
        std::lock_guard guard(m_lock);
        m_calls.push_back("End " + std::to_string(netId));
        return NR_ENDED;
    }
    int16_t SendNetworkMsg(int16_t netId, const void* data, int32_t length) override
    {
        std::lock_guard guard(m_lock);
        if (m_failSends)
            return NR_NOT_SENT;
        const auto* bytes = static_cast<const std::byte*>(data);
        m_sent[netId].emplace_back(bytes, bytes + length);
        return 0;
    }
    void FreeRecv(int16_t netId, TNetRecvRecord*) override
    {
        std::lock_guard guard(m_lock);
        m_calls.push_back("Free " + std::to_string(netId));
    }
    void SetDebugProc(NetDebugProc proc) override
    {
        std::lock_guard guard(m_lock);
        m_debugProc = proc;
    }
    NetDebugProc debugProc() const
    {
        std::lock_guard guard(m_lock);
        return m_debugProc;
    }
    std::optional<uint16_t> listeningPort(int16_t) override { return std::nullopt; }
    //! Every connection comes from the peer address set with setAddresses (loopback unless set).
    std::optional<transport::ConnectionAddresses> connectionAddresses(int16_t) override
    {
        std::lock_guard guard(m_lock);
        return m_addresses;
    }
    void setAddresses(uint32_t peer, uint32_t local)
    {
        std::lock_guard guard(m_lock);
        m_addresses = transport::ConnectionAddresses{peer, local};
    }

    std::vector<Record> sent(int16_t netId) const
    {
        std::lock_guard guard(m_lock);
        auto it = m_sent.find(netId);
        return it == m_sent.end() ? std::vector<Record>{} : it->second;
    }
    void clear()
    {
        std::lock_guard guard(m_lock);
        m_sent.clear();
    }
    //! What BeginNetworkOps answers (a listener's NetId, or a failure).
    void setListenResult(int16_t result)
    {
        std::lock_guard guard(m_lock);
        m_listenResult = result;
    }
    //! The calls of Begin, End and Free, in order ("Begin 8020", "Connect host,4000", "End 1", "Free 3").
    std::vector<std::string> calls() const
    {
        std::lock_guard guard(m_lock);
        return m_calls;
    }
    size_t count(const std::string& call) const
    {
        const auto all = calls();
        return static_cast<size_t>(std::count(all.begin(), all.end(), call));
    }
    void setFailSends(bool fail)
    {
        std::lock_guard guard(m_lock);
        m_failSends = fail;
    }

private:
    mutable std::mutex m_lock;
    std::map<int16_t, std::vector<Record>> m_sent;
    bool m_failSends = false;
    NetDebugProc m_debugProc = nullptr;
    int16_t m_listenResult = NR_LISTEN_FAILED;
    std::vector<std::string> m_calls;
    std::optional<transport::ConnectionAddresses> m_addresses{transport::ConnectionAddresses{0x7F000001, 0x7F000001}};
};

} // namespace hgserver::testing

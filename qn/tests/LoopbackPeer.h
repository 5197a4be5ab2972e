// A storage-manager stand-in for the link tests: listens on 127.0.0.1 (port 0), takes one connection and runs a
// script against it on its own thread. Blocks are written and read by hand here, not through the link layer, so
// that a framing fault in the library cannot cancel itself out.
#pragma once

#include "platform/Socket.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

class LoopbackPeer
{
public:
    using Script = std::function<void(platform::Socket&)>;

    explicit LoopbackPeer(Script script)
    {
        auto listener = platform::listenTcp(0, SOMAXCONN, "127.0.0.1");
        if (!listener)
            throw std::runtime_error(listener.error().text);
        m_listener = std::move(*listener);
        m_port = platform::localPort(m_listener).valueOr(0);
        m_thread = std::thread([this, script = std::move(script)] {
            // Bounded, so that a test whose client never connects still ends.
            auto readable = platform::waitReadable(m_listener.fd(), 10000);
            if (!readable || !*readable)
                return;
            auto connection = platform::acceptConnection(m_listener);
            if (connection)
                script(*connection);
        });
    }
    ~LoopbackPeer() { join(); }

    //! Waits for the script to end (its connection is closed then).
    void join()
    {
        if (m_thread.joinable())
            m_thread.join();
    }
    std::string linkName() const { return std::to_string(m_port); }

    static void sendBlock(platform::Socket& socket, const std::vector<std::byte>& data)
    {
        std::vector<std::byte> block{std::byte(data.size() >> 8), std::byte(data.size() & 0xFF)};
        block.insert(block.end(), data.begin(), data.end());
        (void)platform::sendAll(socket.fd(), block);
    }
    //! One block; empty with ok false when the link closed first.
    static std::vector<std::byte> receiveBlock(platform::Socket& socket, bool& ok)
    {
        std::byte header[2] = {};
        ok = platform::receiveExact(socket.fd(), header).ok();
        if (!ok)
            return {};
        std::vector<std::byte> data((size_t(header[0]) << 8) | size_t(header[1]));
        ok = platform::receiveExact(socket.fd(), data).ok();
        return data;
    }
    //! True when the partner closed (a receive of 0 bytes) within the time-out.
    static bool partnerClosed(platform::Socket& socket, int timeoutMs = 5000)
    {
        auto readable = platform::waitReadable(socket.fd(), timeoutMs);
        if (!readable || !*readable)
            return false;
        std::byte byte{};
        auto received = platform::receiveSome(socket.fd(), std::span(&byte, 1));
        return received && *received == 0;
    }

private:
    platform::Socket m_listener;
    uint16_t m_port = 0;
    std::thread m_thread;
};

//! A port on 127.0.0.1 where nobody listens (a listener that was closed again).
inline std::string unusedLinkName()
{
    auto listener = platform::listenTcp(0, SOMAXCONN, "127.0.0.1");
    const uint16_t port = listener ? platform::localPort(*listener).valueOr(1) : 1;
    return std::to_string(port);
}

inline std::vector<std::byte> bytesOf(std::string_view text)
{
    const auto* data = reinterpret_cast<const std::byte*>(text.data());
    return std::vector<std::byte>(data, data + text.size());
}

inline std::vector<std::byte> patternBytes(size_t size)
{
    std::vector<std::byte> data(size);
    for (size_t index = 0; index < size; ++index)
        data[index] = std::byte(index * 7 + 3);
    return data;
}

// A bare TCP client for the qnsim tests: writes bytes exactly as a test spells them and reads blocks back, every
// wait bounded so that a silent server fails the test instead of hanging it. It knows the block framing (two
// length bytes, big-endian) and nothing of the messages inside.
#pragma once

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <netinet/in.h>
#include <optional>
#include <poll.h>
#include <string>
#include <string_view>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>

namespace qnsim::test {

//! The bytes of a string literal, embedded NULs included (the literal's own terminator left out).
template <size_t N> std::string bytes(const char (&text)[N])
{
    return std::string(text, N - 1);
}

//! Message bytes in the notation of the protocol tables: each '|' stands for the NUL that ends a field, so
//! wire("2034|SIGN|") is the nine bytes 2034, NUL, SIGN, NUL.
inline std::string wire(std::string_view fields)
{
    std::string data(fields);
    std::replace(data.begin(), data.end(), '|', '\0');
    return data;
}

//! One block: the data's length in two big-endian bytes, then the data.
inline std::string framed(std::string_view data)
{
    std::string block{char(data.size() >> 8), char(data.size() & 0xFF)};
    block.append(data);
    return block;
}

class RawClient
{
public:
    static constexpr std::chrono::milliseconds Patience{5000};

    RawClient() = default;
    RawClient(RawClient&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    RawClient& operator=(RawClient&& other) noexcept
    {
        if (this != &other) {
            close();
            m_fd = std::exchange(other.m_fd, -1);
        }
        return *this;
    }
    ~RawClient() { close(); }

    void close()
    {
        if (m_fd >= 0)
            ::close(std::exchange(m_fd, -1));
    }

    //! Connects to 127.0.0.1:port; the errno of a failed connect in *error.
    static std::optional<RawClient> connect(uint16_t port, int* error = nullptr)
    {
        RawClient client;
        client.m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(port);
        if (::connect(client.m_fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) < 0) {
            if (error != nullptr)
                *error = errno;
            return std::nullopt;
        }
        return client;
    }

    bool write(std::string_view data)
    {
        while (!data.empty()) {
            const ssize_t sent = ::send(m_fd, data.data(), data.size(), MSG_NOSIGNAL);
            if (sent < 0 && errno == EINTR)
                continue;
            if (sent <= 0)
                return false;
            data.remove_prefix(size_t(sent));
        }
        return true;
    }
    bool writeBlock(std::string_view data) { return write(framed(data)); }

    //! The data of the next block; nullopt when the server closed the link or nothing came in time.
    std::optional<std::string> readBlock()
    {
        std::string header;
        if (!readExact(2, header))
            return std::nullopt;
        const size_t length = (size_t(uint8_t(header[0])) << 8) | uint8_t(header[1]);
        std::string data;
        if (!readExact(length, data))
            return std::nullopt;
        return data;
    }

    //! True when the server closes the link (end of stream) with nothing more sent first.
    bool closedByServer()
    {
        char byte = 0;
        return waitReadable() && ::recv(m_fd, &byte, 1, 0) == 0;
    }

    //! True when the server ends the link, by closing or resetting it, with nothing more sent first.
    bool endedByServer()
    {
        char byte = 0;
        return waitReadable() && ::recv(m_fd, &byte, 1, 0) <= 0;
    }

    //! Sends one block and returns the server's answer to it.
    std::optional<std::string> exchange(std::string_view data)
    {
        if (!writeBlock(data))
            return std::nullopt;
        return readBlock();
    }

private:
    bool waitReadable()
    {
        pollfd entry{m_fd, POLLIN, 0};
        return ::poll(&entry, 1, int(Patience.count())) > 0;
    }

    bool readExact(size_t count, std::string& target)
    {
        target.clear();
        while (target.size() < count) {
            if (!waitReadable())
                return false;
            char buffer[4096];
            const ssize_t received = ::recv(m_fd, buffer, std::min(sizeof buffer, count - target.size()), 0);
            if (received <= 0)
                return false;
            target.append(buffer, size_t(received));
        }
        return true;
    }

    int m_fd = -1;
};

} // namespace qnsim::test

/*
 * Moves whole length-prefixed blocks over a stream that may deliver them in pieces. readBlock()
 * calls readExact() once for the header and once for the data, and the latter polls the socket
 * together with the stop signal before each receive. writeBlock() does not watch that signal.
 */
#include "sim/qnsim/BlockLink.h"

#include "platform/Socket.h"
#include "sim/qnsim/StopSignal.h"

#include <cerrno>
#include <poll.h>
#include <span>

namespace qnsim {

platform::Result<void> BlockLink::readExact(std::byte* target, size_t count)
{
    while (count > 0) {
        pollfd entries[2] = {{m_fd, POLLIN, 0}, {m_stop.fd(), POLLIN, 0}};
        const int ready = ::poll(entries, 2, -1);
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            return platform::Error::fromErrno(errno, "poll");
        }
        // Looked at before the socket, so a stop wins even when data are ready.
        if (entries[1].revents != 0)
            return platform::Error{Stopped, "stopped"};
        auto received = platform::receiveSome(m_fd, std::span(target, count));
        if (!received)
            return received.error();
        if (*received == 0)
            return platform::Error{Closed, "closed by the client"};
        target += *received;
        count -= *received;
    }
    return {};
}

platform::Result<std::string> BlockLink::readBlock()
{
    std::byte header[2];
    HG_TRY(readExact(header, sizeof header));
    // The header 01 02 means 258 bytes; for 00 00 the second readExact() returns without polling
    // and the block is empty.
    const size_t length = (size_t(header[0]) << 8) | size_t(header[1]);
    std::string data(length, '\0');
    HG_TRY(readExact(reinterpret_cast<std::byte*>(data.data()), length));
    return data;
}

platform::Result<void> BlockLink::writeBlock(std::string_view data)
{
    if (data.size() > MaximumBlock)
        return platform::Error{EMSGSIZE, "block of " + std::to_string(data.size()) + " bytes"};
    std::string block;
    block.reserve(data.size() + 2);
    block.push_back(char(data.size() >> 8));
    block.push_back(char(data.size() & 0xFF));
    block.append(data);
    return platform::sendAll(m_fd, std::as_bytes(std::span(block.data(), block.size())));
}

} // namespace qnsim

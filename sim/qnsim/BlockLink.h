// The simulator's end of a command link: whole blocks on a TCP stream, each a 16-bit big-endian length and then
// that many bytes of data. Reads give up when the stop signal is raised, so a session blocked on an idle client
// ends when the server stops.
//
// Threading: one session thread uses a link; the descriptor is owned by the caller (the server closes it).
#pragma once

#include "platform/Result.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace qnsim {

class StopSignal;

class BlockLink
{
public:
    //! Error codes of readBlock() beside errno values.
    static constexpr int Closed = -1;  //!< the peer closed the connection (also in the middle of a block)
    static constexpr int Stopped = -2; //!< the server is stopping
    //! The largest data length a block header can carry.
    static constexpr size_t MaximumBlock = 65535;

    BlockLink(int fd, const StopSignal& stop) : m_fd(fd), m_stop(stop) {}

    //! The data of the next block.
    platform::Result<std::string> readBlock();
    //! Writes one block; data longer than MaximumBlock is refused (EMSGSIZE).
    platform::Result<void> writeBlock(std::string_view data);

private:
    platform::Result<void> readExact(std::byte* target, size_t count);

    int m_fd;
    const StopSignal& m_stop;
};

} // namespace qnsim

// The simulator's end of a data link: a listener opened for one transfer, and the connection the client makes to
// it. Blocks are framed as on the command link (a 16-bit big-endian length, then the data); an empty block is the
// end-of-data signal. Every wait also watches the server's stop signal and the transfer's cancel signal, so a
// transfer thread never outlives its session, whatever the client does.
//
// Threading: one transfer thread uses a link; the listener is opened by the session thread and then handed over.
#pragma once

#include "platform/Result.h"
#include "platform/Socket.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace qnsim {

class StopSignal;

class DataLink
{
public:
    //! Error codes beside errno values.
    static constexpr int Closed = -1;     //!< the client closed the link
    static constexpr int Stopped = -2;    //!< the server or the transfer is stopping
    static constexpr int TimedOut = -3;   //!< nothing came in time
    static constexpr int Unexpected = -4; //!< data came where the client should send none

    //! A listener on the address with a free port, for one client connection.
    static platform::Result<platform::Socket> listen(const std::string& address);
    //! Waits for the client's connection on the listener.
    static platform::Result<DataLink> accept(const platform::Socket& listener, const StopSignal& stop,
                                             const StopSignal& cancel, std::chrono::milliseconds timeout);

    DataLink(DataLink&&) = default;

    //! The data of the next block (empty for the end-of-data signal). They stay in the receive buffer, valid until
    //! the next readBlock(): a frame is checked where it arrived, not copied first.
    platform::Result<std::string_view> readBlock();
    //! Sends the length and the data in one call, without copying them together.
    platform::Result<void> writeBlock(std::string_view data);
    //! Ends the simulator's direction: the client reads the end of the stream after what was sent.
    void finishSending();
    //! Waits until the client closes its end; data from it instead is Unexpected.
    platform::Result<void> awaitClose(std::chrono::milliseconds timeout);
    //! Closes at once and discards what is not yet sent (the client sees a reset).
    void reset();

private:
    DataLink(platform::Socket socket, const StopSignal& stop, const StopSignal& cancel);
    //! Waits for the events on the socket; Stopped when a signal comes first.
    platform::Result<void> wait(short events, int timeoutMs = -1);
    platform::Result<void> fill(size_t wanted);

    platform::Socket m_socket;
    const StopSignal* m_stop;
    const StopSignal* m_cancel;
    std::string m_input; // receive buffer; bytes [m_inputStart, m_inputEnd) are received and not yet taken
    size_t m_inputStart = 0;
    size_t m_inputEnd = 0;
};

} // namespace qnsim

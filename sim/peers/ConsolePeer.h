// A serial operator console played on a pseudo-terminal. The peer holds the master side; the server under test
// opens the slave side as the console's port (through a link to slavePath() in a device folder of the test's
// own). The peer writes what the console prints and records what the server sends it (keystrokes).
//
// The peer keeps a descriptor of the slave side open for its whole life, so that the line stays up while the
// server opens and closes its port, and sets the line raw at once, so that nothing the peer writes is changed
// (carriage returns kept) before the server has set the line up itself.
//
// Threading: every member may be called from any thread. A reader thread of the peer's own records the input.
#pragma once

#include "platform/Result.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <thread>

namespace simpeers {

class ConsolePeer
{
public:
    //! A new pseudo-terminal pair with the peer reading it.
    static platform::Result<std::unique_ptr<ConsolePeer>> create();
    ~ConsolePeer();
    ConsolePeer(const ConsolePeer&) = delete;
    ConsolePeer& operator=(const ConsolePeer&) = delete;

    //! The slave side's device path (/dev/pts/N).
    const std::string& slavePath() const { return m_slavePath; }

    //! Writes every byte as the console's output; fails when the line does not take them within the time-out.
    platform::Result<void> write(std::string_view bytes, std::chrono::milliseconds timeout = std::chrono::seconds(10));
    //! Writes bytes in pieces cut at the given offsets (ascending), pausing between the pieces, so that the
    //! server reads them apart.
    platform::Result<void> writeInPieces(std::string_view bytes, std::span<const size_t> cuts,
                                         std::chrono::milliseconds pause);

    //! Everything received so far.
    std::string received() const;
    //! Waits until at least count bytes have been received in all; false when the time-out came first.
    bool waitForReceived(size_t count, std::chrono::milliseconds timeout) const;
    //! Called on the reader thread with every piece received (for a program that records to a file).
    void setReceiveHook(std::function<void(std::string_view piece)> hook);

    //! With echo on, every byte received is written back at once, as a console echoes what is typed.
    void setEcho(bool on);

    //! Stops or resumes reading: while the peer does not read, the server's writes fill the line and time out.
    void setReading(bool on);
    //! Closes the master side: the console goes away, and the server's reads see the line gone.
    void hangUp();

private:
    ConsolePeer(int master, int slave, std::string slavePath);
    void readerLoop();

    int m_master = -1;
    int m_slave = -1;
    const std::string m_slavePath;
    int m_wake = -1; // eventfd: the reading state changed, or the end

    mutable std::mutex m_lock; // guards everything below
    mutable std::condition_variable m_changed;
    std::string m_received;
    std::function<void(std::string_view)> m_hook;
    bool m_reading = true;
    bool m_echo = false;
    bool m_ending = false;
    std::thread m_reader;

    std::mutex m_writeLock; // guards the master descriptor against hangUp() while a write runs
};

} // namespace simpeers

// A serial line on termios, driven the way the console server drives its COM ports: opened by a single device name
// inside a device folder, one overlapped read at a time (started, then completed on an event, aborted by a receive
// purge), writes from any thread bounded by the write time-outs, and the one line set-up the server uses.
//
// Which names open. A name is one file name of 1 to 31 characters [A-Za-z0-9_.-] (not "." or ".."), looked up in
// the device folder; links are resolved, and the device they lead to must lie inside that folder or be a
// pseudo-terminal under /dev/pts (so that a test can link a pseudo-terminal into a folder of its own). The device
// must be a character device of the terminal class other than the pseudo-terminal multiplexer, checked before it
// is opened (opening some other devices has effects of its own), and it is opened without becoming the controlling
// terminal (O_NOCTTY) and for exclusive use (TIOCEXCL). Every name refused by these rules fails with ENOENT, exactly as
// a missing device does.
//
// Reads. A read waits for its first byte for as long as it takes (it never completes empty: the caller's own wait
// bounds how long it looks), then the time-outs decide when it completes: when its buffer is full; when no byte
// has come for readInterval ms (0: no interval limit); when readMultiplier × buffer size + readConstant ms have
// passed since the read started (both 0: no total limit); at once, with what has come, when readInterval is
// SerialMaxTimeout and both totals are 0. A receive purge or close() completes a pending read with ECANCELED.
//
// Writes. write() returns the bytes written before writeMultiplier × length + writeConstant ms have passed (both 0:
// no limit); fewer than asked means the write timed out. Writes of several threads run one after the other.
//
// Threading: read, write, purge and close may be called from different threads at once; one thread reads.
#pragma once

#include "platform/Event.h"
#include "platform/Result.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <thread>

namespace platform {

//! The all-ones time-out value.
inline constexpr uint32_t SerialMaxTimeout = 0xFFFFFFFF;

//! Time-outs in milliseconds (see the file comment).
struct SerialTimeouts
{
    uint32_t readInterval = 0;
    uint32_t readMultiplier = 0;
    uint32_t readConstant = 0;
    uint32_t writeMultiplier = 0;
    uint32_t writeConstant = 0;
};

enum class SerialPurge
{
    Receive,  //!< abort the pending read and drop unread input
    Transmit, //!< drop output not yet sent
    Both,
};

class SerialPort
{
public:
    //! Opens the device that name resolves to in deviceFolder (rules in the file comment).
    static Result<std::unique_ptr<SerialPort>> open(std::string_view name, std::string_view deviceFolder);
    //! Closes the port (as close()) and its descriptor.
    ~SerialPort();
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;

    //! The device the name resolved to.
    const std::string& devicePath() const { return m_devicePath; }

    //! The line's current rate (the port's state as read back).
    Result<uint32_t> baudRate() const;
    //! Sets the line: raw 8 data bits, no parity, one stop bit, no hardware or XON/XOFF flow control, DTR on, RTS
    //! off (where the device has modem lines), and the standard rate at or below baud (EINVAL below 50 or for 0).
    Result<void> setLine(uint32_t baud);

    SerialTimeouts timeouts() const;
    void setTimeouts(const SerialTimeouts& timeouts);

    void purge(SerialPurge what);

    //! Starts the read into buffer, which must stay valid until the read completes. EBUSY while one is pending,
    //! EBADF after close().
    Result<void> startRead(std::span<std::byte> buffer);
    //! Set (auto-reset) when the pending read completes.
    Event& readEvent() { return m_readEvent; }
    //! The result of the read started last, waiting for it to complete: the bytes read, or the error (ECANCELED
    //! when it was aborted, EIO when the line went away). EINVAL when no read was started.
    Result<size_t> readResult();

    //! Writes bytes; see the file comment. EBADF after close().
    Result<size_t> write(std::span<const std::byte> bytes);

    //! Ends the port's use: completes a pending read with ECANCELED, wakes a waiting write, refuses further reads
    //! and writes. The descriptor stays open until the object is destroyed, so no other thread's call can reach
    //! a reused descriptor.
    void close();

private:
    SerialPort(int fd, std::string devicePath);
    Result<void> startReader();
    void readerLoop();
    Result<size_t> performRead(std::span<std::byte> buffer, const SerialTimeouts& timeouts);
    bool abortRequested();
    void wake(int fd);

    const int m_fd;
    const std::string m_devicePath;
    int m_readWake = -1; // eventfd: a purge or the close for the reader
    int m_closedFd = -1; // eventfd: readable for good once closed, for writers
    Event m_readEvent{ResetMode::Auto};

    mutable std::mutex m_lock; // guards everything below
    std::condition_variable m_changed;
    SerialTimeouts m_timeouts;
    std::optional<std::span<std::byte>> m_request; // the pending read
    std::optional<Result<size_t>> m_result;        // the completed read, until taken
    bool m_abort = false;
    bool m_closing = false;
    std::thread m_reader;

    std::mutex m_writeLock; // one write at a time
};

//! The standard line rate at or below baud; 0 when there is none (below 50).
uint32_t standardBaudRate(uint32_t baud);
//! True when name is one file name that the naming rule accepts.
bool isValidSerialDeviceName(std::string_view name);

} // namespace platform

/*
 * Drives a terminal device as a serial line with timed reads and writes. Opening checks the name,
 * place and kind of the device, then starts one reader thread. startRead() hands that thread a
 * buffer in m_request, performRead() fills it, and readResult() collects the outcome from
 * m_result, all under m_lock. Writes run on the calling thread, one at a time under m_writeLock.
 * Closing sets m_closing, wakes both sides and joins the reader; the descriptors stay open until
 * the destructor.
 */
#include "platform/SerialPort.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <climits>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;

struct RateEntry
{
    uint32_t baud;
    speed_t code;
};

// Ascending, so that the search for the rate at or below a value is a walk from the top.
constexpr std::array<RateEntry, 30> s_rates{{
    {50, B50},           {75, B75},           {110, B110},         {134, B134},         {150, B150},
    {200, B200},         {300, B300},         {600, B600},         {1200, B1200},       {1800, B1800},
    {2400, B2400},       {4800, B4800},       {9600, B9600},       {19200, B19200},     {38400, B38400},
    {57600, B57600},     {115200, B115200},   {230400, B230400},   {460800, B460800},   {500000, B500000},
    {576000, B576000},   {921600, B921600},   {1000000, B1000000}, {1152000, B1152000}, {1500000, B1500000},
    {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000}, {3500000, B3500000}, {4000000, B4000000},
}};

// Matches exactly: 9601 gives std::nullopt. setLine() may dereference the result because it rounds
// to a rate of the table first.
std::optional<speed_t> speedCode(uint32_t baud)
{
    for (const RateEntry& entry : s_rates) {
        if (entry.baud == baud)
            return entry.code;
    }
    return std::nullopt;
}

// A code outside the table gives 0, which baudRate() passes on as a successful result.
uint32_t speedRate(speed_t code)
{
    for (const RateEntry& entry : s_rates) {
        if (entry.code == code)
            return entry.baud;
    }
    return 0;
}

Error missingDevice(std::string_view name, std::string_view why)
{
    return Error{ENOENT, "serial device " + std::string(name) + ": " + std::string(why)};
}

bool isInside(const std::string& path, const std::string& folder)
{
    // The closing slash keeps "/dev2/x" from counting as inside "/dev", and the size test excludes
    // the folder itself.
    const std::string prefix = folder.ends_with('/') ? folder : folder + "/";
    return path.size() > prefix.size() && path.starts_with(prefix);
}

constexpr std::string_view PseudoTerminalFolder = "/dev/pts";

bool isPseudoTerminalSlave(const std::string& path)
{
    return isInside(path, std::string(PseudoTerminalFolder)) && path != "/dev/pts/ptmx";
}

// Whether the kernel files the character device under the terminal class.
bool isTerminalClass(dev_t device)
{
    const std::string link =
        "/sys/dev/char/" + std::to_string(major(device)) + ":" + std::to_string(minor(device)) + "/subsystem";
    // With an error_code a missing entry yields false instead of an exception.
    std::error_code error;
    const std::filesystem::path subsystem = std::filesystem::canonical(link, error);
    return !error && subsystem.filename() == "tty";
}

// The device path that name leads to, after the naming and location rules; the checks of the device follow.
Result<std::string> resolveDevice(std::string_view name, std::string_view deviceFolder)
{
    if (!isValidSerialDeviceName(name))
        return missingDevice(name, "not a device name");
    std::error_code error;
    // Folder and device are both resolved, since the prefix test means something only on paths
    // without links. In /dev, a link to ttyUSB0 passes and a link to /tmp/x does not.
    const std::filesystem::path folder = std::filesystem::canonical(std::string(deviceFolder), error);
    if (error)
        return missingDevice(name, "no device folder " + std::string(deviceFolder));
    const std::filesystem::path resolved = std::filesystem::canonical(folder / std::string(name), error);
    if (error)
        return missingDevice(name, "not found");
    const std::string path = resolved.string();
    if (!isInside(path, folder.string()) && !isPseudoTerminalSlave(path))
        return missingDevice(name, "leads outside the device folder");
    return path;
}

// Fills status for the caller too: open() compares its device number with that of the opened
// descriptor.
Result<void> checkTerminalDevice(std::string_view name, const std::string& path, struct stat& status)
{
    if (::stat(path.c_str(), &status) != 0)
        return missingDevice(name, "not found");
    if (!S_ISCHR(status.st_mode))
        return missingDevice(name, "not a character device");
    if (!isPseudoTerminalSlave(path) && !isTerminalClass(status.st_rdev))
        return missingDevice(name, "not a terminal device");
    // The pseudo-terminal multiplexer is of the terminal class but no line: opening it makes a new pair.
    if (major(status.st_rdev) == 5 && minor(status.st_rdev) == 2)
        return missingDevice(name, "not a line");
    return {};
}

int newEventFd()
{
    // Non-blocking, so that drainEventFd() ends when the counter is empty instead of hanging.
    return ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
}

void drainEventFd(int fd)
{
    uint64_t count = 0;
    // The first read returns the count and resets it to 0; the next one fails with EAGAIN and ends
    // the loop.
    while (::read(fd, &count, sizeof count) > 0) {
    }
}

// Milliseconds until deadline for poll(), at least 0 and at most INT_MAX.
int pollTimeout(Clock::time_point deadline)
{
    // Rounded up: with 0.4 ms left, poll() waits 1 ms rather than being called with 0 over and
    // over until the deadline.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return int(std::clamp<int64_t>(left, 0, INT_MAX));
}

Clock::time_point after(Clock::time_point start, uint64_t milliseconds)
{
    return start + std::chrono::milliseconds(milliseconds);
}

} // namespace

uint32_t standardBaudRate(uint32_t baud)
{
    uint32_t result = 0;
    // The table ascends, so the last rate that fits wins: 14400 gives 9600, 5000000 gives 4000000,
    // and 49 gives 0.
    for (const RateEntry& entry : s_rates) {
        if (entry.baud <= baud)
            result = entry.baud;
    }
    return result;
}

bool isValidSerialDeviceName(std::string_view name)
{
    if (name.empty() || name.size() > 31 || name == "." || name == "..")
        return false;
    // No separator is allowed, so a name stays a single path element below the device folder.
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '.' ||
               c == '-';
    });
}

Result<std::unique_ptr<SerialPort>> SerialPort::open(std::string_view name, std::string_view deviceFolder)
{
    auto path = resolveDevice(name, deviceFolder);
    if (!path)
        return path.error();
    struct stat checked
    {
    };
    HG_TRY(checkTerminalDevice(name, path.value(), checked));

    int fd = -1;
    do {
        // O_NONBLOCK avoids waiting for a carrier here and gives the EAGAIN that the read and
        // write loops build on. O_NOCTTY keeps the line from becoming the controlling terminal of
        // the process.
        fd = ::open(path.value().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return Error::fromErrno(errno, "open " + path.value());
    // The port owns the descriptor from here on, so the early returns below close it through the
    // destructor.
    std::unique_ptr<SerialPort> port(new SerialPort(fd, path.value()));

    // The device must still be the one checked: a link changed in between gains nothing.
    struct stat opened
    {
    };
    if (::fstat(fd, &opened) != 0 || !S_ISCHR(opened.st_mode) || opened.st_rdev != checked.st_rdev)
        return missingDevice(name, "changed while it was opened");
    // Unshared, as far as the system allows (a privileged process may still open it).
    ::ioctl(fd, TIOCEXCL);
    if (port->m_readWake < 0 || port->m_closedFd < 0)
        return Error::fromErrno(errno, "eventfd");
    HG_TRY(port->startReader());
    return port;
}

SerialPort::SerialPort(int fd, std::string devicePath)
    : m_fd(fd), m_devicePath(std::move(devicePath)), m_readWake(newEventFd()), m_closedFd(newEventFd())
{
}

SerialPort::~SerialPort()
{
    // The reader must have been joined before its descriptors are closed; otherwise it could poll
    // a number that another open has taken over.
    close();
    ::close(m_fd);
    if (m_readWake >= 0)
        ::close(m_readWake);
    if (m_closedFd >= 0)
        ::close(m_closedFd);
}

Result<void> SerialPort::startReader()
{
    // std::thread throws when the system can't start one. m_reader then stays unjoinable, and
    // close() skips the join.
    try {
        m_reader = std::thread([this] { readerLoop(); });
    } catch (const std::system_error& error) {
        return Error{error.code().value(), "reader thread: " + std::string(error.what())};
    }
    return {};
}

Result<uint32_t> SerialPort::baudRate() const
{
    termios state{};
    if (::tcgetattr(m_fd, &state) != 0)
        return Error::fromErrno(errno, "tcgetattr");
    return speedRate(::cfgetospeed(&state));
}

Result<void> SerialPort::setLine(uint32_t baud)
{
    const uint32_t rate = standardBaudRate(baud);
    if (rate == 0)
        return Error{EINVAL, "no line rate at or below " + std::to_string(baud)};
    termios state{};
    if (::tcgetattr(m_fd, &state) != 0)
        return Error::fromErrno(errno, "tcgetattr");
    ::cfmakeraw(&state); // 8 data bits, no parity, no input or output processing, no echo
    // One stop bit and no hardware flow control. CLOCAL below makes the line ignore the modem
    // status, so a lost carrier causes no hang-up.
    state.c_cflag &= ~(CSTOPB | PARENB | CRTSCTS);
    state.c_cflag |= CS8 | CREAD | CLOCAL;
    // With software flow control off, the XON and XOFF bytes arrive as plain data.
    state.c_iflag &= ~(IXON | IXOFF | IXANY);
    // One byte is enough for a read; with O_NONBLOCK an empty queue then gives EAGAIN rather than 0.
    state.c_cc[VMIN] = 1;
    // No timer in the driver; performRead() does all the timing.
    state.c_cc[VTIME] = 0;
    ::cfsetispeed(&state, *speedCode(rate));
    ::cfsetospeed(&state, *speedCode(rate));
    if (::tcsetattr(m_fd, TCSANOW, &state) != 0)
        return Error::fromErrno(errno, "tcsetattr");
    // Modem lines: DTR on, RTS off. A device without them (a pseudo-terminal) refuses, which is no fault.
    int dtr = TIOCM_DTR;
    int rts = TIOCM_RTS;
    if (::ioctl(m_fd, TIOCMBIS, &dtr) == 0)
        ::ioctl(m_fd, TIOCMBIC, &rts);
    return {};
}

SerialTimeouts SerialPort::timeouts() const
{
    std::lock_guard guard(m_lock);
    return m_timeouts;
}

void SerialPort::setTimeouts(const SerialTimeouts& timeouts)
{
    // Takes effect with the next operation: the reader copies the timeouts when it picks up a
    // request, and write() reads them at its start.
    std::lock_guard guard(m_lock);
    m_timeouts = timeouts;
}

// Does not wait for an aborted read to end. Its ECANCELED arrives through readResult().
void SerialPort::purge(SerialPurge what)
{
    if (what != SerialPurge::Transmit) {
        {
            std::lock_guard guard(m_lock);
            // The flag is set before the wake-up, so the reader finds it when poll() returns.
            if (m_request)
                m_abort = true;
        }
        wake(m_readWake);
        ::tcflush(m_fd, TCIFLUSH);
    }
    if (what != SerialPurge::Receive)
        ::tcflush(m_fd, TCOFLUSH);
}

// Only the span is kept, so the buffer must stay valid until the read has ended. m_request stays
// set for the whole read, which is what makes a second start fail with EBUSY.
Result<void> SerialPort::startRead(std::span<std::byte> buffer)
{
    std::lock_guard guard(m_lock);
    if (m_closing)
        return Error{EBADF, "the port is closed"};
    if (m_request)
        return Error{EBUSY, "a read is pending"};
    // A result nobody collected is dropped here.
    m_result.reset();
    m_abort = false;
    m_request = buffer;
    m_changed.notify_all();
    return {};
}

// Blocks until the reader posts a result and then takes it, so a second call without a new
// startRead() gives EINVAL.
Result<size_t> SerialPort::readResult()
{
    std::unique_lock guard(m_lock);
    if (!m_request && !m_result)
        return Error{EINVAL, "no read was started"};
    m_changed.wait(guard, [this] { return m_result.has_value(); });
    Result<size_t> result = std::move(*m_result);
    m_result.reset();
    return result;
}

// Adds to the eventfd's counter; several wake-ups before a drain merge into one.
void SerialPort::wake(int fd)
{
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(fd, &one, sizeof one);
}

bool SerialPort::abortRequested()
{
    std::lock_guard guard(m_lock);
    return m_abort || m_closing;
}

void SerialPort::readerLoop()
{
    for (;;) {
        std::span<std::byte> buffer;
        SerialTimeouts timeouts;
        {
            std::unique_lock guard(m_lock);
            m_changed.wait(guard, [this] { return m_request.has_value() || m_closing; });
            // Reached without a request only when closing. A request accepted before the close
            // still goes to performRead(), which ends on the wake-up, so readResult() gets its
            // answer.
            if (!m_request)
                return;
            buffer = *m_request;
            timeouts = m_timeouts;
        }
        Result<size_t> result = performRead(buffer, timeouts);
        {
            std::lock_guard guard(m_lock);
            // Result and request change under one lock, so readResult() finds at least one of them
            // set while a read is under way or uncollected.
            m_result = std::move(result);
            m_request.reset();
            m_abort = false;
            m_changed.notify_all();
        }
        // Set after the result is stored, so that whoever waits for the event finds the result
        // there.
        m_readEvent.set();
    }
}

// Waits without limit for the first byte; the timeouts decide only once something has arrived. An
// abort, a close or a lost line ends the wait earlier.
Result<size_t> SerialPort::performRead(std::span<std::byte> buffer, const SerialTimeouts& timeouts)
{
    const Clock::time_point start = Clock::now();
    const bool returnAtOnce =
        timeouts.readInterval == SerialMaxTimeout && timeouts.readMultiplier == 0 && timeouts.readConstant == 0;
    std::optional<Clock::time_point> totalDeadline;
    // Counted from the start of the read, in 64 bits so that the product does not wrap. Multiplier
    // 2, constant 50 and a buffer of 100 bytes give 250 ms.
    if (timeouts.readMultiplier != 0 || timeouts.readConstant != 0)
        totalDeadline = after(start, uint64_t(timeouts.readMultiplier) * buffer.size() + timeouts.readConstant);
    size_t got = 0;
    Clock::time_point lastByte = start;

    for (;;) {
        int timeoutMs = -1;
        if (got > 0) {
            if (got == buffer.size() || returnAtOnce)
                return got;
            std::optional<Clock::time_point> deadline = totalDeadline;
            if (timeouts.readInterval != 0) {
                // The gap restarts with new bytes, and the earlier limit wins. With the total
                // ending at 250 ms, a last byte at 100 ms and an interval of 20, the read ends at
                // 120 ms.
                const Clock::time_point gapEnd = after(lastByte, timeouts.readInterval);
                deadline = deadline ? std::min(*deadline, gapEnd) : gapEnd;
            }
            if (deadline) {
                timeoutMs = pollTimeout(*deadline);
                if (timeoutMs == 0 && Clock::now() >= *deadline)
                    return got;
            }
        }
        pollfd fds[2] = {{m_fd, POLLIN, 0}, {m_readWake, POLLIN, 0}};
        const int ready = ::poll(fds, 2, timeoutMs);
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            return Error::fromErrno(errno, "poll");
        }
        if (ready == 0)
            continue; // a deadline passed: the next turn completes the read
        // Looked at before the line, so an abort wins over data that arrived with it. A wake-up
        // left over from a purge without a pending read is drained and ignored.
        if (fds[1].revents & POLLIN) {
            drainEventFd(m_readWake);
            if (abortRequested())
                return Error{ECANCELED, "the read was aborted"};
        }
        if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
            bool lineGone = false;
            // Takes all that is queued up to the buffer's size, so one poll() can serve many
            // bytes.
            while (got < buffer.size()) {
                const ssize_t count = ::read(m_fd, buffer.data() + got, buffer.size() - got);
                if (count > 0) {
                    got += size_t(count);
                    lastByte = Clock::now();
                    continue;
                }
                if (count < 0 && errno == EINTR)
                    continue;
                // An empty queue means a lost line only if poll() also reported a hang-up or
                // error. Bytes queued before a hang-up are thus delivered first, and a read that
                // finds none gives EIO.
                if (count < 0 && errno == EAGAIN)
                    lineGone = (fds[0].revents & (POLLHUP | POLLERR)) != 0;
                else
                    lineGone = true;
                break;
            }
            if (lineGone) {
                if (got > 0)
                    return got;
                return Error{EIO, "the line went away"};
            }
        }
    }
}

Result<size_t> SerialPort::write(std::span<const std::byte> bytes)
{
    // Held for the whole call, so the bytes of two writers don't mix and close() can wait for a
    // write to end.
    std::lock_guard writing(m_writeLock);
    std::optional<Clock::time_point> deadline;
    {
        std::lock_guard guard(m_lock);
        if (m_closing)
            return Error{EBADF, "the port is closed"};
        // With both values 0 there is no deadline. Multiplier 1 and constant 100 give 150 ms for
        // 50 bytes.
        if (m_timeouts.writeMultiplier != 0 || m_timeouts.writeConstant != 0)
            deadline =
                after(Clock::now(), uint64_t(m_timeouts.writeMultiplier) * bytes.size() + m_timeouts.writeConstant);
    }
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t count = ::write(m_fd, bytes.data() + done, bytes.size() - done);
        if (count > 0) {
            done += size_t(count);
            continue;
        }
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0 && errno != EAGAIN)
            return Error::fromErrno(errno, "write " + m_devicePath);
        const int timeoutMs = deadline ? pollTimeout(*deadline) : -1;
        // Running out of time counts as success with a smaller number, so the caller has to
        // compare it with the size it passed.
        if (deadline && timeoutMs == 0 && Clock::now() >= *deadline)
            return done;
        // m_closedFd is not drained, so once closed it stays readable for every poll() here.
        // m_readWake would not do, as the reader empties it.
        pollfd fds[2] = {{m_fd, POLLOUT, 0}, {m_closedFd, POLLIN, 0}};
        const int ready = ::poll(fds, 2, timeoutMs);
        if (ready < 0 && errno != EINTR)
            return Error::fromErrno(errno, "poll");
        if (ready > 0 && (fds[1].revents & POLLIN))
            return Error{EBADF, "the port is closed"};
        // When the line is also writable, the loop goes back to write(), whose errno names the
        // reason.
        if (ready > 0 && (fds[0].revents & (POLLERR | POLLHUP)) && !(fds[0].revents & POLLOUT))
            return Error{EIO, "the line went away"};
    }
    return done;
}

void SerialPort::close()
{
    {
        std::lock_guard guard(m_lock);
        // A second call returns at once, even while the first is still joining the reader.
        if (m_closing)
            return;
        m_closing = true;
        // Reaches a reader that is idle on the condition variable; the two wake-ups below reach
        // threads inside poll(). The flag is set before either, so whoever wakes sees it.
        m_changed.notify_all();
    }
    wake(m_readWake);
    wake(m_closedFd);
    // Joined with m_lock released, because the reader needs that lock to post its last result.
    if (m_reader.joinable())
        m_reader.join();
    std::lock_guard writing(m_writeLock); // a write in progress has seen the close and ended
}

} // namespace platform

/*
 * Runs one serial port: it registers the port's parameters, opens and configures the device, then
 * reads on a thread of its own until told to stop or until a read fails. Each read goes to the
 * hold buffer, the attached sessions, the log and, where enabled, the operator message scanner, in
 * that order. One output lock guards the hold buffer and the slot table, which other threads reach
 * through attach, detach and the replay. At the end the port is closed and its list entry is
 * either removed or marked as ended.
 */
#include "server/links/serial/TSPThread.h"

#include "platform/Registry.h"
#include "server/core/SerialPortList.h"
#include "server/core/ServerFlags.h"
#include "server/core/ServerLog.h"
#include "server/core/ServerSettings.h"
#include "server/core/ServerUtilities.h"
#include "server/links/serial/PortHandles.h"
#include "server/links/serial/SerialPortIO.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

namespace hgserver {

namespace {

// The longest wait of the read loop: it only lets the loop notice that it has been told to end.
constexpr auto ReadWait = std::chrono::milliseconds(5000);

bool detailedDebug()
{
    return ServerFlags.isSet(SF_DETAILEDDEBUG);
}

} // namespace

std::shared_ptr<TSPThread> TSPThread::create(std::shared_ptr<TSPParms> parms, std::string portName, std::string qnName,
                                             std::weak_ptr<TQNThread> owner, Options options)
{
    // A shared_ptr must own the object before setUp and startThread run, because they call
    // weak_from_this and shared_from_this.
    std::shared_ptr<TSPThread> thread(
        new TSPThread(std::move(parms), std::move(portName), std::move(qnName), std::move(owner), std::move(options)));
    // The caller gets an object even when the set-up fails; finish has then already run and the
    // port is marked as ended or gone from the list.
    if (thread->setUp())
        thread->startThread();
    else
        thread->finish();
    return thread;
}

TSPThread::TSPThread(std::shared_ptr<TSPParms> parms, std::string portName, std::string qnName,
                     std::weak_ptr<TQNThread> owner, Options options)
    : PortName(std::move(portName)), PortHandle(newPortHandle()), Parms(std::move(parms)), QNThread(std::move(owner)),
      StopEvent(std::make_unique<platform::Event>(platform::ResetMode::Auto)), m_qnName(std::move(qnName)),
      m_options(std::move(options))
{
}

TSPThread::~TSPThread() = default;

std::string TSPThread::portTitle() const
{
    return PortName + " (" + Parms->Description + " on Arkelon " + m_qnName + ")";
}

bool TSPThread::setUp()
{
    auto& log = Logger();
    log.LogMsg("   Initializing serial port " + PortName + " for Arkelon " + m_qnName);
    // The identity is filled in before the entry joins the list. The steps after that can fail,
    // and finish then deals with the entry.
    Parms->PortName = PortName;
    Parms->QNName = m_qnName;
    Parms->QNThread = QNThread;
    Parms->PortHandle = PortHandle;
    AddPortParms();

    platform::Registry& registry = m_options.registry ? *m_options.registry : platform::Registry::machine();
    if (!ReadSerialPortDef(*Parms, registry))
        return false;
    // From here the thread changes its own copy of the flags; finish stores them back into the
    // parameters.
    Flags.store(Parms->Flags.load());
    SetLogFileName(*Parms);
    if (!Parms->LogFileName.empty())
        log.LogMsg("Port " + portTitle() + ", is being logged to file " + Parms->LogFileName);

    if (!openPort())
        return false;
    if (!configurePort(*m_port)) {
        m_port->close();
        return false;
    }
    // Linked to the thread only now: until here no session can reach it.
    SPParmsList().forEach([this](const std::string&, TSPParms& listed) {
        // Matched by address and not by name, so that only the entry holding this thread's own
        // parameters is linked.
        if (&listed == Parms.get())
            listed.Thread = weak_from_this();
    });
    return true;
}

bool TSPThread::openPort()
{
    auto opened = platform::SerialPort::open(PortName, m_options.deviceFolder);
    if (opened) {
        m_port = std::move(opened.value());
        return true;
    }
    const int error = opened.error().code;
    ReportPortError(error, "OpenHandle");
    auto& log = Logger();
    const std::string text = "Serial port " + portTitle() + ", could not be opened.";
    log.LogColorMsg(LogColor::Red, text);
    if (error == ENOENT)
        log.LogColorMsg(LogColor::Grey, "         The hardware port could not be located.");
    log.LogEvent(EVENT_ERROR, text);
    return false;
}

bool TSPThread::configurePort(platform::SerialPort& port)
{
    // Drops what was waiting in the device before the set-up, so that it reaches neither the hold
    // buffer nor the log.
    port.purge(platform::SerialPurge::Both);
    TServerSettings& settings = ServerSettings();
    platform::SerialTimeouts timeouts = port.timeouts();
    // The settings are signed 16-bit values: 500 stays 500, while -1 becomes 4294967295.
    timeouts.readInterval = widenedTimeout(settings.ReadIntervalTimeout.load());
    timeouts.readMultiplier = widenedTimeout(settings.ReadTimeoutMultiplier.load());
    timeouts.readConstant = widenedTimeout(settings.ReadTimeoutConstant.load());
    timeouts.writeMultiplier = widenedTimeout(settings.WriteTimeoutMultiplier.load());
    timeouts.writeConstant = widenedTimeout(settings.WriteTimeoutConstant.load());
    // The first text logged then opens with the banner and starts a line with its date and time.
    if (!Parms->LogFileName.empty())
        Flags.fetch_or(SPF_BANNER | SPF_LINESTART);
    if (detailedDebug())
        logConfiguration(timeouts);
    port.setTimeouts(timeouts);

    return setSerialLine(port, PortName, Parms->Baud);
}

void TSPThread::logConfiguration(const platform::SerialTimeouts& timeouts)
{
    auto& log = Logger();
    auto grey = [&log](const std::string& text) { log.LogColorMsg(LogColor::Grey, text); };
    grey(" ");
    grey("Serial port '" + PortName + "' (" + Parms->Description + " - " + m_qnName + ") configuration:");
    logSerialTimeouts(timeouts);
    grey("   Baud rate           = " + std::to_string(Parms->Baud));
    if (!Parms->LogFileName.empty())
        grey("   Logging port I/O to file " + Parms->LogFileName);
    grey(" ");
}

void TSPThread::ReportPortError(int error, std::string_view operation)
{
    reportSerialPortError(PortName, error, operation);
}

void TSPThread::startThread()
{
    // The body holds the thread object for as long as it runs.
    auto body = [self = shared_from_this()]() mutable {
        self->Execute();
        self->finish();
        // Dropped last: if this is the final reference, the object is destroyed here, after finish
        // has used it.
        self.reset();
    };
    bool started = false;
    if (m_options.startThread) {
        started = m_options.startThread(std::move(body));
    } else {
        // std::thread throws system_error when no thread can be started. It is caught so that the
        // port ends through finish, as after a failed set-up.
        try {
            std::thread(std::move(body)).detach();
            started = true;
        } catch (const std::system_error&) {
        }
    }
    if (!started) {
        Logger().LogColorMsg(LogColor::Red, "Could not start the thread of serial port " + PortName);
        finish();
    }
}

void TSPThread::AddPortParms()
{
    SPParmsList().add(PortName, Parms);
}

bool TSPThread::RemovePortParms()
{
    return SPParmsList().remove(Parms.get());
}

void TSPThread::Execute()
{
    // Told to end before it began: no read is started.
    if (m_terminated.load())
        return;
    // The scanner carries its state from one read to the next, so it is reset only here, before
    // the first one.
    m_scanner = OperMsgScanner{};
    Flags.fetch_or(SPF_RUNNING);
    // The order matters: waitAny's result is compared below with 0 for the read and 1 for the stop
    // event.
    platform::Event* const waitSet[] = {&m_port->readEvent(), StopEvent.get()};
    bool pending = false;
    auto& log = Logger();

    while (!m_terminated.load()) {
        // Reached only with no read pending, so the clearing cannot touch a buffer that the port
        // is still filling.
        ReadBuffer.fill(std::byte{0});
        if (!pending) {
            if (auto started = m_port->startRead(std::span(ReadBuffer).first(PORT_DATA_SIZE)); !started) {
                if (m_terminated.load())
                    break;
                log.LogColorMsg(LogColor::Red, "      Error in SerialReadThread - IO Not Pending");
                LogSysError(started.error().code);
            }
            pending = true;
        }
        bool stop = false;
        while (pending && !stop) {
            const int signalled = platform::waitAny(waitSet, ReadWait);
            // Tested before the signal, so a read that completes just as the thread is told to end
            // is not processed.
            if (m_terminated.load()) {
                stop = true;
            } else if (signalled == 0) {
                // Cleared before the result is looked at: the inner loop then ends and the outer
                // one starts the next read.
                pending = false;
                auto result = m_port->readResult();
                if (result) {
                    ReadLength = int32_t(result.value());
                    // A read may end with 0 bytes. That is no error; the next read simply follows.
                    if (ReadLength > 0)
                        ProcessInput();
                } else if (result.error().code == ECANCELED) {
                    // Not fatal: a purge of the receive side, as writeSerialBytes does after a
                    // stalled write, aborts the pending read. The loop starts a new one.
                    log.LogColorMsg(LogColor::Red, "Read aborted.");
                } else {
                    log.LogColorMsg(LogColor::Red, "GetOverlappedResult failed in SerialRead, lasterror = " +
                                                       std::to_string(result.error().code));
                    LogSysError(result.error().code);
                    // Any other error ends the thread, since both loops stop on this flag or on
                    // the cleared pending.
                    m_terminated = true;
                }
            } else if (signalled == 1) {
                // The event resets itself when a wait takes it, so the request is kept in stop
                // until the outer loop has seen it.
                stop = true;
            }
            // A time-out waits again: the read stays pending.
        }
        if (stop)
            break;
    }
}

void TSPThread::ProcessInput()
{
    const auto count = size_t(ReadLength);
    BytesRead.fetch_add(uint32_t(count));
    const std::span<std::byte> bytes = std::span(ReadBuffer).first(count);
    {
        // Held over both the hold buffer and the live output, so that a replay falls wholly before
        // or wholly after a read and never between the two.
        std::lock_guard guard(m_outputLock);
        // Must come before the masking below, which changes the same bytes in place: the hold
        // buffer keeps bit 7.
        AddToHoldBuffer(bytes);
        // Consoles send 7-bit text: live output, the log and the scanner see the bytes without bit 7.
        ReadBuffer[count] = std::byte{0};
        // For example 0xC1 becomes 0x41, the letter A.
        for (std::byte& byte : bytes)
            byte &= std::byte{0x7F};
        SendPortOutput();
    }
    // Done after the output lock is released, so that logging does not hold up attach, detach or a
    // replay.
    LogPortData(std::string_view(reinterpret_cast<const char*>(bytes.data()), count));
    if (scansOperMsgs())
        ScanOperMsg();
    ReadLength = 0;
}

void TSPThread::AddToHoldBuffer(std::span<const std::byte> bytes)
{
    if (const auto adjustment = m_hold.add(bytes)) {
        Logger().LogMsg("HoldBuffer re-adjusted, iLen = " + std::to_string(adjustment->newLength) +
                        ", iReadBufLen = " + std::to_string(adjustment->readLength) +
                        ", iFreeBufSpace = " + std::to_string(adjustment->freeSpace));
    }
}

void TSPThread::SendPortOutput()
{
    TPortDataRec record{};
    record.Header = TMsgHeader{MT_COMMAND, 0, 0};
    record.PortHandle = PortHandle;
    record.Count = ReadLength;
    std::memcpy(record.Data, ReadBuffer.data(), size_t(ReadLength));
    auto* first = reinterpret_cast<std::byte*>(&record);
    // Only the used part of Data is sent. The 12 counts the fields in front of it, so a read of 80
    // bytes makes a record of 92.
    SendToChatClients(std::span(first, size_t(ReadLength) + 12));
}

void TSPThread::SendToChatClients(std::span<std::byte> record)
{
    // Called with the output lock held.
    if (!m_options.sendToSession)
        return;
    for (size_t slot = 0; slot < PORT_SLOT_COUNT; ++slot) {
        if (!m_slotInUse[slot])
            continue;
        const TPortSlot target = m_attached[slot];
        const uint16_t formId = target.FormId;
        // One record serves all slots, with the form id rewritten in place before each send. A
        // session with two windows on the port gets it twice, once for each form.
        std::memcpy(record.data() + offsetof(TMsgHeader, FormId), &formId, sizeof formId);
        if (detailedDebug()) {
            Logger().LogMsg("Sending " + std::to_string(record.size()) + " bytes from " + PortName + " (" +
                            Parms->Description + " on " + m_qnName + ") to NetId " + std::to_string(target.NetId) +
                            ", formid = " + std::to_string(target.FormId));
        }
        m_options.sendToSession(target.NetId, record);
    }
}

// Sends everything held to one session in a single record, whether or not that session is
// attached. Unlike live output, the bytes still have bit 7 as it was read, and no form id is
// filled in. Nothing is sent when the buffer is empty.
void TSPThread::SendHoldBuffer(uint16_t netId)
{
    std::lock_guard guard(m_outputLock);
    const int32_t held = m_hold.HoldLength();
    if (held <= 0 || !m_options.sendToSession)
        return;
    TPortDataRec record{};
    record.Header = TMsgHeader{MT_COMMAND, 0, 0};
    record.PortHandle = PortHandle;
    record.Count = held;
    std::memcpy(record.Data, m_hold.held().data(), size_t(held));
    const int32_t length = held + 12;
    if (detailedDebug()) {
        Logger().LogMsg("Sending " + std::to_string(length) + " bytes from " + PortName + " (" + Parms->Description +
                        ") to NetId " + std::to_string(netId));
        Logger().HexDisplay(&record, length);
    }
    m_options.sendToSession(netId, std::span(reinterpret_cast<std::byte*>(&record), size_t(length)));
}

// Takes the first free slot and returns false when none is left. A pair that is already attached
// is not looked for: attaching it again takes a second slot, and each detach frees one.
bool TSPThread::attach(uint16_t netId, uint16_t formId)
{
    std::lock_guard guard(m_outputLock);
    for (size_t slot = 0; slot < PORT_SLOT_COUNT; ++slot) {
        if (m_slotInUse[slot])
            continue;
        m_slotInUse[slot] = true;
        m_attached[slot] = TPortSlot{netId, formId};
        ++m_userCount;
        return true;
    }
    return false;
}

// Both ids must match, so the session's other windows stay attached. The user count changes
// together with the slot's in-use mark, under the same lock; false means that no such pair was
// found.
bool TSPThread::detach(uint16_t netId, uint16_t formId)
{
    std::lock_guard guard(m_outputLock);
    for (size_t slot = 0; slot < PORT_SLOT_COUNT; ++slot) {
        if (m_slotInUse[slot] && m_attached[slot].NetId == netId && m_attached[slot].FormId == formId) {
            m_slotInUse[slot] = false;
            m_attached[slot] = TPortSlot{0, 0};
            --m_userCount;
            return true;
        }
    }
    return false;
}

// Frees the session's slots whatever their form: with two windows attached it returns 2, with none
// 0.
int TSPThread::releaseSession(uint16_t netId)
{
    std::lock_guard guard(m_outputLock);
    int released = 0;
    for (size_t slot = 0; slot < PORT_SLOT_COUNT; ++slot) {
        if (m_slotInUse[slot] && m_attached[slot].NetId == netId) {
            m_slotInUse[slot] = false;
            m_attached[slot] = TPortSlot{0, 0};
            --m_userCount;
            ++released;
        }
    }
    return released;
}

// True if at least one window of the session is attached, whatever its form id.
bool TSPThread::isAttached(uint16_t netId) const
{
    std::lock_guard guard(m_outputLock);
    for (size_t slot = 0; slot < PORT_SLOT_COUNT; ++slot) {
        if (m_slotInUse[slot] && m_attached[slot].NetId == netId)
            return true;
    }
    return false;
}

// Counts slots in use, not sessions: two windows of one session count as 2.
uint16_t TSPThread::UserCount() const
{
    std::lock_guard guard(m_outputLock);
    return m_userCount;
}

// Returns a copy made under the lock, free slots included, so the caller can walk it while others
// attach and detach.
std::array<TPortSlot, PORT_SLOT_COUNT> TSPThread::Attached() const
{
    std::lock_guard guard(m_outputLock);
    return m_attached;
}

// Ends the port after a failed set-up, after a failed thread start, or when the read loop returns.
// The port object is missing if the open failed, hence the test.
void TSPThread::finish()
{
    if (m_port)
        m_port->close();
    Logger().LogMsg("SerialThread ended for port " + PortName + " on " + Parms->QNName);
    // When the whole server stops, the entry is removed. Otherwise it stays in the list with its
    // final flags, so that the port can still be seen as ended.
    if (ServerFlags.isSet(SF_STOPPING)) {
        RemovePortParms();
        return;
    }
    // Set before SPF_RUNNING is cleared, so that for a port that ran, no reader of Flags finds
    // both of them clear.
    Flags.fetch_or(SPF_ENDED);
    Flags.fetch_and(~SPF_RUNNING);
    Parms->Flags.store(Flags.load());
    SPParmsList().forEach([this](const std::string&, TSPParms& listed) {
        if (&listed == Parms.get())
            listed.Thread.reset();
    });
}

// Signals the ports of one storage manager, or all ports when the name is empty. It does not wait:
// each thread closes its port and ends by itself later.
void StopPortThreads(std::string_view qnName)
{
    SPParmsList().forEach([qnName](const std::string&, TSPParms& parms) {
        if (!qnName.empty() && parms.QNName != qnName)
            return;
        // The lock keeps the thread object alive while its event is set; entries whose thread has
        // ended give null and are skipped.
        if (const auto thread = parms.Thread.lock())
            thread->StopEvent->set();
    });
}

} // namespace hgserver

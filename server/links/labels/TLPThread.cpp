/*
 * Runs one label job on a worker thread: it opens and sets up the serial port, keeps a read
 * waiting on it, and starts the renderer once the first read is under way. What the printer sends
 * is decoded into atomic members, and ResponseEvent then wakes the renderer. Errors gather in
 * ErrorInfo1, ErrorInfo2 and JobResult until ReplyToClient sends them to the requester. However
 * the job ends, finish stops the renderer, closes the port, answers if nobody has yet, and tells
 * the main thread.
 */
#include "server/links/labels/TLPThread.h"

#include "platform/ThreadMessages.h"
#include "server/core/ClientSession.h"
#include "server/core/LabelPrinterSettings.h"
#include "server/core/ServerContext.h"
#include "server/core/ServerFlags.h"
#include "server/core/ServerLog.h"
#include "server/core/ServerSettings.h"
#include "server/core/ServerUtilities.h"
#include "server/links/labels/TPrtThread.h"
#include "server/links/serial/SerialPortIO.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace hgserver {

namespace {

constexpr uint32_t LabelBaudRate = 9600;
constexpr uint8_t XOFF = 0x13;
constexpr uint8_t XON = 0x11;

// The printer's status block.
constexpr size_t ErrorInfo1At = 8;
constexpr size_t ErrorInfo2At = 9;
constexpr size_t TapeWidthAt = 10;

// Pairs one bit of a printer error byte with its log text; a byte may have several bits set, and
// each is logged.
struct StatusBit
{
    uint8_t bit;
    const char* text;
};
constexpr StatusBit ErrorInfo1Bits[] = {
    {0x01, "No Tape in label printer"},
    {0x02, "End of tape in label printer"},
    {0x04, "Cutter Jam in label printer"},
};
constexpr StatusBit ErrorInfo2Bits[] = {
    {0x01, "Tape Error in label printer"},
    {0x02, "Print buffer full in label printer"},
    {0x04, "Transmit Error in label printer"},
    {0x08, "Receive Buffer full in label printer"},
};

std::string upperHex(unsigned value)
{
    char text[8];
    std::snprintf(text, sizeof text, "%X", value);
    return text;
}

bool debugOn()
{
    return ServerFlags.isSet(SF_DEBUG);
}

//! Logs the byte (with SF_DEBUG) and the text of each of its set bits; true when one was set.
bool logErrorBits(int number, uint8_t byte, std::span<const StatusBit> bits)
{
    auto& log = Logger();
    if (debugOn())
        log.LogColorMsg(LogColor::Red, "PT Error Code #" + std::to_string(number) + " = 0x" + upperHex(byte));
    bool set = false;
    for (const StatusBit& bit : bits)
        if (byte & bit.bit) {
            log.LogColorMsg(LogColor::Red, bit.text);
            set = true;
        }
    return set;
}

} // namespace

// The job must be owned by a shared_ptr, because start calls shared_from_this.
std::shared_ptr<TLPThread> TLPThread::create(std::shared_ptr<ServerContext> context, Request request)
{
    return std::shared_ptr<TLPThread>(new TLPThread(std::move(context), std::move(request)));
}

TLPThread::TLPThread(std::shared_ptr<ServerContext> context, Request request)
    : m_context(std::move(context)), m_request(std::move(request)), m_port(ServerSettings().LabelPrinterPort.get())
{
    // A failed re-read is only logged, and the job goes on with the settings already held.
    if (auto reread = ReadLabelPrinterParms(m_port, m_context->registry); !reread)
        Logger().LogColorMsg(LogColor::Red, "The label printer settings could not be read: " + reread.error().text);
    m_printingOn = ServerFlags.isSet(SF_PRINTLABELS);
}

TLPThread::~TLPThread() = default;

void TLPThread::start()
{
    // The thread holds the job for as long as it runs.
    auto body = [self = shared_from_this()]() mutable {
        self->run();
        // Drops the thread's reference as soon as run returns, without waiting for the worker to
        // destroy the callable.
        self.reset();
    };
    if (!m_context->workers.start(std::move(body))) {
        Logger().LogColorMsg(LogColor::Red, "Could not start the label printing thread.");
        // No thread will run the job, so the caller's thread does the closing work and the
        // requester still gets its answer.
        finish();
    }
}

void TLPThread::stop()
{
    // The flag is set before the event, so that a loop woken by the event finds it set.
    m_stopping.store(true);
    StopEvent.set();
}

// A standard exception ends here, so that finish still runs and the requester is not left waiting.
void TLPThread::run()
{
    try {
        Execute();
    } catch (const std::exception& failure) {
        Logger().LogColorMsg(LogColor::Red, std::string("Exception in the label printing thread: ") + failure.what());
    }
    finish();
}

void TLPThread::Execute()
{
    // Returning here opens no port; finish then reports the job as not ready.
    if (!m_printingOn || stopping())
        return;
    if (!OpenPort()) {
        m_hComm.reset();
        return;
    }
    readLoop();
}

// Opens and configures the port. A stop request during the setup also gives false, with the port
// still held, and Execute releases it then.
bool TLPThread::OpenPort()
{
    auto& log = Logger();
    const std::string folder = ServerSettings().PortDeviceDir.get();
    auto opened = platform::SerialPort::open(m_port, folder.empty() ? std::string("/dev") : folder);
    if (!opened) {
        const int error = opened.error().code;
        log.LogColorMsg(LogColor::Red, "      The serial port " + m_port + " could not be opened for label printing.");
        if (error == ENOENT)
            log.LogColorMsg(LogColor::Red, "         The hardware port could not be located.");
        else
            LogSysError(error);
        return false;
    }
    m_hComm = std::move(opened.value());
    if (!configurePort(*m_hComm)) {
        m_hComm->close();
        m_hComm.reset();
        return false;
    }
    if (stopping())
        return false;
    log.LogColorMsg(LogColor::Grey, "Label Printer port initialized.");
    return true;
}

bool TLPThread::configurePort(platform::SerialPort& port)
{
    // Only what came in is dropped: a fresh port has sent nothing of its own, and a transmit purge would drop the
    // end of the previous label where the line still holds it for the printer.
    port.purge(platform::SerialPurge::Receive);
    platform::SerialTimeouts timeouts = port.timeouts();
    // Timeouts are in milliseconds; the multipliers apply to each byte and the constants are added
    // once per request.
    timeouts.readInterval = 1000;
    timeouts.readMultiplier = 2;
    timeouts.readConstant = 1000;
    timeouts.writeMultiplier = widenedTimeout(ServerSettings().WriteTimeoutMultiplier.load());
    timeouts.writeConstant = 1000;
    if (ServerFlags.isSet(SF_DETAILEDDEBUG)) {
        auto& log = Logger();
        log.LogColorMsg(LogColor::Grey, " ");
        log.LogColorMsg(LogColor::Grey, "Serial port '" + m_port + "' (Label Printer - All QNs) configuration:");
        logSerialTimeouts(timeouts);
        log.LogColorMsg(LogColor::Grey, "   Baud rate           = " + std::to_string(LabelBaudRate));
        log.LogColorMsg(LogColor::Grey, " ");
    }
    port.setTimeouts(timeouts);
    if (stopping())
        return false;
    return setSerialLine(port, m_port, LabelBaudRate);
}

// Keeps at most one read outstanding; pending tells whether ReadBuffer currently belongs to the
// port and must not be touched. The loop ends on a stop request or a read error other than a
// cancelled read.
void TLPThread::readLoop()
{
    auto& log = Logger();
    // The order fixes the results of waitAny: index 0 is a finished read, index 1 the stop event.
    platform::Event* const waitSet[] = {&m_hComm->readEvent(), &StopEvent};
    bool pending = false;
    while (!stopping()) {
        if (!pending) {
            ReadBuffer.fill(0);
            if (auto started = m_hComm->startRead(std::as_writable_bytes(std::span(ReadBuffer).first(LABEL_READ_SIZE)));
                !started) {
                log.LogColorMsg(LogColor::Red, "Error in LabelPrinterThread - IO Not Pending");
                LogSysError(started.error().code);
                return;
            }
            pending = true;
        }
        // The renderer starts only after a read is waiting, so that a reply to whatever it sends
        // first finds a buffer ready.
        if (m_firstRead) {
            m_firstRead = false;
            startRenderer();
        }
        const int signalled = platform::waitAny(waitSet, m_context->timing.labelReadWait);
        if (stopping())
            return;
        // A timeout leaves pending set, so the same read is waited for again rather than a second
        // one started.
        if (signalled == platform::WaitTimedOut)
            continue;
        if (signalled == 1)
            return;
        pending = false;
        auto result = m_hComm->readResult();
        if (result) {
            // A read that ended without data wakes nobody; the next turn starts another.
            if (result.value() > 0)
                DecodeStatus(std::span(ReadBuffer).first(result.value()));
            continue;
        }
        const int error = result.error().code;
        // A cancelled read is not fatal, and a new one is started unless the job is stopping.
        if (error == ECANCELED) {
            log.LogColorMsg(LogColor::Red, "Label Printer read aborted.");
            continue;
        }
        log.LogColorMsg(LogColor::Red,
                        "GetOverlappedResult failed in LabelPrinterRead, lasterror = " + std::to_string(error));
        LogSysError(error);
        return;
    }
}

void TLPThread::startRenderer()
{
    try {
        m_renderer = std::make_unique<TPrtThread>(*this);
    } catch (const std::exception&) {
        Logger().LogColorMsg(LogColor::Red, "Could not allocate memory.  Function terminated (19)");
        Logger().LogAllocFailure("LPThreadExec19");
        // Only the event is set, which takes readLoop out of its wait; finish then closes the job.
        StopEvent.set();
    }
}

// The length alone tells a status block from flow control bytes, so a block that arrives in pieces
// is not read as status.
void TLPThread::DecodeStatus(std::span<const uint8_t> read)
{
    auto& log = Logger();
    if (read.size() == LABEL_STATUS_SIZE) {
        uint8_t error1 = read[ErrorInfo1At];
        const uint8_t error2 = read[ErrorInfo2At];
        const uint8_t width = read[TapeWidthAt];
        // A width of 0 means that no tape is loaded, so it replaces the first error byte with the
        // no-tape bit.
        if (width == 0)
            error1 = 0x01;
        // Both bytes are logged, whatever the first one holds.
        const bool firstSeen = logErrorBits(1, error1, ErrorInfo1Bits);
        const bool secondSeen = logErrorBits(2, error2, ErrorInfo2Bits);
        // A block without known error bits leaves the stored bytes alone, so an earlier error
        // survives until ReplyToClient collects it.
        if (firstSeen || secondSeen) {
            ErrorInfo1.store(error1);
            ErrorInfo2.store(error2);
        }
        TapeWidth.store(width);
        if (debugOn())
            log.LogColorMsg(LogColor::Grey, "Label printer contains " + std::to_string(width) + "mm wide tape");
    } else {
        // Anything but a status block may carry the printer's flow control.
        for (const uint8_t byte : read) {
            if (byte == XOFF) {
                PrinterBusy.store(true);
                if (debugOn())
                    log.LogColorMsg(LogColor::Grey, "Printer Busy indicator set");
            } else if (byte == XON) {
                PrinterBusy.store(false);
                if (debugOn())
                    log.LogColorMsg(LogColor::Grey, "Printer Ready indicator set");
            }
        }
    }
    // Signalled after the values are stored, so that the woken renderer reads the new ones. Before
    // the renderer exists there is nobody to wake.
    if (m_renderer)
        m_renderer->ResponseEvent.set();
}

bool TLPThread::WriteToSerialPort(std::span<const uint8_t> bytes)
{
    // Counted before the write, so bytes of a failed write are included.
    BytesWritten.fetch_add(static_cast<uint32_t>(bytes.size()));
    return writeSerialBytes(m_hComm.get(), m_port, bytes.data(), static_cast<int32_t>(bytes.size()));
}

// Takes and clears the gathered errors, then sends them at most once per job. The exchange on
// m_answered stands last in the condition, so a reply held back by a stop does not mark the job as
// answered.
void TLPThread::ReplyToClient()
{
    const uint8_t error1 = ErrorInfo1.exchange(0);
    const uint8_t error2 = ErrorInfo2.exchange(0);
    const uint8_t result = JobResult.exchange(0);
    if (stopping() || ServerFlags.isSet(SF_STOPPING) || m_answered.exchange(true))
        return;
    // The job does not keep the requester alive; if it is gone, the answer is dropped.
    auto requester = m_request.requester.lock();
    if (!requester)
        return;
    TPrnLabelStatusRec answer{};
    answer.Header.MsgType = MT_PRNLABEL;
    answer.Header.FormId = m_request.formId;
    auto* bytes = reinterpret_cast<std::byte*>(&answer);
    bytes[LABEL_ERRORINFO1_AT] = std::byte{error1};
    bytes[LABEL_ERRORINFO2_AT] = std::byte{error2};
    bytes[LABEL_JOBRESULT_AT] = std::byte{result};
    requester->SendResponse(std::span(bytes, sizeof answer), static_cast<int32_t>(sizeof answer));
}

// The renderer is joined before the port is closed, so that no write of its own can meet a port
// being released.
void TLPThread::finish()
{
    if (m_renderer) {
        m_renderer->requestStop();
        m_renderer.reset(); // joins the renderer
    }
    if (m_hComm) {
        m_hComm->close();
        m_hComm.reset();
    }
    // A job that ended without printing still answers once.
    if (!m_answered.load()) {
        // The bit is added to those already set, so a more specific result is kept beside it.
        JobResult.fetch_or(LJR_NOTREADY);
        ReplyToClient();
    }
    Logger().LogColorMsg(LogColor::Grey,
                         "Label Printing thread ended on port " + (m_port.empty() ? std::string("UNKNOWN") : m_port));
    // Posted last, when the port is free again; without a main thread id nothing is posted.
    if (const platform::ThreadId mainThread = m_context->MainThreadId.load())
        platform::postThreadMessage(mainThread, WM_LABELJOBDONE, 0, 0);
}

} // namespace hgserver

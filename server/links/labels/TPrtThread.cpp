/*
 * Carries one label from the printer's reset to the client's answer. Execute runs the stages in a
 * fixed order: reset, error bytes, tape against cartridge, layout, then drawing and sending. The
 * order matters because the status answer awaited in ResetPrinter brings the error bytes and tape
 * width that the later stages read from the job. Failures are gathered as bits in the job's
 * JobResult before ReplyToClient. A stop comes back as the same false as a failure, so callers ask
 * stopped() to tell the two apart and leave the client unanswered.
 */
#include "server/links/labels/TPrtThread.h"

#include "server/core/OperatorPrompt.h"
#include "server/core/ServerContext.h"
#include "server/core/ServerFlags.h"
#include "server/core/ServerLog.h"
#include "server/core/ServerSettings.h"
#include "server/core/ServerUtilities.h"
#include "server/links/labels/LabelBands.h"
#include "server/links/labels/LabelDrawing.h"
#include "server/links/labels/TLPThread.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <new>

namespace hgserver {

namespace {

constexpr std::string_view ServerCaption = "Helmgate Server";
constexpr std::array<uint8_t, 2> Initialise{0x1B, 0x40};
constexpr std::array<uint8_t, 4> ModeCommand{0x1B, 0x69, 0x4D, 0x48};
constexpr std::array<uint8_t, 4> DensityCommand{0x1B, 0x69, 0x44, 0x31};
// Sent by the array's length, so the closing zero byte goes out too. ResetPrinter waits for the
// answer to this command.
constexpr std::array<uint8_t, 4> StatusRequest{0x1B, 0x69, 0x53, 0x00};
constexpr std::array<uint8_t, 1> FormFeed{0x0C};

// Reads the flag at every call, so a change made while a label is being sent takes effect at once.
bool detailedDebug()
{
    return ServerFlags.isSet(SF_DETAILEDDEBUG);
}

// The format must take exactly one unsigned value. A 32-bit value in "%X" needs at most 8 digits
// and the terminator, well within the 16 bytes; 10 gives "A".
std::string hexText(unsigned value, const char* format)
{
    char text[16];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

} // namespace

// The thread starts in the body, when the events and the stop flag it uses are already
// constructed.
TPrtThread::TPrtThread(TLPThread& job) : m_job(job), m_label(job.LabelText())
{
    m_thread = std::thread([this] { run(); });
}

TPrtThread::~TPrtThread()
{
    // The stop must come before the join, or the join would wait for a whole label or an open
    // operator question.
    requestStop();
    if (m_thread.joinable())
        m_thread.join();
}

void TPrtThread::requestStop()
{
    // The flag is set before the signal: a pause woken by the signal asks stopped() next and must
    // already see the stop.
    m_stop.store(true);
    m_stopSignal.set();
}

bool TPrtThread::stopped() const
{
    // Either end can stop the label: the renderer's own flag or the job's, when the server stops.
    return m_stop.load() || m_job.stopping();
}

bool TPrtThread::pause(std::chrono::milliseconds duration)
{
    // The stop signal is a manual-reset event, so once set it also cuts short each later pause. A
    // zero duration skips the wait but still reports a stop.
    if (duration.count() > 0)
        m_stopSignal.wait(duration);
    return !stopped();
}

void TPrtThread::run()
{
    // An exception leaving the thread's function would end the whole process, so standard
    // exceptions are logged here.
    try {
        Execute();
    } catch (const std::exception& failure) {
        Logger().LogColorMsg(LogColor::Red,
                             std::string("Exception in the label printer control task: ") + failure.what());
    }
    Logger().LogColorMsg(LogColor::Grey, "Label printer control task ended");
    // Comes last, also after a caught exception: the job's read loop ends on this event and would
    // otherwise go on reading for a renderer that is gone.
    m_job.rendererEnded();
}

void TPrtThread::ReplyToClient()
{
    m_job.ReplyToClient();
}

bool TPrtThread::send(std::span<const uint8_t> bytes)
{
    // Stops new bytes between sends; a write already under way is not interrupted.
    if (stopped())
        return false;
    return m_job.WriteToSerialPort(bytes);
}

void TPrtThread::Execute()
{
    auto& log = Logger();
    if (!pause(m_job.context().timing.labelStartPause))
        return;
    if (!ResetPrinter()) {
        // ResetPrinter has already answered the client on a timeout, so only the log is left to do
        // here.
        if (!stopped()) {
            log.LogColorMsg(LogColor::Yellow, "Unable to reset label printer.");
            LogSysError(ETIMEDOUT);
        }
        return;
    }
    if (!handlePrinterErrors())
        return;
    if (!CheckTapeSize()) {
        // False means either a stop or a refusal. Only the refusal is reported to the client.
        if (stopped())
            return;
        m_job.JobResult.fetch_or(LJR_CANCELED);
        log.LogColorMsg(LogColor::Yellow, "Printing of label '" + m_label + "' canceled by Operator.");
        ReplyToClient();
        return;
    }
    log.LogColorMsg(LogColor::Grey, "Generating label '" + m_label + "', please wait...");
    // The width is the one from the latest status block. A width without a layout, such as 7, ends
    // the label as a bad tape.
    const auto layout = tapeLayout(m_job.TapeWidth.load());
    if (!layout) {
        log.LogColorMsg(LogColor::Yellow, "Unknown tape in label printer.  Printing terminated.");
        m_job.JobResult.fetch_or(LJR_BADTAPE);
        ReplyToClient();
        return;
    }
    printLabel(*layout);
}

bool TPrtThread::handlePrinterErrors()
{
    const uint8_t error1 = m_job.ErrorInfo1.load();
    const uint8_t error2 = m_job.ErrorInfo2.load();
    if (error1 == 0 && error2 == 0)
        return true;
    auto& log = Logger();
    // Either of the two low bits of byte 1 counts as out of tape, whatever else is set: 0x02 or
    // 0x05 asks the operator, while 0x04 goes on to the unknown error below.
    if (error1 & 0x03) {
        std::optional<PromptAnswer> answer;
        // A service asks nobody: the answer stays empty and the label is canceled as out of tape.
        if (!ServerFlags.isSet(SF_SERVICE))
            answer = askOperator(ServerCaption,
                                 "Label Printer is out of tape.\nClick OK after replacing tape,\nor Cancel to stop "
                                 "printing.",
                                 PromptButtons::OkCancel, [this] { return stopped(); });
        // Checked before the answer, since a stop also closes the question and must not be logged
        // as the operator's cancel.
        if (stopped())
            return false;
        if (!answer) {
            cancelByOperator(true);
            return false;
        }
        if (*answer != PromptAnswer::Ok) {
            cancelByOperator(false);
            return false;
        }
        // The bytes belong to the tape that was replaced: the new reset's status block sets them anew. A reset
        // that fails here has answered the client already; the label ends with it.
        m_job.ErrorInfo1.store(0);
        m_job.ErrorInfo2.store(0);
        return ResetPrinter();
    }
    log.LogColorMsg(LogColor::Yellow, "Label printer unknown error (code in byte 1 = 0x" + hexText(error1, "%X") +
                                          ", byte 2 = " + hexText(error2, "%X") + ")");
    // Reported as a printer failure, not as a printed label.
    m_job.JobResult.fetch_or(LJR_BADTAPE);
    ReplyToClient();
    return false;
}

void TPrtThread::cancelByOperator(bool outOfTape)
{
    auto& log = Logger();
    log.LogColorMsg(LogColor::Yellow, "Printing of label '" + m_label + "' canceled by Operator.");
    if (outOfTape)
        log.LogColorMsg(LogColor::Yellow, "   because printer is out of tape.");
    m_job.JobResult.fetch_or(LJR_CANCELED);
    ReplyToClient();
}

bool TPrtThread::ResetPrinter()
{
    auto& log = Logger();
    // The results of these sends are not looked at; the wait for the status answer decides whether
    // the reset worked.
    send(Initialise);
    send(ModeCommand);
    send(DensityCommand);
    // Only an answer to this status request ends the wait.
    ResponseEvent.reset();
    send(StatusRequest);
    // The response is entry 0, the value tested below. The stop signal shares the wait so that a
    // stop need not sit out the response time.
    platform::Event* const waitSet[] = {&ResponseEvent, &m_stopSignal};
    const int signalled = platform::waitAny(waitSet, m_job.context().timing.labelResponseWait);
    if (stopped())
        return false;
    if (signalled == 0) {
        log.LogColorMsg(LogColor::Grey, "Out of RESETPRINTER");
        return true;
    }
    log.LogColorMsg(LogColor::Red, "Wait For response from Label Printer timed out.");
    log.LogColorMsg(LogColor::Red, "Check printer for proper configuration and try again.");
    m_job.JobResult.fetch_or(LJR_NOTREADY);
    ReplyToClient();
    return false;
}

bool TPrtThread::CheckTapeSize()
{
    // Labels of fewer than three characters are not checked, so "OA" alone passes with any tape.
    if (m_label.size() < 3)
        return true;
    const std::string prefix = m_label.substr(0, 2);
    std::string cartridge;
    bool twelveInch = false;
    if (prefix == "OE") {
        cartridge = "5.25 inch";
    } else if (prefix == "TA") {
        cartridge = "8mm Mag Tape";
    } else if (prefix == "OA" || prefix == "OC") {
        cartridge = "12 inch";
        twelveInch = true;
    } else {
        return true;
    }
    const int width = m_job.TapeWidth.load();
    // The matching tape passes without a question: 9 mm for "OA" and "OC", 6 mm for "OE" and "TA".
    // "OA0001" on 9 mm tape prints at once; on 6 mm it asks first.
    if ((twelveInch && width == 9) || (!twelveInch && width == 6))
        return true;
    std::string question = "Volume label '" + m_label + "' is for a " + cartridge + " cartridge.\n";
    if (twelveInch && width == 6)
        question += "Using a 6mm label on a 12 inch cartridge is not recommended.\n";
    if ((twelveInch && width > 9) || (!twelveInch && width != 6))
        question += "A " + std::to_string(width) + "mm label will not fit on a 5.25 inch cartridge.\n";
    question += "Continue printing anyway?";

    if (!pause(m_job.context().timing.labelQuestionPause))
        return false;
    std::optional<PromptAnswer> answer;
    if (!ServerFlags.isSet(SF_SERVICE))
        answer = askOperator(ServerCaption, question, PromptButtons::YesNo, [this] { return stopped(); });
    if (stopped())
        return false;
    // No answer, as when running as a service, counts as a refusal: a tape of the wrong size is
    // not used without consent.
    if (!answer) {
        Logger().LogColorMsg(LogColor::Grey, "Label printing canceled - wrong size tape in printer.");
        return false;
    }
    return *answer != PromptAnswer::No;
}

bool TPrtThread::waitWhilePrinterBusy()
{
    const auto& timing = m_job.context().timing;
    auto held = std::chrono::milliseconds(0);
    while (m_job.PrinterBusy.load()) {
        // The time held is the sum of the polls, not a clock reading. With a 100 ms poll and a
        // 1000 ms limit, the eleventh check gives up. The count begins anew for each write.
        if (held >= timing.labelResponseWait) {
            Logger().LogColorMsg(LogColor::Red, "The label printer held the label back for too long.");
            m_job.JobResult.fetch_or(LJR_NOTREADY);
            return false;
        }
        if (!pause(timing.labelBusyPoll))
            return false;
        // Adding at least 1 ms keeps the count growing when the poll time is zero; otherwise the
        // limit would not be reached and the loop could spin for good.
        held += std::max(timing.labelBusyPoll, std::chrono::milliseconds(1));
    }
    return !stopped();
}

void TPrtThread::printLabel(const TapeLayout& layout)
{
    auto& log = Logger();
    TServerSettings& settings = ServerSettings();
    const LabelStyle style{settings.LabelFont.get(), settings.BarCodeFont.get(), settings.BCWidth.load(),
                           settings.BCHeight.load()};
    // Declared outside the try so that the picture outlives it, while the handler covers just the
    // drawing and the move.
    std::optional<LabelPicture> picture;
    try {
        auto drawn = drawLabel(m_label, layout, style);
        if (!drawn) {
            log.LogColorMsg(LogColor::Yellow, "Unable to draw label '" + m_label + "': " + drawn.error().text);
            m_job.JobResult.fetch_or(LJR_NOTREADY);
            ReplyToClient();
            return;
        }
        picture = std::move(drawn.value());
    } catch (const std::bad_alloc&) {
        Logger().LogAllocFailure("PrtLabelThread");
        m_job.JobResult.fetch_or(LJR_NOMEMORY);
        ReplyToClient();
        return;
    }
    for (const char character : picture->leftOut)
        log.LogColorMsg(LogColor::Yellow, std::string("The character '") + character + "' of label '" + m_label +
                                              "' has no bar code and is left out of it.");

    const auto& timing = m_job.context().timing;
    // The percentage scales the layout's pause in whole milliseconds: 50 ms at 20 percent gives 10
    // ms, and a result below 1 ms becomes no pause.
    const auto rowPause = std::chrono::milliseconds(layout.pauseMs * timing.labelRowPausePercent / 100);
    BandSender sender;
    // The XOFF check runs before each write, so the printer can hold the label back in the middle
    // of a band. A false from either part makes sendBands fail.
    sender.send = [this](std::span<const uint8_t> bytes) { return waitWhilePrinterBusy() && send(bytes); };
    sender.pause = [this, rowPause](int paced) {
        if (detailedDebug())
            Logger().LogMsg("Waitcount is " + std::to_string(paced) + ", sleeping for " +
                            std::to_string(rowPause.count()) + "ms");
        pause(rowPause);
    };
    sender.bandSent = [](int bandsLeft, int buffered) {
        if (detailedDebug())
            Logger().LogMsg("Label Printer Looping...loopcount is " + std::to_string(bandsLeft) + ", bytecount is " +
                            std::to_string(buffered));
    };
    if (!sendBands(picture->bitmap, picture->firstRow, layout.bands, sender)) {
        // A busy timeout has set its result bit but not answered, so the answer is given here.
        if (!stopped())
            ReplyToClient();
        return;
    }
    send(FormFeed);
    send(Initialise);
    m_job.JobResult.store(0);
    if (detailedDebug())
        log.LogMsg("Label generation complete for label '" + m_label + "'");
    ReplyToClient();
}

} // namespace hgserver

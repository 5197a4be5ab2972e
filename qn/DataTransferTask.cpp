/*
 * Runs one data transfer as a resumable task: IDGPM keeps a DataTransfer between calls, and each
 * call works through the posted events until there is nothing to do or the transfer has ended. The
 * first order must carry the file information, from which the data link is opened and the frames,
 * writer and reader are built; only then are record orders accepted. Output records are cut into
 * segments, gathered in a frame and written as it is queued. Input blocks move from the free queue
 * through the received queue to the reader and back. Whichever way a started transfer ends, the
 * link is closed and an order in hand completed before the task-end event is posted.
 */
#include "qn/DataTransferTask.h"

#include "qn/DataTransfer.h"
#include "qn/ErrorTextRing.h"
#include "qn/GeneralServices.h"
#include "qn/OrderServices.h"
#include "qn/RecordBytes.h"
#include "qn/SessionOrders.h"
#include "qn/TraceTable.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

namespace qn {

namespace {

// Marks the start of an order's texts in the error-text ring; never passed on to the user.
constexpr std::string_view TextMarker = "ZxxxxxX+Stackend+";
// Hundredths of a second before the second connection attempt; doubled after each wait up to the limit.
constexpr int32_t FirstRetryDelay = 5;
// Starting from 5, the waits run 5, 10, 20, 40, 80, 160, 320 and then stay at 320, so no single
// wait is longer than 3.2 seconds.
constexpr int32_t LongestRetryDelay = 320;
// Frames of a transfer beside the extra ones the configuration asks for; a VRAM file needs both directions.
constexpr int32_t BaseFrames = 2;
// With both directions in use, three frames are split into one for output and two for input.
constexpr int32_t LeastVramFrames = 3;

// Takes the width from the array type, so the length passed on cannot differ from the declared
// size of the field.
template <size_t Width> std::string_view paddedField(const char (&field)[Width])
{
    return paddedText(field, Width);
}

} // namespace

DataTransfer::DataTransfer(TaskDescriptor& descriptor) : m_descriptor(descriptor) {}

DataTransfer::~DataTransfer() = default;

// Trace and text ring come first because a failure of IGOINI is itself traced. On false, IDGPM
// drops the state and posts the task end, so nothing is cleaned up here.
bool DataTransfer::start()
{
    if (IGTIN(m_descriptor.traceTable) == nullptr || IGEINI() == nullptr)
        return false;
    if (IGOINI(m_descriptor) != 0) {
        IGTRAC("IDGPM", "QINIT Err, IDQ P-stat 0x%X IGO P-stat 0x%X", 0u, unsigned(NetFailed));
        return false;
    }
    return true;
}

// Handles orders until no event is posted, then returns TaskWaiting and expects to be called
// again. Any other return value means the task is over, and IDGPM destroys this object.
Status DataTransfer::run()
{
    // Until the file information has been taken, a call goes to begin and nowhere else. Record
    // orders are therefore looked at from the following call on, when the link and the frames
    // exist.
    if (!m_informationReceived)
        return begin();
    for (;;) {
        TaskEvent* event = firstPostedEvent({m_descriptor.taskEnd, m_descriptor.orderArrival});
        if (event == m_descriptor.taskEnd) {
            // The end was requested from outside, so the event is already posted and finish leaves
            // its code as it is. The status is not zero, which makes finish close the link with
            // abort.
            m_stopped = true;
            m_taskStatus = TaskStopped;
            return finish(TaskStopped);
        }
        if (event == nullptr)
            return TaskWaiting;
        int32_t length = 0;
        OrderElement* handle = nullptr;
        LQNST2E* auxiliary = nullptr;
        if (IGOGET(m_orderBuffer, length, handle, auxiliary) != 0)
            return errorExit(NetFailed, "IGOGET failed");
        IGOREL();
        // This is a view of m_orderBuffer, which the next IGOGET fills again, so it holds good for
        // this pass of the loop only.
        const std::span<const std::byte> order = std::span(m_orderBuffer).first(size_t(length));
        OrderHeader header{};
        if (order.size() >= OrderHeaderSize)
            std::memcpy(&header, order.data(), sizeof header);
        // Numbers below 100 are internal orders; 100 and above are record orders. The length is
        // tested again because an order too short for a header leaves the number at 0, which would
        // otherwise pass as internal. Such an order goes to orderReceived.
        if (order.size() >= OrderHeaderSize && header.number < 100) {
            // An internal order has no completion to send, so its handle is given back at once.
            // The handle of a record order goes on to orderReceived instead.
            IGOREL(handle);
            if (header.number == OrderTransferEnd)
                endRecordArrived(order.subspan(OrderHeaderSize));
            else
                IGTRAC("IDGPM", "Internal Order %ld ignored", long(header.number));
            // A close still in hand is run again after an internal order, so that it can go on
            // once the end record is there.
            if (m_current && m_number == OrderFileClose)
                runOrder();
        } else {
            orderReceived(handle, order);
        }
        // Tested after each order, so an end record with abort or a completed close ends the task
        // before another order is fetched.
        if (m_stopped || m_closed)
            return finish(m_taskStatus);
    }
}

// Called by IDGPM from its exception handler. It may throw again itself, which IDGPM also catches.
Status DataTransfer::abandon()
{
    return errorExit(NetFailed, "Exception in Data Transfer Task");
}

// The first order of the task: the file information, or nothing can be done.
Status DataTransfer::begin()
{
    TaskEvent* event = firstPostedEvent({m_descriptor.taskEnd, m_descriptor.orderArrival});
    if (event == nullptr)
        return TaskWaiting;
    int32_t length = 0;
    OrderElement* handle = nullptr;
    LQNST2E* auxiliary = nullptr;
    OrderHeader header{};
    if (event == m_descriptor.orderArrival && IGOGET(m_orderBuffer, length, handle, auxiliary) == 0) {
        IGOREL(handle);
        if (length >= int32_t(OrderHeaderSize))
            std::memcpy(&header, m_orderBuffer.data(), sizeof header);
    }
    // A failed IGOGET or an order without a whole header leaves the number at 0 and is turned away
    // here, as is a wrong first order. The subtraction of the header size further down depends on
    // this test, and so on OrderFileInformation not being 0.
    if (event != m_descriptor.orderArrival || header.number != OrderFileInformation) {
        IGTRAC("IDGPM", "No finfo, POSTby=%d OrdPtr=0x%X", event == m_descriptor.taskEnd ? 3 : 1,
               unsigned(header.number));
        return finish(DataTaskNotStarted);
    }
    // Both this flag and the command link must be set before startTransfer runs: errorExit uses
    // them to answer the file information when the start fails.
    m_informationReceived = true;
    m_commandLink = taskNamedBy(header.task);
    const FileInformation information = readRecord<FileInformation>(
        std::span(m_orderBuffer).subspan(OrderHeaderSize, size_t(length) - OrderHeaderSize));
    const Status started = startTransfer(information);
    if (started != 0)
        return errorExit(started, "Data transfer start failed, status %ld", long(started));
    answerInformation(StorageManagerSuccess);
    return TaskWaiting;
}

// Opens the link first and builds the frames second. When a later step fails, the open link is
// left for errorExit, which closes it with abort.
Status DataTransfer::startTransfer(const FileInformation& information)
{
    m_information = information;
    // Either the flag or the operation type makes the file a VRAM file, but the directions follow
    // from the operation type alone.
    m_vram = information.vram != 0 || information.opType == OpTypeVram;
    m_writes = information.opType == OpTypePut || information.opType == OpTypeVram;
    m_reads = information.opType == OpTypeGet || information.opType == OpTypeVram;
    if (const Status opened = openDataLink(); opened != 0)
        return opened;

    const uint32_t edcType = information.edcType;
    if (edcType > 2) {
        IGERR1(TextRole::Follow, SystemErrorText::No, {}, "XID192E EDC Type 0x%lX cannot be processed by this host.",
               static_cast<unsigned long>(edcType));
        return FramesNotBuilt;
    }
    const bool edcInUse = edcType != 0;
    // Outgoing frames are built with this side's own header sizes, while incoming ones are read
    // with the sizes named in the file information.
    const int32_t frameSize = information.frameSize;
    const auto output = FrameParameters::make(frameSize, frame::HeaderSize, frame::RecordHeaderSize,
                                              information.maximumRecordSize, edcType, edcInUse, true);
    const auto input = FrameParameters::make(frameSize, information.frameHeaderSize, information.recordHeaderSize,
                                             information.maximumRecordSize, edcType, edcInUse, !m_vram);
    if (!output || !input) {
        IGTRAC("IDFPAR", "FPARAM rv=0x%X Num Frames=%d EDC Type=0x%X", 0x8890u, 0, unsigned(edcType));
        IGERR1(TextRole::Follow, SystemErrorText::No, {},
               "Frame parameters from QN cannot be used: frame %ld, "
               "headers %ld and %ld.",
               long(frameSize), long(information.frameHeaderSize), long(information.recordHeaderSize));
        return FramesNotBuilt;
    }
    m_output = *output;
    m_input = *input;
    m_writer.emplace(m_output);
    m_reader.emplace(m_input);
    // Numbering goes on from where the file stands: with last frame 10 and last physical record
    // 200, the writer starts at 11 and 201.
    if (m_vram && (information.lastFrame != 0 || information.lastPhysicalRecord != 0))
        m_writer->setCounters(uint32_t(information.lastFrame) + 1, uint32_t(information.lastPhysicalRecord) + 1);

    // The clamp keeps the total between 2 and 257 frames, whatever number the file information
    // asks for.
    int32_t count = std::clamp(int32_t(information.extraFrameBuffers), 0, 255) + BaseFrames;
    if (m_vram)
        count = std::max(count, LeastVramFrames);
    // The split follows the directions in use. With 3 extra buffers the count is 5: a write-only
    // transfer gets 5 output frames, a read-only one 5 input frames, and one with both directions
    // 2 for output and 3 for input.
    const int32_t outputFrames = !m_writes ? 0 : m_reads ? std::max(count / 2, 1) : count;
    // A shortage is reported to the user in either case, but the start goes on with the frames
    // that could be had. Only an empty pool ends it.
    if (!m_frames.build(outputFrames, count - outputFrames, frameSize)) {
        IGERR1(TextRole::Follow, SystemErrorText::No, {},
               "XID193E Virtual Memory shortage; Cannot allocate %ld bytes for %s.", long(count) * frameSize,
               "Frame Buffers");
        if (m_frames.size() == 0) {
            IGTRAC("IDFBLD", "FPARAM rv=0x%X Num Frames=%d EDC Type=0x%X", 0x8891u, 0, unsigned(edcType));
            return FramesNotBuilt;
        }
    }
    IGTRAC("IDGPM", "Transfer started: op %ld  VRAM %ld  frame %ld  EDC %ld  frames %ld", long(information.opType),
           long(m_vram), long(frameSize), long(edcType), long(m_frames.size()));
    return 0;
}

// Tries again only while the answer is NetNoOffer; any other status, good or bad, ends the loop at
// once. With a retry count of 4 there are at most four attempts, with waits of 5, 10 and 20
// between them.
Status DataTransfer::openDataLink()
{
    const std::string host(paddedField(m_information.hostName));
    const std::string link(paddedField(m_information.linkName));
    const std::string parameters(paddedField(m_information.networkParameters));
    const int32_t blockSize = m_information.frameSize;
    // At least one attempt, whatever the retry count: a transfer needs its data link.
    const int32_t attempts = std::max(m_descriptor.config != nullptr ? m_descriptor.config->connRetryCount : 1, 1);
    int32_t delay = FirstRetryDelay;
    Status status = 0;
    for (int32_t attempt = 1;; ++attempt) {
        // A network type of 0 is taken as 'T', and a direction the transfer does not use is given
        // a block size of 0.
        status = IGNOP1(NetworkOpenRequest{m_information.networkType != 0 ? m_information.networkType : 'T', host, link,
                                           parameters, m_reads ? blockSize : 0, m_writes ? blockSize : 0, 'b'});
        if (status != NetNoOffer || attempt >= attempts)
            break;
        IGTRAC("IDNLOP", "No-OFFER Status, Count %ld, Delaying %ld/100 sec.", long(attempt), long(delay));
        IGWAIT(delay);
        delay = std::min(delay * 2, LongestRetryDelay);
    }
    if (status == 0) {
        m_linkOpen = true;
        return 0;
    }
    // The names are cut at the first blank for the message; without a blank, find gives npos and
    // the whole name is kept. The views are not null-terminated at the cut, hence the explicit
    // precision in the format.
    const std::string_view linkWord = std::string_view(link).substr(0, link.find(' '));
    const std::string_view hostWord = std::string_view(host).substr(0, host.find(' '));
    IGERR1(TextRole::Follow, SystemErrorText::No, {}, "\nXIG120I Network Link %.*s to QN %.*s cannot be opened.",
           int(linkWord.size()), linkWord.data(), int(hostWord.size()), hostWord.data());
    IGERR1(TextRole::Follow, SystemErrorText::No, {}, "XIG126I Network Data Link to QN could not be Opened.");
    IGTRAC("IDNLOP", "Cannot OPEN Data Link, p-static 0x%X", unsigned(status));
    IGNREL();
    return DataLinkNotOpened;
}

// Setting the flag changes two things: passTexts stops sending texts as transfer messages, and
// errorExit will not answer a second time.
void DataTransfer::answerInformation(Status status)
{
    m_informationAnswered = true;
    IGOQUE(bytesOf(FileInformationAnswer{status}), OrderFileInformation, m_commandLink);
}

// Keeps the end record in m_end, where finish looks at its abort flag when choosing how to close
// the link. An abort also sets m_stopped, so run ends the task right after this order.
void DataTransfer::endRecordArrived(std::span<const std::byte> arguments)
{
    const EndRecord end = readRecord<EndRecord>(arguments);
    const bool second = m_endReceived;
    m_endReceived = true;
    m_end.abort = end.abort;
    m_end.severity = end.severity;
    m_end.status = end.status;
    // The length comes from the sender, so it is limited before it sizes the copy; a negative
    // value gives an empty text.
    m_end.textLength = std::clamp<int32_t>(int32_t(end.textLength), 0, int32_t(EndTextLimit));
    std::memcpy(m_end.text, end.text, size_t(m_end.textLength));
    IGTRAC("IDGPM", "End record: abort %ld  status 0x%lX  text %ld", long(end.abort),
           static_cast<unsigned long>(end.status), long(m_end.textLength));
    // A status of 0 or StorageManagerSuccess leaves m_taskStatus alone, so good news cannot wipe
    // out an error recorded earlier.
    if (end.status != 0 && end.status != StorageManagerSuccess)
        m_taskStatus = end.status;
    // The storage manager's text about the transfer goes with the next order's completion (the close).
    if (m_end.textLength > 0)
        userMessage("%.*s", int(m_end.textLength), m_end.text);
    if (end.abort != 0 || (second && end.abort != 0))
        m_stopped = true;
}

// IDMSGE: the ring holds the texts recorded since the last pass, after a marker.
void DataTransfer::userMessage(const char* format, ...)
{
    va_list values;
    va_start(values, format);
    IGERR1V(TextRole::Follow, SystemErrorText::No, {}, format, values);
    va_end(values);
    passTexts();
}

// Empties the ring into separate lines, then sends each one by the first route that is open.
// Before the file information is answered, that is a transfer message to the command link; later
// it is the order in hand; and when there is no order or it refuses the text, the line waits in
// m_waitingTexts.
void DataTransfer::passTexts()
{
    std::vector<std::string> lines;
    std::string_view text;
    bool more = true;
    while (more) {
        // The text handed back together with false still has to be split, so the flag is tested
        // only after the inner loop.
        more = IGENXT(text);
        while (!text.empty()) {
            // A text such as "\nXIG120I ..." yields an empty first line, which is dropped, and
            // then the message. The last line may lack a newline, so the amount removed is limited
            // to what is left.
            const size_t end = std::min(text.find('\n'), text.size());
            const std::string_view line = text.substr(0, end);
            if (!line.empty() && !line.starts_with(TextMarker))
                lines.emplace_back(line);
            text.remove_prefix(std::min(end + 1, text.size()));
        }
    }
    // Written only after the ring has been read, so that it stands ahead of the texts of the next
    // pass. The loop above drops it when it meets it.
    IGERR1(TextRole::FirstForCaller, SystemErrorText::No, {}, "%s", TextMarker.data());
    for (std::string& line : lines) {
        if (!m_informationAnswered && m_commandLink != nullptr) {
            // Before the open is complete the texts go with the open's own.
            TransferMessage message{};
            // A longer line is cut to the limit of the message, not spread over several messages.
            message.textLength = int32_t(std::min(line.size(), TransferMessageLimit));
            std::memcpy(message.text, line.data(), size_t(message.textLength));
            IGOQUE(bytesOf(message), OrderTransferMessage, m_commandLink);
        } else if (!m_current || IGOMSG(m_handle, line) != 0) {
            m_waitingTexts.push_back(std::move(line));
        }
    }
}

// A text is removed only after the order has accepted it. A refused text stays at the front, which
// keeps the texts in their order for the next try.
void DataTransfer::deliverWaitingTexts()
{
    while (!m_waitingTexts.empty() && m_current && IGOMSG(m_handle, m_waitingTexts.front()) == 0)
        m_waitingTexts.pop_front();
}

// The regular way out, also used for a stop. The order matters: the link is closed first, an order
// still in hand is then completed as aborted so that its caller does not wait on, and the event is
// posted last, when the frames and the link are gone.
Status DataTransfer::finish(Status status)
{
    if (m_linkOpen && !m_linkClosed)
        closeDataLink(status != 0 || m_end.abort != 0 ? CloseMode::Abort : CloseMode::Orderly);
    if (m_current && m_handle != nullptr)
        completeOrder(OrderAborted);
    // No further order will come to carry these texts, so the start of each is left in the trace.
    for (const std::string& text : m_waitingTexts)
        IGTRAC("IDMFLU", "Message undelivered, text %.12s", text.c_str());
    m_waitingTexts.clear();
    m_frames.release();
    IGNREL();
    IGTRAC("IDGPM", "Data Transfer Task Normal Exit, RC=0x%lX", static_cast<unsigned long>(status));
    // The command link learns of the end from the code of the task-end event.
    if (!m_descriptor.taskEnd->isPosted())
        m_descriptor.taskEnd->post(status);
    return status;
}

// The way out after a failure: it records the text, then tears down as finish does, but closes an
// open link with abort in every case. It works at any stage, as each step first checks whether
// there is something to undo.
Status DataTransfer::errorExit(Status status, const char* format, ...)
{
    IGTRAC("ID_EAR", "ID Failure, exc=0x%lX, rc=0x%lX", 0UL, static_cast<unsigned long>(status));
    va_list values;
    va_start(values, format);
    IGERR1V(TextRole::Follow, SystemErrorText::No, {}, format, values);
    va_end(values);
    // The texts must go before the answer. Once answerInformation has set its flag, passTexts
    // would no longer send them to the command link, and the failed open would lose its
    // explanation.
    if (m_informationReceived && !m_informationAnswered) {
        passTexts();
        // Only the two failures of the start keep their own status; the command link sees any
        // other one as DataTaskNotStarted.
        answerInformation(status == DataLinkNotOpened || status == FramesNotBuilt ? status : DataTaskNotStarted);
    } else {
        passTexts();
    }
    if (m_linkOpen && !m_linkClosed)
        closeDataLink(CloseMode::Abort);
    if (m_current && m_handle != nullptr)
        completeOrder(OrderAborted);
    m_frames.release();
    IGNREL();
    const Status result = codeOf(status);
    if (!m_descriptor.taskEnd->isPosted())
        m_descriptor.taskEnd->post(result);
    return result;
}

// ---- The data link ---------------------------------------------------------------------------------------------

DataTransfer::ReadResult DataTransfer::readBlock()
{
    // After the end of the input or the close of the link no read is issued, so callers may ask
    // again and get the same answer.
    if (m_inputEnded || !m_linkOpen || m_linkClosed)
        return ReadResult::EndOfInput;
    // The callers give back the frame in use and empty the received queue before they come here,
    // so a free frame is expected. Finding none means the queues are out of step, which is treated
    // as a failed transfer and not as a reason to wait.
    FRAD* frame = m_frames.freeInput.remove();
    if (frame == nullptr) {
        userMessage("XID204E Frame Queue Error Qhdr 0x%lX Qid 0x%lX FRAD 0x%lX FrameQid 0x%lX does not match Qhdr.",
                    0UL, static_cast<unsigned long>(QueueId::FreeInput),
                    reinterpret_cast<unsigned long>(m_frames.freeInput.mismatch()), 0UL);
        userMessage("XID195E Software Logic Error.");
        transferFailed(TransferFailed);
        return ReadResult::EndOfInput;
    }
    int32_t length = 0;
    Status status = IGNREA(IoMode::Synchronous, frame->buffer);
    if (status == 0)
        status = IGNCHK(IoDirection::Read, length);
    if (status != 0) {
        // An empty block is the end-of-data signal; a link that ended ends the input too.
        m_inputEnded = true;
        frame->state = FRAD::EndOfData;
        m_frames.freeInput.add(*frame);
        // A broken link is only traced here. Whether data is missing is decided in nextSegment,
        // which asks the reader if the input may end at this point.
        if (status != NetZeroLength)
            IGTRAC("IDGPM", "Data link read ended, status 0x%lX", static_cast<unsigned long>(status));
        return ReadResult::EndOfInput;
    }
    frame->length = length;
    frame->state = FRAD::Free;
    m_frames.received.add(*frame);
    return ReadResult::Frame;
}

// Returns false without a text or a change of state; queueOutput turns that into a failed
// transfer. An empty span is allowed and serves as the end-of-data signal.
bool DataTransfer::writeBlock(std::span<const std::byte> data)
{
    if (!m_linkOpen || m_linkClosed)
        return false;
    int32_t length = 0;
    Status status = IGNWRI(IoMode::Synchronous, data);
    if (status == 0)
        status = IGNCHK(IoDirection::Write, length);
    // NetZeroLength counts as success because it can be the result of writing the empty end block.
    if (status != 0 && status != NetZeroLength) {
        IGTRAC("IDGPM", "Data link write failed, status 0x%lX", static_cast<unsigned long>(status));
        return false;
    }
    return true;
}

// Does its work at most once. m_linkOpen stays set after the close, so the state of the link has
// to be read from both flags together.
void DataTransfer::closeDataLink(CloseMode mode)
{
    if (!m_linkOpen || m_linkClosed)
        return;
    // Both flags are set before the close itself, so that no later call reads, writes or closes
    // again.
    m_linkClosed = true;
    m_inputEnded = true;
    IGNCLO(mode);
    IGNREL();
    IGTRAC("IDGPM", "Data link closed, abort %ld", long(mode == CloseMode::Abort));
    IGOQUE({}, OrderDataLinkClosing, m_commandLink);
}

// The first failure wins: if a refused frame is followed by a failed write, the status of the
// refused frame stays. Once m_frameError is set, each call of nextSegment fails at once.
void DataTransfer::transferFailed(Status status)
{
    if (m_frameError == 0)
        m_frameError = status;
    if (m_sticky == 0)
        m_sticky = status;
    closeDataLink(CloseMode::Abort);
}

// ---- Output ------------------------------------------------------------------------------------------------------

bool DataTransfer::takeOutputFrame()
{
    // A frame already begun is kept, so records share it until it is full or flushed.
    if (m_outputFrame != nullptr)
        return true;
    m_outputFrame = m_frames.freeOutput.remove();
    if (m_outputFrame == nullptr) {
        userMessage("XID204E Frame Queue Error Qhdr 0x%lX Qid 0x%lX FRAD 0x%lX FrameQid 0x%lX does not match Qhdr.",
                    0UL, static_cast<unsigned long>(QueueId::FreeOutput),
                    reinterpret_cast<unsigned long>(m_frames.freeOutput.mismatch()), 0UL);
        userMessage("XID195E Software Logic Error.");
        transferFailed(TransferFailed);
        return false;
    }
    m_writer->begin(m_outputFrame->buffer);
    return true;
}

bool DataTransfer::queueOutput(FrameEnd end)
{
    if (m_outputFrame == nullptr)
        return true;
    // The empty frame stays in m_outputFrame and is used for the next record.
    if (m_writer->empty())
        return true; // a frame without records is never sent
    FRAD& frame = *m_outputFrame;
    m_outputFrame = nullptr;
    frame.length = m_writer->finish(end);
    m_frames.send.add(frame);
    // Frames go out as they are queued: one write at a time, completed before the next.
    bool written = true;
    while (FRAD* next = m_frames.send.remove()) {
        // The block written always has the full frame size, however few bytes the records take.
        // After a failed write the remaining frames are not sent, but they still return to the
        // free queue.
        written = written && writeBlock(next->buffer.first(size_t(m_output.frameSize)));
        m_frames.freeOutput.add(*next);
    }
    m_framesSent = true;
    if (!written)
        transferFailed(TransferFailed);
    return written;
}

// Splits a data record over as many frames as it needs. If each frame has room for 1000 bytes, a
// record of 2500 becomes 1000 with MoreFollows, 1000 with both flags and 500 with Continuation.
// The last frame stays open for the next record. A record of length 0 still gives one segment,
// since the loop body runs before the test.
bool DataTransfer::putRecord(std::span<const std::byte> data, uint8_t type)
{
    if (m_linkClosed)
        return false;
    if (type == recordtype::Command) {
        // Records already gathered are sent first, which keeps the order of the output and gives
        // the command record a frame of its own.
        if (!queueOutput(FrameEnd::Flush) || !takeOutputFrame())
            return false;
        if (m_writer->room() < int32_t(data.size())) {
            userMessage("XID211E Command Record (len %ld) does not fit in Frame Data Area (len %ld).",
                        long(data.size()), long(m_writer->room()));
            transferFailed(TransferFailed);
            return false;
        }
        m_writer->putSegment(data, type, 0);
        return queueOutput(FrameEnd::Flush);
    }
    bool first = true;
    do {
        if (!takeOutputFrame())
            return false;
        // If not even an empty frame can take a segment, a new one would not help, so the transfer
        // fails instead of looping.
        if (!m_writer->segmentFits()) {
            if (m_writer->empty()) {
                userMessage("XID194E Input routine rejected empty Frame.");
                userMessage("XID195E Software Logic Error.");
                transferFailed(TransferFailed);
                return false;
            }
            if (!queueOutput(FrameEnd::Full) || !takeOutputFrame())
                return false;
        }
        const size_t take = std::min(data.size(), size_t(m_writer->room()));
        const bool last = take == data.size();
        uint8_t flags = 0;
        if (!first)
            flags |= recordflag::Continuation;
        if (!last)
            flags |= recordflag::MoreFollows;
        m_writer->putSegment(data.first(take), type, flags);
        data = data.subspan(take);
        first = false;
        // More of the record follows, so this frame has no room left and goes out now.
        if (!last && !queueOutput(FrameEnd::Full))
            return false;
    } while (!data.empty());
    return true;
}

// Runs once; later calls, and calls for a file that is not written, report success without doing
// anything. An abort sends neither the last frame nor the end signal.
bool DataTransfer::endOutput(CloseMode mode)
{
    if (m_outputEnded || !m_writes)
        return true;
    m_outputEnded = true;
    if (mode == CloseMode::Abort || m_linkClosed)
        return false;
    // When no records are waiting, this sends nothing and succeeds, and the empty block alone
    // marks the end.
    if (!queueOutput(FrameEnd::Last))
        return false;
    return writeBlock({}); // the end-of-data signal
}

// ---- Input -------------------------------------------------------------------------------------------------------

void DataTransfer::releaseInputFrame()
{
    if (m_inputFrame == nullptr)
        return;
    m_frames.freeInput.add(*m_inputFrame);
    m_inputFrame = nullptr;
}

DataTransfer::GetResult DataTransfer::nextSegment(Segment& segment)
{
    // Each pass takes the nearest source: the segments left in the current frame, then a received
    // frame, then a new block from the link. A pass that only obtains a frame goes round again to
    // read from it.
    for (;;) {
        if (m_frameError != 0)
            return GetResult::Failed;
        if (m_inputFrame != nullptr) {
            if (m_reader->next(segment))
                return GetResult::Segment;
            if (m_reader->refused()) {
                userMessage("%s", m_reader->fault().text.c_str());
                releaseInputFrame();
                transferFailed(m_reader->fault().status);
                return GetResult::Failed;
            }
            releaseInputFrame();
        }
        FRAD* frame = m_frames.received.remove();
        if (frame == nullptr) {
            if (readBlock() == ReadResult::Frame)
                continue;
            // readBlock also answers EndOfInput when it has failed the transfer itself, so that
            // case is sorted out before the reader is asked about a regular end.
            if (m_frameError != 0)
                return GetResult::Failed;
            if (const Status missing = m_reader->endOfInput(); missing != 0) {
                userMessage("%s", m_reader->fault().text.c_str());
                transferFailed(missing);
                return GetResult::Failed;
            }
            return GetResult::EndOfData;
        }
        bool corrected = false;
        const std::span<const std::byte> bytes = frame->buffer.first(size_t(frame->length));
        // Each break leaves only the switch: an accepted frame is read on the next pass, and after
        // a dropped one the search goes on.
        switch (m_reader->accept(bytes, corrected)) {
        case FrameReader::Verdict::Accepted:
            if (corrected)
                IGTRAC("IDFEDC", "Frame EDC error corr by LIF bit");
            m_inputFrame = frame;
            break;
        case FrameReader::Verdict::Dropped:
            IGTRAC("IDGPM", "Short frame dropped, len %ld", long(frame->length));
            m_frames.freeInput.add(*frame);
            break;
        case FrameReader::Verdict::Refused: {
            // A refused frame may be shorter than a header; the trace then shows zeros instead of
            // reading past the received bytes.
            const FrameHeader header = frame->length >= frame::HeaderSize ? readFrameHeader(bytes) : FrameHeader{};
            IGTRAC("IDFEDC", "Frame hdr: no %lu first %lu last %lu len %lu flags 0x%lX",
                   static_cast<unsigned long>(header.number), static_cast<unsigned long>(header.firstRecord),
                   static_cast<unsigned long>(header.lastRecord), static_cast<unsigned long>(header.length),
                   static_cast<unsigned long>(header.flags));
            m_frames.freeInput.add(*frame);
            userMessage("%s", m_reader->fault().text.c_str());
            transferFailed(m_reader->fault().status);
            return GetResult::Failed;
        }
        }
    }
}

// Reads and discards the input until it ends, without passing it to the reader, so nothing is
// checked or reported. Each frame is returned before the next read, so a single input frame is
// enough.
void DataTransfer::drainInput()
{
    releaseInputFrame();
    while (FRAD* frame = m_frames.received.remove())
        m_frames.freeInput.add(*frame);
    while (!m_inputEnded && readBlock() == ReadResult::Frame)
        while (FRAD* frame = m_frames.received.remove())
            m_frames.freeInput.add(*frame);
}

// The entry of the task. The state lives in the descriptor between calls: the first call creates
// and starts it, and any result other than TaskWaiting destroys it.
Status IDGPM(TaskDescriptor& descriptor)
{
    std::unique_ptr<TaskState>& state = *descriptor.ownState;
    DataTransfer* task = nullptr;
    try {
        if (!state) {
            auto made = std::make_unique<DataTransfer>(descriptor);
            task = made.get();
            state = std::move(made);
            if (!task->start()) {
                state.reset();
                if (!descriptor.taskEnd->isPosted())
                    descriptor.taskEnd->post(DataTaskNotStarted);
                return DataTaskNotStarted;
            }
        }
        // Set on each call, so that the exception handler below can reach a state made by an
        // earlier one.
        task = static_cast<DataTransfer*>(state.get());
        const Status result = task->run();
        if (result != TaskWaiting)
            state.reset();
        return result;
    } catch (...) {
        // No exception leaves the task. If one escapes abandon as well, it is swallowed and the
        // result stays DataTaskNotStarted; the state is dropped in either case.
        Status result = DataTaskNotStarted;
        if (task != nullptr) {
            try {
                result = task->abandon();
            } catch (...) {
            }
        }
        IGNREL();
        state.reset();
        return result;
    }
}

} // namespace qn

// The record orders of a data-transfer task (201 to 214, and the abort 200): the order switch, what each order
// puts into or takes out of the frames, and the command records of VRAM files.
#include "qn/CommandRecord.h"
#include "qn/DataTransfer.h"
#include "qn/ErrorTextRing.h"
#include "qn/OrderServices.h"
#include "qn/RecordBytes.h"
#include "qn/SessionOrders.h"
#include "qn/TraceTable.h"

#include <algorithm>
#include <cstring>

namespace qn {

namespace {

constexpr std::string_view TextMarker = "ZxxxxxX+Stackend+";
// The largest buffer of a rebuffered read or write: a bound on what one request moves.
constexpr int32_t RebufferLimit = 1 << 20;
// A rebuffered record: its flag byte and 16-bit length, then the data.
constexpr size_t RebufferPrefix = 3;
// The largest value the two length bytes of a rebuffered record can state, 65,535.
constexpr size_t LongestRebufferedRecord = 0xFFFF;
constexpr size_t ShortestFullCommandRecord = CommandRecordSize;

// VRAM command ids of the read orders 202 to 208.
int32_t readCommandId(uint16_t order)
{
    // OrderRead gives 1 and each later order one more, so the seven read orders use 1 to 7, just
    // below the 8 that deleteRecord sends.
    return int32_t(order) - OrderRead + 1;
}

} // namespace

// Takes one order at a time: m_current is set here and cleared in completeOrder, and until then a
// second order is rejected. An abort is the exception, as it ends the order in hand.
void DataTransfer::orderReceived(OrderElement* handle, std::span<const std::byte> order)
{
    OrderHeader header{};
    if (order.size() < OrderHeaderSize)
        IGTRAC("IDQINO", "Inp Order len err, len=%ld, minimum=%ld", long(order.size()), long(OrderHeaderSize));
    else
        std::memcpy(&header, order.data(), sizeof header);
    // An order too short for its header gets number 0, which runOrder answers as an unknown order.
    const uint16_t number = order.size() < OrderHeaderSize ? 0 : header.number;
    if (m_current) {
        if (number == OrderFileAbort) {
            IGOREL(handle);
            // Set before completeOrder, which looks at m_sticky to decide whether the output link
            // is closed with an abort. An earlier sticky status is kept, though the order in hand
            // is answered with OrderAborted either way.
            if (m_sticky == 0)
                m_sticky = OrderAborted;
            completeOrder(OrderAborted);
            return;
        }
        IGTRAC("IDQINO", "Reject Overlaying Order");
        // The rejection goes to the new order's handle and is not final; m_handle, m_number and
        // m_order stay untouched, so the order in hand goes on.
        IGORES(handle, number, OverlayingOrder, OrderFinal::No);
        return;
    }
    // With no order in hand an abort leaves m_sticky alone, so the next order runs normally.
    if (number == OrderFileAbort) {
        IGOREL(handle);
        return;
    }
    m_current = true;
    m_number = number;
    m_handle = handle;
    // A subspan that starts past the end is undefined, so an order shorter than its header passes
    // an empty span instead.
    m_order = readRecord<RecordOrderArguments>(order.size() > OrderHeaderSize ? order.subspan(OrderHeaderSize)
                                                                              : std::span<const std::byte>());
    m_step = 0;
    m_response = RecordResponse{};
    IGERR1(TextRole::FirstForCaller, SystemErrorText::No, {}, "%s", TextMarker.data());
    runOrder();
}

// Runs the order in hand and answers it at once, unless its status is TaskWaiting; then m_current
// stays set and the answer comes later.
void DataTransfer::runOrder()
{
    Status status = 0;
    // After a lasting failure, orders are answered with the same status and not run. Close still
    // runs, because it has to end the output and the link.
    if (m_sticky != 0 && m_number != OrderFileClose) {
        completeOrder(m_sticky);
        return;
    }
    switch (m_number) {
    case OrderFileClose:
        status = closeFile();
        break;
    case OrderRead:
        status = m_vram ? vramRead() : sequentialRead();
        break;
    case OrderReadByNumber:
    case OrderReadByKey:
    case OrderReadNextByKey:
    case OrderVramRead5:
    case OrderVramRead6:
    case OrderVramRead7:
        status = m_vram ? vramRead() : NotVram;
        break;
    case OrderWrite:
        status = writeRecord(false);
        break;
    case OrderWriteWithKey:
        status = writeRecord(true);
        break;
    case OrderDeleteRecord:
        status = m_vram ? deleteRecord() : NotVram;
        break;
    case OrderChangeRecord:
        status = m_vram ? changeRecord() : NotVram;
        break;
    case OrderUnsupported:
        status = UnsupportedOrder;
        break;
    case OrderCheckpoint:
        status = checkpoint();
        break;
    default:
        IGTRAC("IDQNXT", "Inv Order Msg Num %ld Len %ld", long(m_number), long(sizeof m_order + OrderHeaderSize));
        status = UnknownRecordOrder;
        break;
    }
    if (status != TaskWaiting)
        completeOrder(status);
}

void DataTransfer::completeOrder(Status status)
{
    passTexts();
    deliverWaitingTexts();
    // The frame error says more than the general failure, so the caller gets it in place of
    // TransferFailed.
    if (status == TransferFailed && m_frameError != 0)
        status = m_frameError;
    // Only a failed transfer or a frame error becomes lasting, and the first one stays. A status
    // such as RecordTruncated or MoveFailed ends just this order, and the next one runs.
    if ((status == TransferFailed || (status == m_frameError && status != 0)) && m_sticky == 0)
        m_sticky = status;
    const bool final = m_number == OrderFileClose || m_stopped;
    const OrderFinal finality = final ? OrderFinal::Yes : OrderFinal::No;
    IGORES(m_handle, m_number, status, finality, bytesOf(m_response));
    const uint16_t number = m_number;
    m_current = false;
    m_handle = nullptr;
    // A lasting failure of a writer aborts the link here, after the caller has its answer.
    // m_outputEnded is set first so that later orders do not abort it again.
    if (m_sticky != 0 && m_writes && !m_outputEnded && !m_linkClosed) {
        m_outputEnded = true;
        closeDataLink(CloseMode::Abort);
    }
    if (number == OrderFileClose)
        m_closed = true;
}

// ---- CLOSE -------------------------------------------------------------------------------------------------------

Status DataTransfer::closeFile()
{
    // The closing work is done once; m_step keeps a repeated run from ending the output or closing
    // the link a second time.
    if (m_step == 0) {
        const bool abort = m_order.abort != 0;
        const CloseMode mode = abort ? CloseMode::Abort : CloseMode::Orderly;
        // For a sequential reader, stopping before end of file was returned gives ClosedBeforeEnd,
        // with or without abort. An abort after it gives ClosedWithAbort, and an orderly close
        // after it leaves m_closeStatus as it was.
        if (m_reads && !m_vram && (abort || !m_endOfFileReturned))
            m_closeStatus = abort && m_endOfFileReturned ? ClosedWithAbort : ClosedBeforeEnd;
        // endOutput stands before the abort test so that it runs for a writer in both modes; its
        // failure counts only in an orderly close with no earlier sticky status.
        if (m_writes && !endOutput(mode) && !abort && m_sticky == 0)
            m_sticky = TransferFailed;
        if (m_reads && !abort && !m_linkClosed)
            drainInput(); // a VRAM file's storage manager ends its side after the library's end of data
        // The mode is worked out again because the steps above may have set m_sticky, which turns
        // an orderly close into an abort.
        closeDataLink(abort || m_sticky != 0 ? CloseMode::Abort : CloseMode::Orderly);
        m_step = 1;
    }
    return closeFinished();
}

// Gives the final status in order of weight: the lasting failure, then the task's status, then the
// note on how the file was closed.
Status DataTransfer::closeFinished()
{
    if (!m_endReceived && !m_stopped)
        return TaskWaiting; // the command link's end record comes when the storage manager has ended its side
    if (m_sticky != 0)
        return m_sticky;
    if (m_taskStatus != 0)
        return m_taskStatus;
    return m_closeStatus;
}

// ---- Reading -----------------------------------------------------------------------------------------------------

std::optional<std::span<std::byte>> DataTransfer::callerBuffer(uintptr_t address, int32_t length, char direction)
{
    // A length of zero or less is not a failure: it gives an empty span without looking at the
    // address, so an empty record can be written. A null address fails only when bytes are to be
    // moved.
    if (length <= 0)
        return std::span<std::byte>();
    if (address == 0) {
        userMessage("XID215I ISUMOVE%c code %ld, Cross-Memory Data Move failed.", direction, long(MoveFailed));
        return std::nullopt;
    }
    return std::span(reinterpret_cast<std::byte*>(address), size_t(length));
}

// Joins the segments of one record. length counts all its bytes and moved those that fitted, so
// moved below length means truncation. With a 100-byte destination and segments of 80 and 50
// bytes, 80 and then 20 are moved: moved is 100, length 130.
DataTransfer::RecordOutcome DataTransfer::readRecordInto(std::span<std::byte> destination, RecordRead& record,
                                                         std::vector<std::byte>* whole, std::vector<std::byte>* command)
{
    record = RecordRead{};
    bool started = false;
    for (;;) {
        Segment segment;
        const GetResult got = nextSegment(segment);
        if (got == GetResult::Failed)
            return RecordOutcome::Failed;
        // When the data ends inside a record, the segments already taken are handed over as a
        // record.
        if (got == GetResult::EndOfData)
            return started ? RecordOutcome::Record : RecordOutcome::EndOfData;
        if (!started) {
            // Without its first segment a record cannot be rebuilt, so its remaining segments are
            // skipped until one starts a new record.
            if (segment.continuation()) {
                IGTRAC("IDRGET", "Continued segment without its start, rec %lu dropped",
                       static_cast<unsigned long>(segment.recordNumber));
                continue;
            }
            started = true;
            record.number = segment.recordNumber;
            record.type = segment.type();
        }
        // Command bytes stay out of the caller's buffer; without a command vector they are only
        // counted in length.
        if (record.type == recordtype::Command) {
            if (command != nullptr)
                command->insert(command->end(), segment.data.begin(), segment.data.end());
        } else {
            const size_t room = destination.size() - std::min(destination.size(), record.moved);
            const size_t taken = std::min(room, segment.data.size());
            // An empty destination may have a null pointer, which memcpy must not be given even
            // for zero bytes.
            if (taken > 0)
                std::memcpy(destination.data() + record.moved, segment.data.data(), taken);
            record.moved += taken;
            if (whole != nullptr)
                whole->insert(whole->end(), segment.data.begin(), segment.data.end());
        }
        record.length += segment.data.size();
        if (!segment.moreFollows())
            return RecordOutcome::Record;
    }
}

Status DataTransfer::sequentialRead()
{
    if (!m_reads)
        return WrongDirection;
    // A negative length asks for a rebuffered read: -4096 means a 4096-byte buffer to be filled
    // with several records.
    if (m_order.length < 0)
        return rebufferedRead(-m_order.length);
    const auto destination = callerBuffer(m_order.buffer, m_order.length, 'U');
    if (!destination)
        return MoveFailed;
    for (;;) {
        RecordRead record;
        switch (readRecordInto(*destination, record, nullptr, nullptr)) {
        case RecordOutcome::Failed:
            return TransferFailed;
        case RecordOutcome::EndOfData:
            // closeFile reads this flag to tell a complete read from one stopped early.
            m_endOfFileReturned = true;
            return EndOfFileStatus;
        case RecordOutcome::Record:
            break;
        }
        if (record.type == recordtype::Command)
            continue; // no command records in a sequential file
        m_response.length = int32_t(record.moved);
        m_response.recordNumber = int32_t(record.number);
        // All segments have been consumed by now, so the cut-off rest is lost and the next read
        // gives the next record.
        if (record.moved < record.length) {
            IGTRAC("IDRGET", "Truncated Record %ld %ld", long(record.length), long(record.moved));
            return RecordTruncated;
        }
        return 0;
    }
}

// Packs as many whole records as fit into the caller's buffer, each behind its 3-byte prefix. A
// record that no longer fits stays in m_held, across orders, and is the first one placed by the
// next read.
Status DataTransfer::rebufferedRead(int32_t size)
{
    if (size > RebufferLimit) {
        IGTRAC("IDRGET", "Rebuffer size %ld > max (%ld)", long(size), long(RebufferLimit));
        return RebufferTooLarge;
    }
    const auto destination = callerBuffer(m_order.buffer, size, 'U');
    if (!destination)
        return MoveFailed;
    size_t used = 0;
    Status status = 0;
    while (true) {
        if (!m_hasHeld) {
            m_held.clear();
            RecordRead record;
            const RecordOutcome outcome = readRecordInto({}, record, &m_held, nullptr);
            if (outcome == RecordOutcome::Failed)
                return TransferFailed;
            if (outcome == RecordOutcome::EndOfData) {
                // With records already in the buffer, they are returned with status 0 and the end
                // of file is left to the next read.
                if (used == 0) {
                    m_endOfFileReturned = true;
                    status = EndOfFileStatus;
                }
                break;
            }
            if (record.type == recordtype::Command)
                continue;
            m_hasHeld = true;
            m_heldNumber = record.number;
        }
        const size_t length = std::min(m_held.size(), LongestRebufferedRecord);
        // In a 10-byte buffer a 3-byte record uses 6 bytes; a 4-byte one would then need 6 + 3 + 4
        // = 13, so it waits.
        if (used + RebufferPrefix + length > destination->size()) {
            if (used > 0)
                break; // the record waits for the next read
            // Not even one record fits: it is cut.
            const size_t cut = destination->size() > RebufferPrefix ? destination->size() - RebufferPrefix : 0;
            // cut is below length here, so the copy stays inside m_held and the two length bytes
            // can hold it. A 200-byte record in a 100-byte buffer gives cut 97 and used 100. A
            // buffer under 3 bytes gets nothing.
            if (destination->size() >= RebufferPrefix) {
                (*destination)[0] = std::byte{0};
                (*destination)[1] = std::byte(cut & 0xFF);
                (*destination)[2] = std::byte(cut >> 8);
                std::memcpy(destination->data() + RebufferPrefix, m_held.data(), cut);
                used = RebufferPrefix + cut;
            }
            m_response.recordNumber = int32_t(m_heldNumber);
            // The record is given up even though it was cut; its rest is not kept for the next
            // read.
            m_hasHeld = false;
            status = RecordTruncated;
            break;
        }
        std::byte* at = destination->data() + used;
        at[0] = std::byte{0};
        at[1] = std::byte(length & 0xFF);
        at[2] = std::byte(length >> 8);
        std::memcpy(at + RebufferPrefix, m_held.data(), length);
        used += RebufferPrefix + length;
        // The response ends up with the number of the last record placed.
        m_response.recordNumber = int32_t(m_heldNumber);
        m_hasHeld = false;
    }
    m_response.length = int32_t(used);
    return status;
}

// Sends a command record in a frame of its own. False means that nothing more can be sent, and the
// callers turn it into TransferFailed.
bool DataTransfer::sendCommandRecord(int32_t id, uint32_t recordNumber)
{
    std::string_view keyName;
    std::span<const std::byte> key;
    if (m_number == OrderReadByKey) {
        keyName = paddedText(m_order.keyName, KeyNameWidth);
        // The clamp keeps the span inside m_order.key whatever key length the order gives.
        key =
            std::as_bytes(std::span(m_order.key, size_t(std::clamp<int32_t>(int32_t(m_order.keyLength), 0, KeyWidth))));
    }
    const CommandRecordBytes record = encodeCommandRecord(id, keyName, key);
    // Records already in the output frame go out first, so the storage manager gets them ahead of
    // the command. The command then starts a new frame, which lets it give that frame its record
    // number.
    if (m_linkClosed || !queueOutput(FrameEnd::Flush) || !takeOutputFrame())
        return false;
    // putSegment requires its data to be at most room() long, so this is checked before the call.
    if (m_writer->room() < int32_t(record.size())) {
        userMessage("XID211E Command Record (len %ld) does not fit in Frame Data Area (len %ld).", long(record.size()),
                    long(m_writer->room()));
        transferFailed(TransferFailed);
        return false;
    }
    m_writer->putSegment(record, recordtype::Command, 0, recordNumber);
    return queueOutput(FrameEnd::Flush);
}

// Reads up to the command record that carries the storage manager's status. Data records before it
// are placed one after another in the destination, and length is their total.
Status DataTransfer::takeAnswer(std::span<std::byte> destination, bool answerIdRequired)
{
    size_t moved = 0;
    bool truncated = false;
    for (;;) {
        RecordRead record;
        std::vector<std::byte> command;
        // The offset is limited to the destination's size because a subspan beyond it is
        // undefined; a full buffer then gives an empty span, and further data counts as truncated.
        switch (readRecordInto(destination.subspan(std::min(moved, destination.size())), record, nullptr, &command)) {
        case RecordOutcome::Failed:
            return TransferFailed;
        case RecordOutcome::EndOfData:
            return NoAnswer;
        case RecordOutcome::Record:
            break;
        }
        if (record.type != recordtype::Command) {
            if (record.type == recordtype::Data) {
                moved += record.moved;
                truncated = truncated || record.moved < record.length;
                m_response.length = int32_t(moved);
                m_response.recordNumber = int32_t(record.number);
            }
            continue;
        }
        // A short record is only traced here; whether it can be used is for decodeCommandAnswer to
        // say.
        if (command.size() < ShortestFullCommandRecord)
            IGTRAC("IDCRAN", "CMD REC SHORT, should be %ld is %ld", long(ShortestFullCommandRecord),
                   long(command.size()));
        const std::optional<CommandAnswer> answer = decodeCommandAnswer(command);
        if (!answer) {
            userMessage("XID213E Command Record Error: %s%ld.", "Short Record, Len=", long(command.size()));
            transferFailed(TransferFailed);
            return TransferFailed;
        }
        if (answerIdRequired && answer->id != AnswerCommandId) {
            userMessage("XID213E Command Record Error: %s%ld.", "Invalid CR-Id ", long(answer->id));
            transferFailed(TransferFailed);
            return TransferFailed;
        }
        m_response.checkpoint = answer->checkpoint;
        // Success becomes 0, the library's own good status. Any other status is returned as it
        // came and takes precedence over truncation.
        const Status status = answer->status == StorageManagerSuccess ? 0 : answer->status;
        if (status == 0 && truncated) {
            IGTRAC("IDRGET", "Truncated Record %ld %ld", long(m_response.length), long(moved));
            return RecordTruncated;
        }
        return status;
    }
}

Status DataTransfer::vramRead()
{
    // The buffer is checked before the command is sent, so a bad address leaves no answer waiting
    // on the link.
    const auto destination = callerBuffer(m_order.buffer, m_order.length, 'U');
    if (!destination)
        return MoveFailed;
    const bool numbered = m_number == OrderReadByNumber || m_number == OrderVramRead7;
    if (!sendCommandRecord(readCommandId(m_number), numbered ? uint32_t(m_order.recordNumber) : 0))
        return TransferFailed;
    return takeAnswer(*destination, true);
}

// ---- Writing -----------------------------------------------------------------------------------------------------

Status DataTransfer::writeRecord(bool withKey)
{
    if (!m_writes)
        return WrongDirection;
    // A negative length (a rebuffered block) never comes: LQNW and LQNWK refuse it.
    if (m_order.length < 0)
        return RebufferTooLarge;
    const auto data = callerBuffer(m_order.buffer, m_order.length, 'V');
    if (!data)
        return MoveFailed;
    // The key goes ahead of its data as a record of its own; a key length of zero writes none.
    if (withKey && m_order.keyLength > 0) {
        const auto key = callerBuffer(m_order.keyBuffer, m_order.keyLength, 'V');
        if (!key)
            return MoveFailed;
        if (!putRecord(*key, recordtype::Key))
            return TransferFailed;
    }
    // Read before putRecord, which moves the counter on: afterwards it would give the number of
    // the following record.
    m_response.recordNumber = int32_t(m_writer->nextRecordNumber());
    m_response.length = m_order.length;
    if (!putRecord(*data, recordtype::Data))
        return TransferFailed;
    // The short record has already been put into the output; the status only reports it.
    if (m_information.minimumRecordLength > 0 && m_order.length < m_information.minimumRecordLength)
        return RecordTooShort;
    return 0;
}

Status DataTransfer::deleteRecord()
{
    if (!sendCommandRecord(8, 0))
        return TransferFailed;
    // Nothing is to be stored, so the destination is empty and only the answer's status matters.
    return takeAnswer({}, true);
}

Status DataTransfer::changeRecord()
{
    const auto data = callerBuffer(m_order.buffer, m_order.length, 'V');
    if (!data)
        return MoveFailed;
    // The changed record goes alone in a frame of its own.
    if (!queueOutput(FrameEnd::Full) || !putRecord(*data, recordtype::Data) || !queueOutput(FrameEnd::Full))
        return TransferFailed;
    const Status status = takeAnswer({}, true);
    // The length is judged only after the storage manager accepted the change, so its own error
    // status is not hidden.
    if (status == 0 && m_information.minimumRecordLength > 0 && m_order.length < m_information.minimumRecordLength)
        return RecordTooShort;
    return status;
}

Status DataTransfer::checkpoint()
{
    if (!m_writes)
        return NotOpenForWriting;
    // Sending the command first sends the output frame in hand, so the records written so far
    // precede the checkpoint.
    if (!sendCommandRecord(10, 0))
        return TransferFailed;
    // Unlike the other commands, the answer may carry any command id; its checkpoint value goes
    // into the response.
    return takeAnswer({}, false);
}

} // namespace qn

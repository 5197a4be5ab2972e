/*
 * Runs one session's command link as a task that is called again and again and keeps its state
 * between calls. Each pass takes one posted event, finishes a command end if one is due and,
 * unless a read is posted, sends at most one message and posts the read for the answer. Handlers
 * fill the shared outbound record and return an Outcome; a Send makes the record an encoded entry
 * of the send queue. The turn flags in CommandLinkState choose between a queued message, an abort
 * and a continue. An error closes the link at once and stores the task's result, which ends the
 * loop.
 */
#include "qn/CommandLinkTask.h"

#include "qn/CommandLinkState.h"
#include "qn/ErrorTextRing.h"
#include "qn/GeneralServices.h"
#include "qn/NetworkServices.h"
#include "qn/OrderServices.h"
#include "qn/OrderSwitch.h"
#include "qn/TraceTable.h"
#include "qn/TransferOrders.h"
#include "qn/TransferSequences.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>
#include <new>
#include <optional>

namespace qn {

namespace {

// The task's result for any session ended with a nonzero status; the particular status is not
// passed on.
constexpr Status TaskErrorExit = 2071;
constexpr Status TaskStartFailed = 2072;

// Every read and write of the command link moves at most one block of this size.
constexpr int32_t LinkBlockSize = 768;
// Hundredths of a second before the second connection attempt; doubled while below the limit.
constexpr int32_t FirstRetryDelay = 5;
// Tested before doubling, so the delays run 5, 10, 20, 40, 80, 160, 320 and then stay at 320: 160
// is still below the limit.
constexpr int32_t RetryDelayDoublingLimit = 200;
// The OpenIds of VRAM files start here; a DEASSIGN below it ends a sequential transfer.
constexpr int32_t FirstVramOpenId = 10;
// The status with which the transfers end when the session ends by error.
constexpr Status TransfersOutOfSequence = 0x4808;

// The size reported when a send buffer cannot be allocated.
constexpr long SendBufferSize = 786;

// One encoded message waiting to be written.
struct SendBuffer
{
    int32_t length = 0;
    uint16_t number = 0;
    int32_t openId = 0; // ABORT/TERM only
    std::array<std::byte, CommandLinkEncodedLimit> data{};

    // Erases only the encoded bytes. The clamp turns the encoder's -1 into 0 before the conversion
    // to size_t.
    void wipe()
    {
        wipeSecret(data.data(), size_t(std::clamp<int32_t>(length, 0, int32_t(data.size()))));
        length = 0;
    }
};

// Up to the first blank, at most limit characters.
std::string_view firstWord(std::string_view text, size_t limit)
{
    // Without a blank, find() gives npos and the limit decides: "ABC DEF" gives "ABC" with limit 8
    // and "AB" with limit 2.
    text = text.substr(0, std::min(limit, text.find(' ')));
    return text;
}

// The session state of the command link and the steps of one call. Made by the task's first call, freed when the
// task ends; used only by the thread that runs the session.
class CommandLinkTask final : public TaskState
{
public:
    explicit CommandLinkTask(TaskDescriptor& descriptor);
    ~CommandLinkTask() override;

    //! Starts the task's trace, error-text ring and order state.
    bool start();
    //! One call of the task.
    Status run();
    //! Ends the session after an exception escaped a handler.
    Status abandon();

private:
    bool ended() const { return m_exit.has_value(); }

    void orderArrival();
    void linkInput();
    Outcome inbound(const CLMSG& message);
    Outcome signOnReply(const CLMSG& message);
    Outcome commandReply(const CLMSG& message);
    Outcome kill(const CLMSG& message);
    Outcome pace();
    Outcome promptRead(const CLMSG& message);
    Outcome writeRecord();
    Outcome deleteReply(const CLMSG& message);
    Outcome promptReply(Status status);
    void afterReceive(const CLMSG& message);
    void beforeSend(uint16_t number);
    void commandEndHandling();
    void apply(Outcome outcome, const char* abortText);

    void queueOutbound();
    void encodeReserved(uint16_t number);
    void sendNext(bool& active);
    Status connectLink();
    Status signOff();
    void closeLink();

    void userMessage(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void errorExit(Status status, const char* format, ...) __attribute__((format(printf, 3, 4)));

    TaskDescriptor& m_descriptor;
    // Must stay declared before the order switch and the transfers, which are built with a
    // reference to it.
    CommandLinkState m_link;
    OrderSwitch m_orders{m_link};
    TransferSequences m_transfers{m_link, m_orders};
    std::array<std::byte, 1400> m_orderBuffer{};
    // Target of the asynchronous read, so nothing may touch it while readPosted is set.
    std::array<std::byte, LinkBlockSize> m_input{};
    std::deque<std::unique_ptr<SendBuffer>> m_sendQueue;
    // Used buffers kept for reuse. The buffer being written is already in this list.
    std::deque<std::unique_ptr<SendBuffer>> m_freeSendBuffers;
    // Part of the task itself, so a continue or an abort can go out without an allocation.
    SendBuffer m_reserved; // the continue and abort messages
    // Size of a failed allocation, 0 if none. queueOutbound() only notes it; sendNext() reports it
    // once nothing else is left to send.
    long m_allocationFailure = 0;
    // Completion event of the posted read, given by the network open; null while no link is open.
    TaskEvent* m_linkInput = nullptr;
    // Empty while the session runs. Only errorExit() sets it, as its last step.
    std::optional<Status> m_exit;
};

CommandLinkTask::CommandLinkTask(TaskDescriptor& descriptor) : m_descriptor(descriptor)
{
    m_link.config = descriptor.config;
    m_orders.setOpenHandler(&m_transfers);
}

CommandLinkTask::~CommandLinkTask()
{
    // A sign-on that never went out still holds the password.
    for (const auto& buffer : m_sendQueue)
        buffer->wipe();
    // A handler may have filled the record without its being queued, so it can hold a secret too.
    wipeSecret(&m_link.outbound, sizeof m_link.outbound);
    wipeSecret(m_orderBuffer.data(), m_orderBuffer.size());
}

bool CommandLinkTask::start()
{
    // The steps run in this order and the first failure skips the rest; ICMAIN() then discards the
    // task without calling run().
    if (IGTIN(m_descriptor.traceTable) == nullptr || IGEINI() == nullptr)
        return false;
    return IGOINI(m_descriptor) == 0;
}

Status CommandLinkTask::run()
{
    // A shutdown alone does not end the loop: an outstanding command is first brought to its end
    // by commandEndHandling().
    while (!(m_link.shutdown && !m_link.commandOutstanding)) {
        bool active = true;
        // A posted task end is reported with status 0, so the task's result is 0 and the ring
        // texts are not shown to the user.
        TaskEvent* event = firstPostedEvent({m_descriptor.taskEnd, m_descriptor.orderArrival, m_linkInput});
        if (event == nullptr)
            active = false;
        else if (event == m_descriptor.taskEnd)
            errorExit(0, "Task End POSTed, Code=0x%lX", static_cast<unsigned long>(event->take(TakeMode::Peek)));
        else if (event == m_descriptor.orderArrival)
            orderArrival();
        else
            linkInput();
        // Comes before sending, so a message queued by the end of a command can go out in the same
        // pass.
        if (!ended())
            commandEndHandling();
        // The link is half-duplex: while a read is posted, queued messages wait until linkInput()
        // clears the flag.
        if (!ended() && !m_link.readPosted)
            sendNext(active);
        if (ended())
            return *m_exit;
        // A send also counts as activity. With no event and one message queued, the first pass
        // sends it and the second, finding the read posted, returns TaskWaiting.
        if (!active)
            return TaskWaiting;
    }
    return signOff();
}

Status CommandLinkTask::abandon()
{
    // The exception may have come after an errorExit() had finished; its result then stands and
    // the link is not closed twice.
    if (!ended())
        errorExit(NetFailed, "Exception in Cmnd Link Task");
    return *m_exit;
}

void CommandLinkTask::apply(Outcome outcome, const char* abortText)
{
    // The text goes to the trace. For Send, the handler must already have filled the outbound
    // record, because that is what gets encoded.
    if (outcome == Outcome::Fatal)
        errorExit(NetFailed, "%s", abortText);
    else if (outcome == Outcome::Send)
        queueOutbound();
}

void CommandLinkTask::orderArrival()
{
    int32_t length = 0;
    OrderElement* handle = nullptr;
    LQNST2E* auxiliary = nullptr;
    if (IGOGET(m_orderBuffer, length, handle, auxiliary) != 0) {
        errorExit(NetFailed, "ICI/ICQ Abort RC");
        return;
    }
    IGOREL();
    // The element's copy of the arguments is not needed any more, and may hold a password.
    if (handle != nullptr && length > int32_t(OrderHeaderSize))
        wipeSecret(handle->order.arguments().data(), size_t(length) - OrderHeaderSize);

    OrderHeader header{};
    if (length >= int32_t(OrderHeaderSize)) {
        std::memcpy(&header, m_orderBuffer.data(), sizeof header);
    } else {
        // An order too short for a header is replaced by a default one and its length raised to
        // match, so the subtraction below gives an empty argument span instead of wrapping.
        length = int32_t(OrderHeaderSize);
        std::memcpy(m_orderBuffer.data(), &header, sizeof header);
    }
    Outcome outcome = Outcome::Nothing;
    // Internal orders go to the transfers and their element is released here afterwards. For the
    // others the element is handed to the order switch and not released here.
    if (header.number < 99 || header.number == OrderDataTaskEnded) {
        // The internal orders of the data-transfer tasks.
        const std::span<const std::byte> arguments =
            std::span(m_orderBuffer).subspan(OrderHeaderSize, size_t(length) - OrderHeaderSize);
        outcome = m_transfers.internalOrder(header.number, taskNamedBy(header.task), arguments);
        IGOREL(handle);
    } else {
        outcome = m_orders.received(handle, std::span(m_orderBuffer).first(size_t(length)));
    }
    // The arguments may hold a password, and apply() needs only the outbound record. If a handler
    // throws instead, the destructor wipes the buffer.
    wipeSecret(m_orderBuffer.data(), size_t(length));
    apply(outcome, "ICI/ICQ Abort RC");
}

void CommandLinkTask::linkInput()
{
    // Cleared before any check, because the read is over: errorExit() may then still write a
    // sign-off and close the link in order.
    m_link.readPosted = false;
    int32_t length = 0;
    if (IGNCHK(IoDirection::Read, length) != 0) {
        errorExit(NetFailed, "Net Input Msg Check");
        return;
    }
    // sendNext() asked for this buffer before it posted the read, so it is normally there.
    InboundBuffer* buffer = m_orders.inboundForRead();
    if (buffer == nullptr) {
        errorExit(NetFailed, "No QN Msg bufr storage");
        return;
    }
    CLMSG& message = buffer->message;
    // Keeps values of an earlier message from showing up in fields that this one does not carry.
    message = CLMSG{};
    decodeCommandLinkMessage(message, std::span(m_input).first(size_t(length)), m_link.sessionLevel);
    // A format error ends the session. As the status is not NetFailed, the ring texts are not
    // shown to the user.
    if (message.MCSTAT != 0) {
        errorExit(TaskStartFailed, "ICAMCI MCSTAT 0x%lX  Field %ld", static_cast<unsigned long>(message.MCSTAT),
                  long(message.fieldCount));
        return;
    }
    // The flags must be up to date before the handler runs: an abort it asks for is kept only if a
    // command still awaits its reply. An output line inside a command then asks for a continue,
    // while a prompt does not, since its own reply takes that turn.
    afterReceive(message);
    if ((m_link.awaitingCommandReply && !m_link.replyOwed) || m_link.awaitingOpenReply)
        m_link.continueWanted = true;
    apply(inbound(message), "ICN... Abort RC");
}

Outcome CommandLinkTask::inbound(const CLMSG& message)
{
    switch (message.number) {
    case MsgKill:
        return kill(message);
    case MsgPace:
        return pace();
    case MsgPrompt:
        return promptRead(message);
    case MsgWriteRecord:
        return writeRecord();
    case MsgSignOn:
        return signOnReply(message);
    case MsgCommand:
        return commandReply(message);
    case MsgDeleteFile:
        return deleteReply(message);
    // Needs no handler: linkInput() has already decided from the flags whether a continue must go
    // back.
    case MsgContinue:
        return Outcome::Nothing;
    case MsgGetAssign:
    case MsgGetFile:
    case MsgPutAssign:
    case MsgPutFile:
    case MsgDeassign:
    case MsgVramAssign:
    case MsgVramOpen:
        return m_transfers.inbound(message);
    default:
        IGTRAC("ICNAMS", "QN Msg Id %ld", long(message.number));
        return Outcome::Nothing;
    }
}

Outcome CommandLinkTask::signOnReply(const CLMSG& message)
{
    if (message.textLength > 0)
        m_orders.userText(messageText(message));
    // The first sign-on reply ends the sign-on, which counts as the outstanding command. The test
    // must precede the setting of signedOn below, or it would never hold.
    if (m_link.commandOutstanding && !m_link.signedOn)
        m_link.commandEnd = true;
    // After a refusal the loop still finishes the outstanding sign-on before it signs off.
    if (message.accept != '1') {
        m_link.shutdown = true;
        return Outcome::Nothing;
    }
    m_link.signedOn = true;
    m_link.ver = message.ver;
    // The length is bounded at 8 characters, which leaves room for the NUL in the 9-byte fields.
    setField(m_link.defaultGroup, std::string_view(message.groupDefault, ::strnlen(message.groupDefault, 8)));
    setField(m_link.defaultFileSet, std::string_view(message.fileSetDefault, ::strnlen(message.fileSetDefault, 8)));
    setField(m_link.defaultVolumeSet,
             std::string_view(message.volumeSetDefault, ::strnlen(message.volumeSetDefault, 8)));
    return Outcome::Nothing;
}

Outcome CommandLinkTask::commandReply(const CLMSG& message)
{
    // An order that owns the command's output gets the reply whole, end flags included, so nothing
    // is evaluated here.
    if (m_link.commandFromUser)
        return m_orders.queueForUser();
    if (m_link.commandOutstanding) {
        // A sign-off outranks the end flag and counts as success, whatever status came with it.
        // With the end flag alone, 13825 becomes 0 and other values are kept.
        if (message.signOffFlag == '1') {
            m_link.shutdown = true;
            m_link.commandEnd = true;
            m_link.endStatus = 0;
        } else if (message.endFlag == '1') {
            m_link.commandEnd = true;
            const Status status = statusValueOf(message.status);
            m_link.endStatus = status == StorageManagerSuccess ? 0 : status;
        }
    }
    if (message.textLength > 0)
        m_orders.userText(messageText(message));
    return Outcome::Nothing;
}

Outcome CommandLinkTask::kill(const CLMSG& message)
{
    if (message.sessionFlag != '1') {
        IGTRAC("ICNKIL", "Non-session KILL; Ignored");
        return Outcome::Nothing;
    }
    if (message.textLength > 0)
        m_orders.userText(messageText(message));
    // The transfers get the text now, before the Fatal outcome makes errorExit() end them.
    m_transfers.killed(messageText(message));
    return Outcome::Fatal;
}

Outcome CommandLinkTask::pace()
{
    // When deferred, no reply goes out yet; replyOwed, set by afterReceive(), keeps the command's
    // wait from asking for a continue in its place.
    if (m_orders.paceReady()) {
        m_link.newOutbound(MsgPace);
        return Outcome::Send;
    }
    IGTRAC("ICNPACE", "Pace response deferred");
    return Outcome::Nothing;
}

Outcome CommandLinkTask::promptRead(const CLMSG& message)
{
    // Checked first, so an empty prompt is refused even when an order could answer it.
    if (message.textLength <= 0)
        return promptReply(PromptEmpty);
    if (!m_link.commandFromUser)
        return promptReply(PromptNoCommand);
    return m_orders.queueForUser();
}

Outcome CommandLinkTask::promptReply(Status status)
{
    CLMSG& reply = m_link.newOutbound(MIVPAR);
    // The status travels in decimal: PromptEmpty, 0x4801, becomes "0000018433".
    formatFixedWidth(status, reply.status, sizeof reply.status);
    return Outcome::Send;
}

Outcome CommandLinkTask::writeRecord()
{
    if (m_link.commandFromUser)
        return m_orders.queueForUser();
    IGTRAC("ICNWRE", "No command-from-user, MIVWREC discarded");
    return Outcome::Nothing;
}

Outcome CommandLinkTask::deleteReply(const CLMSG& message)
{
    if (message.textLength > 0)
        m_orders.userText(messageText(message));
    const Status status = statusValueOf(message.status);
    return m_orders.deliver(OrderEvent::DeleteReply, status == StorageManagerSuccess ? 0 : status);
}

// Updates the turn flags for a received message, before its handler runs. A message that needs its
// own reply sets replyOwed, and the end of a command or sign-on clears the whole exchange.
void CommandLinkTask::afterReceive(const CLMSG& message)
{
    const auto endExchange = [this] {
        m_link.awaitingCommandReply = false;
        m_link.replyOwed = false;
        m_link.abortPending = false;
        m_link.dataPhase = false;
    };
    switch (message.number) {
    case MsgGetAssign:
    case MsgPace:
    case MsgPrompt:
    case MsgPutAssign:
    case MsgVramAssign:
        m_link.replyOwed = true;
        break;
    case MsgGetFile:
    case MsgPutFile:
        m_link.dataPhase = true;
        m_link.replyOwed = true;
        break;
    case MsgKill:
        if (message.sessionFlag == '1')
            endExchange();
        break;
    case MsgDeassign:
        // Below 10 a sequential transfer is over but its command goes on, so awaitingCommandReply
        // stays set. A VRAM file's DEASSIGN changes no flag.
        if (message.openId < FirstVramOpenId) {
            m_link.replyOwed = false;
            m_link.abortPending = false;
            m_link.dataPhase = false;
        }
        break;
    case MsgSignOn:
        endExchange();
        break;
    case MsgCommand:
        if (message.endFlag == '1' || message.signOffFlag == '1')
            endExchange();
        break;
    case MsgVramOpen:
    case MsgDeleteFile:
        m_link.awaitingOpenReply = false;
        break;
    default:
        break;
    }
}

// Counterpart of afterReceive(), called once the message has been written successfully and before
// the read for its answer is posted.
void CommandLinkTask::beforeSend(uint16_t number)
{
    switch (number) {
    case MsgGetAssign:
    case MsgPace:
    case MsgPrompt:
    case MsgPutAssign:
    case MsgVramAssign:
        m_link.replyOwed = false;
        break;
    case MsgSignOn:
    case MsgCommand:
        m_link.awaitingCommandReply = true;
        break;
    case MsgVramOpen:
    case MsgDeleteFile:
        m_link.awaitingOpenReply = true;
        break;
    default:
        break;
    }
}

void CommandLinkTask::commandEndHandling()
{
    // The end of a command that opened files waits until their transfers have ended.
    if (m_link.cleanupWait && !m_transfers.commandDriven()) {
        m_link.cleanupWait = false;
        m_link.commandEnd = true;
    }
    if (!m_link.commandEnd)
        return;
    bool unfinished = false;
    apply(m_transfers.endCommandEntries(m_link.endStatus, unfinished), "ICI/ICQ Abort RC");
    if (unfinished && !ended()) {
        // Parks the command end. Once no command-driven transfer is left, the first step above
        // sets commandEnd again and endCommandEntries() is called a second time.
        m_link.commandEnd = false;
        m_link.cleanupWait = true;
    }
    // If transfers still run, commandEnd stays set and a later pass tries again.
    if (ended() || !m_link.commandEnd || m_transfers.commandDriven())
        return;
    // Cleared before the event is delivered, so its receiver finds the link free for the next
    // command. This also lets run() finish a pending shutdown.
    m_link.commandOutstanding = false;
    m_link.commandEnd = false;
    apply(m_orders.deliver(OrderEvent::CommandEnd, 0), "ICI/ICQ Abort RC");
}

void CommandLinkTask::queueOutbound()
{
    CLMSG& message = m_link.outbound;
    // An abort is never queued: only the flag is kept, and sendNext() encodes a fresh record. With
    // no command awaiting its reply, the request is dropped.
    if (message.number == MsgAbort) {
        // Goes in place of the next continue, and only while a command awaits its reply.
        m_link.abortPending = m_link.awaitingCommandReply;
        return;
    }
    std::unique_ptr<SendBuffer> buffer;
    if (!m_freeSendBuffers.empty()) {
        buffer = std::move(m_freeSendBuffers.front());
        m_freeSendBuffers.pop_front();
    } else {
        try {
            buffer = std::make_unique<SendBuffer>();
        } catch (const std::bad_alloc&) {
            m_allocationFailure = SendBufferSize;
            wipeSecret(&message, sizeof message);
            return;
        }
    }
    // Encoded now, with the present session level; a sign-on reply that arrives later does not
    // change messages already queued.
    buffer->length = encodeCommandLinkMessage(message, buffer->data, m_link.sessionLevel);
    buffer->number = message.number;
    buffer->openId = message.openId;
    // Clears the number and openId as well, so both are copied first, and a handler must start its
    // next message with newOutbound().
    wipeSecret(&message, sizeof message);
    m_sendQueue.push_back(std::move(buffer));
}

void CommandLinkTask::encodeReserved(uint16_t number)
{
    CLMSG message{};
    message.number = number;
    m_reserved.length = encodeCommandLinkMessage(message, m_reserved.data, m_link.sessionLevel);
    m_reserved.number = number;
}

// Sends at most one message: the oldest queued one, else a pending abort, else a wanted continue.
// Sets active only when it gets as far as writing.
void CommandLinkTask::sendNext(bool& active)
{
    SendBuffer* buffer = nullptr;
    while (buffer == nullptr && !m_sendQueue.empty()) {
        // The free list owns the buffer while it is written, so queueOutbound() must not run
        // before the write is done, or it could hand the same buffer out again.
        m_freeSendBuffers.push_back(std::move(m_sendQueue.front()));
        m_sendQueue.pop_front();
        buffer = m_freeSendBuffers.back().get();
        // The transfer may have ended while its ABORT/TERM was queued; the message is then skipped
        // and the next one tried.
        if (buffer->number == MsgAbortOpen && !m_transfers.abortTermWanted(buffer->openId)) {
            IGTRAC("_netgo", "Bypass TERM Msg, No PQE, 0x%lX", static_cast<unsigned long>(buffer->openId));
            buffer->wipe();
            buffer = nullptr;
        }
    }
    // Asked only when nothing is queued, because sending a message, MIVGOFF excepted, posts a read
    // anyway.
    if (buffer == nullptr && !m_link.continueWanted && m_transfers.readWanted())
        m_link.continueWanted = true;
    // In the data phase alone only an abort can go; without one pending, nothing is sent.
    if (buffer == nullptr && (m_link.continueWanted || m_link.dataPhase)) {
        if (m_link.abortPending) {
            m_link.abortPending = false;
            m_link.dataPhase = false;
            m_link.continueWanted = true;
            encodeReserved(MsgAbort);
            buffer = &m_reserved;
        } else if (m_link.continueWanted) {
            encodeReserved(MsgContinue);
            buffer = &m_reserved;
        }
    }
    if (buffer == nullptr) {
        if (m_allocationFailure != 0) {
            userMessage("XID193E Virtual Memory shortage; Cannot allocate %ld bytes for %s.", m_allocationFailure,
                        "Message Stack");
            errorExit(NetFailed, "No Msg-Wait Queue Storage");
        }
        return;
    }
    // The link is opened by the first message to be sent, not at the start of the task. If that
    // fails, the message is wiped, as it may be the sign-on with its password.
    if (m_link.linkType == 0 && connectLink() != 0) {
        buffer->wipe();
        errorExit(NetFailed, "Cannot Open Network Link");
        return;
    }

    active = true;
    // Whatever is sent hands over the turn, so a separate continue is no longer needed.
    m_link.continueWanted = false;
    const uint16_t number = buffer->number;
    Status written = IGNWRI(IoMode::Synchronous, std::span(buffer->data).first(size_t(std::max(buffer->length, 0))));
    // Wiped before the result is looked at, so the error exits below leave no message text behind.
    buffer->wipe();
    int32_t length = 0;
    if (written == 0)
        written = IGNCHK(IoDirection::Write, length);
    if (written != 0) {
        errorExit(NetFailed, "Cannot Write to Net");
        return;
    }
    beforeSend(number);
    // Nothing is expected after a sign-off. As no read is posted, signOff() can close the link in
    // order.
    if (number == MIVGOFF)
        return;
    // Makes sure there is a record to decode into before the read is posted.
    if (m_orders.inboundForRead() == nullptr) {
        userMessage("XIC999E Session Ended; Error Code 0x%lX from %s", 0UL, "Msgbuf alloc");
        errorExit(NetFailed, "No QN Msg bufr storage");
        return;
    }
    if (IGNREA(IoMode::Asynchronous, m_input) != 0) {
        errorExit(NetFailed, "Cannot read from net");
        return;
    }
    m_link.readPosted = true;
}

Status CommandLinkTask::connectLink()
{
    const ClientConfig& config = *m_link.config;
    const int32_t index = qnEntryIndex(config, m_link.qnName.data());
    const QnEntry& entry = config.entries[size_t(index)];
    // A retry count of 2 gives three attempts, with waits of 5 and 10 hundredths of a second
    // between them; a negative count gives one attempt.
    const int32_t attempts = std::max(config.connRetryCount, 0) + 1;
    int32_t delay = FirstRetryDelay;
    Status status = 0;
    for (int32_t attempt = 1;; ++attempt) {
        TaskEvent* readEvent = nullptr;
        status = IGNOP1(NetworkOpenRequest{entry.networkType, entry.hostId, entry.linkName, entry.netParm,
                                           LinkBlockSize, LinkBlockSize, 't'},
                        nullptr, &readEvent, nullptr);
        if (status == 0) {
            m_linkInput = readEvent;
            break;
        }
        // Only NetNoOffer is worth another attempt. Leaving here also avoids a wait after the last
        // one.
        if (status != NetNoOffer || attempt >= attempts)
            break;
        IGTRAC("IC_NET", "No-OFFER Status, Count %ld, Delay %ld/100 sec.", long(attempt), long(delay));
        IGWAIT(delay);
        if (delay < RetryDelayDoublingLimit)
            delay *= 2;
    }
    if (status == 0) {
        m_link.configEntry = index;
        m_link.linkType = entry.networkType;
        return 0;
    }
    const std::string_view linkName = firstWord(entry.linkName, LinkNameWidth);
    const std::string_view hostName = firstWord(entry.hostId, HostIdWidth);
    userMessage("\nXIG120I Network Link %.*s to QN %.*s cannot be opened.", int(linkName.size()), linkName.data(),
                int(hostName.size()), hostName.data());
    m_link.linkType = 0;
    m_linkInput = nullptr;
    return status == NetNoOffer ? NetFailed : status;
}

// Also called when no link is open: signOff() calls it twice, and errorExit() may run before the
// first connection.
void CommandLinkTask::closeLink()
{
    m_link.linkType = 0;
    m_link.readPosted = false;
    IGNREL();
    m_linkInput = nullptr;
}

Status CommandLinkTask::signOff()
{
    // With a read posted the turn is not ours, so no MIVGOFF is sent and the link is closed with
    // Abort.
    if (m_link.linkType != 0 && !m_link.readPosted) {
        m_link.newOutbound(MIVGOFF).abortFlag = '0';
        queueOutbound();
        bool active = false;
        sendNext(active);
        // The sending may have failed; errorExit() has then already informed the orders and closed
        // the link.
        if (ended())
            return *m_exit;
    }
    if (m_link.linkType != 0) {
        const Status closed = IGNCLO(m_link.readPosted ? CloseMode::Abort : CloseMode::Orderly);
        closeLink();
        if (closed != 0) {
            errorExit(closed, "Network Close");
            return *m_exit;
        }
    }
    m_orders.deliver(OrderEvent::SessionEnd, 0);
    IGTRAC("ICMAIN", "Cmnd Link Task Normal Exit");
    closeLink();
    return 0;
}

void CommandLinkTask::userMessage(const char* format, ...)
{
    // Longer messages are cut to ErrorTextSize - 1 characters.
    std::array<char, ErrorTextSize> text{};
    va_list values;
    va_start(values, format);
    std::vsnprintf(text.data(), text.size(), format, values);
    va_end(values);
    m_orders.userText(text.data());
}

// Ends the session by error: the waiting orders and the transfers are told first, then the link is
// closed. It returns to its caller, which must leave at once.
void CommandLinkTask::errorExit(Status status, const char* format, ...)
{
    va_list values;
    va_start(values, format);
    IGTRACV("IC_EAR", format, values);
    va_end(values);
    if (status == NetFailed)
        m_orders.ringTextsToUser();
    m_orders.deliver(OrderEvent::Abort, TaskErrorExit);
    m_transfers.endAll(TransfersOutOfSequence);
    if (m_link.linkType != 0) {
        if (!m_link.readPosted) {
            IGTRAC("IC_EAR", "Force MIVGOFF Msg, Abort fl TRUE");
            // Built and written here rather than through the queue, where older messages may wait
            // and a failed write would call errorExit() again.
            CLMSG signOff{};
            signOff.number = MIVGOFF;
            signOff.abortFlag = '1';
            std::array<std::byte, 16> block{};
            const int32_t length = encodeCommandLinkMessage(signOff, block, m_link.sessionLevel);
            // A failed write is ignored, since the link is closed next in any case.
            if (IGNWRI(IoMode::Synchronous, std::span(block).first(size_t(std::max(length, 0)))) == 0) {
                int32_t written = 0;
                IGNCHK(IoDirection::Write, written);
            }
        }
        IGNCLO(m_link.readPosted ? CloseMode::Abort : CloseMode::Orderly);
    }
    closeLink();
    // Set last: if a step above throws, m_exit is still empty and abandon() goes through the
    // ending once more.
    m_exit = status != 0 ? TaskErrorExit : 0;
}

} // namespace

// The task's entry point, through which no exception escapes. The first call builds the state in
// the descriptor; it is kept only while the result is TaskWaiting, so a call after any other
// result would start a new session.
Status ICMAIN(TaskDescriptor& descriptor)
{
    std::unique_ptr<TaskState>& state = *descriptor.ownState;
    // Tells the handler below whether a task exists to be abandoned; it stays null if the
    // construction itself throws.
    CommandLinkTask* task = nullptr;
    try {
        if (!state) {
            auto made = std::make_unique<CommandLinkTask>(descriptor);
            task = made.get();
            state = std::move(made);
            if (!task->start()) {
                state.reset();
                return TaskStartFailed;
            }
        }
        task = static_cast<CommandLinkTask*>(state.get());
        const Status result = task->run();
        if (result != TaskWaiting)
            state.reset();
        return result;
    } catch (...) {
        Status result = TaskStartFailed;
        if (task != nullptr) {
            try {
                result = task->abandon();
            } catch (...) {
                // Reached when even the ending of the session throws.
                result = TaskErrorExit;
            }
        }
        // Releases the network services even when the exception kept closeLink() from being
        // reached.
        IGNREL();
        state.reset();
        return result;
    }
}

} // namespace qn

/*
 * Carries one order at a time through a command-link session as a small state machine. An arriving
 * order is copied and started, and later session events go to the handler chosen by its number.
 * The handler may build an outbound message in the shared link state, and its outcome says whether
 * to send it. Once the order is marked done, it is completed with its status and any response, and
 * the copy is wiped. Inbound messages move in buffers from the one being read to the user queue
 * and then to a free list for reuse.
 */
#include "qn/OrderSwitch.h"

#include "qn/ErrorTextRing.h"
#include "qn/OrderServices.h"
#include "qn/RecordBytes.h"
#include "qn/TaskDispatcher.h"
#include "qn/TraceTable.h"
#include "qn/TransferOrders.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace qn {

namespace {

// Marks the start of an order's texts in the error-text ring; never passed on to the caller.
constexpr std::string_view OrderTextMarker = "ZxxxxxX+Stackend+";
// A pacing request is answered at once while fewer messages than this wait for the user.
constexpr size_t PaceLimit = 4;
// DELETE-FILE needs a storage manager of this interface level.
constexpr int32_t DeleteFileLevel = 220;

// What the sign-on sends.
constexpr int32_t SignOnLevel = 222;
constexpr int32_t HostVersion = 250;
constexpr int32_t PaceCount = 4;
constexpr const char* SignOffCommand = "SIGN";

// Statuses of the orders.
constexpr Status UnknownOrder = 0x480F;
constexpr Status SignOnRefused = 0x4811;
constexpr Status EndedBeforeSignOn = 0x4812;
constexpr Status DeleteNotSupported = 0x483C;
constexpr Status RefusedAfterSignOff = 0x880E;
constexpr Status AnotherOrderCurrent = 0x8810;
constexpr Status AlreadySignedOn = 0x8819;
constexpr Status SessionFailed = 0x88A1;
constexpr Status OutputEnded = 2184;
constexpr Status TaskErrorExit = 2071;
constexpr int32_t OutputEndedSeverity = 12;

// An abort event has two meanings: with status 2071 the session itself has failed, while an abort
// order arrives with status 0 and concerns only the order in hand.
bool endsSession(OrderEvent event, Status status)
{
    return event == OrderEvent::Abort && status == TaskErrorExit;
}

// The severity field of a command's end: from the severity bits of its status.
int32_t severityField(Status status)
{
    // A severity of 2 gives 12, for example; values other than 0, 2 and 4 give 4.
    switch (severityOf(status)) {
    case 0:
        return 8;
    case 2:
        return 12;
    case 4:
        return 16;
    default:
        return 4;
    }
}

// The field gets no terminator: "ABC" in a field of 8 becomes ABC and five blanks, and a text that
// fills all 8 leaves no room for a zero.
template <size_t Width> void padField(char (&field)[Width], const std::array<char, Width + 1>& text)
{
    std::fill(std::begin(field), std::end(field), ' ');
    std::copy_n(text.data(), ::strnlen(text.data(), Width), field);
}

} // namespace

OrderSwitch::OrderSwitch(CommandLinkState& link) : m_link(link) {}

OrderSwitch::~OrderSwitch()
{
    // The copied order and the queued messages may hold passwords or command text, so they are
    // overwritten before their storage is given back.
    wipeSecret(m_order.data(), m_order.size());
    for (const auto& buffer : m_userQueue)
        wipeSecret(&buffer->message, sizeof buffer->message);
}

Outcome OrderSwitch::received(OrderElement* handle, std::span<const std::byte> order)
{
    // An order shorter than a header leaves this zeroed, so its number is 0.
    OrderHeader header{};
    if (order.size() >= OrderHeaderSize)
        std::memcpy(&header, order.data(), sizeof header);
    const uint16_t number = header.number;

    if (m_current) {
        // The abort's own element is released without a response, and the abort reaches the order
        // in hand as an event. Other orders are refused until that one is completed.
        if (number == OrderAbort) {
            IGOREL(handle);
            return deliver(OrderEvent::Abort, 0);
        }
        return refuse(handle, number, AnotherOrderCurrent);
    }
    if (number == OrderAbort) {
        IGOREL(handle);
        // A user's command can still be running between two orders, so the abort then goes
        // straight to the session. Without such a command there is nothing to stop.
        if (!m_link.commandOutstanding || !m_link.commandFromUser)
            return Outcome::Nothing;
        m_link.newOutbound(MsgAbort);
        return Outcome::Send;
    }
    // Tested after the abort, so that an abort following the sign-off is released and not refused.
    if (m_link.shutdown)
        return refuse(handle, number, RefusedAfterSignOff);

    // Handlers read their arguments from this copy, which is cut to the size of m_order;
    // m_orderLength says how much was kept.
    m_orderLength = std::min(order.size(), m_order.size());
    std::copy_n(order.begin(), m_orderLength, m_order.begin());
    m_current = true;
    m_number = number;
    m_handle = handle;
    m_auxiliary = handle != nullptr ? handle->order.newTask : nullptr;
    m_done = false;
    m_waitCommandEnd = false;
    m_status = 0;
    m_hasResponse = false;
    m_responseLength = 0;
    IGERR1(TextRole::FirstForCaller, SystemErrorText::No, {}, "%s", OrderTextMarker.data());
    return deliver(OrderEvent::Start, 0);
}

// Uses only the handle passed in and leaves the order in hand as it is. The refusal does not end
// the task, but a response that cannot be given is fatal.
Outcome OrderSwitch::refuse(OrderElement* handle, uint16_t number, Status status)
{
    if (IGORES(handle, number, status, OrderFinal::No) != 0) {
        IGTRAC("ICQINO", "Order Reject, RC 0x%lX fr IGORESP", static_cast<unsigned long>(status));
        return Outcome::Fatal;
    }
    return Outcome::Nothing;
}

// Runs one event through the current order and completes the order if that event finishes it. An
// event without a current order is dropped.
Outcome OrderSwitch::deliver(OrderEvent event, Status status)
{
    if (!m_current)
        return Outcome::Nothing;
    const bool sessionFailed = endsSession(event, status);
    // An order that found a command outstanding is parked here. The end of that command is turned
    // into a new Start, so the handler begins again; until then other events are dropped, except
    // the failure of the session.
    if (m_waitCommandEnd) {
        if (event == OrderEvent::CommandEnd) {
            event = OrderEvent::Start;
            m_waitCommandEnd = false;
        } else if (!sessionFailed) {
            return Outcome::Nothing;
        }
    }
    // Each event starts with no response, status 0 and the order not done, so a handler sets only
    // what differs. If the session failed, the order is already done and ends with SessionFailed
    // unless its handler puts in another status.
    m_event = event;
    m_eventStatus = status;
    m_hasResponse = false;
    m_responseLength = 0;
    m_status = sessionFailed ? SessionFailed : 0;
    m_done = sessionFailed;

    // The handlers see the session's failure too: it ends each order in its own way.
    Outcome outcome = Outcome::Nothing;
    switch (m_number) {
    case OrderConnect:
        outcome = connect();
        break;
    case OrderDisconnect:
        outcome = disconnect();
        break;
    case OrderCommandInterface:
        outcome = commandInterface();
        break;
    case OrderDeleteFile:
        outcome = deleteFile();
        break;
    case OrderSequentialOpen:
    case OrderVramOpen:
        // Without an open handler both opens fall through and are answered as unknown orders.
        if (m_openHandler != nullptr) {
            outcome = openOrder();
            break;
        }
        [[fallthrough]];
    default:
        m_status = UnknownOrder;
        m_done = true;
        break;
    }
    // The two outcomes are combined because the handler may have built a message to send and the
    // response may fail as well.
    if (m_done)
        outcome = strongerOutcome(outcome, complete());
    return outcome;
}

Outcome OrderSwitch::complete()
{
    // DISCONNECT ends the task whatever its status. Other orders end it only on a refused sign-on,
    // the end of the session or its failure.
    const bool final = m_number == OrderDisconnect || m_status == SignOnRefused || m_event == OrderEvent::SessionEnd ||
                       endsSession(m_event, m_eventStatus);
    const OrderFinal finality = final ? OrderFinal::Yes : OrderFinal::No;
    const Status responded =
        m_hasResponse ? IGORES(m_handle, m_number, m_status, finality, std::span(m_response).first(m_responseLength))
                      : IGORES(m_handle, m_number, m_status, finality);
    // The response needs the handle, so the order is forgotten after it. This happens even when
    // the response failed, and no second response is tried.
    forgetOrder();
    if (responded != 0) {
        IGTRAC("ICQNXT", "Order completion failed, RC 0x%lX", static_cast<unsigned long>(responded));
        return Outcome::Fatal;
    }
    return Outcome::Nothing;
}

void OrderSwitch::forgetOrder()
{
    m_current = false;
    m_handle = nullptr;
    m_auxiliary = nullptr;
    // The wipe depends on m_orderLength and therefore comes before it is set to 0.
    wipeSecret(m_order.data(), m_orderLength);
    m_orderLength = 0;
}

// The span points into m_order itself, so wiping it clears the stored order. It is empty when the
// order is no longer than its header.
std::span<std::byte> OrderSwitch::arguments()
{
    if (m_orderLength <= OrderHeaderSize)
        return {};
    return std::span(m_order).subspan(OrderHeaderSize, m_orderLength - OrderHeaderSize);
}

// The head is kept whole and must fit into m_response; the line is cut to the space behind it.
void OrderSwitch::setResponse(std::span<const std::byte> head, std::string_view line)
{
    line = line.substr(0, std::min(line.size(), m_response.size() - head.size()));
    std::copy(head.begin(), head.end(), m_response.begin());
    std::copy(line.begin(), line.end(), reinterpret_cast<char*>(m_response.data() + head.size()));
    m_responseLength = head.size() + line.size();
    m_hasResponse = true;
}

Outcome OrderSwitch::connect()
{
    if (m_event == OrderEvent::Start) {
        if (m_link.signedOn) {
            IGERR1(TextRole::Follow, SystemErrorText::No, {},
                   "XIC073I Connect function request in an established session.");
            // Done while the order is still current, because the texts go to the message store of
            // its handle.
            ringTextsToUser();
            m_status = AlreadySignedOn;
            // No data follows, but the response header is still written.
            setResponse({});
            m_done = true;
            return Outcome::Nothing;
        }
        ConnectArguments order = readRecord<ConnectArguments>(arguments());
        CLMSG& signOn = m_link.newOutbound(MIVGON);
        signOn.ICSN = SignOnLevel;
        signOn.HostVer = HostVersion;
        setField(signOn.account, paddedText(order.account, sizeof order.account));
        setField(signOn.password, paddedText(order.password, sizeof order.password));
        signOn.optionFlags[0] = '0';
        signOn.optionFlags[1] = '1';
        signOn.optionFlags[2] = '0';
        signOn.PaceCnt = PaceCount;
        setField(signOn.thisHostId, m_link.config != nullptr ? m_link.config->thisHostId : std::string());
        const std::string_view name = paddedText(order.qnName, sizeof order.qnName);
        // Zeros go in first, so that a shorter name leaves nothing of an earlier one behind it.
        std::fill(m_link.qnName.begin(), m_link.qnName.end(), '\0');
        std::copy(name.begin(), name.end(), m_link.qnName.begin());
        m_link.commandOutstanding = true;
        IGTRAC("ICQCON", "Connect QN=%s  Account=%s  Password suppressed", m_link.qnName.data(), signOn.account);
        // The password is now in the local record and in the stored order, and both are
        // overwritten once the message is built. The name is a view into the record and had to be
        // copied before this. Later events of a CONNECT do not read the arguments.
        wipeSecret(&order, sizeof order);
        const std::span<std::byte> copied = arguments();
        wipeSecret(copied.data(), copied.size());
        return Outcome::Send;
    }
    // Any event after Start ends the CONNECT, and the session's defaults go back even when the
    // sign-on failed.
    ConnectResponse response{};
    padField(response.defaultGroup, m_link.defaultGroup);
    padField(response.defaultFileSet, m_link.defaultFileSet);
    padField(response.defaultVolumeSet, m_link.defaultVolumeSet);
    response.sessionLevel = m_link.sessionLevel;
    response.ver = m_link.ver;
    setResponse(bytesOf(response));
    // A command end without a sign-on is a refusal, which makes the completion final. Any other
    // event gives EndedBeforeSignOn, which also replaces SessionFailed.
    if (m_event != OrderEvent::CommandEnd)
        m_status = EndedBeforeSignOn;
    else if (!m_link.signedOn)
        m_status = SignOnRefused;
    m_done = true;
    return Outcome::Nothing;
}

Outcome OrderSwitch::disconnect()
{
    if (m_event == OrderEvent::Start) {
        // The sign-off must not overtake a running command, so the order waits and is started
        // again at the command's end.
        if (m_link.commandOutstanding) {
            m_waitCommandEnd = true;
            return Outcome::Nothing;
        }
        setField(m_link.newOutbound(MIVGTEXT).text, SignOffCommand);
        m_link.commandOutstanding = true;
        return Outcome::Send;
    }
    // After a sign-off that was accepted, shutdown is set and the order waits for the session to
    // end. If the command has ended without shutdown, the session is still there and the order
    // fails.
    if (m_event == OrderEvent::SessionEnd) {
        m_done = true;
    } else if (!m_link.commandOutstanding && !m_link.shutdown) {
        m_status = AnotherOrderCurrent;
        m_done = true;
    }
    return Outcome::Nothing;
}

// One command of the user spans several orders. The first sends its text and waits for a message,
// and each later one fetches a message or, after a prompt, sends the answer. An order carries back
// at most one line.
Outcome OrderSwitch::commandInterface()
{
    const CommandArguments order = readRecord<CommandArguments>(arguments());
    // The stated length is forced into 0 to CommandTextLimit, and the text then ends at its first
    // zero byte: a length of 80 with a zero at offset 5 gives 5 characters.
    std::string_view text(order.text, size_t(std::clamp<int32_t>(order.textLength, 0, CommandTextLimit)));
    text = text.substr(0, text.find('\0'));

    if (m_event == OrderEvent::Start && !m_link.commandFromUser) {
        if (m_link.commandOutstanding) {
            m_waitCommandEnd = true;
            return Outcome::Nothing;
        }
        setField(m_link.newOutbound(MIVGTEXT).text, text);
        m_link.commandOutstanding = true;
        m_link.commandFromUser = true;
        // Command lines may carry passwords of their own: the trace shows only their length.
        IGTRAC("ICQCMD", "Command text sent, len %ld", long(text.size()));
        return Outcome::Send;
    }
    // A prompt passed on by an earlier order makes the text of this one its answer. The order then
    // stays current until the next message.
    if (m_event == OrderEvent::Start && m_link.promptPending) {
        CLMSG& answer = m_link.newOutbound(MIVPAR);
        formatFixedWidth(StorageManagerSuccess, answer.status, sizeof answer.status);
        setField(answer.text, text);
        IGTRAC("ICQCMD", "Prompt answered, len %ld", long(text.size()));
        // This must be tested before the flag is cleared below; a suppressed answer is wiped from
        // the stored order at once.
        if (m_link.promptSuppressed) {
            const std::span<std::byte> copied = arguments();
            wipeSecret(copied.data(), copied.size());
        }
        m_link.promptPending = false;
        m_link.promptSuppressed = false;
        return Outcome::Send;
    }
    // The abort is only sent here; the order stays current and ends with a later event.
    if (m_event == OrderEvent::Abort) {
        if (m_done)
            return Outcome::Nothing; // the session ended: nothing is left to abort
        m_link.newOutbound(MsgAbort);
        return Outcome::Send;
    }

    Outcome outcome = Outcome::Nothing;
    const std::optional<CLMSG> message = takeForUser(outcome);
    // With nothing to pass on, the order stays current and the next UserMessage event comes back
    // to this point.
    if (!message && !m_link.commandEnd)
        return outcome;

    CommandResponse response{};
    std::string_view line;
    // Once the command's end is on record there are no more lines, and the reader gets status 2184
    // with severity 12.
    if (m_link.commandEnd) {
        response.endFlag = 1;
        response.status = OutputEnded;
        response.severity = OutputEndedSeverity;
    } else {
        line = messageText(*message);
        switch (message->number) {
        case MsgCommand:
            commandEnded(*message, response);
            break;
        case MsgPrompt:
            // Remembered in the link, because the answer comes with a later order.
            m_link.promptPending = true;
            m_link.promptSuppressed = message->suppress == '1';
            response.promptFlag = 1;
            response.suppressFlag = m_link.promptSuppressed ? 1 : 0;
            break;
        default:
            break;
        }
    }
    // Cut before the length is stored, so that lineLength matches what the response carries. The
    // line is a view into the message and is copied by setResponse.
    line = line.substr(0, ResponseLineLimit);
    response.lineLength = int32_t(line.size());
    setResponse(bytesOf(response), line);
    m_done = true;
    return outcome;
}

void OrderSwitch::commandEnded(const CLMSG& message, CommandResponse& response)
{
    // The status field is read only from a message that ends the command. A sign-off without an
    // end flag therefore counts as success.
    m_link.endStatus = message.endFlag == '1' ? statusValueOf(message.status) : StorageManagerSuccess;
    if (message.signOffFlag == '1') {
        m_link.shutdown = true;
        m_link.commandEnd = true;
    }
    // A message with neither flag is output from the middle of the command, which goes on running.
    if (message.endFlag != '1' && !m_link.commandEnd)
        return;
    m_link.commandEnd = true;
    // With both flags clear, the next command order sends its text instead of fetching output.
    m_link.commandOutstanding = false;
    m_link.commandFromUser = false;
    response.endFlag = 1;
    // Success leaves status and severity of the response at their initial values; only the end
    // flag is set.
    if (m_link.endStatus == StorageManagerSuccess) {
        m_link.endStatus = 0;
        return;
    }
    response.status = codeOf(m_link.endStatus);
    response.severity = severityField(m_link.endStatus);
}

Outcome OrderSwitch::deleteFile()
{
    if (m_event == OrderEvent::Start) {
        // Refused here without sending anything, since an older storage manager does not support
        // the request.
        if (m_link.sessionLevel < DeleteFileLevel) {
            m_status = DeleteNotSupported;
            m_done = true;
            return Outcome::Nothing;
        }
        DeleteArguments order = readRecord<DeleteArguments>(arguments());
        CLMSG& request = m_link.newOutbound(MsgDeleteFile);
        setField(request.hsis.fileName, paddedText(order.fileName, sizeof order.fileName));
        setField(request.hsis.FDPW, paddedText(order.fileDeletePassword, sizeof order.fileDeletePassword));
        setField(request.hsis.group, paddedText(order.group, sizeof order.group));
        setField(request.hsis.GDPW, paddedText(order.groupDeletePassword, sizeof order.groupDeletePassword));
        request.fileVersion = order.fileVersion;
        request.waitFlag = order.wait != 0 ? '1' : '0';
        IGTRAC("ICQDEL", "Delete File %s  Version %ld  Group %s", request.hsis.fileName, long(order.fileVersion),
               request.hsis.group);
        wipeSecret(&order, sizeof order);
        const std::span<std::byte> copied = arguments();
        wipeSecret(copied.data(), copied.size());
        return Outcome::Send;
    }
    // The reply's status becomes the order's. An abort order has status 0 and is ignored, so the
    // deletion keeps waiting for its reply; a failed session ends it with 2071 in place of
    // SessionFailed.
    if (m_event == OrderEvent::DeleteReply || (m_event == OrderEvent::Abort && m_eventStatus != 0)) {
        m_status = m_eventStatus;
        m_done = true;
    }
    return Outcome::Nothing;
}

// The handler works on a step that carries the event in and the decisions out, so it does not
// touch the switch's own state. Status and done start from the values already set for a failed
// session.
Outcome OrderSwitch::openOrder()
{
    OpenOrderStep step;
    step.number = m_number;
    step.event = m_event;
    step.eventStatus = m_eventStatus;
    step.arguments = arguments();
    step.dataTask = m_auxiliary;
    step.status = m_status;
    step.done = m_done;
    const Outcome outcome = m_openHandler->openOrder(step);
    m_status = step.status;
    m_done = step.done;
    m_waitCommandEnd = step.waitCommandEnd;
    // An order completed without response data leaves the requester's response area unwritten.
    if (m_done && !step.response.empty())
        setResponse(step.response);
    return outcome;
}

// Repeated calls give the same buffer until queueForUser moves it away. A used buffer is taken
// before a new one is allocated, and null means that storage ran out.
InboundBuffer* OrderSwitch::inboundForRead()
{
    if (!m_currentInbound) {
        if (!m_freeInbound.empty()) {
            m_currentInbound = std::move(m_freeInbound.front());
            m_freeInbound.pop_front();
        } else {
            try {
                m_currentInbound = std::make_unique<InboundBuffer>();
            } catch (const std::bad_alloc&) {
                return nullptr;
            }
        }
    }
    // A reused buffer must not carry over an old pacing request.
    m_currentInbound->paceReply = false;
    return m_currentInbound.get();
}

// Moving the buffer out makes the next read take another one. If no order is current, the message
// stays queued until a later order looks for it.
Outcome OrderSwitch::queueForUser()
{
    if (!m_currentInbound)
        return Outcome::Nothing;
    m_userQueue.push_back(std::move(m_currentInbound));
    if (m_link.commandFromUser)
        return deliver(OrderEvent::UserMessage, 0);
    IGTRAC("ICQMBQ", "Msg queued, not P-T and not CFU");
    return Outcome::Nothing;
}

std::optional<CLMSG> OrderSwitch::takeForUser(Outcome& outcome)
{
    if (m_userQueue.empty())
        return std::nullopt;
    std::unique_ptr<InboundBuffer> buffer = std::move(m_userQueue.front());
    m_userQueue.pop_front();
    // The pacing answer held back by paceReady goes out now that the user has caught up to this
    // message.
    if (buffer->paceReply) {
        m_link.newOutbound(MsgPace);
        outcome = Outcome::Send;
    }
    // Copied out first, because the buffer goes to the free list and may be overwritten by the
    // next read.
    const CLMSG message = buffer->message;
    buffer->paceReply = false;
    m_freeInbound.push_back(std::move(buffer));
    return message;
}

// With four or more messages waiting, the newest is marked and the caller must not answer yet. The
// queue is first in, first out, so with four waiting the answer goes out when the fourth is taken.
bool OrderSwitch::paceReady()
{
    if (m_userQueue.size() < PaceLimit)
        return true;
    m_userQueue.back()->paceReply = true;
    return false;
}

void OrderSwitch::userText(std::string_view text)
{
    bool afterLineFeed = false;
    while (!text.empty()) {
        // The length is given because the zero byte would otherwise end the set after the line
        // feed.
        const size_t end = text.find_first_of(std::string_view("\n\0", 2));
        const std::string_view line = text.substr(0, end);
        const bool beforeLineFeed = end != std::string_view::npos && text[end] == '\n';
        std::string_view stored = line;
        // An empty line between two line feeds is kept as one blank: "A\n\nB" gives "A", " " and
        // "B". Empty pieces next to a zero byte are dropped.
        if (line.empty() && afterLineFeed && beforeLineFeed)
            stored = " ";
        if (!stored.empty() && !stored.starts_with(OrderTextMarker)) {
            if (m_current)
                IGOMSG(m_handle, stored);
            else
                IGTRAC("ICTSEN", "Msg sent, no Curr Order, len %ld  text %.12s", long(stored.size()),
                       std::string(stored).c_str());
        }
        if (end == std::string_view::npos)
            break;
        afterLineFeed = text[end] == '\n';
        text.remove_prefix(end + 1);
    }
}

// The text is passed on after each call, the last one included, since the result only says whether
// another follows.
void OrderSwitch::ringTextsToUser()
{
    std::string_view text;
    bool more = true;
    while (more) {
        more = IGENXT(text);
        userText(text);
    }
}

} // namespace qn

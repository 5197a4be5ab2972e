// The order side of a session's command-link task: it takes the orders that the exported requests queue for the
// session (CONNECT, DISCONNECT, the command interface, DELETE-FILE and the abort order), runs one of them at a time
// through its handler, feeds it the events that the command link produces and completes it with a status and a
// response. It also keeps the storage manager's messages that wait for the command-interface order, with the
// pacing that goes with them, and passes message texts into the current order's message store.
//
// The handlers build their messages in the shared outbound record and ask the task to send them (Outcome::Send).
//
// Threading: owned by one session's task, so used by the thread that runs it.
#pragma once

#include "qn/CommandLinkState.h"
#include "qn/OrderBlock.h"
#include "qn/SessionOrders.h"
#include "qn/Status.h"

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

namespace qn {

struct OrderElement;

//! The events an order's handler is given.
enum class OrderEvent : int32_t
{
    CommandEnd = 2,
    SessionEnd = 3,
    Abort = 4, //!< with status 2071 when the session ended by error
    Start = 5,
    TransferReady = 50,
    UserMessage = 51,
    DeleteReply = 52, //!< with the reply's status, 0 for success
};

//! What the handler of an open order is given for one event, and what it sets for the order's completion.
struct OpenOrderStep
{
    uint16_t number = 0;
    OrderEvent event = OrderEvent::Start;
    Status eventStatus = 0;
    std::span<std::byte> arguments; //!< the order's arguments (the switch's copy)
    LQNST2E* dataTask = nullptr;    //!< the task the dispatcher created for the open

    Status status = 0; //!< preset: 0x88A1 (and done) when the session ended by error
    bool done = false;
    bool waitCommandEnd = false;
    std::span<const std::byte> response; //!< the response data when done
};

//! The handler of the open orders (the transfer sequences).
class OpenOrderHandler
{
public:
    virtual ~OpenOrderHandler() = default;
    virtual Outcome openOrder(OpenOrderStep& step) = 0;
};

//! An inbound message; the pace-reply mark says that taking it lets the storage manager go on.
struct InboundBuffer
{
    bool paceReply = false;
    CLMSG message{};
};

class OrderSwitch
{
public:
    explicit OrderSwitch(CommandLinkState& link);
    //! Sets the handler of the open orders; without one they complete as unknown orders.
    void setOpenHandler(OpenOrderHandler* handler) { m_openHandler = handler; }
    ~OrderSwitch();
    OrderSwitch(const OrderSwitch&) = delete;
    OrderSwitch& operator=(const OrderSwitch&) = delete;

    //! An order taken from the task's queue (ICQINO); the handle is its element, for the response.
    Outcome received(OrderElement* handle, std::span<const std::byte> order);
    //! Delivers an event to the current order's handler and completes the order when the handler is done (ICQNXT).
    Outcome deliver(OrderEvent event, Status status);
    bool hasCurrentOrder() const { return m_current; }

    //! The buffer the next read decodes into; null when there is no memory for one.
    InboundBuffer* inboundForRead();
    //! The message just decoded waits for the command-interface order (ICQMBQ).
    Outcome queueForUser();
    //! True when a pacing request may be answered now; otherwise the newest waiting message carries the answer
    //! (ICQMPO).
    bool paceReady();
    size_t waitingMessages() const { return m_userQueue.size(); }

    //! Passes a text to the current order's message store, line by line (ICTSEN).
    void userText(std::string_view text);
    //! Passes the texts collected in the task's error-text ring.
    void ringTextsToUser();

private:
    Outcome connect();
    Outcome disconnect();
    Outcome commandInterface();
    Outcome deleteFile();
    Outcome openOrder();
    void commandEnded(const CLMSG& message, CommandResponse& response);
    //! The oldest waiting message (ICQMBG); its pace reply becomes the outbound record.
    std::optional<CLMSG> takeForUser(Outcome& outcome);
    Outcome refuse(OrderElement* handle, uint16_t number, Status status);
    Outcome complete();
    std::span<std::byte> arguments();
    void setResponse(std::span<const std::byte> head, std::string_view line = {});
    void forgetOrder();

    CommandLinkState& m_link;
    OpenOrderHandler* m_openHandler = nullptr;

    bool m_current = false;
    uint16_t m_number = 0;
    std::array<std::byte, 1400> m_order{};
    size_t m_orderLength = 0;
    OrderElement* m_handle = nullptr;
    LQNST2E* m_auxiliary = nullptr; // the task the dispatcher created for the order
    OrderEvent m_event = OrderEvent::Start;
    Status m_eventStatus = 0;
    bool m_done = false;
    bool m_waitCommandEnd = false;
    Status m_status = 0;
    bool m_hasResponse = false;
    size_t m_responseLength = 0; //!< after the response header
    std::array<std::byte, ResponseDataCapacity> m_response{};

    std::deque<std::unique_ptr<InboundBuffer>> m_userQueue;
    std::deque<std::unique_ptr<InboundBuffer>> m_freeInbound;
    std::unique_ptr<InboundBuffer> m_currentInbound;
};

} // namespace qn

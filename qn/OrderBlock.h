// The order block LQNSORDR: the unit that an exported request fills and hands to the dispatcher (ISUSRPC). It
// lies inside the request's control block, so its fields keep their last values between requests. The dispatcher
// queues a copy (an order element), so a later order on the same block does not disturb one in hand.
//
// Order data and responses begin with an OrderHeader. Task references in it are pointer-wide, so the header is
// OrderHeaderSize bytes; order lengths count it.
#pragma once

#include "qn/TaskEvent.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

namespace qn {

class MessageStore;
struct LQNST2E;

//! The header of order data and of a response.
struct OrderHeader
{
    uint16_t number = 0; //!< order number
    uint16_t reserved = 0;
    int32_t length = 0;      //!< bytes of the order or response, header included
    uintptr_t task = 0;      //!< the sending or responding task (a LQNST2E*), or an open id
    uintptr_t auxiliary = 0; //!< the auxiliary value: the task created for the order (a LQNST2E*)
};
inline constexpr size_t OrderHeaderSize = sizeof(OrderHeader);

//! The task a header's task or auxiliary value names.
inline LQNST2E* taskNamedBy(uintptr_t value)
{
    return reinterpret_cast<LQNST2E*>(value);
}

//! Order data: the header, then the order's arguments.
inline constexpr size_t OrderDataCapacity = 1152;
//! Response data after the response header.
inline constexpr size_t ResponseDataCapacity = 1138;

//! The response area of a control block: the header that IGORES writes, then the response data.
struct ResponseArea
{
    OrderHeader header;
    std::array<std::byte, ResponseDataCapacity> data{};
};

//! Task kinds.
enum TaskKind : uint8_t
{
    TaskKindCommandLink = 0,
    TaskKindSequentialTransfer = 1,
    TaskKindVramTransfer = 2,
};

inline constexpr char OrderBlockName[8] = {'L', 'Q', 'N', 'S', 'O', 'R', 'D', 'R'};

struct LQNSORDR
{
    char name[8] = {'L', 'Q', 'N', 'S', 'O', 'R', 'D', 'R'}; //!< no terminator; checked by the dispatcher
    uint8_t NewTask = 0;                                     //!< the order starts a new task (CONNECT, the opens)
    uint8_t CompletionWanted = 1; //!< posting the completion is wanted (clear while an abort is dispatched)
    uint8_t Final = 0;            //!< set when the order ended its task
    TaskEvent* event = nullptr;   //!< where the completion is posted (normally the block's DoneEvent)
    MessageStore* messageStore = nullptr;
    ResponseArea* response = nullptr;
    LQNST2E* TaskRef = nullptr;             //!< the task that carries out the order; none before CONNECT
    uint8_t TaskKind = TaskKindCommandLink; //!< kind of the task to start
    LQNST2E* newTask = nullptr;             //!< the task-table entry created for this order
    int32_t orderLength = 0;                //!< bytes of data to queue, header included
    std::array<std::byte, OrderDataCapacity> data{};

    OrderHeader header() const
    {
        OrderHeader value;
        std::memcpy(&value, data.data(), sizeof value);
        return value;
    }
    void setHeader(const OrderHeader& value) { std::memcpy(data.data(), &value, sizeof value); }
    //! The arguments after the header.
    std::span<std::byte> arguments() { return std::span(data).subspan(OrderHeaderSize); }
    bool hasName() const { return std::memcmp(name, OrderBlockName, sizeof name) == 0; }
};

// Order numbers the dispatcher knows.
inline constexpr uint16_t OrderConnect = 100;
inline constexpr uint16_t OrderDisconnect = 101;
inline constexpr uint16_t OrderClose = 201;
//! The internal order by which the dispatcher tells a command-link task that one of its data tasks ended.
inline constexpr uint16_t OrderDataTaskEnded = 150;

} // namespace qn

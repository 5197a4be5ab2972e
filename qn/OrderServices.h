// The order services that tasks use: take the order in hand (IGOGET), release it so that the next order can be
// handed over (IGOREL), queue an order to another task (IGOQUE), respond to an order (IGORES) and pass a message
// text to an order's message store (IGOMSG). They act on the order state of the task running in this thread,
// made by IGOINI when the task starts. Failures return NetFailed after recording an XID or XIG text in the task's
// error-text ring.
//
// Threading: the running task's thread only.
#pragma once

#include "qn/OrderBlock.h"
#include "qn/Status.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace qn {

struct LQNST2E;
struct OrderElement;
struct TaskDescriptor;

enum class OrderFinal
{
    No,
    Yes, //!< the order ends its task (DISCONNECT, a failed sign-on, the task's end)
};

//! The order state of a task.
class OrderState
{
public:
    LQNST2E* task = nullptr;               //!< the task itself, the sender of what it queues
    OrderElement** currentOrder = nullptr; //!< where the dispatcher puts the order being handed over
    TaskEvent* orderArrival = nullptr;
    TaskEvent* ready = nullptr;
    uintptr_t sender = 0;         //!< the order in hand: its header's task value
    LQNST2E* auxiliary = nullptr; //!< the order in hand: the task created for it
};

//! Starts the running task's order state from its descriptor.
Status IGOINI(const TaskDescriptor& descriptor);
//! Copies the order in hand (header and arguments) into the buffer; gives its length, its element (the handle
//! for IGORES and IGOMSG) and the task created for it. The order-arrival event must be posted (it is consumed).
Status IGOGET(std::span<std::byte> buffer, int32_t& length, OrderElement*& handle, LQNST2E*& auxiliary);
//! Posts the task's ready event and, when an element is given, frees it without a response.
void IGOREL(OrderElement* element = nullptr);
//! Queues an order to another task: the header (number, this task as sender, the auxiliary value, the length)
//! followed by the arguments.
Status IGOQUE(std::span<const std::byte> arguments, uint16_t orderNumber, LQNST2E* target, uintptr_t auxiliary = 0);
//! Completes an order without response data. The status keeps its code only (bits 0 to 12).
Status IGORES(OrderElement* handle, uint16_t orderNumber, Status status, OrderFinal final);
//! Completes an order with response data, which goes after the response header in the order's response area.
Status IGORES(OrderElement* handle, uint16_t orderNumber, Status status, OrderFinal final,
              std::span<const std::byte> response);
//! Appends a text to the message store of the order; StatusNotOrderBlock for an element that is no order,
//! StatusMessageStoreFull when the store is full.
Status IGOMSG(OrderElement* handle, std::string_view text);

} // namespace qn

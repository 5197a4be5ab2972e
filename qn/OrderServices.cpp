/*
 * Gives the running task its end of the order traffic. The order state is kept in the thread's
 * task context, and the calls that take, release, queue and complete orders look it up again each
 * time. An element arrives through the dispatcher's slot, is taken when the order-arrival event is
 * consumed, and stays in the slot while the task works on it. Completion and release both clear
 * the slot and put the element on the master's 'F' queue. An order to another task uses a new
 * element of the target's master and goes on its 'Q' queue.
 */
#include "qn/OrderServices.h"

#include "qn/ErrorTextRing.h"
#include "qn/MessageStore.h"
#include "qn/TaskContext.h"
#include "qn/TaskDispatcher.h"
#include "qn/TraceTable.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace qn {

namespace {

// The size of an order state, reported when it cannot be allocated.
constexpr long OrderStateAllocationSize = 1222;

// Null when the thread has no task context or IGOINI has not yet run in it, so callers test the
// result.
OrderState* currentOrderState()
{
    TaskContext* context = currentTaskContext();
    return context != nullptr ? context->order.get() : nullptr;
}

unsigned long address(const void* pointer)
{
    return reinterpret_cast<unsigned long>(pointer);
}

void logicError()
{
    IGERR1(TextRole::FirstForCaller, SystemErrorText::No, {}, "XID195E Software Logic Error.");
}

// Null stands for a missing task, a missing master or a master that fails its own validity check.
LQNQNCB* masterOf(const OrderState& state)
{
    return state.task != nullptr && state.task->master != nullptr && state.task->master->valid() ? state.task->master
                                                                                                 : nullptr;
}

// Both forms of IGORES end here. The checks that can fail come before the post, so after NetFailed
// the completion has not been posted and the element has not been freed. After a return of 0 the
// handle belongs to the master again and must not be used.
Status respond(OrderElement* handle, uint16_t orderNumber, Status status, OrderFinal final,
               const std::span<const std::byte>* response)
{
    OrderState* state = currentOrderState();
    const long length = response != nullptr ? long(OrderHeaderSize + response->size()) : 0;
    IGTRAC("IGORES", "Respond: Order Id %ld  POST Code 0x%lX  Len %ld  OrdAddr 0x%lX", long(orderNumber),
           static_cast<unsigned long>(status), length, address(handle));
    LQNQNCB* master = state != nullptr ? masterOf(*state) : nullptr;
    if (master == nullptr || handle == nullptr || !handle->order.hasName()) {
        IGTRAC("IGORES", "ISLFREEO Failed, Order 0x%lX", address(handle));
        IGERR1(TextRole::FirstForCaller, SystemErrorText::No, {},
               "XIG106E ISLFREEO code %ld, Order buffer release failed.", long(StatusNotOrderBlock));
        return NetFailed;
    }
    LQNSORDR& order = handle->order;
    // Only the code goes on to the post: 0x4811 becomes 0x0811.
    status = codeOf(status);
    order.Final = final == OrderFinal::Yes ? 1 : 0;

    if (response != nullptr) {
        // The limit covers the data alone, since the header has its own field: 1138 bytes still
        // fit and, with a 24-byte header, give a length of 1162.
        if (order.response == nullptr || response->size() > ResponseDataCapacity) {
            IGTRAC("IGORES", "ISUMOVEU Failed, from 0x%lX to 0x%lX len %ld", address(response->data()),
                   address(order.response), length);
            IGERR1(TextRole::FirstForCaller, SystemErrorText::No, {},
                   "XIG105I ISUMOVEU code %ld, Cross-Memory Data Move failed.", length);
            return NetFailed;
        }
        order.response->header = OrderHeader{orderNumber, 0, int32_t(length), reinterpret_cast<uintptr_t>(state->task),
                                             reinterpret_cast<uintptr_t>(order.newTask)};
        std::copy(response->begin(), response->end(), order.response->data.begin());
    }
    if (order.CompletionWanted && order.event == nullptr) {
        IGTRAC("IGORES", "ISUPOSTU Failed, order 0x%lX SSS 0x%lX", address(handle), address(order.event));
        IGERR1(TextRole::FirstForCaller, SystemErrorText::No, {},
               "XIG104I ISUPOSTU code %ld, Cross-Memory POST failed.", long(StatusNotOrderBlock));
        return NetFailed;
    }
    // The response and the Final flag are in place before the post, because the requester may read
    // them as soon as it is posted.
    postCompletion(*handle, status);
    // The slot is cleared before the element is freed, so it never keeps a pointer to a freed
    // element; a slot that holds a different element is left alone.
    if (state->currentOrder != nullptr && *state->currentOrder == handle)
        *state->currentOrder = nullptr;
    master->put(*handle, 'F');
    return 0;
}

} // namespace

// A repeated call replaces the earlier state. Only the pointers are copied from the descriptor, so
// the slot and the events they name must outlive the order state.
Status IGOINI(const TaskDescriptor& descriptor)
{
    TaskContext* context = currentTaskContext();
    if (context == nullptr)
        return NetFailed;
    try {
        context->order = std::make_unique<OrderState>();
    } catch (const std::bad_alloc&) {
        IGERR1(TextRole::FirstForCaller, SystemErrorText::No, {},
               "XID193E Virtual Memory shortage; Cannot allocate %ld bytes for %s.", OrderStateAllocationSize,
               "IGO STATIC");
        return NetFailed;
    }
    OrderState& state = *context->order;
    state.task = descriptor.task;
    state.currentOrder = descriptor.currentOrder;
    state.orderArrival = descriptor.orderArrival;
    state.ready = descriptor.ready;
    return 0;
}

Status IGOGET(std::span<std::byte> buffer, int32_t& length, OrderElement*& handle, LQNST2E*& auxiliary)
{
    // Cleared first, so that a caller that gets NetFailed finds length 0 and null pointers.
    length = 0;
    handle = nullptr;
    auxiliary = nullptr;
    OrderState* state = currentOrderState();
    OrderElement* element = state != nullptr && state->currentOrder != nullptr ? *state->currentOrder : nullptr;
    // This call does not wait: an arrival event not yet posted, or an empty slot, is a logic
    // error.
    if (state == nullptr || state->orderArrival == nullptr || !state->orderArrival->isPosted() || element == nullptr) {
        IGTRAC("IGOGET", "Order-Avail SSS unPOSTed, SSS 0x%lX, Contents 0x%lX",
               address(state != nullptr ? state->orderArrival : nullptr), address(element));
        logicError();
        return NetFailed;
    }
    state->orderArrival->take(TakeMode::Consume);
    const LQNSORDR& order = element->order;
    // A negative length counts as 0, and a short buffer cuts the order without an error: 40 bytes
    // into a 32-byte buffer give 32.
    const size_t copied = std::min(size_t(std::max(order.orderLength, 0)), buffer.size());
    std::memcpy(buffer.data(), order.data.data(), copied);
    length = int32_t(copied);
    handle = element;
    auxiliary = order.newTask;
    // The header is read only from an order long enough to hold one; a shorter order has sender 0.
    state->sender = order.orderLength >= int32_t(OrderHeaderSize) ? order.header().task : 0;
    state->auxiliary = auxiliary;
    IGTRAC("IGOGET", "Order Id %ld Received, Len %ld  AuxT2 0x%lX  AuxTn %ld",
           long(order.orderLength >= 2 ? order.header().number : 0), long(length), address(auxiliary),
           long(auxiliary != nullptr ? auxiliary->taskNumber : 0));
    return 0;
}

void IGOREL(OrderElement* element)
{
    OrderState* state = currentOrderState();
    if (state == nullptr)
        return;
    // The ready event is posted even when no element is given or the element turns out not to be
    // an order.
    if (state->ready != nullptr)
        state->ready->post(0);
    LQNQNCB* master = masterOf(*state);
    if (element != nullptr && master != nullptr && element->order.hasName()) {
        if (state->currentOrder != nullptr && *state->currentOrder == element)
            *state->currentOrder = nullptr;
        master->put(*element, 'F');
    }
}

Status IGOQUE(std::span<const std::byte> arguments, uint16_t orderNumber, LQNST2E* target, uintptr_t auxiliary)
{
    OrderState* state = currentOrderState();
    const long length = long(OrderHeaderSize + arguments.size());
    LQNQNCB* master = target != nullptr && target->valid() && target->master != nullptr && target->master->valid()
                          ? target->master
                          : nullptr;
    OrderElement* element = nullptr;
    // The limit of 1152 includes the header, so with a 24-byte header at most 1128 bytes of
    // arguments can be queued.
    if (state != nullptr && master != nullptr && size_t(length) <= OrderDataCapacity)
        element = master->newElement();
    if (element == nullptr) {
        IGTRAC("IGOQUE", "ISLMOVEO Failed, Status 0x%lX  Order 0x%lX  VarAddr 0x%lX",
               static_cast<unsigned long>(NetFailed), static_cast<unsigned long>(orderNumber),
               address(arguments.data()));
        IGERR1(TextRole::FirstForCaller, SystemErrorText::No, {}, "XIG107E ISUMOVEO code %ld, Cannot Queue Order.",
               length);
        return NetFailed;
    }
    LQNSORDR& order = element->order;
    // No event is set for this order, and with a completion wanted a later IGORES could not rely
    // on finding one.
    order.CompletionWanted = 0;
    order.TaskRef = target;
    order.TaskKind = uint8_t(target->kind);
    order.orderLength = int32_t(length);
    order.setHeader(OrderHeader{orderNumber, 0, int32_t(length), reinterpret_cast<uintptr_t>(state->task), auxiliary});
    std::copy(arguments.begin(), arguments.end(), order.arguments().begin());
    // Queued last, with header and arguments complete, since the target may take the element from
    // here on.
    master->put(*element, 'Q');
    IGTRAC("IGOQUE", "Order Id %ld Queued, Len %ld  T2 0x%lX  TNUM %ld", long(orderNumber), length, address(target),
           long(target->taskNumber));
    return 0;
}

Status IGORES(OrderElement* handle, uint16_t orderNumber, Status status, OrderFinal final)
{
    return respond(handle, orderNumber, status, final, nullptr);
}

// An empty span still writes a response header; the form without this argument leaves the response
// area untouched.
Status IGORES(OrderElement* handle, uint16_t orderNumber, Status status, OrderFinal final,
              std::span<const std::byte> response)
{
    return respond(handle, orderNumber, status, final, &response);
}

// Works from the handle alone, without the order state, so it has to come before the order is
// completed or released.
Status IGOMSG(OrderElement* handle, std::string_view text)
{
    if (handle == nullptr || !handle->order.hasName() || handle->order.messageStore == nullptr)
        return StatusNotOrderBlock;
    return handle->order.messageStore->add(text);
}

} // namespace qn

// The request dispatcher (ISUSRPC) and the cooperative tasks. Per session one command-link task and per open
// file one data-transfer task; the dispatcher calls a task's entry routine in the thread of the exported function
// that dispatched an order, and the routine runs until it has nothing ready to do (TaskWaiting) or ends (any
// other result). Tasks talk to each other and to the exports only through orders (OrderServices.h) and events.
//
// A session's task system (its master block LQNQNCB) is made by the first CONNECT and freed when its DISCONNECT
// ends the session's command-link task. The scheduler runs until no order is left; when a pass over the waiting
// orders finds no task ready for any of them, each is rejected with LQNRC_NOT_COMPLETED instead of waiting for
// ever.
//
// Threading: no locks and no threads. Everything runs in the caller's thread and the task slots are per thread
// (TaskContext.h), so different threads may run different sessions at the same time; one session must not be used
// by two threads at once.
#pragma once

#include "qn/ClientConfig.h"
#include "qn/OrderBlock.h"
#include "qn/Status.h"
#include "qn/TaskContext.h"
#include "qn/TaskEvent.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <vector>

namespace qn {

class TraceTable;
struct LQNQNCB;
struct LQNST2E;

//! A queued copy of an order block.
struct OrderElement
{
    OrderElement() = default;
    OrderElement(const OrderElement&) = default;
    OrderElement& operator=(const OrderElement&) = default;
    //! The order data may hold a password (a CONNECT that never reached its task).
    ~OrderElement() { ::explicit_bzero(order.data.data(), order.data.size()); }

    LQNSORDR order;   //!< the copy: the block's fields and its order data
    char queue = ' '; //!< ' ' none, 'A' waiting, 'F' free, 'Q' arrived
};

//! The own state of a task (the command-link session state, a data task's state); freed with its task entry.
struct TaskState
{
    virtual ~TaskState() = default;
};

//! What the dispatcher hands to a task's entry routine.
struct TaskDescriptor
{
    LQNST2E* task = nullptr;
    OrderElement** currentOrder = nullptr;          //!< the order being handed over
    TaskEvent* orderArrival = nullptr;              //!< posted when an order is handed over
    TaskEvent* ready = nullptr;                     //!< the task posts it (IGOREL) when it can take the next order
    TaskEvent* taskEnd = nullptr;                   //!< posted when the task must end
    ClientConfig* config = nullptr;                 //!< the session's configuration
    std::unique_ptr<TaskState>* ownState = nullptr; //!< the place of the task's own state
    std::shared_ptr<TraceTable> traceTable;         //!< the session's trace table, or none
};

using TaskEntryRoutine = Status (*)(TaskDescriptor& descriptor);

//! The entry routines by task kind: ICMAIN for the command link, IDGPM for both data-transfer kinds.
struct TaskEntries
{
    TaskEntryRoutine commandLink = nullptr;
    TaskEntryRoutine dataTransfer = nullptr;
};

//! Sets the entry routines that sessions started from now on use (a missing routine rejects its orders with
//! StatusUnknownTaskKind). Safe to call from any thread.
void installTaskEntries(TaskEntries entries);
TaskEntries installedTaskEntries();

//! A task-table entry.
struct LQNST2E
{
    LQNST2E();
    bool valid() const;

    std::array<char, 8> eyeCatcher; //!< "LQNST2E"
    LQNQNCB* master = nullptr;
    uint16_t kind = TaskKindCommandLink;
    bool ready = false;
    bool final = false;           //!< the task has ended
    bool finalCompletion = false; //!< an order of this task completed with Final
    bool ended = false;           //!< the entry may be reused
    int32_t runCount = 0;
    LQNST2E* owner = nullptr; //!< a data task's command-link task
    OrderElement* currentOrder = nullptr;
    std::unique_ptr<TaskState> ownState;
    TaskEvent orderArrival;
    TaskEvent readyEvent;
    TaskEvent taskEnd;
    int32_t taskNumber = 0; //!< data-transfer tasks: 1, 2, ...
    TaskDescriptor descriptor;
    TaskContext context; //!< the task's slot values
};

//! The master control block of a session.
struct LQNQNCB
{
    LQNQNCB();
    bool valid() const;

    std::array<char, 8> eyeCatcher; //!< "LQNQNCB"
    int32_t tasksCreated = 0;
    int32_t ordersStarted = 0;
    std::vector<std::unique_ptr<LQNST2E>> tasks; //!< the task table, in creation order
    std::unique_ptr<ClientConfig> config;
    TaskContext context;                                 //!< the dispatcher's own trace state
    std::vector<std::unique_ptr<OrderElement>> elements; //!< every element, for freeing
    std::deque<OrderElement*> waiting;                   //!< queue 'A'
    std::deque<OrderElement*> freeList;                  //!< queue 'F'
    std::deque<OrderElement*> arrivals;                  //!< queue 'Q'
    int32_t nextTaskNumber = 1;                          //!< numbers the data-transfer tasks
    TaskEntries entries;                                 //!< fixed when the session starts

    //! A free element (reset) or a new one; null when there is no memory.
    OrderElement* newElement();
    //! Puts the element at the end of a queue ('A', 'F' or 'Q'), taking it off the one it is on first.
    void put(OrderElement& element, char queue);
    //! Takes the first element off a queue; null when the queue is empty.
    OrderElement* takeFirst(char queue);
};

//! The dispatcher: validates the order block, starts the session's task system for a CONNECT, starts a new task
//! where the order asks for one, queues a copy of the order and runs the scheduler. Failures are posted to the
//! order's event: 2818, 2820, 2826 to 2832, 2884; 2831 queues nothing and posts nothing.
void ISUSRPC(LQNSORDR& order);

//! Posts the status to the element's event when its completion is still wanted (then it is no longer wanted); an
//! order with Final set marks its task's final completion.
void postCompletion(OrderElement& element, Status status);

} // namespace qn

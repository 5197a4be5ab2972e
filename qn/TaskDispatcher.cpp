/*
 * Runs a session's cooperative tasks in the caller's thread. An order block enters at the bottom
 * through ISUSRPC, which finds the session's master block, or builds one for a CONNECT, and passes
 * it to dispatch. There the order is copied into an element that moves between the arrival,
 * waiting and free queues while runScheduler hands elements to the entry routines of ready tasks.
 * The outcome goes back through the order's event and its task references, not through a return
 * value. The master's context has to be current while dispatch runs, and the master may be freed
 * only after that scope has closed.
 */
#include "qn/TaskDispatcher.h"

#include "qn/ErrorTextRing.h"
#include "qn/NetworkServices.h"
#include "qn/OrderServices.h"
#include "qn/TraceTable.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>

namespace qn {

namespace {

// Both markers fill their eight bytes exactly, terminator included, because valid() compares the
// whole array.
constexpr std::array<char, 8> TaskEntryName{'L', 'Q', 'N', 'S', 'T', '2', 'E', '\0'};
constexpr std::array<char, 8> MasterName{'L', 'Q', 'N', 'Q', 'N', 'C', 'B', '\0'};
constexpr const char* ConfigurationLine = "config_filename=QNCONFIG/translate";
// The trace table of a session in debug mode that sets no length.
constexpr int32_t DebugTraceLength = 100;

// These are read once per session, in startTaskSystem, and copied into the master block.
// Installing other routines later leaves running sessions on the ones they started with.
std::atomic<TaskEntryRoutine> s_commandLinkEntry{nullptr};
std::atomic<TaskEntryRoutine> s_dataTransferEntry{nullptr};

void postTo(TaskEvent* event, Status status)
{
    if (event != nullptr)
        event->post(status);
}

unsigned long address(const void* pointer)
{
    return reinterpret_cast<unsigned long>(pointer);
}

// The header is read only when the order data covers at least the number field; a shorter order
// counts as number 0 and so matches neither CONNECT, CLOSE nor DISCONNECT in the comparisons
// below.
uint16_t orderNumberOf(const LQNSORDR& order)
{
    return order.orderLength >= int32_t(sizeof(uint16_t)) ? order.header().number : 0;
}

// Completion is posted before the element goes to the free queue, since newElement may reset it
// from then on. An order whose completion was already posted, or never wanted, is just recycled.
void reject(LQNQNCB& master, OrderElement& element, Status status)
{
    IGTRAC("ISDSPCH", "Order rejected - 0x%lx", address(&element));
    postCompletion(element, status);
    master.put(element, 'F');
}

// Copies an order block into a free element.
void copyOrder(OrderElement& element, const LQNSORDR& order)
{
    LQNSORDR& copy = element.order;
    std::memcpy(copy.name, order.name, sizeof copy.name);
    copy.NewTask = order.NewTask;
    copy.CompletionWanted = order.CompletionWanted;
    copy.Final = order.Final;
    copy.event = order.event;
    copy.messageStore = order.messageStore;
    copy.response = order.response;
    copy.TaskRef = order.TaskRef;
    copy.TaskKind = order.TaskKind;
    copy.newTask = order.newTask;
    // The length comes from the caller and bounds the memcpy below, so it is clamped first: -5
    // becomes 0, and anything above OrderDataCapacity becomes the capacity.
    copy.orderLength = std::clamp(order.orderLength, 0, int32_t(OrderDataCapacity));
    std::memcpy(copy.data.data(), order.data.data(), size_t(copy.orderLength));
}

// Brings a used entry back to its initial state but leaves the marker alone; master, kind, owner
// and descriptor are filled in by takeTaskEntry. The context members go in the same order as in
// the TaskContext destructor, network first and trace last, because releasing the network state
// may still trace.
void resetTaskEntry(LQNST2E& task)
{
    task.ready = false;
    task.final = false;
    task.finalCompletion = false;
    task.ended = false;
    task.runCount = 0;
    task.owner = nullptr;
    task.currentOrder = nullptr;
    task.ownState.reset();
    task.orderArrival.reset();
    task.readyEvent.reset();
    task.taskEnd.reset();
    task.taskNumber = 0;
    task.context.network.reset();
    task.context.order.reset();
    task.context.ring.reset();
    task.context.trace.reset();
}

std::shared_ptr<TraceTable> sessionTraceTable(const LQNQNCB& master)
{
    return master.context.trace ? master.context.trace->sharedTable() : nullptr;
}

// Takes a task-table entry for a new task: the first reusable one, else a new one at the end of the table.
LQNST2E* takeTaskEntry(LQNQNCB& master, LQNSORDR& order)
{
    // Entries are held by unique_ptr, so their addresses survive growth of the table. Owners,
    // orders and descriptors rely on that, as they keep plain pointers to entries.
    LQNST2E* task = nullptr;
    for (const auto& entry : master.tasks)
        if (entry->ended) {
            task = entry.get();
            break;
        }
    try {
        if (task == nullptr) {
            master.tasks.push_back(std::make_unique<LQNST2E>());
            task = master.tasks.back().get();
        }
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    resetTaskEntry(*task);
    task->master = &master;
    task->kind = order.TaskKind;
    // A command-link task keeps number 0 and uses up no number, so the data tasks of a session
    // count 1, 2, 3 in order of creation.
    if (task->kind != TaskKindCommandLink)
        task->taskNumber = master.nextTaskNumber++;
    // A new task has not yet run and cannot have posted its ready event, so its first order is let
    // through by setting the flag directly.
    task->ready = true;
    // The owner is the task the order named on entry. For a CONNECT that is null, because ISUSRPC
    // cleared the reference.
    task->owner = order.TaskRef;
    // The descriptor points into the entry itself, so later changes to currentOrder or the events
    // are visible to the task without rebuilding it.
    task->descriptor =
        TaskDescriptor{task,           &task->currentOrder, &task->orderArrival, &task->readyEvent,
                       &task->taskEnd, master.config.get(), &task->ownState,     sessionTraceTable(master)};
    // This changes the caller's block before dispatch copies it. The copy therefore no longer asks
    // for a task, and newTask tells the caller which entry was made. An order that already named a
    // task still goes to that task; only one without a reference is sent to the new entry.
    order.NewTask = 0;
    order.newTask = task;
    if (order.TaskRef == nullptr)
        order.TaskRef = task;
    ++master.tasksCreated;
    IGTRAC("ISDSPCH", "Task Table entry Created; Ord=0x%lx, t2e=0x%lx", address(&order), address(task));
    return task;
}

TaskEntryRoutine entryRoutine(const LQNQNCB& master, uint16_t kind)
{
    switch (kind) {
    case TaskKindCommandLink:
        return master.entries.commandLink;
    case TaskKindSequentialTransfer:
    case TaskKindVramTransfer:
        return master.entries.dataTransfer;
    default:
        return nullptr;
    }
}

// Calls a task's entry routine with its slots current, the line prefix naming it.
Status callTask(LQNST2E& task, TaskEntryRoutine routine)
{
    // The prefix is kept in the trace table, not in the trace state. Setting it here through the
    // dispatcher's slots therefore also marks the lines a task writes to the same table, for
    // example "-D3-" for data task 3.
    if (task.kind == TaskKindCommandLink)
        IGTLVL('C', 0);
    else
        IGTLVL('D', task.taskNumber);
    Status result = 0;
    {
        TaskContextScope scope(&task.context);
        result = routine(task.descriptor);
    }
    // The scope has closed by now, so this acts on the dispatcher's own trace state again.
    IGTLVL('S', 0);
    return result;
}

// The ended data task tells its command-link task: order 150 with the code of its task-end event.
void reportDataTaskEnd(LQNQNCB& master, LQNST2E& task)
{
    // The event is consumed even when there is no owner to tell. If nothing was posted, the code
    // sent is LQNRC_NOT_COMPLETED.
    const int32_t code = task.taskEnd.take(TakeMode::Consume);
    if (task.owner == nullptr)
        return;
    OrderElement* element = master.newElement();
    if (element == nullptr) {
        IGTRAC("ISDSPCH", "XID193E Virtual Memory shortage; Cannot allocate %ld bytes for %s.",
               long(sizeof(OrderElement)), "ID Termination");
        return;
    }
    LQNSORDR& order = element->order;
    // No caller waits for this order, so it must not produce a completion. Its length covers the
    // header plus the four bytes of the code.
    order.CompletionWanted = 0;
    order.TaskRef = task.owner;
    order.TaskKind = uint8_t(task.owner->kind);
    order.orderLength = int32_t(OrderHeaderSize + sizeof code);
    order.setHeader(OrderHeader{OrderDataTaskEnded, 0, order.orderLength, reinterpret_cast<uintptr_t>(&task), 0});
    std::memcpy(order.arguments().data(), &code, sizeof code);
    master.put(*element, 'Q');
}

void endCommandLinkTask(LQNQNCB& master, LQNST2E& task)
{
    // Marked final before the data tasks are called, so that an order queued for this task from
    // now on is answered with LQNRC_SESSION_ENDED.
    task.final = true;
    for (const auto& entry : master.tasks) {
        LQNST2E& data = *entry;
        if (data.owner != &task || data.ended || data.final || data.kind == TaskKindCommandLink)
            continue;
        // Each data task still running gets one direct call, outside the queues, to see its
        // task-end event. Its result is ignored and it is final afterwards whatever it returned,
        // and no end report is sent because the owner has ended too.
        data.taskEnd.post(LQNRC_SESSION_ENDED);
        if (TaskEntryRoutine routine = entryRoutine(master, data.kind))
            callTask(data, routine);
        data.final = true;
    }
    IGTRAC("ISDSPCH", "IC Termination, t2e=0x%lx", address(&task));
}

void runTask(LQNQNCB& master, LQNST2E& task, OrderElement& element)
{
    // The flag is dropped before the call; the task gets its next order only after it has posted
    // its ready event. The element is on no queue while the task holds it.
    task.ready = false;
    task.currentOrder = &element;
    ++task.runCount;
    ++master.ordersStarted;
    task.orderArrival.post(0);
    const TaskEntryRoutine routine = entryRoutine(master, task.kind);
    if (routine == nullptr) {
        reject(master, element, StatusUnknownTaskKind);
        return;
    }
    // A waiting task keeps its entry and may still hold the element, so nothing is cleaned up
    // here.
    if (callTask(task, routine) == TaskWaiting)
        return;
    if (task.kind == TaskKindCommandLink) {
        endCommandLinkTask(master, task);
    } else {
        reportDataTaskEnd(master, task);
        IGTRAC("ISDSPCH", "ID Termination, t2e=0x%lx", address(&task));
    }
    // A task may end without answering the order it was given. The caller would then find its
    // event unposted, so the completion is supplied here, unless the element has already gone back
    // to the free queue.
    if (element.queue != 'F' && element.order.CompletionWanted)
        reject(master, element, LQNRC_SESSION_ENDED);
    task.final = true;
}

// Rejects every waiting order: no task will become ready for them.
void rejectWaiting(LQNQNCB& master)
{
    while (OrderElement* element = master.takeFirst('A'))
        reject(master, *element, LQNRC_NOT_COMPLETED);
}

// Turns events the tasks posted into ready flags. runScheduler calls this before every decision,
// so readiness posted during the previous task call counts for the next order.
void takeReadyEvents(LQNQNCB& master)
{
    for (const auto& task : master.tasks)
        if (!task->final && task->readyEvent.isPosted()) {
            task->readyEvent.take(TakeMode::Consume);
            task->ready = true;
        }
}

// Arrivals go before waiting orders. An order for a task that is not ready joins the end of the
// waiting queue, and the loop ends when both queues are empty or a full round of waiting orders
// has made no progress.
void runScheduler(LQNQNCB& master)
{
    // Waiting orders put back in turn since a task last ran; a whole round of them means no task will get ready.
    size_t putBack = 0;
    for (;;) {
        OrderElement* element = master.takeFirst('Q');
        if (element == nullptr)
            element = master.takeFirst('A');
        if (element == nullptr)
            return;
        takeReadyEvents(master);
        LQNST2E* task = element->order.TaskRef;
        if (task == nullptr || !task->valid() || task->ended) {
            reject(master, *element, StatusNoTask);
        } else if (task->final) {
            reject(master, *element, LQNRC_SESSION_ENDED);
        } else if (task->ready) {
            runTask(master, *task, *element);
        } else {
            master.put(*element, 'A');
            // Put-backs count only once no arrivals are left. If X and Y arrive for busy tasks, X
            // is not counted, Y makes 1 of 2, and X taken again makes 2 of 2, so both are
            // rejected.
            if (master.arrivals.empty() && ++putBack >= master.waiting.size()) {
                rejectWaiting(master);
                return;
            }
            continue;
        }
        // A run or a rejection may have changed which tasks are ready, so the round starts over.
        putBack = 0;
    }
}

// Makes a session's task system for its CONNECT; null after posting the failure.
std::unique_ptr<LQNQNCB> startTaskSystem(LQNSORDR& order)
{
    std::unique_ptr<LQNQNCB> master;
    try {
        master = std::make_unique<LQNQNCB>();
    } catch (const std::bad_alloc&) {
        postTo(order.event, StatusNoMemoryMaster);
        return nullptr;
    }
    try {
        master->config = std::make_unique<ClientConfig>();
    } catch (const std::bad_alloc&) {
        postTo(order.event, StatusNoMemoryConfig);
        return nullptr;
    }
    // The configuration must be built before the trace table, whose length and file name come from
    // it.
    if (buildClientConfig(*master->config, ConfigurationLine) != 0) {
        postTo(order.event, LQNRC_CONFIG_ERROR);
        return nullptr;
    }
    const ClientConfig& config = *master->config;
    int32_t length = config.traceTableLength;
    if (length == 0 && config.debugMode != 0)
        length = DebugTraceLength;
    // IGTIN stores the trace state in the current context, so the master's must be current. On the
    // early return below, the scope is undone before the master is destroyed.
    TaskContextScope scope(&master->context);
    // A null table is no failure: IGTIN still makes a state, and the session runs without tracing.
    // Only a state that could not be allocated refuses the CONNECT.
    if (IGTIN(IGTCRE(length, config.traceFileName)) == nullptr) {
        postTo(order.event, StatusNoMemoryMaster);
        return nullptr;
    }
    master->entries = installedTaskEntries();
    IGTRAC("ISUSRPC", "IS Init, Start New Task, Order Id=%ld  Config 0x%lX", long(orderNumberOf(order)),
           address(master->config.get()));
    return master;
}

void freeTaskSystem(LQNQNCB* master)
{
    {
        // The master's context stays current while the tasks are destroyed, so whatever their
        // states trace still finds the session's table. The block closes before the master itself
        // is deleted, so the thread is not left pointing at its context.
        TaskContextScope scope(&master->context);
        // The queues hold plain pointers into elements and are emptied first. The tasks go before
        // the configuration because their descriptors point to it.
        master->arrivals.clear();
        master->waiting.clear();
        master->freeList.clear();
        master->elements.clear();
        master->tasks.clear();
        master->config.reset();
        if (master->context.trace && master->context.trace->tracing()) {
            IGTRAC("ISUSRPC", "IS Termination");
            IGTDMP(0, stderr);
        }
        IGTEND();
        master->eyeCatcher.fill('\0');
    }
    // Owned by the session's task entries since its CONNECT, which hold it by reference only.
    std::unique_ptr<LQNQNCB> owned(master);
}

// Tells ISUSRPC what to do once its scope has closed. Freeing inside dispatch would leave the
// thread's current context pointing into deleted memory.
enum class SessionEnd
{
    Keep,
    Free,
};

// Steps of the dispatch that run with the dispatcher's own slots current.
SessionEnd dispatch(LQNQNCB& master, LQNSORDR& order, bool systemIsNew)
{
    LQNST2E* created = nullptr;
    if (order.NewTask) {
        // This has to come before copyOrder, so that the queued copy carries the reference to the
        // new task.
        created = takeTaskEntry(master, order);
        if (created == nullptr) {
            postTo(order.event, StatusNoTaskEntry);
            return systemIsNew ? SessionEnd::Free : SessionEnd::Keep;
        }
    }
    OrderElement* element = master.newElement();
    if (element == nullptr) {
        // Nothing runs; the request finds its completion not posted.
        IGTRAC("ISUSRPC", "XID193E Virtual Memory shortage; Cannot allocate %ld bytes for %s.",
               long(sizeof(OrderElement)), "Order Element");
        return systemIsNew ? SessionEnd::Free : SessionEnd::Keep;
    }
    copyOrder(*element, order);
    master.put(*element, 'Q');
    runScheduler(master);

    // Number and task are read from the caller's block, because the queued element may already
    // have been reset and reused.
    const uint16_t number = orderNumberOf(order);
    LQNST2E* task = order.TaskRef;
    SessionEnd end = SessionEnd::Keep;
    // After a CLOSE the entry becomes reusable. After other orders a final entry is kept as it is,
    // so that later orders naming it get LQNRC_SESSION_ENDED instead of StatusNoTask.
    if (task != nullptr && task->final) {
        if (number == OrderDisconnect)
            end = SessionEnd::Free;
        else if (number == OrderClose)
            task->ended = true;
    } else if (number == OrderDisconnect || number == OrderClose) {
        // The tasks always end on these orders; one that did not has failed the order. A session whose
        // DISCONNECT failed so is freed all the same: its control block goes with the request.
        IGTRAC("ISUSRPC", "Order %ld did not end its task, t2e=0x%lx", long(number), address(task));
        postTo(order.event, LQNRC_NOT_COMPLETED);
        if (number == OrderDisconnect)
            end = SessionEnd::Free;
    }
    // Covers a task that ended during the very order that created it; its entry is released here
    // because no CLOSE is needed for it.
    if (created != nullptr && created->final) {
        // A session whose command-link task ended in its own CONNECT never started: nothing can reach it again.
        if (systemIsNew && created->kind == TaskKindCommandLink)
            end = SessionEnd::Free;
        else if (end == SessionEnd::Keep)
            created->ended = true;
    }
    return end;
}

} // namespace

void installTaskEntries(TaskEntries entries)
{
    s_commandLinkEntry.store(entries.commandLink);
    s_dataTransferEntry.store(entries.dataTransfer);
}

TaskEntries installedTaskEntries()
{
    return TaskEntries{s_commandLinkEntry.load(), s_dataTransferEntry.load()};
}

LQNST2E::LQNST2E() : eyeCatcher(TaskEntryName) {}

bool LQNST2E::valid() const
{
    return eyeCatcher == TaskEntryName;
}

LQNQNCB::LQNQNCB() : eyeCatcher(MasterName) {}

bool LQNQNCB::valid() const
{
    return eyeCatcher == MasterName;
}

OrderElement* LQNQNCB::newElement()
{
    // Assigning a fresh element overwrites the previous order's fields; the destructor does not
    // run on reuse. Ownership stays with the elements list throughout, and the queues only refer
    // to it.
    if (OrderElement* element = takeFirst('F')) {
        *element = OrderElement{};
        return element;
    }
    try {
        elements.push_back(std::make_unique<OrderElement>());
        return elements.back().get();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void LQNQNCB::put(OrderElement& element, char queue)
{
    const auto queueOf = [this](char letter) -> std::deque<OrderElement*>* {
        switch (letter) {
        case 'A':
            return &waiting;
        case 'F':
            return &freeList;
        case 'Q':
            return &arrivals;
        default:
            return nullptr;
        }
    };
    // An element already on the wanted queue keeps its place and is not moved to the end.
    if (element.queue == queue)
        return;
    if (std::deque<OrderElement*>* current = queueOf(element.queue))
        current->erase(std::remove(current->begin(), current->end(), &element), current->end());
    // The letter is set only after the insertion, so it always names the queue that holds the
    // element. With an unknown letter the element ends up on none.
    element.queue = ' ';
    if (std::deque<OrderElement*>* target = queueOf(queue)) {
        target->push_back(&element);
        element.queue = queue;
    }
}

OrderElement* LQNQNCB::takeFirst(char queue)
{
    std::deque<OrderElement*>& source = queue == 'A' ? waiting : queue == 'F' ? freeList : arrivals;
    if (source.empty())
        return nullptr;
    OrderElement* element = source.front();
    source.pop_front();
    element->queue = ' ';
    return element;
}

void postCompletion(OrderElement& element, Status status)
{
    LQNSORDR& order = element.order;
    if (!order.CompletionWanted)
        return;
    // Cleared before posting, so one order yields at most one completion however often this is
    // called.
    order.CompletionWanted = 0;
    if (order.Final && order.TaskRef != nullptr)
        order.TaskRef->finalCompletion = true;
    postTo(order.event, status);
}

void ISUSRPC(LQNSORDR& order)
{
    if (!order.hasName()) {
        postTo(order.event, StatusNotOrderBlock);
        return;
    }
    LQNQNCB* master = nullptr;
    bool systemIsNew = false;
    if (order.NewTask && orderNumberOf(order) == OrderConnect) {
        // Clearing the reference makes takeTaskEntry send the CONNECT to the new command-link task
        // and leave that task without an owner.
        order.TaskRef = nullptr; // a CONNECT starts a session of its own
        std::unique_ptr<LQNQNCB> started = startTaskSystem(order);
        if (!started)
            return;
        master = started.release();
        systemIsNew = true;
    } else {
        LQNST2E* task = order.TaskRef;
        if (task == nullptr || !task->valid() || task->ended) {
            postTo(order.event, StatusNoTask);
            return;
        }
        // The session's command-link task may have ended earlier, for instance after an error. A
        // DISCONNECT then still reports LQNRC_SESSION_ENDED but also frees the session, and the
        // caller's reference is cleared because the entry is gone.
        if (task->final) {
            postTo(order.event, LQNRC_SESSION_ENDED);
            if (orderNumberOf(order) == OrderDisconnect && task->master != nullptr && task->master->valid()) {
                freeTaskSystem(task->master);
                order.TaskRef = nullptr;
            }
            return;
        }
        if (task->master == nullptr || !task->master->valid()) {
            postTo(order.event, StatusDamagedMaster);
            return;
        }
        master = task->master;
    }

    SessionEnd end = SessionEnd::Keep;
    {
        TaskContextScope scope(&master->context);
        end = dispatch(*master, order, systemIsNew);
    }
    // Both references in the caller's block point into the freed task table, so they are cleared
    // with it.
    if (end == SessionEnd::Free) {
        freeTaskSystem(master);
        order.TaskRef = nullptr;
        order.newTask = nullptr;
    }
}

} // namespace qn

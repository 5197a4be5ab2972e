// The dispatcher with dummy task routines in place of the command-link and data-transfer tasks. The dummy orders:
//   100 CONNECT     the command-link task answers with a response and a message text
//   101 DISCONNECT  the command-link task answers with Final and ends
//   102 open        the command-link task asks the new data task (order 11), which answers (order 12); then the
//                   open completes
//   107 command     answered with a status that carries severity bits
//   105 hold        taken but neither released nor answered: the task is not ready afterwards
//   106 stall       released but not answered: the request finds no completion
//   109 wait        the command-link task queues order 110 to itself while it is not ready and order 13 to its data
//                   task, which posts the command-link task's ready event
//   999 fail        the command-link task ends with an error
//   201 CLOSE       the data task answers with Final and ends
#include "qn/TaskDispatcher.h"
#include "qn/ErrorTextRing.h"
#include "qn/MessageStore.h"
#include "qn/OrderServices.h"
#include "qn/TraceTable.h"

#include "platform/tests/TempFolder.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstring>
#include <fstream>
#include <thread>

using namespace qn;

namespace {

// Sends orders through ISUSRPC to two small task routines and checks the completions, the task
// entries and the order elements afterwards. ControlBlock::request fills an order, hands it over
// and takes the completion from the block's event. A routine takes at most one order in a call,
// and returns TaskWaiting to be called again or another value to end. An open travels from the
// command-link task to the data task and back before it is answered. Session::connect must come
// before open, since the file's block borrows the session's task to send its first order.
constexpr uint16_t OrderOpen = 102;
constexpr uint16_t OrderCommand = 107;
constexpr uint16_t OrderHold = 105;
constexpr uint16_t OrderStall = 106;
constexpr uint16_t OrderWait = 109;
constexpr uint16_t OrderFail = 999;
constexpr uint16_t InternalStart = 11;
constexpr uint16_t InternalStarted = 12;
constexpr uint16_t InternalPostReady = 13;
constexpr uint16_t InternalSelf = 110;

struct CommandLinkState : TaskState
{
    // The open is released before its answer is ready, so its element is remembered here until
    // order 12 comes back.
    OrderElement* pendingOpen = nullptr;
    int dataTaskEnds = 0;
    int calls = 0;
    int selfOrders = 0;
};

struct DataState : TaskState
{
    int calls = 0;
};

// Copying the bytes avoids reading a header through a pointer that may be misaligned. The order
// has to be at least as long as a header; the routines pass their whole 1400-byte buffer.
OrderHeader headerOf(std::span<const std::byte> order)
{
    OrderHeader header;
    std::memcpy(&header, order.data(), sizeof header);
    return header;
}

template <typename State> State& startTask(TaskDescriptor& descriptor)
{
    // A routine returns between orders, so its state has to outlive the call. The first call
    // creates it and runs the three initialising calls; later calls go straight to the cast. That
    // cast is unchecked, so a routine must ask for the same State type each time.
    if (!*descriptor.ownState) {
        *descriptor.ownState = std::make_unique<State>();
        IGTIN(descriptor.traceTable);
        IGEINI();
        EXPECT_EQ(IGOINI(descriptor), 0);
    }
    return static_cast<State&>(**descriptor.ownState);
}

// The terminating null is left out, so "line" gives 4 bytes. The span refers to the caller's
// characters without copying them.
std::span<const std::byte> text(const char* value)
{
    return std::as_bytes(std::span(value, std::strlen(value)));
}

Status dummyCommandLink(TaskDescriptor& descriptor)
{
    CommandLinkState& state = startTask<CommandLinkState>(descriptor);
    ++state.calls;
    // Once the end is posted, the routine returns before it takes another order. The call has
    // already been counted.
    if (descriptor.taskEnd->isPosted())
        return 0;
    std::array<std::byte, 1400> buffer{};
    int32_t length = 0;
    OrderElement* handle = nullptr;
    LQNST2E* auxiliary = nullptr;
    if (IGOGET(buffer, length, handle, auxiliary) != 0)
        return 2071;
    const OrderHeader header = headerOf(buffer);
    switch (header.number) {
    case OrderConnect:
        // The handle stays usable after IGOREL() for the message and the response. Where the order
        // itself gets no answer, as with the internal ones, the handle is passed to IGOREL
        // instead.
        IGOREL();
        IGOMSG(handle, "signed on");
        IGORES(handle, OrderConnect, 0, OrderFinal::No, text("GROUP   FSET    VSET    "));
        break;
    case OrderDisconnect:
        IGOREL();
        IGORES(handle, OrderDisconnect, 0, OrderFinal::Yes);
        return 0;
    case OrderOpen:
        IGOREL();
        // The answer has to wait until the new data task has reported back, so the element is kept
        // and order 11 goes to the task that auxiliary names.
        state.pendingOpen = handle;
        IGOQUE({}, InternalStart, auxiliary, reinterpret_cast<uintptr_t>(handle));
        break;
    case InternalStarted:
        IGOREL(handle);
        // The response header names the file's data task.
        IGORES(state.pendingOpen, OrderOpen, 0, OrderFinal::No, std::span<const std::byte>());
        state.pendingOpen = nullptr;
        break;
    case OrderDataTaskEnded:
        IGOREL(handle);
        ++state.dataTaskEnds;
        break;
    case OrderCommand:
        IGOREL();
        // Severity 4 is packed together with code 13; the requester gets 13 alone.
        IGORES(handle, OrderCommand, makeStatus(4, 13), OrderFinal::No, text("line"));
        break;
    // Without IGOREL the task does not become ready again, so orders queued for it later cannot
    // run.
    case OrderHold:
        break;
    case OrderStall:
        IGOREL();
        break;
    case OrderWait:
        // Not ready: the order to itself waits until the data task posts the ready event.
        IGOQUE({}, InternalSelf, descriptor.task);
        // Order 13 has to go to another task, since this one takes nothing more until its ready
        // event is posted.
        IGOQUE({}, InternalPostReady, auxiliary);
        IGORES(handle, OrderWait, 0, OrderFinal::No);
        break;
    case InternalSelf:
        IGOREL(handle);
        ++state.selfOrders;
        break;
    case OrderFail:
        IGOREL();
        // Ending with an error ends the whole session: the requester gets LQNRC_SESSION_ENDED, and
        // the data tasks end as well.
        return 2071;
    default:
        IGOREL(handle);
        break;
    }
    return TaskWaiting;
}

Status dummyDataTransfer(TaskDescriptor& descriptor)
{
    DataState& state = startTask<DataState>(descriptor);
    ++state.calls;
    if (descriptor.taskEnd->isPosted())
        return 0;
    std::array<std::byte, 1400> buffer{};
    int32_t length = 0;
    OrderElement* handle = nullptr;
    LQNST2E* auxiliary = nullptr;
    if (IGOGET(buffer, length, handle, auxiliary) != 0)
        return 2177;
    const OrderHeader header = headerOf(buffer);
    switch (header.number) {
    case InternalStart:
        IGOREL(handle);
        // header.task holds the address of the sending task, so the reply goes to the task that
        // asked.
        IGOQUE({}, InternalStarted, reinterpret_cast<LQNST2E*>(header.task));
        break;
    case InternalPostReady:
        IGOREL(handle);
        // The event is posted directly, because an order to that task would itself have to wait
        // for it to become ready.
        reinterpret_cast<LQNST2E*>(header.task)->readyEvent.post(0);
        break;
    case OrderClose:
        IGOREL();
        IGORES(handle, OrderClose, 0, OrderFinal::Yes);
        return 0;
    default:
        IGOREL(handle);
        break;
    }
    return TaskWaiting;
}

//! The parts of a control block that the dispatcher uses.
struct ControlBlock
{
    ControlBlock()
    {
        // The order stores the addresses of its neighbours in this object, so a block has to stay
        // where it was built; a copied order would still point into the original.
        order.event = &done;
        order.messageStore = &store;
        order.response = &response;
    }

    //! Dispatches an order and returns its completion (LQNRC_NOT_COMPLETED when none was posted).
    Status request(uint16_t number, uint8_t newTask = 0, uint8_t kind = TaskKindCommandLink)
    {
        store.clear();
        order.NewTask = newTask;
        order.TaskKind = kind;
        order.orderLength = int32_t(OrderHeaderSize);
        order.setHeader(OrderHeader{number, 0, order.orderLength, 0, 0});
        ISUSRPC(order);
        // Consuming the completion leaves the event empty, so a later request that gets no answer
        // reports LQNRC_NOT_COMPLETED and not the result of the one before.
        return done.take(TakeMode::Consume);
    }

    LQNSORDR order;
    TaskEvent done;
    MessageStore store;
    ResponseArea response;
};

//! A session with one file: the session's block and the file's block.
struct Session
{
    Status connect()
    {
        const Status status = session.request(OrderConnect, 1);
        // The response header names the new command-link task, and the later orders of the session
        // have to carry its address.
        if (status == 0)
            session.order.TaskRef = reinterpret_cast<LQNST2E*>(session.response.header.task);
        return status;
    }
    Status open()
    {
        // The file has no task yet, so its open goes to the session's task. On success auxiliary
        // names the new data task and further orders go there directly; after a failure the
        // reference is null and no longer points to the session.
        file.order.TaskRef = session.order.TaskRef;
        const Status status = file.request(OrderOpen, 1, TaskKindSequentialTransfer);
        file.order.TaskRef = status == 0 ? reinterpret_cast<LQNST2E*>(file.response.header.auxiliary) : nullptr;
        return status;
    }
    Status close() { return file.request(OrderClose); }
    Status disconnect() { return session.request(OrderDisconnect); }
    LQNST2E* task() const { return session.order.TaskRef; }
    // Valid while the session is connected: the disconnect frees the task together with its state.
    CommandLinkState& commandState() const { return static_cast<CommandLinkState&>(*task()->ownState); }

    ControlBlock session;
    ControlBlock file;
};

class TaskDispatcher : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_folder = new TempFolder;
        ::setenv("HELMGATE_HOME", s_folder->path().c_str(), 1);
        // The configuration has to be in place before the first connect reads it; the tests of the
        // suite share this one folder.
        std::ofstream(s_folder->path() / "QUORVANE.INI") << "[QNList]\nSIM=127.0.0.1,1200\n";
        installTaskEntries({dummyCommandLink, dummyDataTransfer});
    }
    static void TearDownTestSuite()
    {
        delete s_folder;
        s_folder = nullptr;
    }
    // Some tests install other routines, so the usual pair is put back before each one.
    void SetUp() override { installTaskEntries({dummyCommandLink, dummyDataTransfer}); }

    static TempFolder* s_folder;
};

TempFolder* TaskDispatcher::s_folder = nullptr;

} // namespace

TEST_F(TaskDispatcher, SessionRunsItsTasksAndReusesTheEntryOfAClosedFile)
{
    Session s;
    ASSERT_EQ(s.connect(), 0);
    LQNST2E* sessionTask = s.task();
    ASSERT_NE(sessionTask, nullptr);
    EXPECT_TRUE(sessionTask->valid());
    EXPECT_EQ(s.session.order.NewTask, 0) << "the dispatcher clears NewTask";
    EXPECT_EQ(s.session.order.newTask, sessionTask);
    EXPECT_EQ(s.session.response.header.number, OrderConnect);
    EXPECT_EQ(s.session.response.header.length, int32_t(OrderHeaderSize + 24));
    EXPECT_EQ(std::memcmp(s.session.response.data.data(), "GROUP   FSET    VSET    ", 24), 0);
    EXPECT_EQ(s.session.store.takeNext(), "signed on");
    LQNQNCB& master = *sessionTask->master;
    EXPECT_TRUE(master.valid());
    EXPECT_EQ(master.config->entries[0].name, "SIM") << "the session's configuration";

    EXPECT_EQ(s.session.request(OrderCommand), 13) << "the completion keeps the code only";
    EXPECT_EQ(s.session.response.header.task, reinterpret_cast<uintptr_t>(sessionTask));

    ASSERT_EQ(s.open(), 0);
    LQNST2E* dataTask = s.file.order.TaskRef;
    ASSERT_NE(dataTask, nullptr);
    EXPECT_EQ(dataTask->kind, TaskKindSequentialTransfer);
    EXPECT_EQ(dataTask->taskNumber, 1);
    EXPECT_EQ(dataTask->owner, sessionTask);
    EXPECT_FALSE(dataTask->final);

    ASSERT_EQ(s.close(), 0);
    EXPECT_TRUE(dataTask->final);
    EXPECT_TRUE(dataTask->ended) << "a closed file's entry may be reused";
    EXPECT_TRUE(dataTask->finalCompletion);
    EXPECT_EQ(s.commandState().dataTaskEnds, 1) << "the command-link task hears of the end (order 150)";
    EXPECT_EQ(s.file.request(OrderClose), StatusNoTask) << "an ended entry takes no orders";

    ASSERT_EQ(s.open(), 0);
    EXPECT_EQ(s.file.order.TaskRef, dataTask) << "the entry is reused";
    EXPECT_EQ(dataTask->taskNumber, 2);
    EXPECT_FALSE(dataTask->ended);
    EXPECT_FALSE(dataTask->taskEnd.isPosted()) << "its events are reset";
    // These are the session's task and one reused data entry, not three.
    EXPECT_EQ(master.tasks.size(), 2u);
    ASSERT_EQ(s.close(), 0);

    EXPECT_EQ(s.disconnect(), 0);
    EXPECT_EQ(s.session.order.TaskRef, nullptr) << "the session's task system is freed";
}

TEST_F(TaskDispatcher, TaskThatWaitsIsCalledAgainForItsNextOrder)
{
    Session s;
    ASSERT_EQ(s.connect(), 0);
    EXPECT_EQ(s.session.request(OrderStall), LQNRC_NOT_COMPLETED) << "released but not answered";
    EXPECT_EQ(s.session.request(OrderCommand), 13) << "the waiting task runs the next order";
    // The three calls are the connect, the stalled order and the command.
    EXPECT_EQ(s.commandState().calls, 3);
    EXPECT_EQ(s.disconnect(), 0);
}

TEST_F(TaskDispatcher, OrderForATaskThatIsNotReadyWaitsUntilItsReadyEventIsPosted)
{
    Session s;
    ASSERT_EQ(s.connect(), 0);
    ASSERT_EQ(s.open(), 0);
    LQNQNCB& master = *s.task()->master;
    // The wait order is answered at once; the command-link task stays not ready until its data task posts.
    s.session.order.newTask = s.file.order.TaskRef;
    EXPECT_EQ(s.session.request(OrderWait), 0);
    // Order 110 was queued first but had to wait; order 13 ran on the data task and posted the
    // event, and then 110 ran, within the one request.
    EXPECT_EQ(s.commandState().selfOrders, 1);
    EXPECT_TRUE(master.waiting.empty());
    EXPECT_EQ(master.freeList.size(), master.elements.size()) << "every element is free again";
    ASSERT_EQ(s.close(), 0);
    EXPECT_EQ(s.disconnect(), 0);
}

TEST_F(TaskDispatcher, SchedulerRejectsWaitingOrdersAfterAPassWithoutProgress)
{
    Session s;
    ASSERT_EQ(s.connect(), 0);
    LQNQNCB& master = *s.task()->master;
    EXPECT_EQ(s.session.request(OrderHold), LQNRC_NOT_COMPLETED);
    EXPECT_FALSE(s.task()->ready);
    EXPECT_EQ(s.session.request(OrderCommand), LQNRC_NOT_COMPLETED) << "rejected, not spinning";
    EXPECT_TRUE(master.waiting.empty());
    EXPECT_EQ(master.freeList.size() + 1, master.elements.size()) << "only the held order is not free";
    // The session can never get ready again; its DISCONNECT fails but still frees it.
    EXPECT_EQ(s.disconnect(), LQNRC_NOT_COMPLETED);
    EXPECT_EQ(s.session.order.TaskRef, nullptr);
}

TEST_F(TaskDispatcher, EndedSessionRejectsItsOrders)
{
    Session s;
    ASSERT_EQ(s.connect(), 0);
    ASSERT_EQ(s.open(), 0);
    LQNST2E* dataTask = s.file.order.TaskRef;
    EXPECT_EQ(s.session.request(OrderFail), LQNRC_SESSION_ENDED) << "its current order";
    EXPECT_TRUE(s.task()->final);
    EXPECT_TRUE(dataTask->final) << "the session's data tasks end with it";
    EXPECT_EQ(dataTask->taskEnd.take(TakeMode::Peek), LQNRC_SESSION_ENDED);
    EXPECT_EQ(s.session.request(OrderCommand), LQNRC_SESSION_ENDED);
    EXPECT_EQ(s.close(), LQNRC_SESSION_ENDED);
    EXPECT_NE(s.session.order.TaskRef, nullptr);
    EXPECT_EQ(s.disconnect(), LQNRC_SESSION_ENDED);
    EXPECT_EQ(s.session.order.TaskRef, nullptr) << "the DISCONNECT frees the session all the same";
}

TEST_F(TaskDispatcher, InvalidOrdersAreRefused)
{
    ControlBlock block;
    block.order.name[0] = 'X';
    EXPECT_EQ(block.request(OrderCommand), StatusNotOrderBlock);

    ControlBlock noTask;
    EXPECT_EQ(noTask.request(OrderCommand), StatusNoTask);

    Session s;
    ASSERT_EQ(s.connect(), 0);
    LQNQNCB& master = *s.task()->master;
    master.eyeCatcher[0] = 'X';
    EXPECT_EQ(s.session.request(OrderCommand), StatusDamagedMaster);
    // The eye-catcher is restored so that the later requests and the disconnect are accepted
    // again.
    master.eyeCatcher[0] = 'L';

    // A new task of a kind that has no routine: its first order is refused.
    ControlBlock unknownKind;
    unknownKind.order.TaskRef = s.task();
    // With NewTask set, the request creates an entry of kind 7, but the order is delivered to the
    // session's task, which answers 13. The next request addresses the new entry and meets the
    // missing routine.
    EXPECT_EQ(unknownKind.request(OrderCommand, 1, 7), 13) << "the order itself goes to the session's task";
    unknownKind.order.TaskRef = unknownKind.order.newTask;
    EXPECT_EQ(unknownKind.request(OrderCommand), StatusUnknownTaskKind);
    EXPECT_EQ(s.disconnect(), 0);
}

TEST_F(TaskDispatcher, MissingTaskRoutineRejectsTheOrder)
{
    installTaskEntries({nullptr, nullptr});
    ControlBlock block;
    EXPECT_EQ(block.request(OrderConnect, 1), StatusUnknownTaskKind);
    ASSERT_NE(block.order.TaskRef, nullptr);
    // The task never ran, so it never got ready: the DISCONNECT cannot run, and frees the session.
    EXPECT_EQ(block.request(OrderDisconnect), LQNRC_NOT_COMPLETED);
    EXPECT_EQ(block.order.TaskRef, nullptr);
}

TEST_F(TaskDispatcher, ConfigurationErrorFailsTheConnect)
{
    // The entry has no port. The file is shared by the suite, so the test writes the good one back
    // at the end.
    std::ofstream(s_folder->path() / "QUORVANE.INI") << "[QNList]\nSIM=127.0.0.1\n";
    ControlBlock block;
    testing::internal::CaptureStderr();
    EXPECT_EQ(block.request(OrderConnect, 1), LQNRC_CONFIG_ERROR);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(block.order.TaskRef, nullptr);
    std::ofstream(s_folder->path() / "QUORVANE.INI") << "[QNList]\nSIM=127.0.0.1,1200\n";
}

TEST_F(TaskDispatcher, ConnectWhoseTaskEndsAtOnceFreesTheSession)
{
    ControlBlock block;
    // A command-link task that ends in its first call: nothing can reach the session afterwards.
    installTaskEntries({[](TaskDescriptor&) -> Status { return 2072; }, nullptr});
    EXPECT_EQ(block.request(OrderConnect, 1), LQNRC_SESSION_ENDED);
    EXPECT_EQ(block.order.TaskRef, nullptr);
}

TEST_F(TaskDispatcher, TwoThreadsRunTheirOwnSessionsAtOnce)
{
    std::atomic<int> failures{0};
    const auto run = [&] {
        for (int round = 0; round < 50; ++round) {
            Session s;
            bool ok = s.connect() == 0;
            for (int file = 0; ok && file < 3; ++file) {
                ok = s.open() == 0 && s.session.request(OrderCommand) == 13;
                ok = ok && s.close() == 0;
            }
            // This has to be read before the disconnect frees the tasks. Three files in a row use
            // one data entry, so there are 2 tasks but 3 ends.
            ok = ok && s.task()->master->tasks.size() == 2 && s.commandState().dataTaskEnds == 3;
            // The disconnect stands to the left of && so that it runs even when an earlier step
            // failed.
            ok = s.disconnect() == 0 && ok;
            if (!ok)
                ++failures;
        }
    };
    std::thread first(run);
    std::thread second(run);
    first.join();
    second.join();
    EXPECT_EQ(failures.load(), 0);
}

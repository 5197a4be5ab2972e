// The per-thread task slots. Every general service acts on the areas of the task that the dispatcher is running
// in this thread: its trace state, error-text ring, network state and order state. A task's areas live in its
// TaskContext; the dispatcher makes a task's context current while it calls the task and makes its own context
// current again afterwards, so one thread can run the tasks of several sessions one after the other and
// different threads can run different sessions at the same time.
//
// Threading: the current context is per thread; a context itself belongs to one thread at a time.
#pragma once

#include <memory>

namespace qn {

class ErrorTextRing;
class NetworkState;
class OrderState;
class TraceState;

struct TaskContext
{
    TaskContext();
    ~TaskContext();
    TaskContext(const TaskContext&) = delete;
    TaskContext& operator=(const TaskContext&) = delete;

    std::unique_ptr<TraceState> trace;     //!< made by IGTIN, ended by IGTEND
    std::unique_ptr<ErrorTextRing> ring;   //!< made by IGEINI
    std::unique_ptr<NetworkState> network; //!< made by IGNOP1, released by IGNREL
    std::unique_ptr<OrderState> order;     //!< made by IGOINI
};

//! The context of the task running in this thread, or null.
TaskContext* currentTaskContext();

//! Makes a context current for the life of the object and restores the previous one afterwards.
class TaskContextScope
{
public:
    explicit TaskContextScope(TaskContext* context);
    ~TaskContextScope();
    TaskContextScope(const TaskContextScope&) = delete;
    TaskContextScope& operator=(const TaskContextScope&) = delete;

private:
    TaskContext* m_previous;
};

} // namespace qn

#include "qn/TaskContext.h"

#include "qn/ErrorTextRing.h"
#include "qn/NetworkServices.h"
#include "qn/OrderServices.h"
#include "qn/TraceTable.h"

namespace qn {

namespace {

thread_local TaskContext* t_current = nullptr;

} // namespace

TaskContext::TaskContext() = default;

TaskContext::~TaskContext()
{
    // The link goes first (it may still trace), the trace state last.
    network.reset();
    order.reset();
    ring.reset();
    trace.reset();
}

TaskContext* currentTaskContext()
{
    return t_current;
}

TaskContextScope::TaskContextScope(TaskContext* context) : m_previous(t_current)
{
    t_current = context;
}

TaskContextScope::~TaskContextScope()
{
    t_current = m_previous;
}

} // namespace qn

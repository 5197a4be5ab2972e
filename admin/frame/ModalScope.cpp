#include "admin/frame/ModalScope.h"

#include <QObject>
#include <QPointer>

#include <utility>
#include <vector>

namespace arkadmin {

namespace {

struct WaitingEnd
{
    QPointer<QObject> context;
    std::function<void()> end;
};

int s_modalDepth = 0;

std::vector<WaitingEnd>& waitingEnds()
{
    static std::vector<WaitingEnd> ends;
    return ends;
}

void queueEnd(QObject* context, std::function<void()> end)
{
    // Queued, not run here: the handler that asked for the end finishes first. A modal call may have begun
    // by the time the queued call runs; the end then waits for it.
    QMetaObject::invokeMethod(
        context,
        [context, end = std::move(end)]() mutable {
            if (s_modalDepth > 0)
                waitingEnds().push_back({context, std::move(end)});
            else
                end();
        },
        Qt::QueuedConnection);
}

} // namespace

ModalScope::ModalScope()
{
    ++s_modalDepth;
}

ModalScope::~ModalScope()
{
    if (--s_modalDepth > 0)
        return;
    std::vector<WaitingEnd> due;
    due.swap(waitingEnds());
    for (WaitingEnd& waiting : due)
        if (waiting.context)
            queueEnd(waiting.context, std::move(waiting.end));
}

bool ModalScope::running()
{
    return s_modalDepth > 0;
}

void afterModalCalls(QObject* context, std::function<void()> end)
{
    queueEnd(context, std::move(end));
}

} // namespace arkadmin

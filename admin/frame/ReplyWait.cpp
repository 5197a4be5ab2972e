/*
 * Holds a synchronous caller in a nested event loop until its condition is true; waitUntil knows
 * no deadline, so a bounded wait needs a condition that also tests the one from replyDeadline.
 */
#include "admin/frame/ReplyWait.h"

#include "admin/frame/AdminPrefs.h"

#include <QTimer>

#include <chrono>

namespace arkadmin {

QDeadlineTimer replyDeadline()
{
    const int seconds = AdminPrefs.TimeOutSecs;
    return seconds > 0 ? QDeadlineTimer(std::chrono::seconds(seconds)) : QDeadlineTimer(QDeadlineTimer::Forever);
}

void waitUntil(const std::function<bool()>& over, QEventLoop::ProcessEventsFlags flags)
{
    if (over())
        return;
    QEventLoop loop;
    QTimer check;
    check.setInterval(10);
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (over())
            loop.quit();
    });
    check.start();
    loop.exec(flags);
}

} // namespace arkadmin

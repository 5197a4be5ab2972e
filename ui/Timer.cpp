/*
 * Wraps a QTimer whose state is derived in one place: the constructor and each real change end in
 * restart, which starts it again only if enabled with a positive interval.
 */
#include "ui/Timer.h"

namespace ui {

TTimer::TTimer(QObject* owner) : QObject(owner)
{
    m_timer.setTimerType(Qt::CoarseTimer);
    connect(&m_timer, &QTimer::timeout, this, &TTimer::fired);
    restart();
}

void TTimer::setInterval(int milliseconds)
{
    if (milliseconds == m_interval)
        return;
    m_interval = milliseconds;
    restart();
}

void TTimer::setEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    restart();
}

void TTimer::restart()
{
    m_timer.stop();
    if (m_enabled && m_interval > 0)
        m_timer.start(m_interval);
}

} // namespace ui

// TTimer: the form library's timer. Unlike QTimer, interval 0 means the timer does not run at all (a QTimer with
// interval 0 fires on every pass of the event loop); the programs rely on "armed with interval 0, never fires".
// Enabling an enabled timer changes nothing; a new interval, or disabling and enabling, starts the count anew.
// Defaults as in the form library: enabled, 1000 ms.
//
// Connect `fired` with ui::connect so that the handler runs through the exception guard.
// Threading: the owner's thread only.
#pragma once

#include "ui/Export.h"

#include <QObject>
#include <QTimer>

#include <cstdint>

namespace ui {

class HG_UI_EXPORT TTimer : public QObject
{
    Q_OBJECT

public:
    explicit TTimer(QObject* owner = nullptr);

    intptr_t Tag = 0; //!< free for the program (what the timer watches)

    int interval() const { return m_interval; }
    //! Milliseconds between ticks; 0 or less keeps the timer stopped even while enabled.
    void setInterval(int milliseconds);
    bool enabled() const { return m_enabled; }
    void setEnabled(bool enabled);

    //! Whether ticks are coming: enabled with an interval above 0.
    bool running() const { return m_timer.isActive(); }

signals:
    void fired();

private:
    void restart();

    QTimer m_timer;
    int m_interval = 1000;
    bool m_enabled = true;
};

} // namespace ui

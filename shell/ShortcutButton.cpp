/*
 * Draws an arrow button and turns mouse presses, holding and drags into OnClick calls. A press
 * starts the repeat timer, whose ticks click while the mouse stays inside; a drag uses a second
 * timer that checks the cursor itself. Both ways end in click(), and hiding the button stops both
 * timers.
 */
#include "shell/ShortcutButton.h"

#include "ui/ExceptionRoute.h"

#include <QCursor>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

namespace hgframe {

TShortcutButton::TShortcutButton(ButtonDirection direction, QWidget* parent) : QWidget(parent), m_direction(direction)
{
    setAttribute(Qt::WA_OpaquePaintEvent); // the face covers the whole button; nothing to erase
    setCursor(Qt::ArrowCursor);
    m_repeatTimer.setSingleShot(false);
    connect(&m_repeatTimer, &QTimer::timeout, this, [this] { repeatTick(); });
    m_dragTimer.setInterval(DragRepeatMs);
    connect(&m_dragTimer, &QTimer::timeout, this, [this] { dragTick(); });
}

void TShortcutButton::click()
{
    if (OnClick)
        ui::guarded(this, [this] { OnClick(); });
}

void TShortcutButton::dragHoverBegin()
{
    // Repeated calls during one drag must not restart the timer, which would put off the next
    // click each time.
    if (!m_dragTimer.isActive())
        m_dragTimer.start();
}

void TShortcutButton::dragHoverEnd()
{
    m_dragTimer.stop();
}

void TShortcutButton::dragTick()
{
    if (!isVisible() || !rect().contains(mapFromGlobal(QCursor::pos()))) {
        m_dragTimer.stop();
        return;
    }
    click();
}

void TShortcutButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QStyleOptionButton frame;
    frame.initFrom(this);
    frame.rect = rect();
    frame.state |= pushed() ? QStyle::State_Sunken : QStyle::State_Raised;
    painter.fillRect(rect(), palette().color(QPalette::Button));
    style()->drawPrimitive(QStyle::PE_PanelButtonBevel, &frame, &painter, this);
    QStyleOption arrow;
    arrow.initFrom(this);
    // The one-pixel inset leaves room for the pushed arrow to shift right and down without leaving
    // the button.
    arrow.rect = rect().adjusted(1, 1, -1, -1).translated(pushed() ? QPoint(1, 1) : QPoint());
    style()->drawPrimitive(m_direction == ButtonDirection::Up ? QStyle::PE_IndicatorArrowUp
                                                              : QStyle::PE_IndicatorArrowDown,
                           &arrow, &painter, this);
}

void TShortcutButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    m_pressed = true;
    m_inside = true;
    m_repeated = false;
    m_repeatTimer.start(FirstRepeatMs);
    update();
}

void TShortcutButton::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_pressed)
        return;
    const bool inside = rect().contains(event->position().toPoint());
    if (inside != m_inside) {
        m_inside = inside;
        update();
    }
}

void TShortcutButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_pressed)
        return;
    // The release clicks only if no tick has done so during this press; otherwise one press would
    // count once too often.
    const bool clickNow = m_inside && !m_repeated;
    // Cleared before click(), so that OnClick finds the button already released.
    releaseButton();
    if (clickNow)
        click();
}

void TShortcutButton::repeatTick()
{
    // Replaces the 1 ms first delay by 150 ms. The timer runs on while the mouse is outside, so
    // repeating resumes when it comes back.
    m_repeatTimer.setInterval(RepeatMs);
    if (!m_pressed || !m_inside)
        return;
    m_repeated = true;
    click();
}

void TShortcutButton::releaseButton()
{
    m_repeatTimer.stop();
    m_pressed = false;
    m_inside = false;
    update();
}

void TShortcutButton::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_dragTimer.stop();
    if (m_pressed)
        releaseButton();
}

} // namespace hgframe

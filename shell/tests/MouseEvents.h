// Mouse events sent straight to a widget, with the button state that a held button gives, so that hot tracking
// and drags can be driven step by step.
#pragma once

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

namespace hgframe::test {

inline void sendMouse(QWidget* widget, QEvent::Type type, QPoint point, Qt::MouseButton button,
                      Qt::MouseButtons buttons)
{
    QMouseEvent event(type, QPointF(point), QPointF(widget->mapToGlobal(point)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

inline void mouseMove(QWidget* widget, QPoint point, bool leftHeld = false)
{
    sendMouse(widget, QEvent::MouseMove, point, Qt::NoButton, leftHeld ? Qt::LeftButton : Qt::NoButton);
}

inline void mousePress(QWidget* widget, QPoint point, Qt::MouseButton button = Qt::LeftButton)
{
    sendMouse(widget, QEvent::MouseButtonPress, point, button, button);
}

inline void mouseRelease(QWidget* widget, QPoint point, Qt::MouseButton button = Qt::LeftButton)
{
    sendMouse(widget, QEvent::MouseButtonRelease, point, button, Qt::NoButton);
}

inline void mouseClick(QWidget* widget, QPoint point)
{
    mouseMove(widget, point);
    mousePress(widget, point);
    mouseRelease(widget, point);
}

} // namespace hgframe::test

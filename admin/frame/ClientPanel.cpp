#include "admin/frame/ClientPanel.h"

#include <QChildEvent>
#include <QResizeEvent>

namespace arkadmin {

ClientPanel::ClientPanel(QWidget* parent) : QFrame(parent)
{
    setFrameShape(QFrame::NoFrame);
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, QColor(0, 128, 128)); // teal
    setPalette(colours);
}

void ClientPanel::fill(QWidget* child) const
{
    if (child && !child->isWindow())
        child->setGeometry(rect());
}

void ClientPanel::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    for (QObject* child : children())
        fill(qobject_cast<QWidget*>(child));
}

void ClientPanel::childEvent(QChildEvent* event)
{
    QFrame::childEvent(event);
    // A child being added is not fully built yet; its geometry is set when it is polished.
    if (event->type() == QEvent::ChildPolished)
        fill(qobject_cast<QWidget*>(event->child()));
}

} // namespace arkadmin

/*
 * Runs the password dialog from a mouse press and copies its outcome into the button. Press sets
 * up a new dialog from the button's public fields, places it by the click, lets the aboutToShow
 * hook see it, shows it modally, reads the result and deletes it, in that order.
 */
#include "admin/frame/PWInp.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QScreen>

namespace arkadmin {

namespace {

//! The button's picture: a small key.
QIcon keyPicture()
{
    QPixmap picture(16, 16);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(128, 96, 0), 1.5));
    painter.setBrush(QColor(230, 190, 40));
    painter.drawEllipse(QRectF(1.5, 4.5, 6, 6));
    painter.drawLine(QPointF(7.5, 7.5), QPointF(14.5, 7.5));
    painter.drawLine(QPointF(12.5, 7.5), QPointF(12.5, 10.5));
    painter.drawLine(QPointF(14.5, 7.5), QPointF(14.5, 10));
    return QIcon(picture);
}

} // namespace

TPWInput::TPWInput(QWidget* parent) : QPushButton(parent)
{
    setObjectName(QStringLiteral("PWInput"));
    setFixedSize(25, 25);
    setIcon(keyPicture());
    setToolTip(QStringLiteral("Enter Passwords"));
}

QPoint TPWInput::dialogPosition(QPoint click, int dialogWidth, int screenRight)
{
    QPoint corner(click.x(), click.y() + 10);
    if (corner.x() + dialogWidth > screenRight)
        corner.setX(2 * click.x() - screenRight + 10);
    return corner;
}

// Opens on the press, not on the release; the base class gets presses of the other buttons but not
// a left one.
void TPWInput::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QPushButton::mousePressEvent(event);
        return;
    }
    event->accept();
    Press(event->globalPosition().toPoint());
}

void TPWInput::Press(QPoint globalClick)
{
    const QPointer<TPWInput> self(this);
    const QPointer<TfrmPWFlds> dialog = new TfrmPWFlds(window());
    // An empty PWCurrent leaves the dialog with its two-entry layout.
    if (!PWCurrent.empty())
        dialog->SetCurrent(PWCurrent.reveal());
    dialog->SetValidChars(PWValidChars);
    dialog->SetMaxLength(PWMaxLength);
    dialog->SetCharCase(PWCharCase);
    const QScreen* screen = QGuiApplication::screenAt(globalClick);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    // One past the last pixel column: a screen at 0 with width 1920 gives 1920, where
    // QRect::right() would give 1919.
    const int screenRight = screen ? screen->geometry().x() + screen->geometry().width() : 0;
    dialog->move(dialogPosition(globalClick, dialog->frameGeometry().width(), screenRight));
    if (TfrmPWFlds::aboutToShow)
        TfrmPWFlds::aboutToShow(*dialog);
    (void)dialog->ShowModal();
    // The dialog belongs to the button's window; either may be gone after the modal loop.
    if (!dialog)
        return;
    // PWResult lives in the button, so it is written only while the button exists, and before the
    // delete takes the entries away.
    if (self)
        dialog->TakeResult(PWResult);
    delete dialog.data();
}

} // namespace arkadmin

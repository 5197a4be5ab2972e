/*
 * Looks up a What's This text from a control outward to its window, and binds F1 in a dialog to
 * show the text for the focused control.
 */
#include "admin/legacy/ContextHelp.h"

#include <QApplication>
#include <QShortcut>
#include <QWhatsThis>
#include <QWidget>

namespace arkadmin::legacy {

QString contextHelpText(const QWidget* control)
{
    for (const QWidget* widget = control; widget; widget = widget->isWindow() ? nullptr : widget->parentWidget())
        if (!widget->whatsThis().isEmpty())
            return widget->whatsThis();
    return {};
}

void installContextHelp(QWidget& dialog)
{
    auto* shortcut = new QShortcut(QKeySequence(Qt::Key_F1), &dialog);
    shortcut->setContext(Qt::WindowShortcut);
    QObject::connect(shortcut, &QShortcut::activated, &dialog, [&dialog] {
        QWidget* focus = QApplication::focusWidget();
        // With no focus, or with the focus in another window, the dialog's own text is used and
        // shown at its centre.
        if (!focus || focus->window() != &dialog)
            focus = &dialog;
        const QString text = contextHelpText(focus);
        if (!text.isEmpty())
            QWhatsThis::showText(focus->mapToGlobal(focus->rect().center()), text, focus);
    });
}

} // namespace arkadmin::legacy

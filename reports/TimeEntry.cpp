/*
 * Checks a From or To entry when it is left. The text is parsed and compared with both limits,
 * which are themselves allowed. The caller's value changes only when all this passes, so after an
 * error it still holds the earlier time from which the entry is restored.
 */
#include "reports/TimeEntry.h"

#include "reports/ALogFilter.h"
#include "reports/actlog/ConversionError.h"
#include "reports/actlog/LogTime.h"

#include "ui/DialogService.h"

#include <QLineEdit>
#include <QPointer>

namespace arkeo {

void timeEntryExit(QLineEdit* entry, QDateTime& value, const char* which, const QDateTime& lower,
                   const QDateTime& upper)
{
    const QString name = QString::fromLatin1(which);
    QString error;
    QDateTime entered;
    try {
        entered = actlog::DisplayToDateTime(entry->text());
        if (entered < lower)
            error = QStringLiteral("The \"%1\" field cannot contain a date and time\nearlier than ").arg(name) +
                    FilterDateTimeText(lower);
        else if (entered > upper)
            error = QStringLiteral("The \"%1\" field cannot contain a date and time\nlater than ").arg(name) +
                    FilterDateTimeText(upper);
    } catch (const actlog::ConversionError&) {
        error = QStringLiteral("The \"%1\" field does not contain a valid date.").arg(name);
    }
    if (error.isEmpty()) {
        value = entered;
        return;
    }
    // The message box runs an event loop, in which the window can close and take the entry with
    // it.
    const QPointer<QLineEdit> alive(entry);
    // Reset first: the box's loop must not see the bad text leave the entry again.
    entry->setText(actlog::DateTimeToDisplay(value));
    ui::messageBox(ui::MessageKind::Error, error);
    if (alive)
        alive->setFocus();
}

} // namespace arkeo

/*
 * Builds and wires the controls that the volume-criteria dialogs have in common, and turns a pair
 * of pickers into the text of a command operand. A dialog makes its pickers, sets them with
 * startAtNow, and reads them back through pickedTime or pickedRange. The one state shared between
 * calls is criteriaClock, which criteriaNow asks before it falls back on the system clock.
 */
#include "admin/storage/VolumeCriteria.h"

#include "admin/browser/Base.h"
#include "admin/frame/Main.h"
#include "admin/frame/WorkstationFormats.h"
#include "admin/storage/FileSearchQuery.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPointer>
#include <QTimeEdit>

#include <algorithm>
#include <cctype>

namespace arkadmin {

bool fillVSETs(TfrmMain* main, QComboBox* box, const std::function<bool()>& alive)
{
    std::vector<std::string> vsets;
    if (TfrmBase* list = main ? dynamic_cast<TfrmBase*>(main->frmBase.data()) : nullptr)
        list->GetVSETList(vsets); // may wait for the browser's reply
    // The wait above can let the dialog go and take the box with it, so alive is asked before the
    // box is touched. Without a browser the box is emptied and the result is still true.
    if (!alive())
        return false;
    QStringList names;
    for (const std::string& vset : vsets)
        names << QString::fromStdString(vset);
    names.sort();
    box->clear();
    box->addItems(names);
    return true;
}

DateTimePickers makePickers(const char* dateName, const char* timeName)
{
    DateTimePickers pickers{new QDateEdit, new QTimeEdit};
    pickers.date->setObjectName(QString::fromLatin1(dateName));
    pickers.date->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    pickers.time->setObjectName(QString::fromLatin1(timeName));
    pickers.time->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    return pickers;
}

std::string pickedTime(const DateTimePickers& pickers, bool upper)
{
    const QDate date = pickers.date->date();
    // Both halves become durations: whole days since 1970-01-01, so that 1970-01-02 gives 1, and
    // whole seconds since midnight, so that 14:30:00 gives 52200.
    const DateTime day(std::chrono::days(date.toJulianDay() - QDate(1970, 1, 1).toJulianDay()));
    const DateTime time(std::chrono::seconds(pickers.time->time().msecsSinceStartOfDay() / 1000));
    std::string text = storage::searchTime(day, time);
    if (upper)
        std::transform(text.begin(), text.end(), text.begin(), [](unsigned char ch) { return char(std::toupper(ch)); });
    return text;
}

std::string pickedRange(const DateTimePickers& from, const DateTimePickers& to, bool upper)
{
    return "(" + pickedTime(from, upper) + ", " + pickedTime(to, upper) + ")";
}

QDateTime criteriaNow()
{
    return criteriaClock ? criteriaClock() : QDateTime::currentDateTime();
}

void startAtNow(std::initializer_list<DateTimePickers> pickers)
{
    const QDateTime now = criteriaNow();
    for (const DateTimePickers& pair : pickers) {
        pair.date->setDate(now.date());
        pair.time->setTime(now.time());
    }
}

void enablesWhileChecked(QCheckBox* check, std::initializer_list<QWidget*> controls)
{
    for (QWidget* control : controls) {
        control->setEnabled(check->isChecked());
        QObject::connect(check, &QCheckBox::toggled, control, &QWidget::setEnabled);
    }
}

QString beforeLastColon(const QString& text)
{
    const qsizetype colon = text.lastIndexOf(QLatin1Char(':'));
    return colon < 0 ? text : text.left(colon);
}

void dropSideOnChange(QLineEdit* edit)
{
    // setText emits textChanged again, so the cut repeats until no colon is left: "A1:B:C" becomes
    // "A1:B" and then "A1". The comparison is what ends the recursion.
    QObject::connect(edit, &QLineEdit::textChanged, edit, [edit](const QString& text) {
        const QString cut = beforeLastColon(text);
        if (cut != text)
            edit->setText(cut);
    });
}

} // namespace arkadmin

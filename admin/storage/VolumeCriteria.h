// The pieces the volume-criteria dialogs (Retire, Recover and Move Volume) share: date and time pickers read as
// one command operand with the English month whatever the workstation's language, ranges "(<from>, <to>)", the
// clock the pickers start at, the check box that enables its controls, and the volume id box that drops a side
// ("OEB001:A" becomes "OEB001") on every change.
//
// Threading: GUI thread only.
#pragma once

#include <QDateTime>
#include <QString>

#include <functional>
#include <initializer_list>
#include <string>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QTimeEdit;
class QWidget;

namespace arkadmin {

class TfrmMain;

//! The control, named.
template <typename Control> Control* named(Control* control, const char* name)
{
    control->setObjectName(QString::fromLatin1(name));
    return control;
}

//! The browser's VSETs, sorted, into the list. The browser may ask the storage manager and wait for its answer,
//! during which the dialog may go: false when `alive` says it went (touch nothing of it then).
bool fillVSETs(TfrmMain* main, QComboBox* box, const std::function<bool()>& alive);

//! A date picker and a time picker that make one value (the day of the one, the time of day of the other).
struct DateTimePickers
{
    QDateEdit* date = nullptr;
    QTimeEdit* time = nullptr;
};

//! The pickers, named.
DateTimePickers makePickers(const char* dateName, const char* timeName);
//! "05-Dec-2026:14:30:00"; with `upper` "05-DEC-2026:14:30:00".
std::string pickedTime(const DateTimePickers& pickers, bool upper);
//! "(<from>, <to>)".
std::string pickedRange(const DateTimePickers& from, const DateTimePickers& to, bool upper);

//! What the dialogs take as now when they show; the workstation's clock unless a test set one.
inline std::function<QDateTime()> criteriaClock;
QDateTime criteriaNow();
//! Every picker at now.
void startAtNow(std::initializer_list<DateTimePickers> pickers);

//! The check box enables the controls while it is checked (and disables them now when it is not).
void enablesWhileChecked(QCheckBox* check, std::initializer_list<QWidget*> controls);

//! The text before its last ":"; the text itself without one.
QString beforeLastColon(const QString& text);
//! Every change of the box cuts its text before its last ":".
void dropSideOnChange(QLineEdit* edit);

} // namespace arkadmin

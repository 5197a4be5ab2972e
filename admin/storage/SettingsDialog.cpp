/*
 * Builds the period and memo controls and drives a run as a chain of single commands. sendNext
 * takes the first pending property of the current object and turns to nextObject when none is
 * left, so the same method starts a run, continues it and ends it. Where the run stands is kept
 * between calls in Pending, LastProperty and m_onlyObjectTaken. Derived classes supply the objects
 * and the command lines, and have to call sendNext again after an answer that lets the run go on.
 */
#include "admin/storage/SettingsDialog.h"

#include "admin/storage/Periods.h"

#include "ui/ListView.h"
#include "ui/Screen.h"

#include <QCheckBox>
#include <QLineEdit>

namespace arkadmin {

namespace {

QLineEdit* edit(const char* name, int maxLength)
{
    auto* box = new QLineEdit;
    box->setObjectName(QString::fromUtf8(name));
    box->setMaxLength(maxLength);
    box->setEnabled(false);
    return box;
}

} // namespace

QCheckBox* TSettingsDialog::checkBox(const char* name, const char* caption)
{
    auto* box = new QCheckBox(QString::fromUtf8(caption));
    box->setObjectName(QString::fromUtf8(name));
    return box;
}

TSettingsDialog::TSettingsDialog(QWidget* owner) : TStorageDialog(owner)
{
    edtName = new QLineEdit;
    edtName->setObjectName(QStringLiteral("edtName"));
    edtName->setReadOnly(true);
    chkCycle = checkBox("chkCycle", "Cycle:");
    chkDeactivate = checkBox("chkDeactivate", "Deactivate:");
    chkExpire = checkBox("chkExpire", "Expire:");
    chkMemo = checkBox("chkMemo", "Memo:");
    edtCycle = edit("edtCycle", 5);
    edtDeactivate = edit("edtDeactivate", 5);
    edtExpire = edit("edtExpire", 5);
    edtMemo = edit("edtMemo", 32);
    for (QLineEdit* period : {edtCycle, edtDeactivate, edtExpire})
        filterKeys(period, storage::KeyFilter::Numbers);
    addField("Cycle", edtCycle);
    addField("Deactivate", edtDeactivate);
    addField("Expire", edtExpire);
    addField("Memo", edtMemo);
}

bool TSettingsDialog::severalObjects() const
{
    return edtName->text() == QLatin1String(kMultiple);
}

// Nothing is sent here. Unchecked values are skipped, so whatever is left in a disabled edit
// cannot stop a run.
bool TSettingsDialog::valuesAccepted(std::initializer_list<TypedValue> others)
{
    struct Period
    {
        QCheckBox* box;
        QLineEdit* edit;
        const char* name;
        int maximum;
    };
    for (const Period& period : {Period{chkExpire, edtExpire, "Expire", storage::kMaxExpireDays},
                                 Period{chkCycle, edtCycle, "Cycle", storage::kMaxPeriodDays},
                                 Period{chkDeactivate, edtDeactivate, "Deactivate", storage::kMaxPeriodDays}})
        if (period.box->isChecked() && !storage::periodAccepted(period.edit->text().toStdString(), period.maximum))
            return refuse(period.edit, storage::periodRefusal(period.name, period.maximum));
    using storage::KeyFilter;
    using storage::ValueUse;
    std::vector<TypedValue> values = {
        {chkCycle, edtCycle, "Cycle", ValueUse::Bare, KeyFilter::Numbers},
        {chkDeactivate, edtDeactivate, "Deactivate", ValueUse::Bare, KeyFilter::Numbers},
        {chkExpire, edtExpire, "Expire", ValueUse::Bare, KeyFilter::Numbers},
        {chkMemo, edtMemo, "Memo", ValueUse::Quoted, KeyFilter::None},
    };
    values.insert(values.end(), others.begin(), others.end());
    for (const TypedValue& value : values) {
        if (!value.box->isChecked())
            continue;
        // This form of refuse finds the edit through the field name given to addField, so a
        // derived class has to register its extra values under the same names for them to get the
        // focus.
        if (auto refusal = storage::checkValue(value.field, value.edit->text().toStdString(), value.use, value.filter))
            return refuse(*refusal);
    }
    return true;
}

void TSettingsDialog::startRun(uint8_t kind)
{
    ui::Screen::instance().setCursor(ui::Cursor::HourGlass);
    m_onlyObjectTaken = false;
    // Flags left by a run that stopped halfway would be sent before nextObject chose the first
    // object; with all of them cleared, sendNext begins with nextObject.
    Pending.assign(Pending.size(), false);
    ReqKind = kind;
    sendNext();
}

bool TSettingsDialog::takeOnlyObject()
{
    if (m_onlyObjectTaken)
        return false;
    m_onlyObjectTaken = true;
    return true;
}

ui::TListItem* TSettingsDialog::takeSelectedRow(ui::TListView* list)
{
    ui::TListItem* row = list ? list->selected() : nullptr;
    // Deselecting the row lets the next call find the next selected one; rows that a stopped run
    // did not reach stay selected.
    if (row)
        row->setSelected(false);
    return row;
}

void TSettingsDialog::sendNext()
{
    // With Pending {false, true, true} one call sends property 1, the next sends property 2, and
    // the third finds none and asks nextObject. An object for which nextObject marks nothing is
    // passed over by the loop.
    for (;;) {
        for (size_t index = 0; index < Pending.size(); ++index) {
            if (!Pending[index])
                continue;
            Pending[index] = false;
            LastProperty = int(index);
            // commandLine may show a box, and the dialog may be gone when it returns.
            const QPointer<TSettingsDialog> self(this);
            const std::optional<std::string> line = commandLine(LastProperty);
            if (!line) {
                if (self)
                    requestEnded(); // the refusal's box was shown; the run stops here
                return;
            }
            sendRequest(ReqKind, *line);
            return;
        }
        if (!nextObject()) {
            changeDone(false); // Hint stays "Modified" when an answer made it so
            return;
        }
    }
}

} // namespace arkadmin

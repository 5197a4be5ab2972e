/*
 * Builds a dialog with a text, an area for the derived dialog's own controls and a row of buttons,
 * and ends a change that was accepted. The constructor leaves m_content empty, and a derived class
 * fills it through content() afterwards. Clicks on Yes and Schedule go to the virtual handlers,
 * and doneWithInfo is the way out once the change is done.
 */
#include "admin/storage/SystemOperationDialog.h"

#include "ui/Handlers.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace arkadmin {

TSystemOperationDialog::TSystemOperationDialog(QWidget* owner, const char* name, const QString& caption,
                                               const QString& text, bool withSchedule)
    : TStorageDialog(owner)
{
    setObjectName(QString::fromLatin1(name));
    setWindowTitle(caption);
    auto* description = new QLabel(text);
    description->setWordWrap(true);
    btnYes = new QPushButton(QStringLiteral("Yes"));
    btnYes->setObjectName(QStringLiteral("btnYes"));
    btnCancel = new QPushButton(QStringLiteral("No"));
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    // No is both the default and the cancel button, so neither Enter nor Escape starts the
    // operation by accident.
    setDefaultButton(btnCancel);
    setCancelButton(btnCancel);
    setButtonModalResult(btnCancel, ui::ModalResult::Cancel);
    ui::connect(btnYes, &QPushButton::clicked, this, [this] { btnYesClick(); });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnYes);
    buttons->addWidget(btnCancel);
    if (withSchedule) {
        auto* schedule = new QPushButton(QStringLiteral("Schedule"));
        schedule->setObjectName(QStringLiteral("btnSchedule"));
        btnSchedule = schedule; // shown only with the SCHEDULE privilege
        buttons->addWidget(schedule);
        ui::connect(schedule, &QPushButton::clicked, this, [this] { btnScheduleClick(); });
    }
    setActionButtons({btnYes, btnSchedule});
    m_content = new QVBoxLayout;
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(description);
    layout->addLayout(m_content);
    layout->addStretch(1);
    layout->addLayout(buttons);
    setMinimumWidth(380);
}

void TSystemOperationDialog::doneWithInfo(const GenFuncs::MessageText& text)
{
    requestEnded();
    // The box runs its own event loop, in which the dialog can be destroyed, so the dialog is
    // touched again only if the guarded pointer still holds.
    const QPointer<TSystemOperationDialog> self(this);
    GenFuncs::ShowInfoBox(text);
    if (self)
        changeDone(false);
}

} // namespace arkadmin

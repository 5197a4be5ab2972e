/*
 * Builds the confirmation box for emptying the Deleted directory and turns a click into the
 * command. Yes and Schedule share one handler, which tells them apart by the sender: Yes runs the
 * command in a task window, Schedule hands it to the schedule dialog.
 */
#include "admin/storage/FileRemove.h"

#include "ui/Handlers.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace arkadmin {

TfrmFileRemove::TfrmFileRemove(QWidget* owner) : TStorageDialog(owner)
{
    setObjectName(QStringLiteral("frmFileRemove"));
    setWindowTitle(QStringLiteral("Remove"));
    auto* prompt = new QLabel(
        QStringLiteral("This procedure removes all files from the Deleted directory. Do you want to continue?"));
    prompt->setWordWrap(true);
    btnYes = new QPushButton(QStringLiteral("&Yes"));
    btnYes->setObjectName(QStringLiteral("btnYes"));
    auto* schedule = new QPushButton(QStringLiteral("Schedule"));
    schedule->setObjectName(QStringLiteral("btnSchedule"));
    btnSchedule = schedule;
    btnNo = new QPushButton(QStringLiteral("&No"));
    btnNo->setObjectName(QStringLiteral("btnNo"));
    // No is the default as well as the cancel button, so removing the files takes a deliberate
    // choice.
    btnNo->setDefault(true);
    setDefaultButton(btnNo);
    setCancelButton(btnNo);
    setButtonModalResult(btnNo, ui::ModalResult::Cancel);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnYes);
    buttons->addWidget(schedule);
    buttons->addWidget(btnNo);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(prompt);
    layout->addLayout(buttons);
    ui::connect(btnYes, &QPushButton::clicked, this, [this] { btnYesClick(btnYes); });
    ui::connect(schedule, &QPushButton::clicked, this, [this] { btnYesClick(btnSchedule); });
}

void TfrmFileRemove::btnYesClick(QObject* sender)
{
    // The buttons go off before the command is handed on, so a second click cannot issue it twice.
    // Nothing in this class turns them on again.
    for (QPushButton* button : {btnYes, static_cast<QPushButton*>(btnSchedule), btnNo})
        button->setEnabled(false);
    if (isScheduleClick(sender))
        scheduleLine("REMOVE FILE", "REMOVE FILE");
    else
        runInTask("REMOVE FILE /REPORT");
}

} // namespace arkadmin

/*
 * Asks whether to stage one file version, then sends the STAGE line or passes it to the schedule
 * dialog. Both buttons run btnYesClick, which builds the line from Entry and the check box and
 * tells them apart by the sender. A sent line is answered in Reply, which closes the dialog unless
 * an advisory came; a scheduled one gets no reply here, and scheduleLine closes the dialog. Entry
 * has to be filled before the dialog is shown.
 */
#include "admin/storage/Stage.h"

#include "admin/frame/ConsoleRecords.h"
#include "admin/frame/MessageBoxes.h"

#include "ui/Handlers.h"
#include "ui/Screen.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace arkadmin {

TfrmStage::TfrmStage(QWidget* owner) : TStorageDialog(owner)
{
    setObjectName(QStringLiteral("frmStage"));
    setWindowTitle(QStringLiteral("Stage File"));
    auto* prompt = new QLabel(QStringLiteral("Transfer all extents of this file to the performance buffer?"));
    lblFile = new QLabel;
    lblFile->setObjectName(QStringLiteral("lblFile"));
    chkSpecial = new QCheckBox(QStringLiteral("Transfer only the \"special\" extents (last DF, control, etc.) "));
    chkSpecial->setObjectName(QStringLiteral("chkSpecial"));
    btnYes = new QPushButton(QStringLiteral("&Yes"));
    btnYes->setObjectName(QStringLiteral("btnYes"));
    auto* schedule = new QPushButton(QStringLiteral("Schedule"));
    // isScheduleClick goes by this object name; under another name the button would send the
    // request at once.
    schedule->setObjectName(QStringLiteral("btnSchedule"));
    // Through btnSchedule the base class shows the button only to a user who may schedule.
    btnSchedule = schedule;
    btnNo = new QPushButton(QStringLiteral("&No"));
    btnNo->setObjectName(QStringLiteral("btnNo"));
    // No is the default as well as the cancel button, so starting a transfer takes a choice of Yes
    // or Schedule.
    btnNo->setDefault(true);
    setDefaultButton(btnNo);
    setCancelButton(btnNo);
    setButtonModalResult(btnNo, ui::ModalResult::Cancel);
    // No is among the buttons disabled during a request, so it cannot close the dialog while an
    // answer is awaited.
    setActionButtons({btnYes, schedule, btnNo});
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnYes);
    buttons->addWidget(schedule);
    buttons->addWidget(btnNo);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(prompt);
    layout->addWidget(lblFile);
    layout->addWidget(chkSpecial);
    layout->addLayout(buttons);
    ui::connect(btnYes, &QPushButton::clicked, this, [this] { btnYesClick(btnYes); });
    ui::connect(schedule, &QPushButton::clicked, this, [this] { btnYesClick(btnSchedule); });
}

void TfrmStage::FormShow()
{
    TStorageDialog::FormShow();
    lblFile->setText(QString::fromStdString(Entry.name));
}

void TfrmStage::btnYesClick(QObject* sender)
{
    if (requestOutstanding())
        return;
    storage::CommandLine line("STAGE", release());
    line.quoted("File name", Entry.name)
        .value("GROUP", "Group", Entry.group)
        .value("VERSION", "Version", Entry.version, storage::KeyFilter::DigitsAndWildcards)
        .flag("SPECIAL", chkSpecial->isChecked());
    const bool schedule = isScheduleClick(sender);
    // The schedule dialog's text comes from a builder call of its own, so the kind of click has to
    // be known before the line is built.
    const std::optional<std::string> text = lineOf(line, schedule);
    if (!text)
        return;
    if (schedule) {
        // Nothing is clicked twice while the schedule dialog is up; the dialog closes after it either way.
        for (QPushButton* button : {btnYes, static_cast<QPushButton*>(btnSchedule), btnNo})
            button->setEnabled(false);
        scheduleLine("STAGE", *text);
        return;
    }
    ui::Screen::instance().setCursor(ui::Cursor::HourGlass);
    sendRequest(kStage, *text);
}

void TfrmStage::Reply(uint8_t kind, std::span<const uint8_t> message)
{
    if (kind != kStage)
        return;
    // The buttons and the cursor come back before a box opens, whatever the answer says.
    requestEnded();
    const QPointer<TfrmStage> self(this);
    if (GenFuncs::ShowAdvisory(replyText(message)))
        return; // the buttons are enabled again: the user may change the choice or give up
    GenFuncs::ShowInfoBox("The request has been successfully queued.");
    if (self)
        setModalResult(ui::ModalResult::Ok);
}

} // namespace arkadmin

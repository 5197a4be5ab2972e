/*
 * Offers the two logs as check boxes and turns them into a NEWLOG command that is sent at once or
 * handed to the scheduler. Both buttons go through the same line builder, so they apply the same
 * checks, and an empty result makes either of them do nothing. The reply to an immediate request
 * decides how the dialog closes.
 */
#include "admin/storage/NewLog.h"

#include <QCheckBox>
#include <QPointer>
#include <QVBoxLayout>

namespace arkadmin {

TfrmNewLog::TfrmNewLog(QWidget* owner)
    : TSystemOperationDialog(owner, "frmNewLog", QStringLiteral("New Log"),
                             QStringLiteral("This procedure closes the current version of the log(s) selected below "
                                            "and opens a new version."),
                             true)
{
    chkAdmin = new QCheckBox(QStringLiteral("Administration log"));
    chkAdmin->setObjectName(QStringLiteral("chkAdmin"));
    chkAdmin->setChecked(true);
    chkUser = new QCheckBox(QStringLiteral("Activity log"));
    chkUser->setObjectName(QStringLiteral("chkUser"));
    chkUser->setChecked(true);
    content()->addWidget(chkAdmin);
    content()->addWidget(chkUser);
}

std::optional<std::string> TfrmNewLog::line(bool forSchedule)
{
    // With neither log selected there is nothing to renew, so no command is built and the dialog
    // stays open without a message.
    if (!chkAdmin->isChecked() && !chkUser->isChecked())
        return std::nullopt;
    storage::CommandLine newLog("NEWLOG", release());
    newLog.flag("ADMINISTRATION", chkAdmin->isChecked()).flag("USER", chkUser->isChecked()).report(true);
    return lineOf(newLog, forSchedule);
}

void TfrmNewLog::btnYesClick()
{
    if (const std::optional<std::string> text = line(false))
        sendRequest(kNewLog, *text);
}

void TfrmNewLog::btnScheduleClick()
{
    if (const std::optional<std::string> text = line(true))
        scheduleLine("NEWLOG", *text);
}

void TfrmNewLog::Reply(uint8_t kind, std::span<const uint8_t> message)
{
    if (kind != kNewLog)
        return;
    // Reading the reply can show a box, during which the dialog may be destroyed.
    const QPointer<TfrmNewLog> self(this);
    const Change outcome = readChangeAdvisoryFirst(message);
    if (!self)
        return; // the advisory's box outlived the dialog
    // The dialog closes after an advisory too: there is nothing to correct in it.
    if (outcome == Change::Success)
        doneWithInfo("The new log(s) were opened successfully.");
    else
        setModalResult(ui::ModalResult::Cancel);
}

} // namespace arkadmin

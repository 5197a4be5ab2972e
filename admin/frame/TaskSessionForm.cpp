/*
 * Lends a window's session what it needs from the main form: calls of the link are passed on to
 * that form or to the message boxes. Without a main form they give neutral values or do nothing,
 * and a send fails. Printing turns the collected output into a list of lines and previews it as a
 * report.
 */
#include "admin/frame/TaskSessionForm.h"

#include "admin/frame/ClientPanel.h"
#include "admin/frame/Main.h"
#include "admin/frame/MessageBoxes.h"
#include "admin/frame/QRptMM.h"

#include <QRegularExpression>

namespace arkadmin {

int16_t TTaskSessionForm::netSend(std::span<const uint8_t> record)
{
    hgshared::THGInterface* intf = frmMain ? frmMain->Intf() : nullptr;
    // TaskSession counts a result other than 0 as a failed send, so -1 makes it show its box and
    // return false.
    if (!intf || !intf->NetSend)
        return -1;
    return intf->NetSend(uint16_t(SessionID), record.data(), int32_t(record.size()));
}

uint16_t TTaskSessionForm::nextTag()
{
    return frmMain ? uint16_t(frmMain->NextTag()) : 0;
}

TaskAccount TTaskSessionForm::account() const
{
    if (!frmMain)
        return {};
    // TaskAccount holds string views, so the result is for immediate use and must not be kept.
    return {frmMain->Account, frmMain->Password.reveal(), frmMain->QNName};
}

SessionDefaults TTaskSessionForm::sessionDefaults() const
{
    if (!frmMain)
        return {};
    return {frmMain->DefaultsChanged, frmMain->DefGroup, frmMain->DefVSET, frmMain->DefFSET};
}

void TTaskSessionForm::armReplyTimer()
{
    if (frmMain)
        frmMain->armReplyTimer(ReplyWatch::CommandLanguage);
}

void TTaskSessionForm::logDebug(std::string_view line)
{
    if (frmMain)
        frmMain->LogDebug(line);
}

void TTaskSessionForm::errorBox(std::string_view text)
{
    GenFuncs::ShowErrorBox(text);
}

void TTaskSessionForm::showAdvisory(std::string_view reply)
{
    (void)GenFuncs::ShowAdvisory(reply);
}

void TTaskSessionForm::printOutput(const std::string& output)
{
    if (output.empty()) {
        GenFuncs::ShowErrorBox("There is nothing to print.");
        return;
    }
    if (!frmMain)
        return;
    QStringList lines = QString::fromStdString(output).split(QRegularExpression("\\r?\\n"));
    // A final line end leaves an empty last piece: "a", CR LF, "b", CR LF splits into "a", "b" and
    // "". Just that one is dropped; earlier blank lines stay.
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    const std::string source = frmMain->Intf() ? frmMain->Intf()->SystemName : std::string();
    auto* report = new TfrmQRptMM(frmMain->pnlClient);
    report->frmMain = frmMain;
    report->SetupReport(QStringLiteral("Arkelon Task"), lines);
    previewAndRelease(report, QStringLiteral("Arkelon %1 Task").arg(QString::fromStdString(source)));
}

} // namespace arkadmin

/*
 * Two confirmation dialogs that export a volume or a whole VSET through the session handling of
 * TOwnSessionDialog. Each supplies buildLine, which composes the EXPORT line, and commandAnswer,
 * which judges the reply to it. Both hide themselves when the answer comes and first let a shared
 * helper deal with refusals; what is left counts as started for a volume, while the VSET export
 * looks further into the text.
 */
#include "admin/storage/ExportDialogs.h"

#include "admin/frame/MessageBoxes.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace arkadmin {

namespace {

constexpr const char* s_notUncataloged =
    "One or more of the volumes you are trying to export has not been uncataloged. Uncatalog the desired volume(s) "
    "and retry this operation.";

// The name is shown for confirmation and cannot be edited, yet buildLine reads it back from this
// field. The length limit also cuts text set by code, not just typed text.
QLineEdit* readOnlyName()
{
    auto* edit = new QLineEdit;
    edit->setObjectName(QStringLiteral("edtName"));
    edit->setReadOnly(true);
    edit->setMaxLength(13);
    return edit;
}

//! The answers both exports end on: volumes not uncataloged, or an advisory. True when it was one of them (the
//! dialog then closes); `self` tells whether the dialog outlived the box.
bool exportRefused(TOwnSessionDialog& dialog, const std::string& answer)
{
    const QPointer<TOwnSessionDialog> self(&dialog);
    // Tested ahead of the general advisory, so that this case gets its own message telling the
    // user what to do.
    if (answer.find("XRNOTUNCAT") != std::string::npos) {
        GenFuncs::ShowErrorBox(s_notUncataloged);
        if (self)
            dialog.logSession("Error: Volumes not uncataloged");
    } else if (GenFuncs::ShowAdvisory(answer)) {
        if (self)
            dialog.logSession("Error: QN Error Msg received");
    } else {
        return false;
    }
    if (self)
        dialog.setModalResult(ui::ModalResult::Ok);
    // True is returned even if the dialog was destroyed while the message was up, so a caller must
    // not touch its members after getting true.
    return true;
}

} // namespace

// --- Export Volume ------------------------------------------------------------------------------------------------

TfrmVolExport::TfrmVolExport(QWidget* owner)
    : TOwnSessionDialog(owner, {"frmVolExport", QStringLiteral("Export Volume"),
                                QStringLiteral("This procedure exports the selected volume from Arkelon and removes "
                                               "all directory information for the volume.\n\nBegin the procedure?"),
                                "btnYes", QStringLiteral("Yes"), "btnNo", QStringLiteral("No"), true})
{
    // The base class made the two buttons; these members are further names for the same widgets.
    btnYes = btnAction;
    btnNo = btnCancel;
    edtName = readOnlyName();
    addRow(QStringLiteral("Volume ID:"), edtName);
    addField("Volume ID", edtName);
}

// The VSET of the volume arrives in Hint, so the opener has to set it before showing the dialog;
// buildLine uses the copy taken here.
void TfrmVolExport::FormShow()
{
    TOwnSessionDialog::FormShow();
    VSET = Hint.toStdString();
}

// The volume is the value of DIVIDE, which limits the export to that volume of the VSET. REPORT is
// added only when the line is meant to run.
std::optional<std::string> TfrmVolExport::buildLine(bool forRun)
{
    storage::CommandLine line("EXPORT", release());
    line.operand("VSET", VSET).volumeValue("DIVIDE", "Volume ID", edtName->text().toStdString()).noConfirm();
    if (forRun)
        line.report();
    return lineOf(line);
}

// An answer that is neither the uncataloged error nor an advisory is taken as a successful start.
void TfrmVolExport::commandAnswer(const std::string& answer)
{
    defaultCursor();
    hide();
    if (!exportRefused(*this, answer))
        startedAndSwitch(operationName());
}

// --- Export VSET --------------------------------------------------------------------------------------------------

TfrmVSExport::TfrmVSExport(QWidget* owner)
    : TOwnSessionDialog(owner, {"frmVSExport", QStringLiteral("Export VSET "),
                                QStringLiteral("This procedure removes part or all of the selected volume set from "
                                               "Arkelon. Each volume to be exported must be in the uncataloged "
                                               "state."),
                                "btnYes", QStringLiteral("Yes"), "btnNo", QStringLiteral("No"), true})
{
    btnYes = btnAction;
    btnNo = btnCancel;
    edtName = readOnlyName();
    addRow(QStringLiteral("VSET name:"), edtName);
    addField("VSET name", edtName);
    radNoDivide = new QRadioButton(QStringLiteral("Export all volumes and remove directory\ninformation for the "
                                                  "volume set"));
    radNoDivide->setObjectName(QStringLiteral("radNoDivide"));
    radNoDivide->setChecked(true);
    radDivide = new QRadioButton(QStringLiteral("Export uncataloged volumes only and\nretain directory "
                                                "information for the volume set"));
    radDivide->setObjectName(QStringLiteral("radDivide"));
    content()->addWidget(radNoDivide);
    content()->addWidget(radDivide);
}

// DIVIDE goes out here without a value, and only if radDivide is chosen; otherwise the line covers
// the whole VSET.
std::optional<std::string> TfrmVSExport::buildLine(bool forRun)
{
    storage::CommandLine line("EXPORT", release());
    line.operand("VSET name", edtName->text().toStdString()).noConfirm().flag("DIVIDE", radDivide->isChecked());
    if (forRun)
        line.report();
    return lineOf(line);
}

// Sorts the answer into four outcomes, in order: refused, nothing to export, started, or unclear.
// The first three are finished with; the last brings the hidden dialog back.
void TfrmVSExport::commandAnswer(const std::string& answer)
{
    defaultCursor();
    hide();
    if (exportRefused(*this, answer))
        return;
    // Read from the command text rather than from radDivide, so the answer is judged by the line
    // it belongs to.
    const bool divide = Command.find(" /DIVIDE") != std::string::npos;
    // The answer must be exactly the end mark, with nothing reported before it. Without DIVIDE the
    // same answer skips this branch, contains no "Processed", and so brings the dialog back.
    if (divide && answer == "APICMDEND") {
        const QPointer<TfrmVSExport> self(this);
        GenFuncs::ShowWarningBox(
            "There are no uncataloged volumes in the selected VSET; therefore, no volumes will be exported.");
        if (!self)
            return;
        logSession("No uncataloged volumes found");
        setModalResult(ui::ModalResult::Ok);
        return;
    }
    if (answer.find("Processed") != std::string::npos) {
        startedAndSwitch(operationName());
        return;
    }
    // Neither an error nor started: the dialog is there again for another try.
    enableButtons(true);
    show();
}

} // namespace arkadmin

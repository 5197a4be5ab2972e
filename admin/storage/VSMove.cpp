/*
 * Prepares one MOVE VSET command and issues it over a connection opened at the first showing.
 * FormShow lists the destinations and opens the session; sessionReady then asks for the VSET's
 * properties, and propertiesAnswer puts the memo in its edit. A command given meanwhile waits in
 * Command and goes out once the properties have been read. commandAnswer shows the result and
 * frees the buttons for another run.
 */
#include "admin/storage/VSMove.h"

#include "admin/frame/Main.h"
#include "admin/frame/MessageBoxes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace arkadmin {

TfrmVSMove::TfrmVSMove(QWidget* owner)
    : TOwnSessionDialog(owner, {"frmVSMove", QStringLiteral("Move VSET"),
                                QStringLiteral("This procedure will move all volumes in the specified volume set to "
                                               "the specified location."),
                                "btnYes", QStringLiteral("Yes"), "btnNo", QStringLiteral("No"), true})
{
    btnYes = btnAction;
    btnNo = btnCancel;
    edtVSET = new QLineEdit;
    edtVSET->setObjectName(QStringLiteral("edtVSET"));
    // The edit is read-only, so code must set the name before the dialog is shown: sessionReady
    // and buildLine both read it from here.
    edtVSET->setReadOnly(true);
    addRow(QStringLiteral("VSET name:"), edtVSET);
    addField("VSET name", edtVSET);
    cbxTarget = new QComboBox;
    cbxTarget->setObjectName(QStringLiteral("cbxTarget"));
    cbxTarget->setEditable(true);
    addRow(QStringLiteral("Destination:"), cbxTarget);
    addField("Destination", cbxTarget);
    chkMemo = new QCheckBox(QStringLiteral("Memo:"));
    chkMemo->setObjectName(QStringLiteral("chkMemo"));
    edtMemo = new QLineEdit;
    edtMemo->setObjectName(QStringLiteral("edtMemo"));
    edtMemo->setMaxLength(32);
    edtMemo->setEnabled(false);
    // The tick decides whether the memo can be edited and is sent. The memo read over the session
    // is put in the edit even while it is disabled.
    connect(chkMemo, &QCheckBox::toggled, edtMemo, &QWidget::setEnabled);
    auto* row = new QHBoxLayout;
    chkMemo->setMinimumWidth(90);
    row->addWidget(chkMemo);
    row->addWidget(edtMemo, 1);
    content()->addLayout(row);
    addField("Memo", edtMemo);
}

void TfrmVSMove::FormShow()
{
    // A later show returns before the base class's FormShow, so the connection is not opened again
    // and the chosen destination stays.
    if (m_prepared)
        return;
    m_prepared = true;
    TOwnSessionDialog::FormShow();
    std::vector<std::string> devices;
    if (frmMain)
        (void)frmMain->ListDevices("LS", 3, devices);
    QStringList names;
    for (const std::string& device : devices)
        names << QString::fromStdString(device);
    names.sort();
    cbxTarget->clear();
    cbxTarget->addItems(names);
    cbxTarget->setCurrentIndex(names.isEmpty() ? -1 : 0);
    // The memo is read over the dialog's own connection before the first Run.
    openSession();
}

void TfrmVSMove::sessionReady()
{
    storage::CommandLine line("SHOW VSET", release());
    line.operand("VSET name", edtVSET->text().toStdString()).flag("FULL");
    // Without a main form XML is asked for. propertiesAnswer must make the same choice, or it
    // would read the answer in the wrong format.
    if (!frmMain || !frmMain->OlderBuild())
        line.xml();
    if (const std::optional<std::string> text = lineOf(line))
        (void)sendLine(Step::Properties, *text);
}

void TfrmVSMove::propertiesAnswer(const std::string& answer)
{
    logSession("Received VSET properties");
    defaultCursor();
    // The error box can outlive the dialog, so self is tested before the member Command is read.
    const QPointer<TfrmVSMove> self(this);
    if (frmMain && frmMain->OlderBuild()) {
        edtMemo->setText(QString::fromStdString(plainVSETMemo(answer)));
    } else {
        const XMLVSETMemo read = xmlVSETMemo(answer);
        if (read.outcome == XMLVSETMemo::Outcome::Invalid)
            GenFuncs::ShowErrorBox(read.error + " (X213)");
        else if (read.outcome == XMLVSETMemo::Outcome::Memo)
            edtMemo->setText(QString::fromStdString(read.memo));
    }
    if (self && !Command.empty())
        sendCommandStep(); // Yes came while the memo was read
}

std::optional<std::string> TfrmVSMove::buildLine(bool forRun)
{
    storage::CommandLine line("MOVE VSET", release());
    line.operand("VSET name", edtVSET->text().toStdString())
        .operand("Destination", cbxTarget->currentText().toStdString());
    if (chkMemo->isChecked())
        line.quotedValue("MEMO", "Memo", edtMemo->text().toStdString(), true);
    // A line built for another purpose than running is the same but for this part.
    if (forRun)
        line.report();
    return lineOf(line);
}

void TfrmVSMove::commandAnswer(const std::string& answer)
{
    defaultCursor();
    const QPointer<TfrmVSMove> self(this);
    (void)GenFuncs::ShowAdvisory(answer);
    if (self)
        enableButtons(true);
}

} // namespace arkadmin

/*
 * Turns the state of the dialog's controls into one RECOVER VOLUME command and sends it. The
 * constructor ties each optional input to its checkbox, and FormShow adds what depends on the main
 * window and the current time. buildLine then reads the controls afresh and gives either a
 * complete line or nothing, after a refusal at the field. run reads the preview box again, not the
 * command text, to choose between a task window and a session, so the box and the line must still
 * agree when it is called.
 */
#include "admin/storage/VolRecov.h"

#include "admin/browser/Base.h"
#include "admin/frame/Main.h"
#include "admin/frame/MessageBoxes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace arkadmin {

namespace {

// setCurrentText on a list that can't be edited only picks an existing item. A selected text that
// isn't among the items would leave the first one chosen, so the two arguments must match in
// spelling and case.
QComboBox* listOf(const char* name, const QStringList& items, const QString& selected)
{
    auto* box = named(new QComboBox, name);
    box->addItems(items);
    box->setCurrentText(selected);
    return box;
}

} // namespace

TfrmVolRecov::TfrmVolRecov(QWidget* owner)
    : TOwnSessionDialog(owner, {"frmVolRecov", QStringLiteral("Recover Volume"), QString(), "btnOK",
                                QStringLiteral("Recover"), "btnCancel", QStringLiteral("Cancel"), false})
{
    btnOK = btnAction;
    edtVolName = named(new QLineEdit, "edtVolName");
    edtVolName->setMaxLength(13);
    upperCase(edtVolName);
    filterKeys(edtVolName, storage::KeyFilter::VolumeMasks);
    // The volume is recovered as a whole, so a side has no place in this field; buildLine still
    // refuses an ID with a colon in it.
    dropSideOnChange(edtVolName);
    addRow(QStringLiteral("Volume ID: "), edtVolName);
    addField("Volume ID", edtVolName);

    auto* selectBy = new QGroupBox(QStringLiteral(" Select by "));
    auto* grid = new QGridLayout(selectBy);
    chkLastAlloc = named(new QCheckBox(QStringLiteral("Last allocation:")), "chkLastAlloc");
    LastFrom = makePickers("dtpLAFDate", "dtpLAFTime");
    LastTo = makePickers("dtpLATDate", "dtpLATTime");
    auto* lblFrom = new QLabel(QStringLiteral("From:"));
    auto* lblTo = new QLabel(QStringLiteral("To:"));
    grid->addWidget(chkLastAlloc, 0, 0);
    grid->addWidget(lblFrom, 0, 1);
    grid->addWidget(LastFrom.date, 0, 2);
    grid->addWidget(LastFrom.time, 0, 3);
    grid->addWidget(lblTo, 1, 1);
    grid->addWidget(LastTo.date, 1, 2);
    grid->addWidget(LastTo.time, 1, 3);
    chkVSET = named(new QCheckBox(QStringLiteral("VSET:")), "chkVSET");
    cbxVSET = named(new QComboBox, "cbxVSET");
    grid->addWidget(chkVSET, 2, 0);
    grid->addWidget(cbxVSET, 2, 1, 1, 3);
    chkDisabled = named(new QCheckBox(QStringLiteral("Disabled")), "chkDisabled");
    // Starts checked because the command takes disabled volumes along unless told otherwise:
    // buildLine adds NODISABLED when the box is cleared and nothing while it is checked.
    chkDisabled->setChecked(true);
    grid->addWidget(chkDisabled, 3, 0);
    chkLimit = named(new QCheckBox(QStringLiteral("Limit:")), "chkLimit");
    edtLimit = named(new QLineEdit(QStringLiteral("1")), "edtLimit");
    edtLimit->setMaxLength(5);
    filterKeys(edtLimit, storage::KeyFilter::Numbers);
    auto* lblVolumes = new QLabel(QStringLiteral("volumes"));
    grid->addWidget(chkLimit, 4, 0);
    grid->addWidget(edtLimit, 4, 1, 1, 2);
    grid->addWidget(lblVolumes, 4, 3);
    chkOrder = named(new QCheckBox(QStringLiteral("Order:")), "chkOrder");
    // The item texts go into the command as they stand, so they are keywords and not just
    // captions. The Directory items below are mixed case and are put in upper case by buildLine.
    cbxOrder = listOf("cbxOrder", {QStringLiteral("ANY"), QStringLiteral("NATURAL"), QStringLiteral("REVERSE")},
                      QStringLiteral("REVERSE"));
    grid->addWidget(chkOrder, 5, 0);
    grid->addWidget(cbxOrder, 5, 1, 1, 3);
    chkDir = named(new QCheckBox(QStringLiteral("Directory:")), "chkDir");
    cbxDir = listOf("cbxDir", {QStringLiteral("Archive"), QStringLiteral("Backup"), QStringLiteral("Primary")},
                    QStringLiteral("Primary"));
    grid->addWidget(chkDir, 6, 0);
    grid->addWidget(cbxDir, 6, 1, 1, 3);
    chkErrors = named(new QCheckBox(QStringLiteral("Max errors:")), "chkErrors");
    edtErrors = named(new QLineEdit(QStringLiteral("1")), "edtErrors");
    edtErrors->setMaxLength(9);
    filterKeys(edtErrors, storage::KeyFilter::Numbers);
    grid->addWidget(chkErrors, 7, 0);
    grid->addWidget(edtErrors, 7, 1, 1, 2);
    content()->addWidget(selectBy);

    auto* processing = new QGroupBox(QStringLiteral(" Processing control "));
    auto* rows = new QGridLayout(processing);
    chkPreview = named(new QCheckBox(QStringLiteral("Preview affected volumes")), "chkPreview");
    chkWait = named(new QCheckBox(QStringLiteral("Wait for locked files to be\navailable")), "chkWait");
    chkDeadline = named(new QCheckBox(QStringLiteral("Deadline:")), "chkDeadline");
    Deadline = makePickers("diDeadLine", "tiDeadline");
    chkErase = named(new QCheckBox(QStringLiteral("Erase, instead of exporting, \nrecovered volumes")), "chkErase");
    rows->addWidget(chkPreview, 0, 0, 1, 3);
    rows->addWidget(chkWait, 1, 0, 1, 3);
    rows->addWidget(chkDeadline, 2, 0);
    rows->addWidget(Deadline.date, 2, 1);
    rows->addWidget(Deadline.time, 2, 2);
    rows->addWidget(chkErase, 3, 0, 1, 3);
    content()->addWidget(processing);

    // The labels follow the checkbox along with the pickers, so the whole range greys as one.
    // Disabled inputs keep their values, which is why buildLine asks the checkbox and not the
    // field whether a criterion applies.
    enablesWhileChecked(chkLastAlloc, {lblFrom, lblTo, LastFrom.date, LastFrom.time, LastTo.date, LastTo.time});
    enablesWhileChecked(chkVSET, {cbxVSET});
    enablesWhileChecked(chkLimit, {edtLimit, lblVolumes});
    enablesWhileChecked(chkOrder, {cbxOrder});
    enablesWhileChecked(chkDir, {cbxDir});
    enablesWhileChecked(chkErrors, {edtErrors});
    enablesWhileChecked(chkDeadline, {Deadline.date, Deadline.time});
    // The button shows what a click will do, since Preview and Recover share it; run makes the
    // same choice from the same box.
    connect(chkPreview, &QCheckBox::toggled, btnOK,
            [this](bool preview) { btnOK->setText(preview ? QStringLiteral("Preview") : QStringLiteral("Recover")); });
    addField("Limit", edtLimit);
    addField("Max errors", edtErrors);
    gateControl(chkErrors, "5.4");
    gateControl(edtErrors, "5.4");
    gateControl(chkErase, "5.6");
    enableOnChange(btnOK, {edtVolName});
    enableOnChange(btnSchedule, {edtVolName});
}

void TfrmVolRecov::FormShow()
{
    TOwnSessionDialog::FormShow();
    // An older build loses these three controls whatever its release. Hiding is also what keeps
    // their qualifiers out of the command, because buildLine skips MAX_ERRORS and ERASE when their
    // boxes are hidden, even if checked.
    if (frmMain && frmMain->OlderBuild()) {
        for (QWidget* control :
             {static_cast<QWidget*>(chkErrors), static_cast<QWidget*>(edtErrors), static_cast<QWidget*>(chkErase)})
            control->hide();
    }
    startAtNow({LastFrom, LastTo, Deadline});
    // The callback lets the fill find out whether the dialog still exists. It is the last
    // statement, so no member is touched afterwards should the dialog be gone by then.
    const QPointer<TfrmVolRecov> self(this);
    (void)fillVSETs(frmMain, cbxVSET, [&self] { return !self.isNull(); });
}

void TfrmVolRecov::FormActivate()
{
    edtVolName->setFocus();
}

// Gives no value once a field has been refused. The order of the calls below is the order of the
// qualifiers in the finished line.
std::optional<std::string> TfrmVolRecov::buildLine(bool forRun)
{
    const std::string id = edtVolName->text().toStdString();
    if (id.empty()) {
        refuse(edtVolName, "You must provide a valid volume name.");
        return std::nullopt;
    }
    // Tested before the line is started, so "ABC001:A" is turned down with a message that names
    // the side instead of a general one about the value.
    if (id.find(':') != std::string::npos) {
        refuse(edtVolName, "Please remove the side specification from the volume ID");
        return std::nullopt;
    }
    storage::CommandLine line("RECOVER VOLUME", release());
    // A mask goes in as typed; an id through the volume quoting.
    if (id.find('*') != std::string::npos)
        line.operand("Volume ID", id, storage::KeyFilter::VolumeMasks);
    else
        line.volume("Volume ID", id, storage::KeyFilter::VolumeMasks);
    if (chkDir->isChecked())
        line.value("DIRECTORY", "Directory", cbxDir->currentText().toUpper().toStdString());
    // The flag is the reverse of the box: checked gives no qualifier, cleared gives NODISABLED.
    line.flag("NODISABLED", !chkDisabled->isChecked());
    // The range is the dialog's own text from its pickers: its blank and parentheses are no typed input.
    if (chkLastAlloc->isChecked())
        line.flag("LAST_ALLOCATION=" + pickedRange(LastFrom, LastTo, true));
    if (chkOrder->isChecked())
        line.value("ORDER", "Order", cbxOrder->currentText().toStdString());
    if (chkLimit->isChecked())
        line.value("LIMIT", "Limit", edtLimit->text().toStdString(), storage::KeyFilter::Numbers);
    if (chkVSET->isChecked())
        line.value("VSET", "VSET", cbxVSET->currentText().toStdString());
    line.flag("WAIT", chkWait->isChecked());
    // Checked alone isn't enough, as a hidden box can't be cleared by the user; ERASE below has
    // the same test.
    if (!chkErrors->isHidden() && chkErrors->isChecked())
        line.value("MAX_ERRORS", "Max errors", edtErrors->text().toStdString(), storage::KeyFilter::Numbers);
    if (chkDeadline->isChecked())
        line.value("DEADLINE", "Deadline", pickedTime(Deadline, true));
    line.flag("ERASE", !chkErase->isHidden() && chkErase->isChecked());
    line.flag("PREVIEW", chkPreview->isChecked());
    // Only a line for immediate running asks for a report. A preview also goes without
    // confirmation; a real recovery keeps it, so noConfirm must stay inside the preview test.
    if (forRun) {
        line.report();
        if (chkPreview->isChecked())
            line.noConfirm();
    }
    return lineOf(line);
}

// Both routes get the command as buildLine made it. The early return matters: without it a preview
// would also be sent over a new session.
void TfrmVolRecov::run(std::string command)
{
    // The preview lists the volumes in a task window; the dialog closes.
    if (chkPreview->isChecked()) {
        runInTask(command);
        return;
    }
    runOnNewSession(std::move(command));
}

// Nothing here depends on the text of the answer; it goes unchanged to the handling inherited from
// the base.
void TfrmVolRecov::commandAnswer(const std::string& answer)
{
    advisoryAndReady(answer);
}

} // namespace arkadmin

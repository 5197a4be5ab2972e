/*
 * Gathers the selection criteria for retiring volumes and writes them as one command line. The
 * work sits in overrides of the base dialog: buildLine() checks the volume ID and adds a qualifier
 * for each chosen option, run() passes the command to the open session, and commandAnswer() shows
 * the result and enables the buttons again. Boxes and replies can outlast the dialog, so code that
 * follows them tests a QPointer first.
 */
#include "admin/storage/Retire.h"

#include "admin/browser/Base.h"
#include "admin/frame/Main.h"
#include "admin/frame/MessageBoxes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace arkadmin {

namespace {

// Starts at "1", so a criterion that is ticked and left alone still has a number to send. The edit
// has no parent here; the layout it is added to gives it one.
QLineEdit* numberEdit(const char* name, int maxLength, TStorageDialog& dialog)
{
    auto* edit = new QLineEdit(QStringLiteral("1"));
    edit->setObjectName(QString::fromLatin1(name));
    edit->setMaxLength(maxLength);
    dialog.filterKeys(edit, storage::KeyFilter::Numbers);
    return edit;
}

} // namespace

TfrmRetire::TfrmRetire(QWidget* owner)
    : TOwnSessionDialog(owner, {"frmRetire", QStringLiteral("Retire Volume"), QString(), "btnOK",
                                QStringLiteral("Retire"), "btnCancel", QStringLiteral("Cancel"), false})
{
    btnOK = btnAction;
    edtVolName = named(new QLineEdit, "edtVolName");
    edtVolName->setMaxLength(13);
    upperCase(edtVolName);
    dropSideOnChange(edtVolName);
    addRow(QStringLiteral("Volume ID:"), edtVolName);
    addField("Volume ID", edtVolName);

    auto* selectBy = new QGroupBox(QStringLiteral(" Select by "));
    auto* grid = new QGridLayout(selectBy);
    chkVSET = named(new QCheckBox(QStringLiteral("VSET:")), "chkVSET");
    cbxVSET = named(new QComboBox, "cbxVSET");
    grid->addWidget(chkVSET, 0, 0);
    grid->addWidget(cbxVSET, 0, 1, 1, 2);
    chkLimit = named(new QCheckBox(QStringLiteral("Limit:")), "chkLimit");
    edtLimit = numberEdit("edtLimit", 5, *this);
    lblVolumes = new QLabel(QStringLiteral("volumes"));
    grid->addWidget(chkLimit, 1, 0);
    grid->addWidget(edtLimit, 1, 1);
    grid->addWidget(lblVolumes, 1, 2);
    chkErrors = named(new QCheckBox(QStringLiteral("Max errors:")), "chkErrors");
    edtErrors = numberEdit("edtErrors", 9, *this);
    grid->addWidget(chkErrors, 2, 0);
    grid->addWidget(edtErrors, 2, 1);
    radMounts = named(new QRadioButton(QStringLiteral("Mounts:")), "radMounts");
    // Set before the toggled connection below exists. That is harmless to the state, because
    // edtMounts starts out enabled as well.
    radMounts->setChecked(true);
    // Seven characters are just enough for the word "Default"; the validator below holds numbers
    // to six.
    edtMounts = numberEdit("edtMounts", 7, *this);
    // Six digits at most; the starting text "Default" is longer and is kept.
    edtMounts->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("Default|[0-9,]{0,6}")), edtMounts));
    edtMounts->setText(QStringLiteral("Default"));
    radNoMounts = named(new QRadioButton(QStringLiteral("Disregard mounts")), "radNoMounts");
    grid->addWidget(radMounts, 3, 0);
    grid->addWidget(edtMounts, 3, 1);
    grid->addWidget(radNoMounts, 4, 0, 1, 3);
    content()->addWidget(selectBy);

    auto* processing = new QGroupBox(QStringLiteral(" Processing control "));
    auto* rows = new QGridLayout(processing);
    chkErase = named(new QCheckBox(QStringLiteral("Erase, instead of exporting, \nretired volumes")), "chkErase");
    chkWait = named(new QCheckBox(QStringLiteral("Wait for locked files to\nbe available")), "chkWait");
    chkDeadline = named(new QCheckBox(QStringLiteral("Deadline:")), "chkDeadline");
    Deadline = makePickers("diDeadLine", "tiDeadline");
    rows->addWidget(chkErase, 0, 0, 1, 3);
    rows->addWidget(chkWait, 1, 0, 1, 3);
    rows->addWidget(chkDeadline, 2, 0);
    rows->addWidget(Deadline.date, 2, 1);
    rows->addWidget(Deadline.time, 2, 2);
    content()->addWidget(processing);

    // These calls only govern what can be edited. buildLine() looks at the check boxes themselves,
    // so a number left in a disabled field is not sent.
    enablesWhileChecked(chkVSET, {cbxVSET});
    enablesWhileChecked(chkLimit, {edtLimit, lblVolumes});
    enablesWhileChecked(chkErrors, {edtErrors});
    enablesWhileChecked(chkDeadline, {Deadline.date, Deadline.time});
    connect(radMounts, &QRadioButton::toggled, edtMounts, &QWidget::setEnabled);
    addField("Limit", edtLimit);
    addField("Max errors", edtErrors);
    addField("Mounts", edtMounts);
    gateControl(chkErrors, "5.4");
    gateControl(edtErrors, "5.4");
    enableOnChange(btnOK, {edtVolName});
    enableOnChange(btnSchedule, {edtVolName});
}

void TfrmRetire::FormShow()
{
    TOwnSessionDialog::FormShow();
    // Hiding the error limit here also takes it out of the command, because errorsOffered() reads
    // the hidden state.
    if (frmMain && frmMain->OlderBuild()) {
        chkErrors->hide();
        edtErrors->hide();
    }
    startAtNow({Deadline});
    // The callback lets fillVSETs() ask whether the dialog still exists. Nothing of the dialog is
    // used after the call, so its result can be dropped.
    const QPointer<TfrmRetire> self(this);
    (void)fillVSETs(frmMain, cbxVSET, [&self] { return !self.isNull(); });
}

void TfrmRetire::FormActivate()
{
    edtVolName->setFocus();
}

bool TfrmRetire::errorsOffered() const
{
    // isHidden() reports an explicit hide on the control itself. isVisible() would also be false
    // whenever the dialog is not on screen, and would drop the qualifier then.
    return !chkErrors->isHidden();
}

std::optional<std::string> TfrmRetire::buildLine(bool forRun)
{
    const std::string id = edtVolName->text().toStdString();
    // Three characters are the minimum: OE is refused, OE* goes on.
    if (id.size() <= 2) {
        refuse(edtVolName, "Please enter a valid volume ID; at a minimum this should include a media type and "
                           "wildcard, such as OEB*.");
        return std::nullopt;
    }
    // The field has dropSideOnChange() attached; this catches a colon that is still in the text
    // when the line is built.
    if (id.find(':') != std::string::npos) {
        refuse(edtVolName, "Please remove the side specification from the volume ID");
        return std::nullopt;
    }
    storage::CommandLine line("RETIRE VOLUME", release());
    line.volume("Volume ID", id);
    if (chkVSET->isChecked())
        line.value("VSET", "VSET", cbxVSET->currentText().toStdString());
    // One of the two mount qualifiers is put into the line in either case.
    if (radMounts->isChecked()) {
        const QString mounts = edtMounts->text();
        // An empty field counts as "Default" and sends MOUNTS without a number; a text such as 25
        // is sent as its value.
        if (mounts.isEmpty() || mounts == QStringLiteral("Default"))
            line.flag("MOUNTS");
        else
            line.value("MOUNTS", "Mounts", mounts.toStdString(), storage::KeyFilter::Numbers);
    } else {
        line.flag("NOMOUNTS");
    }
    line.flag("ERASE", chkErase->isChecked());
    if (chkLimit->isChecked())
        line.value("LIMIT", "Limit", edtLimit->text().toStdString(), storage::KeyFilter::Numbers);
    // Both tests are needed: the box could be ticked while hidden, and the qualifier must not go
    // out then.
    if (errorsOffered() && chkErrors->isChecked())
        line.value("MAX_ERRORS", "Max errors", edtErrors->text().toStdString(), storage::KeyFilter::Numbers);
    line.flag("WAIT", chkWait->isChecked());
    if (chkDeadline->isChecked())
        line.value("DEADLINE", "Deadline", pickedTime(Deadline, true));
    // Left out when the line is not built for a run.
    if (forRun)
        line.report();
    return lineOf(line);
}

void TfrmRetire::commandAnswer(const std::string& answer)
{
    logSession(answer);
    // Either box below can outlive the dialog, so the guard is tested before the second box and
    // again before the members are used.
    const QPointer<TfrmRetire> self(this);
    (void)GenFuncs::ShowAdvisory(answer);
    // A count of zero gets an explanation of its own after the advisory, since the command itself
    // went through without retiring a volume.
    if (self && answer.find("retired=0") != std::string::npos)
        GenFuncs::ShowInfoBox("No volumes were retired because no volumes met the selection criteria.");
    if (!self)
        return;
    defaultCursor();
    enableButtons(true); // open for another Run on the same connection
}

} // namespace arkadmin

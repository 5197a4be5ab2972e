/*
 * Builds a MOVE VOLUME command from what is entered in a dialog, either for volumes picked by mask
 * and criteria or for one volume handed over by the caller. StartMode separates the two:
 * singleVolumeLayout sets it to 1 and has to run before FormShow, which reads it along with Hint
 * and CurrentLocation to fill the fields. FormShow prepares the dialog once, taking device names
 * and VSETs through the main window. buildLine later turns the fields into the command line or
 * refuses with a box, and commandAnswer shows the outcome and makes the dialog usable again.
 */
#include "admin/storage/VolMove.h"

#include "admin/browser/Base.h"
#include "admin/frame/Main.h"
#include "admin/frame/MessageBoxes.h"

#include "ui/Handlers.h"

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

// The order is Qt's default, case-sensitive one. Duplicates stay in the list, and no names give an
// empty list.
QStringList sortedNames(const std::vector<std::string>& names)
{
    QStringList list;
    for (const std::string& name : names)
        list << QString::fromStdString(name);
    list.sort();
    return list;
}

//! A check box with a range of two picker pairs in the grid's row and the next.
void addRange(QGridLayout* grid, int row, QCheckBox* check, DateTimePickers& from, DateTimePickers& to)
{
    // Two grid rows are taken from the given row on, so the caller has to leave the second one
    // free: the range at row 1 fills rows 1 and 2, the one at row 3 fills 3 and 4, and the next
    // control starts at row 5. The labels follow the check box together with the pickers.
    auto* lblFrom = new QLabel(QStringLiteral("From:"));
    auto* lblTo = new QLabel(QStringLiteral("To:"));
    grid->addWidget(check, row, 0);
    grid->addWidget(lblFrom, row, 1);
    grid->addWidget(from.date, row, 2);
    grid->addWidget(from.time, row, 3);
    grid->addWidget(lblTo, row + 1, 1);
    grid->addWidget(to.date, row + 1, 2);
    grid->addWidget(to.time, row + 1, 3);
    enablesWhileChecked(check, {lblFrom, lblTo, from.date, from.time, to.date, to.time});
}

} // namespace

TfrmVolMove::TfrmVolMove(QWidget* owner)
    : TOwnSessionDialog(owner, {"frmVolMove", QStringLiteral("Move Volume"), QString(), "btnOK", QStringLiteral("Move"),
                                "btnCancel", QStringLiteral("Cancel"), false})
{
    // The action button comes from the base class, so btnOK and btnAction are one and the same
    // button.
    btnOK = btnAction;
    edtVol = named(new QLineEdit, "edtVol");
    edtVol->setMaxLength(13);
    filterKeys(edtVol, storage::KeyFilter::VolumeIds);
    dropSideOnChange(edtVol);
    addRow(QStringLiteral("Volume ID:"), edtVol);
    // The names given to addField come back in buildLine as the names of the values ("Volume ID",
    // "Destination device", "Memo", "Unused"), so keep both spellings the same.
    addField("Volume ID", edtVol);
    cbxTarget = named(new QComboBox, "cbxTarget");
    // A destination that is not in the list can be typed, which also keeps the field usable when
    // the device list comes back empty.
    cbxTarget->setEditable(true);
    addRow(QStringLiteral("Destination device:"), cbxTarget);
    addField("Destination device", cbxTarget);
    chkMemo = named(new QCheckBox(QStringLiteral("Write memo: ")), "chkMemo");
    edtMemo = named(new QLineEdit, "edtMemo");
    edtMemo->setMaxLength(32);
    auto* memoRow = new QGridLayout;
    memoRow->addWidget(chkMemo, 0, 0);
    memoRow->addWidget(edtMemo, 0, 1);
    content()->addLayout(memoRow);
    addField("Memo", edtMemo);
    chkWLock = named(new QCheckBox(QStringLiteral("Writelock")), "chkWLock");
    content()->addWidget(chkWLock);

    grpSelectBy = named(new QGroupBox(QStringLiteral(" Select by ")), "grpSelectBy");
    auto* grid = new QGridLayout(grpSelectBy);
    chkDuplexed = named(new QCheckBox(QStringLiteral("Duplexed")), "chkDuplexed");
    grid->addWidget(chkDuplexed, 0, 0);
    chkFirstAlloc = named(new QCheckBox(QStringLiteral("First allocation:")), "chkFirstAlloc");
    FirstFrom = makePickers("dtpFAFDate", "dtpFAFTime");
    FirstTo = makePickers("dtpFATDate", "dtpFATTime");
    addRange(grid, 1, chkFirstAlloc, FirstFrom, FirstTo);
    chkLastAlloc = named(new QCheckBox(QStringLiteral("Last allocation:")), "chkLastAlloc");
    LastFrom = makePickers("dtpLAFDate", "dtpLAFTime");
    LastTo = makePickers("dtpLATDate", "dtpLATTime");
    addRange(grid, 3, chkLastAlloc, LastFrom, LastTo);
    chkUnused = named(new QCheckBox(QStringLiteral("Unused:")), "chkUnused");
    edtUnused = named(new QLineEdit, "edtUnused");
    filterKeys(edtUnused, storage::KeyFilter::Numbers);
    cbxUnused = named(new QComboBox, "cbxUnused");
    // These texts are more than labels: buildLine sends the first letter as the unit and compares
    // the last one with "Percent" to apply the limit of 100. Rewording an item therefore changes
    // the command.
    cbxUnused->addItems(
        {QStringLiteral("K-bytes"), QStringLiteral("M-bytes"), QStringLiteral("G-bytes"), QStringLiteral("Percent")});
    grid->addWidget(chkUnused, 5, 0);
    grid->addWidget(edtUnused, 5, 1, 1, 2);
    grid->addWidget(cbxUnused, 5, 3);
    addField("Unused", edtUnused);
    chkDir = named(new QCheckBox(QStringLiteral("Directory:")), "chkDir");
    cbxDir = named(new QComboBox, "cbxDir");
    cbxDir->addItems({QStringLiteral("Archive"), QStringLiteral("Backup"), QStringLiteral("Primary")});
    grid->addWidget(chkDir, 6, 0);
    grid->addWidget(cbxDir, 6, 1, 1, 3);
    chkVSET = named(new QCheckBox(QStringLiteral("VSET:")), "chkVSET");
    cbxVSET = named(new QComboBox, "cbxVSET");
    grid->addWidget(chkVSET, 7, 0);
    grid->addWidget(cbxVSET, 7, 1, 1, 3);
    chkLocn = named(new QCheckBox(QStringLiteral("Location:")), "chkLocn");
    cbxLocn = named(new QComboBox, "cbxLocn");
    grid->addWidget(chkLocn, 8, 0);
    grid->addWidget(cbxLocn, 8, 1, 1, 3);
    chkNeedsClean = named(new QCheckBox(QStringLiteral("Needs cleaning")), "chkNeedsClean");
    grid->addWidget(chkNeedsClean, 9, 0, 1, 2);
    content()->addWidget(grpSelectBy);
    lblMulti = named(new QLabel(QStringLiteral("To move multiple volumes using wildcards, please select the Storage | "
                                               "Volume | Move... menu item.")),
                     "lblMulti");
    lblMulti->setWordWrap(true);
    lblMulti->hide();
    content()->addWidget(lblMulti);

    enablesWhileChecked(chkMemo, {edtMemo});
    enablesWhileChecked(chkUnused, {edtUnused, cbxUnused});
    enablesWhileChecked(chkDir, {cbxDir});
    enablesWhileChecked(chkVSET, {cbxVSET});
    enablesWhileChecked(chkLocn, {cbxLocn});
    // A directory and a VSET exclude each other.
    connect(chkDir, &QCheckBox::toggled, chkVSET, [this](bool on) {
        if (on)
            chkVSET->setChecked(false);
        chkVSET->setEnabled(!on);
    });
    // This direction needs no unchecking: while the directory is checked the VSET box is disabled,
    // so a user can check VSET only when the directory is already off. At most one of the two thus
    // reaches the command line.
    connect(chkVSET, &QCheckBox::toggled, chkDir, [this](bool on) { chkDir->setEnabled(!on); });
    gateControl(chkNeedsClean, "5.1");
    const std::initializer_list<QWidget*> inputs = {edtVol,      cbxTarget,     edtMemo,      chkMemo,   chkWLock,
                                                    chkDuplexed, chkFirstAlloc, chkLastAlloc, chkUnused, chkDir,
                                                    chkVSET,     chkLocn,       chkNeedsClean};
    enableOnChange(btnOK, inputs);
    enableOnChange(btnSchedule, inputs);
}

void TfrmVolMove::singleVolumeLayout()
{
    StartMode = 1;
    edtVol->setReadOnly(true);
    // A read-only line edit keeps its normal background, so the button colour is used to show that
    // the volume cannot be changed here.
    QPalette palette = edtVol->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::Button));
    edtVol->setPalette(palette);
    grpSelectBy->hide();
    lblMulti->show();
}

void TfrmVolMove::FormShow()
{
    // A second showing returns here and keeps the user's entries instead of resetting the fields
    // and asking for the lists again.
    if (m_prepared)
        return;
    m_prepared = true;
    TOwnSessionDialog::FormShow();
    edtVol->setText(StartMode == 1 ? Hint : QString());
    // The volume given from the browser is a change of the id as any other: Move and Schedule are usable.
    if (StartMode == 1 && !Hint.isEmpty()) {
        btnOK->setEnabled(true);
        if (btnSchedule)
            btnSchedule->setEnabled(true);
    }
    startAtNow({FirstFrom, FirstTo, LastFrom, LastTo});
    std::vector<std::string> devices;
    // The result is ignored on purpose of going on: without a main window, or with no devices
    // returned, both boxes simply stay empty.
    if (frmMain)
        (void)frmMain->ListDevices("LS", 3, devices);
    const QStringList locations = sortedNames(devices);
    cbxLocn->clear();
    cbxLocn->addItems(locations);
    QStringList targets = locations;
    // A volume is not offered the place where it already is. The location criterion above keeps
    // the full list.
    if (StartMode == 1)
        targets.removeAll(CurrentLocation);
    cbxTarget->clear();
    cbxTarget->addItems(targets);
    // Qt selects the first item when an empty box is filled, so -1 is set to leave the destination
    // blank until the user chooses. Only a sole candidate is preselected: with devices L1 and L2
    // and the volume in L1, L2 remains and is chosen.
    cbxTarget->setCurrentIndex(StartMode == 1 && targets.size() == 1 ? 0 : -1);
    if (StartMode == 1)
        adjustSize(); // without the selection criteria the dialog is that much shorter
    // The VSET box belongs to the hidden criteria, so its list is not requested for a single
    // volume.
    if (StartMode == 1)
        return;
    // The dialog may be destroyed while the list is being fetched. The callback lets fillVSETs
    // find that out, and nothing here touches the dialog after the call.
    const QPointer<TfrmVolMove> self(this);
    (void)fillVSETs(frmMain, cbxVSET, [&self] { return !self.isNull(); });
}

void TfrmVolMove::FormActivate()
{
    edtVol->setFocus();
}

std::optional<std::string> TfrmVolMove::buildLine(bool forRun)
{
    QString id = edtVol->text();
    if (id.isEmpty()) {
        refuse(edtVol, "You must enter a volume ID or mask.");
        return std::nullopt;
    }
    // A directory alone does not narrow a mask enough: "AB*" with only Directory checked is
    // refused, while a VSET or a location lets it pass.
    if (id.contains(QLatin1Char('*')) && !chkVSET->isChecked() && !chkLocn->isChecked()) {
        refuse(edtVol, "If you specify a wild card in the volume ID, you must also specify a selection VSET or "
                       "location");
        return std::nullopt;
    }
    if (id.contains(QLatin1Char(':'))) {
        // Only the part before the first colon is used, so "VOL001:A" becomes "VOL001". It is
        // written back so that the field shows what is sent.
        id = id.section(QLatin1Char(':'), 0, 0);
        edtVol->setText(id);
    }
    const bool percent = cbxUnused->currentText() == QStringLiteral("Percent");
    if (chkUnused->isChecked() && percent) {
        bool whole = false;
        const int unused = edtUnused->text().toInt(&whole);
        // An empty or non-numeric entry is refused here as well, since toInt then reports failure;
        // 100 passes and 101 does not. With the other units an empty entry is not refused, and
        // UNUSED is left out below.
        if (!whole || unused > 100) {
            GenFuncs::ShowErrorBox("Unused space entry invalid; cannot exceed 100 percent.");
            return std::nullopt;
        }
    }
    storage::CommandLine line("MOVE VOLUME", release());
    line.volume("Volume ID", id.toStdString(), storage::KeyFilter::VolumeIds)
        .operand("Destination device", cbxTarget->currentText().toStdString());
    if (chkDir->isChecked())
        line.value("DIRECTORY", "Directory", cbxDir->currentText().toStdString());
    if (chkVSET->isChecked())
        line.value("VSET", "VSET", cbxVSET->currentText().toStdString());
    if (chkLocn->isChecked())
        line.value("LOCATION", "Location", cbxLocn->currentText().toStdString());
    if (chkUnused->isChecked() && !edtUnused->text().isEmpty()) {
        // The unit is the first letter of the chosen item; the number is checked as typed first.
        const std::string number = edtUnused->text().toStdString();
        // The check comes before the unit is added because the letter is not part of the typed
        // number: 20 with "M-bytes" is checked as "20" and sent as "20M".
        if (const std::optional<storage::Refusal> refusal =
                storage::checkValue("Unused", number, storage::ValueUse::Bare, storage::KeyFilter::Numbers)) {
            refuse(*refusal);
            return std::nullopt;
        }
        line.value("UNUSED", "Unused", number + cbxUnused->currentText().left(1).toStdString());
    }
    line.flag("DUPLEXED", chkDuplexed->isChecked());
    // The ranges are the dialog's own text from its pickers: their blank and parentheses are no typed input.
    if (chkFirstAlloc->isChecked())
        line.flag("FIRST_ALLOCATION=" + pickedRange(FirstFrom, FirstTo, false));
    if (chkLastAlloc->isChecked())
        line.flag("LAST_ALLOCATION=" + pickedRange(LastFrom, LastTo, false));
    // isHidden tests the box's own flag, not whether it is on screen at the moment, so a box
    // hidden by itself never adds the flag even if it is checked.
    line.flag("NEEDS_CLEANING", !chkNeedsClean->isHidden() && chkNeedsClean->isChecked());
    line.flag("WRITELOCK", chkWLock->isChecked());
    if (chkMemo->isChecked())
        line.quotedValue("MEMO", "Memo", edtMemo->text().toStdString(), true);
    // Only a line built to be run gets the report option; the rest of the line is the same for
    // every caller.
    if (forRun)
        line.report();
    return lineOf(line);
}

void TfrmVolMove::reportTimeUp()
{
    // The reply timer belongs to the main window, so without one there is nothing to stop.
    if (frmMain)
        frmMain->stopReplyTimer();
}

void TfrmVolMove::commandAnswer(const std::string& answer)
{
    logSession(answer);
    // The boxes below can let other events run while they are open, and the dialog may be gone
    // when they close. The guarded pointer is tested before any member is used again.
    const QPointer<TfrmVolMove> self(this);
    const bool older = frmMain && frmMain->OlderBuild();
    // The order matters, as the first match decides the message. An older build skips the
    // incompatibility test, and an answer that matches neither text is passed on as it came.
    if (!older && answer.find("XRINCOMPAT") != std::string::npos)
        GenFuncs::ShowInfoBox("The volume's current location and the selected destination are incompatible.");
    else if (answer.find("moved=0") != std::string::npos)
        GenFuncs::ShowInfoBox("No volumes were moved because no volumes met the selection criteria.");
    else
        (void)GenFuncs::ShowAdvisory(answer);
    if (!self)
        return;
    // Cursor and buttons come back only after the message has been closed, whichever message it
    // was, so another move can then be started from the same dialog.
    defaultCursor();
    enableButtons(true);
}

} // namespace arkadmin

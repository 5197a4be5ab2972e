/*
 * Shows a form for changing a file's settings and turns the ticked rows of controls into a SET
 * FILE command, for one file or for the selected rows of the browser's list in turn. FormShow
 * fills the choices and, for a single file, requests its current settings, which readFile puts
 * into the controls without ticking a box. commandFor later leaves out each setting whose box is
 * clear. With several entries, nextEntry sends one command and Reply calls it again after the
 * answer, until no row is left or a command is refused.
 */
#include "admin/storage/SetFile.h"

#include "admin/browser/Base.h"
#include "admin/frame/ConsoleRecords.h"
#include "admin/frame/GenFuncs.h"
#include "admin/frame/Main.h"
#include "admin/frame/XMLData.h"
#include "admin/storage/FileDialogReaders.h"

#include "ui/Handlers.h"
#include "ui/Screen.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace arkadmin {

namespace {

QCheckBox* checkBox(const char* name, const char* caption)
{
    auto* box = new QCheckBox(QString::fromUtf8(caption));
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

QRadioButton* radio(const char* name, const char* caption)
{
    auto* button = new QRadioButton(QString::fromUtf8(caption));
    button->setObjectName(QString::fromLatin1(name));
    return button;
}

// Because of the sorting, an entry's index says nothing about the order of the arguments, so
// FormShow and readFile look entries up by text. cbxATF is built without this helper because its
// index goes into the command.
QComboBox* comboBox(const char* name, QStringList items)
{
    auto* box = new QComboBox;
    box->setObjectName(QString::fromLatin1(name));
    items.sort(); // the lists show sorted
    box->addItems(items);
    return box;
}

//! Two radio buttons in a group of their own, side by side.
QHBoxLayout* pair(QWidget* owner, QRadioButton* first, QRadioButton* second)
{
    // Qt makes radio buttons with the same parent exclude each other. Without a group of their
    // own, the Archived and Backup buttons would act as one set of four, and choosing in one pair
    // would clear the other.
    auto* group = new QButtonGroup(owner);
    group->addButton(first);
    group->addButton(second);
    auto* row = new QHBoxLayout;
    row->addWidget(first);
    row->addWidget(second);
    row->addStretch();
    return row;
}

QString qtext(std::string_view text)
{
    // The length is passed along because a string_view need not end in a zero byte.
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

} // namespace

TfrmSetFile::TfrmSetFile(QWidget* owner) : TStorageDialog(owner)
{
    setObjectName(QStringLiteral("frmSetFile"));
    setWindowTitle(QStringLiteral("Set File"));
    buildControls();
}

void TfrmSetFile::buildControls()
{
    edtFileName = new QLineEdit;
    edtFileName->setObjectName(QStringLiteral("edtFileName"));
    edtFileName->setReadOnly(true);
    chkLimit = checkBox("chkLimit", "Limit:");
    edtLimit = new QLineEdit;
    edtLimit->setObjectName(QStringLiteral("edtLimit"));
    edtLimit->setMaxLength(6);
    chkArchived = checkBox("chkArchived", "Archived:");
    radArchivedYes = radio("radArchivedYes", "Yes");
    radArchivedNo = radio("radArchivedNo", "No");
    chkBackup = checkBox("chkBackup", "Backup:");
    radBackupYes = radio("radBackupYes", "Yes");
    radBackupNo = radio("radBackupNo", "No");
    radArchivedYes->setChecked(true);
    radBackupYes->setChecked(true);
    chkATF = checkBox("chkATF", "ATF:");
    cbxATF = new QComboBox; // High, Medium, Low: in the order of their numbers
    cbxATF->setObjectName(QStringLiteral("cbxATF"));
    cbxATF->addItems({QStringLiteral("High"), QStringLiteral("Medium"), QStringLiteral("Low")});
    chkVTF = checkBox("chkVTF", "VTF:");
    cbxVTF = comboBox("cbxVTF", {QStringLiteral("Now"), QStringLiteral("Next"), QStringLiteral("Direct")});
    chkRelink = checkBox("chkRelink", "Relink:");
    cbxRelink =
        comboBox("cbxRelink", {QStringLiteral("DUPLEX_DIR"), QStringLiteral("Backup"), QStringLiteral("Archive")});
    chkRplClass = checkBox("chkRplClass", "Replication class:");
    cbxRplClass = new QComboBox;
    cbxRplClass->setObjectName(QStringLiteral("cbxRplClass"));
    cbxRplClass->setEditable(true);
    cbxRplClass->lineEdit()->setMaxLength(8);
    chkRetention = checkBox("chkRetention", "Retention:");
    radDefault = radio("radDefault", "Default");
    radForever = radio("radForever", "Forever");
    radDays = radio("radDays", "Days:");
    radDefault->setChecked(true);
    spnDays = new QSpinBox;
    spnDays->setObjectName(QStringLiteral("spnDays"));
    // This is the starting range; readFile raises the minimum when the file already has a number
    // of days.
    spnDays->setRange(0, 65000);
    chkNoReplicated = checkBox("chkNoReplicated", "Clear the REPLICATED status of this version");
    btnSet = new QPushButton(QStringLiteral("&Set"));
    btnSet->setObjectName(QStringLiteral("btnSet"));
    btnSet->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Cancel"));
    btnCancel->setObjectName(QStringLiteral("btnCancel"));

    auto* grid = new QGridLayout;
    int row = 0;
    grid->addWidget(edtFileName, row++, 0, 1, 2);
    grid->addWidget(chkLimit, row, 0);
    grid->addWidget(edtLimit, row++, 1);
    grid->addWidget(chkArchived, row, 0);
    grid->addLayout(pair(this, radArchivedYes, radArchivedNo), row++, 1);
    grid->addWidget(chkBackup, row, 0);
    grid->addLayout(pair(this, radBackupYes, radBackupNo), row++, 1);
    for (const auto& [box, list] : {std::pair{chkATF, cbxATF}, {chkVTF, cbxVTF}, {chkRelink, cbxRelink}}) {
        grid->addWidget(box, row, 0);
        grid->addWidget(list, row++, 1);
    }
    // The replication and retention controls share one frame, so FormShow can hide them in one
    // step and commandFor can rule them all out with one visibility test.
    pnlRetention = new QFrame;
    pnlRetention->setObjectName(QStringLiteral("pnlRetention"));
    auto* retention = new QGridLayout(pnlRetention);
    retention->setContentsMargins(0, 0, 0, 0);
    retention->addWidget(chkRplClass, 0, 0);
    retention->addWidget(cbxRplClass, 0, 1);
    retention->addWidget(chkRetention, 1, 0);
    auto* choices = new QHBoxLayout;
    auto* retentionGroup = new QButtonGroup(this);
    for (QRadioButton* choice : {radDefault, radForever, radDays}) {
        retentionGroup->addButton(choice);
        choices->addWidget(choice);
    }
    choices->addWidget(spnDays);
    retention->addLayout(choices, 1, 1);
    retention->addWidget(chkNoReplicated, 2, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnSet);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(pnlRetention);
    layout->addLayout(buttons);

    filterKeys(edtLimit, storage::KeyFilter::Numbers);
    filterKeys(cbxRplClass->lineEdit(), storage::KeyFilter::ObjectNames);
    addField("Limit", edtLimit);
    addField("Replication class", cbxRplClass);
    gateControl(pnlRetention, "5.6");
    setActionButtons({btnSet, btnCancel});
    // Each toggle enables btnSet, which FormShow leaves disabled. Clearing the box again does not
    // disable it.
    for (QCheckBox* box :
         {chkLimit, chkArchived, chkBackup, chkATF, chkVTF, chkRelink, chkRplClass, chkRetention, chkNoReplicated})
        ui::connect(box, &QCheckBox::toggled, this, [this] {
            updateControls();
            btnSet->setEnabled(true);
        });
    ui::connect(radDays, &QRadioButton::toggled, this, [this] { updateControls(); });
    ui::connect(btnSet, &QPushButton::clicked, this, [this] { btnSetClick(); });
    ui::connect(btnCancel, &QPushButton::clicked, this, [this] { setModalResult(ui::ModalResult::Cancel); });
    updateControls();
}

// Hiding chkLimit is enough to keep LIMIT out of the command, since commandFor tests the box's
// visibility as well as its tick.
void TfrmSetFile::segmentMode()
{
    setWindowTitle(QStringLiteral("Set Segment"));
    chkLimit->hide();
    edtLimit->hide();
}

// The file name field doubles as the mode switch, so its text must be in place before FormShow,
// which asks here whether to read a file. btnSetClick asks again when the change is made.
bool TfrmSetFile::severalEntries() const
{
    return edtFileName->text() == QLatin1String(kMultiple);
}

// Enables each value only while its box is ticked. It is the one place where these states are
// worked out, so code that changes a tick or one of the two retention flags must call it
// afterwards.
void TfrmSetFile::updateControls()
{
    edtLimit->setEnabled(chkLimit->isChecked());
    for (QRadioButton* button : {radArchivedYes, radArchivedNo})
        button->setEnabled(chkArchived->isChecked());
    for (QRadioButton* button : {radBackupYes, radBackupNo})
        button->setEnabled(chkBackup->isChecked());
    cbxATF->setEnabled(chkATF->isChecked());
    cbxVTF->setEnabled(chkVTF->isChecked());
    cbxRelink->setEnabled(chkRelink->isChecked());
    cbxRplClass->setEnabled(chkRplClass->isChecked());
    // Forever depends on the tick alone, so it stays open in every case. m_foreverForGood closes
    // the other two choices, while m_defaultForGood closes only Default and leaves the days
    // adjustable.
    const bool retention = chkRetention->isChecked();
    radForever->setEnabled(retention);
    radDefault->setEnabled(retention && !m_foreverForGood && !m_defaultForGood);
    radDays->setEnabled(retention && !m_foreverForGood);
    spnDays->setEnabled(retention && !m_foreverForGood);
}

void TfrmSetFile::FormShow()
{
    TStorageDialog::FormShow();
    cbxATF->setCurrentIndex(cbxATF->findText(QStringLiteral("High")));
    cbxVTF->setCurrentIndex(cbxVTF->findText(QStringLiteral("Direct")));
    cbxRelink->setCurrentIndex(cbxRelink->findText(QStringLiteral("Archive")));
    btnSet->setEnabled(false);
    // The older build has no retention and replication controls.
    if (releaseAtLeast("5.6") && frmMain && !frmMain->OlderBuild()) {
        // Cleared first, because a second showing of the form would otherwise list the classes
        // twice.
        cbxRplClass->clear();
        cbxRplClass->addItem(QString::fromLatin1(kNoClass));
        for (const std::string& rplClass : frmMain->RplClasses)
            cbxRplClass->addItem(qtext(rplClass));
    } else {
        // Cut off with what it holds, the form as much shorter.
        const int height = pnlRetention->sizeHint().height();
        pnlRetention->hide();
        resize(width(), std::max(minimumSizeHint().height(), this->height() - height));
    }
    // Several entries have no single set of values to show, so nothing is read and the controls
    // keep their defaults.
    if (severalEntries())
        return;
    ui::Screen::instance().setCursor(ui::Cursor::HourGlass);
    storage::CommandLine line("SHOW FILE");
    line.quoted("File name", edtFileName->text().toStdString())
        .value("GROUP", "Group", Entry.group, storage::KeyFilter::None, true)
        .flag("FULL");
    // A missing main window counts as the newer build here. readFile decides the same way, and the
    // two tests must agree, or the reply would be read in the wrong format.
    if (!frmMain || !frmMain->OlderBuild())
        line.xml();
    // When the line is refused no request goes out and no reply will end the wait, so the cursor
    // is set back here.
    if (const std::optional<std::string> text = lineOf(line))
        sendRequest(kRead, *text);
    else
        ui::Screen::instance().setCursor(ui::Cursor::Default);
}

// --- the read ---------------------------------------------------------------------------------------------------

void TfrmSetFile::Reply(uint8_t kind, std::span<const uint8_t> message)
{
    switch (kind) {
    case kRead:
        readFile(message);
        break;
    case kSetOne:
    case kSetSeveral: {
        // Showing the advisory can outlast the dialog, so self is tested before any further member
        // is used.
        const QPointer<TfrmSetFile> self(this);
        GenFuncs::ShowAdvisory(replyText(message));
        if (!self)
            return;
        // The answer to one entry is what starts the next, so at most one command of a run is on
        // its way at a time. The run goes on whatever the advisory said.
        if (kind == kSetOne)
            finished();
        else
            nextEntry();
        break;
    }
    default:
        break;
    }
}

void TfrmSetFile::readFile(std::span<const uint8_t> message)
{
    // Tested after collect and again after readDocument, since the dialog may be gone once either
    // returns; each test comes before the next use of a member.
    const QPointer<TfrmSetFile> self(this);
    const Pieces pieces = collect(message, "There is too much data to be processed correctly.");
    if (!self || pieces != Pieces::Parse)
        return;
    std::optional<SetFileRead> read;
    if (frmMain && frmMain->OlderBuild()) {
        // The older build's plain listing: its first record.
        const PlainRecord record(ReplyBuffer.text(), "FILE");
        ReplyBuffer.clear();
        requestEnded();
        if (!record.empty())
            read = readSetFile(record, false);
    } else {
        const std::unique_ptr<TXMLData> xml = readDocument("X226");
        if (!self || !xml)
            return;
        read = readSetFile(*xml, releaseAtLeast("5.6"));
    }
    // With nothing read, the controls keep their defaults and neither retention flag is set.
    if (!read)
        return;
    edtLimit->setText(qtext(read->limit));
    (read->archived ? radArchivedYes : radArchivedNo)->setChecked(true);
    (read->noBackup ? radBackupNo : radBackupYes)->setChecked(true);
    if (read->atfEntry)
        cbxATF->setCurrentIndex(*read->atfEntry);
    // An empty or unlisted name gives -1 and is passed over, because setCurrentIndex(-1) would
    // leave the box without a choice. The entry selected in FormShow then stays.
    if (const int at = read->vtf.empty() ? -1 : cbxVTF->findText(qtext(read->vtf)); at >= 0)
        cbxVTF->setCurrentIndex(at);
    switch (read->retention) {
    case SetFileRead::Retention::Forever:
        radForever->setChecked(true);
        // For a file already kept forever, updateControls will leave Forever as the only retention
        // choice.
        m_foreverForGood = true;
        break;
    case SetFileRead::Retention::Default:
        radDefault->setChecked(true);
        break;
    case SetFileRead::Retention::Days:
        radDays->setChecked(true);
        // With 30 days read, the box shows 30 and cannot go lower, and Default is closed. With 0
        // days the full range and all three choices stay open.
        spnDays->setValue(read->days);
        if (read->days != 0) {
            // Retention can be raised, not lowered.
            m_defaultForGood = true;
            spnDays->setMinimum(read->days);
        }
        break;
    case SetFileRead::Retention::NotRead:
        break;
    }
    // The box is editable, so a class that is not among the listed ones still shows.
    if (read->readRplClass)
        cbxRplClass->setCurrentText(qtext(read->rplClass));
    // The retention flags set above reach the controls only through this call.
    updateControls();
}

// --- the change -------------------------------------------------------------------------------------------------

std::optional<std::string> TfrmSetFile::commandFor(const FileEntry& entry)
{
    // isVisibleTo asks whether the panel is hidden within the dialog, not whether the dialog
    // itself is on screen. Ticks inside a hidden panel therefore do not count.
    const bool pnl = pnlRetention->isVisibleTo(this);
    const bool rplClass = pnl && chkRplClass->isChecked();
    const bool retention = pnl && chkRetention->isChecked();
    const bool noReplicated = pnl && chkNoReplicated->isChecked();
    // Limit and Relink are not in this list: with only those ticked the command carries a plain
    // REPORT and no version, and the entry's version is not checked.
    const bool withVersion = rplClass || retention || chkBackup->isChecked() || chkArchived->isChecked() ||
                             chkATF->isChecked() || chkVTF->isChecked() || noReplicated;
    storage::CommandLine line("SET FILE", release());
    line.quoted("File name", entry.name).value("GROUP", "Group", entry.group, storage::KeyFilter::None, true);
    if (withVersion) {
        // "/VERSION=" stands directly behind "/REPORT", as the storage manager has always been sent it.
        if (const std::optional<storage::Refusal> refusal = storage::checkValue(
                "Version", entry.version, storage::ValueUse::Bare, storage::KeyFilter::DigitsAndWildcards)) {
            refuse(*refusal);
            return std::nullopt;
        }
        // The version is joined into the flag's text instead of going through value(), so the
        // explicit check has to come before this line. Version 0 gives "/REPORT/VERSION=0".
        line.flag("REPORT/VERSION=" + entry.version);
    } else {
        line.report();
    }
    if (chkLimit->isChecked() && chkLimit->isVisibleTo(this))
        line.value("LIMIT", "Limit", edtLimit->text().toStdString(), storage::KeyFilter::Numbers, true);
    if (chkArchived->isChecked())
        line.negatable("ARCHIVED", radArchivedYes->isChecked());
    if (chkBackup->isChecked())
        line.negatable("BACKUP", radBackupYes->isChecked());
    // The index counts from 0 and the command from 1, so High is sent as 1, Medium as 2 and Low as
    // 3. Reordering or sorting the entries would change what is sent.
    if (chkATF->isChecked())
        line.flag("ATF=" + std::to_string(cbxATF->currentIndex() + 1));
    // DUPLEX_DIR is expressed by RELINK without a value; the other entries follow it in capitals,
    // so Archive gives RELINK=ARCHIVE.
    if (chkRelink->isChecked()) {
        const QString relink = cbxRelink->currentText();
        line.flag(relink == QLatin1String("DUPLEX_DIR") ? std::string("RELINK")
                                                        : "RELINK=" + relink.toUpper().toStdString());
    }
    if (chkVTF->isChecked())
        line.flag("VTF=" + cbxVTF->currentText().toUpper().toStdString());
    // The number of days is used when neither Default nor Forever is chosen, so Days with 30 in
    // the box gives RETENTION=30.
    if (retention)
        line.flag("RETENTION=" + std::string(radDefault->isChecked()   ? "DEFAULT"
                                             : radForever->isChecked() ? "FOREVER"
                                                                       : std::to_string(spnDays->value())));
    if (rplClass) {
        // An emptied field means the same as the kNoClass entry. Other text is put in capitals
        // before its check, so "gold" goes out as GOLD.
        const QString typed = cbxRplClass->currentText();
        if (typed.isEmpty() || typed == QLatin1String(kNoClass))
            line.flag("NORPL_CLASS");
        else
            line.value("RPL_CLASS", "Replication class", typed.toUpper().toStdString(),
                       storage::KeyFilter::ObjectNames);
    }
    line.flag("NOREPLICATED", noReplicated);
    return lineOf(line);
}

void TfrmSetFile::btnSetClick()
{
    // A click during an outstanding request is ignored. In a run over several entries it would
    // otherwise take a further row while one is still waiting for its answer.
    if (requestOutstanding())
        return;
    ui::Screen::instance().setCursor(ui::Cursor::HourGlass);
    if (severalEntries()) {
        nextEntry();
        return;
    }
    // Works on a copy, so Entry stays as the opener set it: the name comes from the field, the
    // group and version from Entry.
    FileEntry entry = Entry;
    entry.name = edtFileName->text().toStdString();
    if (const std::optional<std::string> text = commandFor(entry))
        sendRequest(kSetOne, *text);
    else
        ui::Screen::instance().setCursor(ui::Cursor::Default);
}

// Sends the command for one row per call, with the list's selection as the queue of work still to
// do. The loop body does not repeat, since each way through it breaks or returns. Without a
// browser there is no list, and the run counts as finished.
void TfrmSetFile::nextEntry()
{
    ui::TListView* list = Browser ? Browser->lvGeneral : nullptr;
    while (list) {
        ui::TListItem* row = nullptr;
        // Heading rows are passed over but stay selected, so the run ends when nothing else is
        // selected.
        for (ui::TListItem* selected : list->selectedItems())
            if (selected->ImageIndex() != kHeadingRowImage) {
                row = selected;
                break;
            }
        if (!row)
            break;
        // Deselected before the command is built, so the next call finds the following row. With
        // rows A and B selected, the first call takes A and the second B. A refused row is already
        // deselected too, while those after it stay selected.
        row->setSelected(false);
        const FileListColumns columns =
            frmMain ? FileListColumns{frmMain->FileGroupIndex, frmMain->FileVSETIndex} : FileListColumns{};
        const std::optional<std::string> text = commandFor(fileEntryOf(*row, ListKind, columns));
        if (!text) {
            // No modal result is set here, so the dialog stays open after a refusal, and commands
            // already sent for earlier rows are not undone.
            requestEnded();
            return; // the refusal's box: the run stops here
        }
        sendRequest(kSetSeveral, *text);
        return;
    }
    finished();
}

// Common end of the single change and of the run. The hint is set before the modal result, so it
// is in place when the dialog closes.
void TfrmSetFile::finished()
{
    Hint = QString::fromLatin1(DialogHint::Modified);
    requestEnded();
    setModalResult(ui::ModalResult::Ok);
}

} // namespace arkadmin

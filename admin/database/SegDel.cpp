/*
 * Builds the list of files to delete for the table selected in the browser, found by load tag or
 * by storage criteria; it sends no deletion itself but leaves rows in the browser's lvWork and
 * closes with Ok. A run is a chain of requests: each reader that Reply() picks sends the next one
 * once the last piece of its own answer is in. The tag route goes from table ID to segment ID to
 * files. The storage route gathers the storage manager's file names in FileList, then keeps those
 * the catalogue lists for the table, and after that for its indexes. A run that cannot go on ends
 * in stopped(), a completed one in closeAfter().
 */
#include "admin/database/SegDel.h"

#include "admin/browser/Base.h"
#include "admin/browser/SyncQueries.h"
#include "admin/database/FormHelpers.h"
#include "admin/database/SQLText.h"
#include "admin/frame/ConsoleRecords.h"
#include "admin/frame/Main.h"
#include "admin/frame/MessageBoxes.h"
#include "admin/frame/TextRoutines.h"
#include "admin/frame/XMLData.h"
#include "admin/storage/CommandLine.h"
#include "admin/storage/ScheduleControls.h"
#include "admin/storage/ScheduleModel.h"

#include "ui/Handlers.h"
#include "ui/ListView.h"
#include "ui/Screen.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimeEdit>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace arkadmin {

namespace {

using forms::named;
using forms::qs;
using forms::str;

constexpr const char* s_fsetTooMuch =
    "There is too much data to be processed correctly. The FSET list has been truncated at 1000 entries.";
// Positions in the images of the work list; addWorkRow() picks one by whether the file belongs to
// a table or an index.
constexpr int s_tableImage = 3;
constexpr int s_indexImage = 23;

// Returns a string of its own, so the result may outlive the text passed in.
std::string trimmed(std::string_view text)
{
    return std::string(GenFuncs::trimBlanks(text));
}

// Removes each double quote, inner ones included, not just an enclosing pair: "/A/F1" in quotes
// becomes /A/F1.
std::string withoutQuotes(std::string text)
{
    text.erase(std::remove(text.begin(), text.end(), '"'), text.end());
    return text;
}

// One date row of the storage criteria: the box that switches it on and its two pickers. The
// widgets belong to the dialog; this only points at them.
struct DateCriterion
{
    QCheckBox* check;
    QDateEdit* date;
    QTimeEdit* time;
    // Appended as it stands, so it carries its leading blank and its "=". The constructor passes
    // "" because it uses the rows for layout alone.
    const char* qualifier;
};

} // namespace

// Widgets are made without a parent and get one when the layouts at the end are installed. Signals
// are connected after all the controls exist, because the handlers touch nearly all of them.
TfrmSegDel::TfrmSegDel(QWidget* owner) : TDatabaseDialog(owner)
{
    setObjectName(QStringLiteral("frmSegDel"));
    setWindowTitle(QStringLiteral("Delete Segments"));
    lblNote = named(new QLabel(QString::fromLatin1(kNote)), "lblNote");
    lblNote->setWordWrap(true);
    radTag = named(new QRadioButton(QStringLiteral("Segment tag/Load ID:")), "radTag");
    // Set before toggled is connected; otherwise radClick() would run here and use grpStorage and
    // the check boxes before they are created.
    radTag->setChecked(true);
    edtTag = named(new QLineEdit, "edtTag");
    nameField(edtTag);
    edtTag->setMaxLength(40);
    radStorage = named(new QRadioButton(QStringLiteral("Storage criteria:")), "radStorage");
    grpStorage = named(new QGroupBox, "grpStorage");
    cbxGroup = named(new QComboBox, "cbxGroup");
    chkVSET = named(new QCheckBox(QStringLiteral("VSET:")), "chkVSET");
    cbxVSET = named(new QComboBox, "cbxVSET");
    cbxFSET = named(new QComboBox, "cbxFSET");
    chkVolume = named(new QCheckBox(QStringLiteral("Volume:")), "chkVolume");
    edtVolume = named(new QLineEdit, "edtVolume");
    edtVolume->setMaxLength(15);
    filterKeys(edtVolume, storage::KeyFilter::VolumeIds);
    // textEdited reports typing but not setText(), so the handler does not call itself. setText()
    // moves the cursor to the end, hence the saved position: without it, typing in the middle of a
    // volume ID would jump to its end.
    ui::connect(edtVolume, &QLineEdit::textEdited, this, [this](const QString& text) {
        const int cursor = edtVolume->cursorPosition();
        edtVolume->setText(text.toUpper());
        edtVolume->setCursorPosition(cursor);
    });
    chkCrBefore = named(new QCheckBox(QStringLiteral("Created before:")), "chkCrBefore");
    chkCrSince = named(new QCheckBox(QStringLiteral("Created since:")), "chkCrSince");
    chkUnused = named(new QCheckBox(QStringLiteral("Unused since:")), "chkUnused");
    // Takes the pointers by reference so that it fills in the dialog's own members.
    auto picker = [](const char* dateName, const char* timeName, QDateEdit*& date, QTimeEdit*& time) {
        date = named(new QDateEdit, dateName);
        date->setCalendarPopup(true);
        time = named(new QTimeEdit, timeName);
        time->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    };
    picker("dtpCBDate", "dtpCBTime", dtpCBDate, dtpCBTime);
    picker("dtpCSDate", "dtpCSTime", dtpCSDate, dtpCSTime);
    picker("dtpUSDate", "dtpUSTime", dtpUSDate, dtpUSTime);
    pnlStatus = named(new QLabel, "pnlStatus");
    pnlStatus->setFrameShape(QFrame::StyledPanel);
    pnlStatus->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    pbStatus = named(new QProgressBar, "pbStatus");
    pbStatus->setRange(0, 100);
    pbStatus->hide();
    btnStart = namedButton("btnStart", "Start");
    btnCancel = namedButton("btnCancel", "Cancel");
    btnOK = namedButton("btnOK", "OK");
    btnOK->hide();
    setDefaultButton(btnStart);
    setButtonModalResult(btnOK, ui::ModalResult::Ok);
    // These names are the ones storageLine() passes to checkValue(); keep both in step, so that a
    // refusal can be matched to its control.
    addField("Volume", edtVolume);
    addField("Group", cbxGroup);
    addField("VSET", cbxVSET);
    addField("FSET", cbxFSET);
    // Ends a completed run with Ok. closeAfter() starts it; btnCancelClick() and FormClose() stop
    // it.
    m_pause = new QTimer(this);
    m_pause->setSingleShot(true);
    ui::connect(m_pause, &QTimer::timeout, this, [this] { setModalResult(ui::ModalResult::Ok); });

    // Switching toggles both buttons, so radClick() runs twice; it reads radStorage alone and
    // gives the same result each time.
    for (QRadioButton* each : {radTag, radStorage})
        ui::connect(each, &QRadioButton::toggled, this, [this] { radClick(); });
    // The box is passed along so that chkClick() can tell which one the user has just changed.
    for (QCheckBox* each : {chkVSET, chkVolume, chkCrBefore, chkCrSince, chkUnused})
        ui::connect(each, &QCheckBox::toggled, this, [this, each] { chkClick(each); });
    // activated is emitted for a choice by the user, not for setCurrentIndex(), so FormShow() can
    // reset the combo without sending an FSET request.
    ui::connect(cbxVSET, &QComboBox::activated, this, [this] { cbxVSETChange(); });
    ui::connect(btnStart, &QPushButton::clicked, this, [this] { btnStartClick(); });
    ui::connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });

    auto* storage = new QGridLayout(grpStorage);
    storage->addWidget(new QLabel(QStringLiteral("Group:")), 0, 0);
    storage->addWidget(cbxGroup, 0, 1, 1, 2);
    storage->addWidget(chkVSET, 1, 0);
    storage->addWidget(cbxVSET, 1, 1, 1, 2);
    storage->addWidget(new QLabel(QStringLiteral("FSET:")), 2, 0);
    storage->addWidget(cbxFSET, 2, 1, 1, 2);
    storage->addWidget(chkVolume, 3, 0);
    storage->addWidget(edtVolume, 3, 1, 1, 2);
    int row = 4;
    for (const DateCriterion& each :
         {DateCriterion{chkCrBefore, dtpCBDate, dtpCBTime, ""}, DateCriterion{chkCrSince, dtpCSDate, dtpCSTime, ""},
          DateCriterion{chkUnused, dtpUSDate, dtpUSTime, ""}}) {
        storage->addWidget(each.check, row, 0);
        storage->addWidget(each.date, row, 1);
        storage->addWidget(each.time, row, 2);
        ++row;
    }
    auto* method = new QGridLayout;
    method->addWidget(radTag, 0, 0);
    method->addWidget(edtTag, 0, 1);
    method->addWidget(radStorage, 1, 0, Qt::AlignTop);
    method->addWidget(grpStorage, 1, 1);
    auto* status = new QHBoxLayout;
    status->addWidget(pnlStatus, 1);
    status->addWidget(pbStatus);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnStart);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblNote);
    layout->addLayout(method);
    layout->addStretch(1);
    layout->addLayout(status);
    layout->addLayout(buttons);
    // No toggled signal has fired since the connections were made, so the first enabled states are
    // set by hand.
    radClick();
    resize(520, 480);
}

TfrmSegDel::~TfrmSegDel() = default;

// Takes the table from the browser's selected row, the name from its caption and the owner from
// its second subitem, then fills the combos. With no row selected, both keep the values they had.
void TfrmSegDel::FormShow()
{
    TDatabaseDialog::FormShow();
    FileList.clear();
    TfrmBase* list = browser();
    if (list) {
        if (const ui::TListItem* row = list->lvGeneral->selected()) {
            TableName = str(row->Caption());
            TableOwner = str(row->SubItem(1));
        }
        // Waiting for a reply lets other events run, and these may destroy the dialog or the
        // browser. A QPointer turns null when that happens, so both are tested before they are
        // used again.
        const QPointer<TfrmSegDel> self(this);
        const QPointer<TfrmBase> alive(list);
        std::vector<std::string> groups, vsets;
        list->GetGroupList(groups); // waits for the browser's reply
        if (self && alive)
            list->GetVSETList(vsets);
        if (!self)
            return;
        // Added first so that it has index 0, the fallback when the default group cannot be
        // chosen.
        cbxGroup->addItem(QStringLiteral("*"));
        for (const std::string& group : groups)
            cbxGroup->addItem(qs(group));
        for (const std::string& vset : vsets)
            cbxVSET->addItem(qs(vset));
    }
    const std::string defaultGroup = frmMain ? frmMain->DefGroup : std::string("none");
    // Both "none" and a name absent from the combo give -1, which max() turns into 0, the "*"
    // entry; a group found at index 3 stays 3.
    const int group = GenFuncs::trimBlanks(defaultGroup) == "none" ? -1 : cbxGroup->findText(qs(defaultGroup));
    cbxGroup->setCurrentIndex(std::max(group, 0));
    cbxVSET->setCurrentIndex(-1);
    // The clock is read once, so date and time belong together even at midnight and the three
    // criteria start from the same moment.
    const QDateTime now = QDateTime::currentDateTime();
    for (QDateEdit* date : {dtpCBDate, dtpCSDate, dtpUSDate})
        date->setDate(now.date());
    for (QTimeEdit* time : {dtpCBTime, dtpCSTime, dtpUSTime})
        time->setTime(now.time());
}

void TfrmSegDel::FormActivate()
{
    edtTag->setFocus();
}

void TfrmSegDel::FormClose(ui::CloseAction& action)
{
    // Stopped first, so that a pending close cannot set a modal result on a dialog that is already
    // closed.
    m_pause->stop();
    FileList.clear();
    TDatabaseDialog::FormClose(action);
}

// --- controls ---------------------------------------------------------------------------------------------------

void TfrmSegDel::radClick()
{
    const bool storage = radStorage->isChecked();
    edtTag->setEnabled(!storage);
    grpStorage->setEnabled(storage);
    chkClick(nullptr);
}

// Clearing the losing box emits toggled, so this method runs again, nested, with one of the two
// boxes ticked, and then the outer call finishes. Ticking Volume while VSET is on clears VSET,
// disables both its combos and enables the volume field.
void TfrmSegDel::chkClick(const QCheckBox* ticked)
{
    // VSET and Volume exclude each other: the one just ticked wins, VSET when neither was just ticked.
    if (chkVSET->isChecked() && chkVolume->isChecked())
        (ticked == chkVSET ? chkVolume : chkVSET)->setChecked(false);
    cbxVSET->setEnabled(chkVSET->isChecked());
    cbxFSET->setEnabled(chkVSET->isChecked());
    edtVolume->setEnabled(chkVolume->isChecked());
    for (const auto& [check, date, time] :
         {std::tuple{chkCrBefore, dtpCBDate, dtpCBTime}, std::tuple{chkCrSince, dtpCSDate, dtpCSTime},
          std::tuple{chkUnused, dtpUSDate, dtpUSTime}}) {
        date->setEnabled(check->isChecked());
        time->setEnabled(check->isChecked());
    }
}

// Asks for the FSETs of the chosen VSET; readFSETs() fills the combo when the answer comes.
void TfrmSegDel::cbxVSETChange()
{
    if (cbxVSET->currentIndex() < 0)
        return;
    // Emptied before the request, so that an FSET of the previous VSET cannot be combined with the
    // new one while the answer is awaited or if it fails.
    cbxFSET->clear();
    const std::optional<std::string> line = sync::fsetNamesCommand(str(cbxVSET->currentText()));
    if (!line)
        return;
    // Pieces are gathered in this buffer, so leftovers of an earlier reply would be parsed as part
    // of the new one.
    ReplyBuffer.clear();
    command(kFSETs, *line);
}

// --- the run ----------------------------------------------------------------------------------------------------

bool TfrmSegDel::query(uint8_t kind, const std::string& sql)
{
    ReplyType = MT_QDREQUEST;
    ui::Screen::instance().setCursor(ui::Cursor::HourGlass);
    return sendQuery(kind, sql);
}

bool TfrmSegDel::command(uint8_t kind, const std::string& line)
{
    ReplyType = MT_COMMAND;
    ui::Screen::instance().setCursor(ui::Cursor::HourGlass);
    return sendRequest(kind, line);
}

// Builds the SHOW FILE line from the controls, for example: SHOW FILE * /BRIEF /XML /GROUP=*
// /VOLUME="ABC" /ORDER=ANY. A result of std::nullopt means that refuse() has already told the
// user, so callers add no message of their own.
std::optional<std::string> TfrmSegDel::storageLine()
{
    std::string line = "SHOW FILE * /BRIEF /XML";
    // Appends one qualifier if its value passes the check; on false the caller must give up the
    // whole line.
    auto add = [this, &line](const char* qualifier, const char* field, const std::string& value, storage::ValueUse use,
                             storage::KeyFilter filter) {
        if (const auto refusal = storage::checkValue(field, value, use, filter)) {
            refuse(*refusal);
            return false;
        }
        // The check sees the bare value; the quotes are added afterwards.
        line += qualifier + (use == storage::ValueUse::Quoted ? "\"" + value + "\"" : value);
        return true;
    };
    if (!add(" /GROUP=", "Group", str(cbxGroup->currentText()), storage::ValueUse::Bare, storage::KeyFilter::None))
        return std::nullopt;
    if (chkVSET->isChecked() && cbxVSET->isEnabled() && cbxVSET->currentIndex() >= 0) {
        if (!add(" /VSET=", "VSET", str(cbxVSET->currentText()), storage::ValueUse::Bare, storage::KeyFilter::None))
            return std::nullopt;
        // Handled inside the VSET branch, so an FSET goes out only together with its VSET. No
        // choice and the blank entry added by readFSETs() both give an empty text and no
        // qualifier.
        const std::string fset = str(cbxFSET->currentText());
        if (!fset.empty() && !add(" /FSET=", "FSET", fset, storage::ValueUse::Bare, storage::KeyFilter::None))
            return std::nullopt;
    }
    if (chkVolume->isChecked() &&
        !add(" /VOLUME=", "Volume", str(edtVolume->text()), storage::ValueUse::Quoted, storage::KeyFilter::VolumeIds))
        return std::nullopt;
    // The dates are independent of each other: with Created since and Created before both ticked,
    // the two qualifiers together bound a period.
    for (const DateCriterion& each : {DateCriterion{chkCrBefore, dtpCBDate, dtpCBTime, " /BEFORE="},
                                      DateCriterion{chkCrSince, dtpCSDate, dtpCSTime, " /SINCE="},
                                      DateCriterion{chkUnused, dtpUSDate, dtpUSTime, " /UNUSED="}}) {
        if (!each.check->isChecked())
            continue;
        if (const std::optional<DateTime> when = storage::pickedStart(*each.date, *each.time))
            line += each.qualifier + storage::startValue(*when);
    }
    line += " /ORDER=ANY";
    // Measured last because the length depends on which criteria were added.
    const storage::LineOrRefusal checked = storage::lengthChecked(line);
    if (const auto* refusal = std::get_if<storage::Refusal>(&checked)) {
        refuse(*refusal);
        return std::nullopt;
    }
    return line;
}

// Starts a run in a fixed order: check the input, ask, empty the work list, send the first query.
// Nothing is cleared before the user agrees, so a refusal or a "no" leaves the browser's list as
// it was.
void TfrmSegDel::btnStartClick()
{
    // Prepared with the same steps as in readTableId(), so an unchanged field is tested here in
    // the form in which it is searched for later.
    const std::string tag = database::fieldValue(trimmed(str(edtTag->text())));
    if (radTag->isChecked() && tag.empty()) {
        GenFuncs::ShowErrorBox("You must provide a segment tag or load ID.");
        return;
    }
    if (radStorage->isChecked() && chkVolume->isChecked() && edtVolume->text().isEmpty()) {
        refuse(edtVolume, "Please specify a volume ID or clear the Volume check box.");
        return;
    }
    // The storage line is checked before the question, so that a refused value asks nothing.
    if (radStorage->isChecked() && !storageLine())
        return;
    // The dialog may be destroyed while the question is open, so self is tested before any member
    // is touched.
    const QPointer<TfrmSegDel> self(this);
    const bool go = GenFuncs::ConfirmBox("Ready to automatically delete all segments that meet the specified "
                                         "criteria, without further review by you. Continue?",
                                         ui::ModalResult::Cancel);
    if (!self || !go)
        return;
    // Keeps a second run from mixing its replies with this one; stopped() enables the button
    // again.
    btnStart->setEnabled(false);
    pnlStatus->setText(QStringLiteral(" Preparing list of segments..."));
    if (TfrmBase* list = browser()) {
        list->lvWork->Hint = QStringLiteral("Begin");
        list->lvWork->clear();
        // Old columns go first, or a repeated run would add File and Group again. addWorkRow()
        // relies on this order: file as caption, group as first subitem.
        list->lvWork->clearColumns();
        list->lvWork->addColumn(QStringLiteral("File"), 100);
        list->lvWork->addColumn(QStringLiteral("Group"), 50);
    }
    // From here on the work list holds rows of this run, which Cancel has to clear. Without a
    // start, Cancel leaves the list alone.
    m_started = true;
    FileList.clear();
    query(kTableId, "SELECT ID FROM SYSADM.SYSTABLES WHERE TBL = " + database::literal(TableName) +
                        " AND OWNER = " + database::literal(TableOwner) + " AND TBLTYPE = 'T'");
}

void TfrmSegDel::btnCancelClick()
{
    // Cancel still works during the pause after a completed run: stopping the timer keeps its Ok
    // from replacing the Cancel set below.
    m_pause->stop();
    // Whatever this run found so far is not to be deleted.
    if (m_started)
        if (TfrmBase* list = browser())
            list->lvWork->clear();
    setModalResult(ui::ModalResult::Cancel);
}

// Ends a run that cannot go on and makes the dialog ready for another Start. Rows already added
// stay in the work list until the next Start or Cancel clears it.
void TfrmSegDel::stopped(const char* status)
{
    pnlStatus->setText(QString::fromLatin1(status));
    pbStatus->hide();
    ui::Screen::instance().setCursor(ui::Cursor::Default);
    btnStart->setEnabled(true);
}

// Does nothing once the browser is gone, as the list belongs to it.
void TfrmSegDel::addWorkRow(const std::string& file, const std::string& group, bool table)
{
    TfrmBase* list = browser();
    if (!list)
        return;
    ui::TListItem* row = list->lvWork->add(qs(file));
    row->setImageIndex(table ? s_tableImage : s_indexImage);
    row->addSubItem(qs(group));
}

// Leaves the closing text on screen for the given time before the timer ends the dialog. Start
// stays disabled meanwhile, so no new run can begin.
void TfrmSegDel::closeAfter(int milliseconds)
{
    pbStatus->setValue(pbStatus->maximum());
    pbStatus->hide();
    pnlStatus->setText(QString::fromLatin1(kClosing));
    ui::Screen::instance().setCursor(ui::Cursor::Default);
    m_pause->start(milliseconds);
}

// Hands a message to the reader of its request kind. A reader is called once for each piece of an
// answer, so it must cope with being called several times for one request; unknown kinds are
// ignored.
void TfrmSegDel::Reply(uint8_t kind, std::span<const uint8_t> message)
{
    switch (kind) {
    case kTableId:
        readTableId(message);
        return;
    case kSegmentId:
        readSegmentId(message);
        return;
    case kSegmentFiles:
        readSegmentFiles(message);
        return;
    case kStorageFiles:
        readStorageFiles(message);
        return;
    case kTableSegments:
        readCatalogueFiles(message, true);
        return;
    case kIndexSegments:
        readCatalogueFiles(message, false);
        return;
    case kFSETs:
        readFSETs(message);
        return;
    default:
        return;
    }
}

// Chooses the route once the table's ID is known.
void TfrmSegDel::readTableId(std::span<const uint8_t> message)
{
    const database::SQLPiece piece = readPiece(message);
    if (piece.outcome != database::SQLPiece::Outcome::Rows) {
        stopped();
        return;
    }
    for (const database::Row& row : piece.rows)
        if (!row.empty())
            TableId = trimmed(row[0]); // the last one when there are several
    // TableId may still be replaced by a later piece: with 12 in the first and 15 in the second,
    // 15 counts.
    if (!piece.last)
        return;
    // The ID is put into the SQL text as a bare number, not as a quoted literal, so it has to pass
    // catalogueId() first.
    const std::optional<std::string> table = database::catalogueId(TableId);
    if (!table) {
        stopped();
        return;
    }
    if (radTag->isChecked()) {
        const std::string tag = database::fieldValue(trimmed(str(edtTag->text())));
        query(kSegmentId, "SELECT SEGID FROM SYSADM.SYSARKSEGMENTS WHERE SEGMENT_TAG = " + database::literal(tag) +
                              " AND TBLID = " + *table);
        return;
    }
    // Built again from the controls as they are now, since they may have changed after
    // btnStartClick() checked them.
    const std::optional<std::string> line = storageLine();
    if (!line) {
        stopped();
        return;
    }
    ReplyBuffer.clear();
    command(kStorageFiles, *line);
}

// Turns the tag into a segment ID; the query was limited to this table's ID, so the same tag on
// another table does not match.
void TfrmSegDel::readSegmentId(std::span<const uint8_t> message)
{
    const database::SQLPiece piece = readPiece(message);
    if (piece.outcome != database::SQLPiece::Outcome::Rows) {
        // The message box runs its own event loop, in which the dialog can be destroyed; stopped()
        // is called only if it still exists.
        const QPointer<TfrmSegDel> self(this);
        if (piece.outcome == database::SQLPiece::Outcome::NoRows)
            GenFuncs::ShowErrorBox(
                "There is no record of the specified segment tag  or load ID having been used with a load.");
        if (self)
            stopped();
        return;
    }
    for (const database::Row& row : piece.rows)
        if (!row.empty())
            SegmentId = trimmed(row[0]); // the last segment when the tag matches several
    if (!piece.last)
        return;
    if (const std::optional<std::string> segment = database::catalogueId(SegmentId))
        query(kSegmentFiles, "SELECT FILENAME, OBJECT_TYPE, GROUPID FROM SYSADM.SYSARKFILES WHERE SEGID=" + *segment);
    else
        stopped();
}

// Last step of the tag route. Rows are added as each piece arrives; closing waits for the last
// one.
void TfrmSegDel::readSegmentFiles(std::span<const uint8_t> message)
{
    const database::SQLPiece piece = readPiece(message);
    if (piece.outcome != database::SQLPiece::Outcome::Rows) {
        const QPointer<TfrmSegDel> self(this);
        if (piece.outcome == database::SQLPiece::Outcome::NoRows)
            GenFuncs::ShowErrorBox("No segments have been loaded using the specified tag or load ID.");
        if (self)
            stopped();
        return;
    }
    // The query returns file, object type, group, so group is column 2 and type column 1: F1, T,
    // G1 becomes file F1 in group G1 with the table image. Shorter rows are skipped.
    for (const database::Row& row : piece.rows)
        if (row.size() >= 3)
            addWorkRow(trimmed(row[0]), trimmed(row[2]), trimmed(row[1]) == "T");
    if (piece.last)
        closeAfter(TagPauseMs);
}

void TfrmSegDel::readStorageFiles(std::span<const uint8_t> message)
{
    // Byte 1 of the message is its place in the sequence; the size is tested first because a
    // shorter message has no such byte.
    const bool firstPiece = message.size() > 1 && (message[1] == SEQ_ONLY || message[1] == SEQ_FIRST);
    if (firstPiece) {
        const std::string text = replyText(message);
        if (text.find("XTNOFIND") != std::string::npos || text.find("XTBADFN") != std::string::npos) {
            // The request is closed before the box opens, so it does not stay pending while the
            // user reads.
            requestEnded();
            const QPointer<TfrmSegDel> self(this);
            GenFuncs::ShowErrorBox("No segments were found for this table using the specified storage criteria.");
            if (self)
                stopped();
            return;
        }
    }
    // collect() may show its text in a box, so the dialog is tested again before the result is
    // used.
    const QPointer<TfrmSegDel> self(this);
    const Pieces pieces = collect(message, "There is too much data to be processed correctly.");
    if (!self)
        return;
    switch (pieces) {
    case Pieces::Wait:
        return;
    case Pieces::NotFound: // seen above
    case Pieces::Advisory:
        requestEnded();
        stopped(" A Arkelon error occurred.");
        return;
    case Pieces::TooMuch:
        requestEnded();
        stopped(" String exception: Too much data.");
        return;
    case Pieces::Parse:
        break;
    }
    TXMLData xml(ReplyBuffer.text());
    ReplyBuffer.clear();
    requestEnded();
    if (!xml.Valid()) {
        GenFuncs::ShowErrorBox(xml.ErrorText() + " (X230)");
        if (self)
            stopped();
        return;
    }
    // Names are stored without quotes and outer blanks because readCatalogueFiles() looks them up
    // by the trimmed catalogue name; any difference would drop the file from the result.
    if (xml.OpenList("FILEINFO") > 0 && xml.AtElement()) {
        do {
            FileList.insert(trimmed(withoutQuotes(xml.GetText("FILE"))));
        } while (xml.Next());
    }
    pnlStatus->setText(QStringLiteral(" Selecting table segments..."));
    // At least 1, because a QProgressBar with the range 0 to 0 shows an endless busy indicator
    // instead of a value.
    pbStatus->setRange(0, std::max(1, int(FileList.size())));
    pbStatus->setValue(0);
    pbStatus->show();
    // This query finds the table's own files; those of its indexes follow in a second one, sent by
    // readCatalogueFiles().
    query(kTableSegments, "SELECT DISTINCT FILENAME, GROUPID FROM SYSADM.SYSARKFILES WHERE ID = " + TableId +
                              " AND OBJECT_TYPE IN ('T', 'L')");
}

// Serves both catalogue queries of the storage route; the flag tells which one is answering. A
// query without rows is no failure here: a table with no matching files still goes on to its
// indexes.
void TfrmSegDel::readCatalogueFiles(std::span<const uint8_t> message, bool table)
{
    const database::SQLPiece piece = readPiece(message);
    if (piece.outcome == database::SQLPiece::Outcome::Error)
        return; // shown; the search stops, Cancel remains
    // Erasing a name as it is matched does the filtering. With F1 and F2 in FileList and rows F1,
    // F3, F1, the first F1 is added, F3 is not in the set and the second F1 no longer is. A file
    // found for the table is therefore not added again for an index.
    for (const database::Row& row : piece.rows) {
        if (row.size() < 2)
            continue;
        // Only the files that met the storage criteria; each once.
        if (FileList.erase(trimmed(row[0])) > 0)
            addWorkRow(trimmed(row[0]), trimmed(row[1]), table);
        // Counts catalogue rows, matched or not, so there can be more than the maximum, which is
        // the number of files. QProgressBar ignores values outside its range, hence the limit:
        // with 2 files and 5 rows it stays at 2.
        pbStatus->setValue(std::min(pbStatus->maximum(), pbStatus->value() + 1));
    }
    if (!piece.last)
        return;
    // The index query is the last of the chain, so its final piece completes the run.
    if (!table) {
        closeAfter(StoragePauseMs);
        return;
    }
    pbStatus->setValue(pbStatus->maximum());
    pnlStatus->setText(QStringLiteral(" Selecting index segments..."));
    // Index files are recorded under the ID of their index, not of the table, so TableId would not
    // find them; the join goes from table name and owner to the index IDs.
    query(kIndexSegments, "SELECT DISTINCT FILENAME, GROUPID FROM SYSADM.SYSINDEXES, SYSADM.SYSARKFILES WHERE "
                          "SYSADM.SYSINDEXES.TBL = " +
                              database::literal(TableName) +
                              " AND SYSADM.SYSINDEXES.TBLOWNER = " + database::literal(TableOwner) +
                              " AND SYSADM.SYSARKFILES.ID = SYSADM.SYSINDEXES.ID AND OBJECT_TYPE IN ('H', 'V')");
}

void TfrmSegDel::readFSETs(std::span<const uint8_t> message)
{
    const QPointer<TfrmSegDel> self(this);
    const Pieces pieces = collect(message, s_fsetTooMuch, true);
    if (!self)
        return;
    if (pieces == Pieces::Wait)
        return;
    // Any outcome but Wait ends the request, including those that leave the combo empty.
    requestEnded();
    if (pieces != Pieces::Parse)
        return;
    const std::vector<std::string> names = collectedFSETNames();
    // Emptied again, so that the answers to two quick VSET choices do not pile up in one list.
    cbxFSET->clear();
    cbxFSET->addItem(QString()); // no FSET
    for (const std::string& name : names)
        cbxFSET->addItem(qs(name));
    // Adding items to an empty combo selects the first one; this undoes it, so that no FSET counts
    // as chosen until the user picks one.
    cbxFSET->setCurrentIndex(-1);
}

} // namespace arkadmin

/*
 * Runs the metadata backup dialog: it starts a backup at once or schedules, changes and removes
 * backup events. Opening it starts a chain of requests in which each reply handler sends the next:
 * journaling state (only with overrides), backup parameters, server time, event list. Reply()
 * picks the handler by request kind, and the handlers share ReplyBuffer, which is cleared between
 * requests. A completed schedule, removal or change re-enters the chain at the time request
 * through refresh(). The caption of btnEdit tells whether a change is in progress, and code that
 * waits or shows a box checks afterwards that the dialog still exists.
 */
#include "admin/storage/MDBackup.h"

#include "admin/browser/Base.h"
#include "admin/browser/SyncQueries.h"
#include "admin/frame/AdminPrefs.h"
#include "admin/frame/ConsoleRecords.h"
#include "admin/frame/GenFuncs.h"
#include "admin/frame/Main.h"
#include "admin/frame/MessageBoxes.h"
#include "admin/frame/ModalScope.h"
#include "admin/frame/Privileges.h"
#include "admin/frame/TextRoutines.h"
#include "admin/storage/BackupParameterCheck.h"
#include "admin/storage/PlainReplies.h"
#include "admin/storage/ScheduleControls.h"

#include "ui/Beep.h"
#include "ui/DialogService.h"
#include "ui/Handlers.h"
#include "ui/ListView.h"
#include "ui/Screen.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace arkadmin {

using storage::EventChange;
using storage::Frequency;
using storage::FrequencyList;

namespace {

QString qs(std::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

std::string str(const QString& text)
{
    return text.toStdString();
}

// Returns the widget under its own type, so that creating, naming and storing it fit in one
// expression.
template <typename Widget> Widget* named(Widget* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

QPushButton* button(const char* name, const char* caption)
{
    return named(new QPushButton(QString::fromLatin1(caption)), name);
}

// The default entry comes first, so a box always offers "no override" before names are added.
QComboBox* overrideBox(const char* name)
{
    auto* box = named(new QComboBox, name);
    box->addItem(qs(storage::kDefaultOverride));
    return box;
}

// Columns of the list (a row's sub-item is its column less one).
constexpr int s_idColumn = 1;
constexpr int s_freqColumn = 3;
constexpr int s_parametersColumn = 4;

// The QString form, for finding and comparing entries of the override boxes.
const QString s_default =
    QString::fromLatin1(storage::kDefaultOverride.data(), qsizetype(storage::kDefaultOverride.size()));

} // namespace

TfrmMDBackup::TfrmMDBackup(QWidget* owner) : TStorageDialog(owner)
{
    setObjectName(QStringLiteral("frmMDBackup"));
    setWindowTitle(QStringLiteral("Metadata Backup: "));
    grpOptions = named(new QGroupBox(QStringLiteral("Options")), "grpOptions");
    chkForce = named(new QCheckBox(QStringLiteral("Force backup even if loads are active")), "chkForce");
    chkJournal = named(new QCheckBox(QStringLiteral("Enable Journaling")), "chkJournal");
    // Journaling and the overrides start disabled; FormShow enables them only when the script in
    // use takes overrides.
    chkJournal->setEnabled(false);
    grpOverrides = named(new QGroupBox(QStringLiteral("QN Overrides")), "grpOverrides");
    grpOverrides->setEnabled(false);
    cbxVSET = overrideBox("cbxVSET");
    cbxFSET = overrideBox("cbxFSET");
    cbxVTF = overrideBox("cbxVTF");
    cbxVTF->addItems({QStringLiteral("DIRECT"), QStringLiteral("NEXT"), QStringLiteral("NOW")});
    grpSched = named(new QGroupBox(QStringLiteral("Scheduling Parameters")), "grpSched");
    dtpDate = named(new QDateEdit, "dtpDate");
    dtpDate->setCalendarPopup(true);
    dtpTime = named(new QTimeEdit, "dtpTime");
    dtpTime->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    cbxFreq = named(new QComboBox, "cbxFreq");
    for (Frequency frequency : storage::frequencyItems(FrequencyList::Backup))
        cbxFreq->addItem(qs(storage::frequencyItemText(frequency, FrequencyList::Backup)));
    // No frequency is preselected. chosenFrequency() then gives nothing, and scheduling is refused
    // until the user picks one.
    cbxFreq->setCurrentIndex(-1);
    edtMultiplier = named(new QLineEdit(QStringLiteral("1")), "edtMultiplier");
    edtMultiplier->setMaxLength(4);
    edtMultiplier->setMaximumWidth(60);
    edtMultiplier->setEnabled(false);
    filterKeys(edtMultiplier, storage::KeyFilter::Numbers);
    lvEvents = named(new ui::TListView, "lvEvents");
    for (const ui::TListColumn& column :
         {ui::TListColumn{"Start At", 140}, ui::TListColumn{"Event ID", 80}, ui::TListColumn{"Owner", 80},
          ui::TListColumn{"Freq", 80}, ui::TListColumn{"Parameters", 300}})
        lvEvents->addColumn(column.caption, column.width);
    pnlCount = named(new QLabel, "pnlCount");
    // The object name is btnSchedule although the member is btnAdd; a lookup by name needs the
    // former.
    btnAdd = button("btnSchedule", "Schedule");
    btnEdit = button("btnEdit", "Edit");
    btnRemove = button("btnRemove", "Remove");
    for (QPushButton* action : {btnAdd, btnEdit, btnRemove})
        action->setEnabled(false);
    btnRun = button("btnRun", "Run Backup Now");
    btnCancel = button("btnCancel", "Done");
    setCancelButton(btnCancel);
    setButtonModalResult(btnCancel, ui::ModalResult::Cancel);
    addField("Multiplier", edtMultiplier);
    setActionButtons({btnAdd, btnEdit, btnRemove, btnRun});

    ui::connect(btnRun, &QPushButton::clicked, this, [this] { btnRunClick(); });
    ui::connect(btnAdd, &QPushButton::clicked, this, [this] { btnScheduleClick(); });
    ui::connect(btnEdit, &QPushButton::clicked, this, [this] { btnEditClick(); });
    ui::connect(btnRemove, &QPushButton::clicked, this, [this] { btnRemoveClick(); });
    // activated fires for the user's choice only, so the setCurrentIndex calls elsewhere in this
    // class run neither of these two handlers.
    ui::connect(cbxFreq, &QComboBox::activated, this, [this] { cbxFreqChange(); });
    ui::connect(cbxVSET, &QComboBox::activated, this, [this] { cbxVSETChange(); });
    lvEvents->OnSelectItem = [this] { lvEventsClick(); };

    auto* options = new QVBoxLayout(grpOptions);
    options->addWidget(chkForce);
    options->addWidget(chkJournal);
    auto* overrides = new QGridLayout(grpOverrides);
    overrides->addWidget(new QLabel(QStringLiteral("VSET:")), 0, 0);
    overrides->addWidget(cbxVSET, 0, 1);
    overrides->addWidget(new QLabel(QStringLiteral("FSET:")), 1, 0);
    overrides->addWidget(cbxFSET, 1, 1);
    overrides->addWidget(new QLabel(QStringLiteral("VTF:")), 2, 0);
    overrides->addWidget(cbxVTF, 2, 1);
    auto* schedule = new QGridLayout(grpSched);
    schedule->addWidget(new QLabel(QStringLiteral("Start:")), 0, 0);
    schedule->addWidget(dtpDate, 0, 1);
    schedule->addWidget(dtpTime, 0, 2);
    schedule->addWidget(new QLabel(QStringLiteral("Frequency:")), 0, 3);
    schedule->addWidget(cbxFreq, 0, 4);
    schedule->addWidget(edtMultiplier, 0, 5);
    schedule->addWidget(lvEvents, 1, 0, 1, 6);
    schedule->addWidget(pnlCount, 2, 0, 1, 6);
    auto* scheduleButtons = new QHBoxLayout;
    for (QPushButton* each : {btnAdd, btnEdit, btnRemove})
        scheduleButtons->addWidget(each);
    scheduleButtons->addStretch(1);
    schedule->addLayout(scheduleButtons, 3, 0, 1, 6);
    auto* top = new QHBoxLayout;
    top->addWidget(grpOptions, 1);
    top->addWidget(grpOverrides, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnRun);
    buttons->addStretch(1);
    buttons->addWidget(btnCancel);
    // The widgets were created without a parent; installing the layouts on the dialog and its
    // group boxes gives them one, and with it an owner.
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(grpSched, 1);
    layout->addLayout(buttons);
    resize(720, 480);
}

TfrmMDBackup::~TfrmMDBackup() = default;

// The opener's browser comes first. Otherwise the main window's is used, which may be null or of
// another type, so callers have to test the result.
TfrmBase* TfrmMDBackup::browser() const
{
    if (Browser)
        return Browser.data();
    return frmMain ? dynamic_cast<TfrmBase*>(frmMain->frmBase.data()) : nullptr;
}

// The caption is the only record of the mode. Setting it to "Edit" ends a change and setting it to
// "Change" begins one, so a new wording has to be made in each of these places.
bool TfrmMDBackup::changing() const
{
    return btnEdit->text() == QLatin1String("Change");
}

void TfrmMDBackup::closeDialog()
{
    requestEnded();
    setModalResult(ui::ModalResult::Cancel);
}

void TfrmMDBackup::FormShow()
{
    TStorageDialog::FormShow();
    setWindowTitle(QStringLiteral("Metadata Backup: ") + qs(Database));
    dtpDate->setDisplayFormat(qs(storage::fourDigitYear(str(QLocale().dateFormat(QLocale::ShortFormat)))));
    grpSched->setEnabled(canSchedule());
    // Without a main window the release is empty, which is also what the older build passes for
    // its script.
    const std::string qdRelease = frmMain ? frmMain->QDVer.Release : std::string();
    // The older build runs the first script whatever the release: no overrides, no journaling.
    m_overrides = !olderBuild() && storage::backupHasOverrides(qdRelease);
    // The script goes into each backup command and also selects, in readList, which scheduled
    // events this dialog shows.
    m_script = std::string(olderBuild() ? storage::backupScript("") : storage::backupScript(qdRelease));
    // Without overrides the journaling query is skipped and the chain starts at the parameters.
    if (!m_overrides) {
        requestParameters();
        return;
    }
    if (TfrmBase* list = browser()) {
        // The dialog can be destroyed while the call below waits, so no member may be used before
        // this pointer is tested.
        const QPointer<TfrmMDBackup> self(this);
        std::vector<std::string> vsets;
        list->GetVSETList(vsets); // waits for the browser's reply
        if (!self)
            return;
        for (const std::string& vset : vsets)
            cbxVSET->addItem(qs(vset));
    }
    // The VSET names were appended after the default entry; looking it up by text does not depend
    // on its position.
    for (QComboBox* box : {cbxVSET, cbxFSET, cbxVTF})
        box->setCurrentIndex(box->findText(s_default));
    grpOverrides->setEnabled(true);
    chkJournal->setEnabled(true);
    // The result is either a command line or a refusal. After a refusal the chain still goes on
    // with the parameters, provided the dialog outlived the message.
    const storage::LineOrRefusal journaling = storage::journalingLine(Database);
    if (const auto* line = std::get_if<std::string>(&journaling)) {
        sendRequest(kJournaling, *line);
        return;
    }
    const QPointer<TfrmMDBackup> self(this);
    refuse(std::get<storage::Refusal>(journaling));
    if (self)
        requestParameters();
}

void TfrmMDBackup::requestParameters()
{
    // collect() gathers a reply that may come in several pieces, so leftovers of an earlier one
    // would be parsed along with it.
    ReplyBuffer.clear();
    ui::Screen::instance().setCursor(ui::Cursor::HourGlass);
    sendRequest(kParameters, olderBuild() ? "SHOW SYSTEM SQL_BKUP_*" : "SHOW SYSTEM SQL_BKUP_* /XML");
}

// Asks for the time alone; readTime requests the list once it has set the proposed start. Each
// refresh therefore also resets the date and time fields.
void TfrmMDBackup::refresh()
{
    ui::Screen::instance().setCursor(ui::Cursor::HourGlass);
    sendRequest(kTime, "SHOW TIME");
}

// --- replies ----------------------------------------------------------------------------------------------------

void TfrmMDBackup::Reply(uint8_t kind, std::span<const uint8_t> message)
{
    // These are the kinds handed to sendRequest and to the change steps; a new request needs its
    // own kind and a case here.
    switch (kind) {
    case kJournaling:
        readJournaling(message);
        return;
    case kParameters:
        readParameters(message);
        return;
    case kTime:
        readTime(message);
        return;
    case kList:
        readList(message);
        return;
    case kFSETs:
        readFSETs(message);
        return;
    case kScheduleOrRemove:
        readScheduleOrRemove(message);
        return;
    case kChangeStep:
        readChangeStep(message);
        return;
    default:
        return; // a kind this dialog does not expect
    }
}

void TfrmMDBackup::readJournaling(std::span<const uint8_t> message)
{
    requestEnded();
    // Hiding the box also keeps the journal option out of the command, since backupLine counts it
    // only while visible.
    if (GenFuncs::trimBlanks(replyText(message)) == "YES")
        chkJournal->hide();
    requestParameters();
}

void TfrmMDBackup::readParameters(std::span<const uint8_t> message)
{
    // Stays at its defaults when the server finds no parameters, and is then checked like a parsed
    // reply.
    storage::BackupParameters values;
    // The first three results leave the handler with the chain halted; after Wait, a later piece
    // calls it again and continues with the same buffer.
    switch (collect(message, kTooMuch)) {
    case Pieces::Wait:
    case Pieces::Advisory:
    case Pieces::TooMuch:
        return;
    case Pieces::NotFound:
        break; // no parameter at all: each check fails
    case Pieces::Parse:
        values = olderBuild() ? storage::readPlainBackupParameters(ReplyBuffer.text())
                              : storage::readBackupParameters(ReplyBuffer.text());
        break;
    }
    // The buffer and the request are finished before the check.
    ReplyBuffer.clear();
    requestEnded();
    // Only Valid goes on to the event list. Invalid closes the dialog, Unreadable leaves it open
    // without a list, and after Gone no member may be touched.
    switch (checkBackupParameters(*this, browser(), values)) {
    case ParameterCheck::Valid:
        refresh();
        return;
    case ParameterCheck::Invalid:
        closeDialog();
        return;
    case ParameterCheck::Unreadable:
    case ParameterCheck::Gone:
        return;
    }
}

void TfrmMDBackup::readTime(std::span<const uint8_t> message)
{
    // The proposal is made from the server's answer together with the local clock.
    storage::setStart(*dtpDate, *dtpTime, storage::proposedStart(replyText(message), Clock()));
    // The list reply is collected in the same buffer, so it has to be empty before that request
    // goes out.
    ReplyBuffer.clear();
    sendRequest(kList, olderBuild() ? "SHOW SCHEDULE" : "SHOW SCHEDULE /XML");
}

void TfrmMDBackup::readList(std::span<const uint8_t> message)
{
    switch (collect(message, kTooMuch)) {
    case Pieces::Wait:
    case Pieces::Advisory:
    case Pieces::TooMuch:
        return;
    case Pieces::NotFound:
        showEvents({});
        return;
    case Pieces::Parse:
        break;
    }
    const storage::EventList list =
        olderBuild() ? storage::readPlainEvents(ReplyBuffer.text()) : storage::readEvents(ReplyBuffer.text());
    ReplyBuffer.clear();
    requestEnded();
    // The former rows and m_events stay as they were, since showEvents is not reached.
    if (list.error) {
        GenFuncs::ShowErrorBox(*list.error + " (X237)");
        return;
    }
    // The schedule can hold other events too; only those whose command runs this dialog's script
    // are kept.
    std::vector<storage::ScheduledEvent> backups;
    std::copy_if(
        list.events.begin(), list.events.end(), std::back_inserter(backups),
        [this](const storage::ScheduledEvent& event) { return storage::isBackupEvent(event.command, m_script); });
    showEvents(backups);
}

void TfrmMDBackup::showEvents(const std::vector<storage::ScheduledEvent>& events)
{
    // Rows and m_events have to change together, because selectedEvent() finds a row's event here
    // by its ID. Pointers it returned earlier are invalid from now on.
    m_events = events;
    lvEvents->beginUpdate();
    lvEvents->clear();
    const QFontMetrics metrics(lvEvents->font());
    for (const storage::ScheduledEvent& event : events) {
        ui::TListItem* row = lvEvents->add(qs(event.start));
        row->addSubItem(qs(event.id));
        row->addSubItem(qs(event.owner));
        row->addSubItem(qs(storage::frequencyText(event.code, FrequencyList::Backup)));
        const QString parameters = qs(storage::backupParameters(event.command));
        row->addSubItem(parameters);
        // The column only grows: a text 350 wide sets 370, while one of 200 leaves the initial
        // 300.
        lvEvents->setColumnWidth(s_parametersColumn, std::max(lvEvents->column(s_parametersColumn).width,
                                                              metrics.horizontalAdvance(parameters) + 20));
    }
    lvEvents->endUpdate();
    pnlCount->setText(qs(storage::eventCountText(events.size(), true)));
    // The new list has no selection, so the controls go back to their starting state: Schedule
    // waits for a frequency, Edit and Remove for a row.
    cbxFreq->setCurrentIndex(-1);
    edtMultiplier->setText(QStringLiteral("1"));
    edtMultiplier->setEnabled(false);
    for (QPushButton* action : {btnAdd, btnEdit, btnRemove})
        action->setEnabled(false);
}

void TfrmMDBackup::readFSETs(std::span<const uint8_t> message)
{
    switch (collect(message, kTooMuch)) {
    case Pieces::Wait:
    case Pieces::Advisory:
    case Pieces::TooMuch:
    case Pieces::NotFound:
        return;
    case Pieces::Parse:
        break;
    }
    std::vector<std::string> names;
    GenFuncs::ParseFSETList(ReplyBuffer.text(), names);
    ReplyBuffer.clear();
    requestEnded();
    // The names of the chosen VSET replace the entries; the first is selected, or none when the
    // list is empty.
    cbxFSET->clear();
    for (const std::string& name : names)
        cbxFSET->addItem(qs(name));
    cbxFSET->setCurrentIndex(names.empty() ? -1 : 0);
}

void TfrmMDBackup::readScheduleOrRemove(std::span<const uint8_t> message)
{
    // The refusal box can outlast the dialog. The answer and the result are locals, so they stay
    // valid until the pointer is tested.
    const QPointer<TfrmMDBackup> self(this);
    const std::string answer = replyText(message);
    const bool refused = storage::showScheduleRefusal(answer);
    if (!self)
        return; // the box outlived the dialog
    requestEnded();
    btnEdit->setText(QStringLiteral("Edit"));
    // A refusal keeps the list as it is, unless the event no longer exists: then the row is stale
    // and the list is fetched again.
    if (!refused || storage::eventVanished(answer))
        refresh();
}

void TfrmMDBackup::readChangeStep(std::span<const uint8_t> message)
{
    // A change takes several requests, with m_change carrying its state from one reply to the
    // next.
    switch (storage::continueChange(*this, m_change, kChangeStep, message)) {
    case storage::ChangeNext::Waiting:
    case storage::ChangeNext::Gone:
        return;
    case storage::ChangeNext::Kept:
        // The caption still reads "Change", so the user can correct the fields and press the
        // button again.
        btnEdit->setEnabled(true);
        return;
    case storage::ChangeNext::Refresh:
        // Leaving change mode has to come with the refresh, or the next click on the button would
        // send a change instead of starting an edit.
        btnEdit->setText(QStringLiteral("Edit"));
        refresh();
        return;
    }
}

// --- actions ----------------------------------------------------------------------------------------------------

std::optional<std::string> TfrmMDBackup::lineOrRefuse(const storage::LineOrRefusal& line)
{
    if (const auto* refusal = std::get_if<storage::Refusal>(&line)) {
        refuse(*refusal);
        return std::nullopt;
    }
    return std::get<std::string>(line);
}

std::optional<std::string> TfrmMDBackup::backupLine()
{
    storage::BackupOptions options;
    options.script = m_script;
    options.database = Database;
    options.force = chkForce->isChecked();
    // All three conditions are needed: the box is disabled for scripts without overrides and
    // hidden when readJournaling got "YES", and it could still be checked in either state.
    options.journal = chkJournal->isEnabled() && chkJournal->isVisibleTo(this) && chkJournal->isChecked();
    // The three override texts are passed in any case; this flag tells backupCommand whether the
    // script takes them.
    options.overrides = m_overrides;
    options.vset = str(cbxVSET->currentText());
    options.fset = str(cbxFSET->currentText());
    options.vtf = str(cbxVTF->currentText());
    return lineOrRefuse(storage::backupCommand(options));
}

void TfrmMDBackup::btnRunClick()
{
    // An empty line has already been explained to the user by backupLine, so this returns
    // silently.
    const std::optional<std::string> line = backupLine();
    if (!line || !frmMain)
        return;
    frmMain->OpenQNTask(*line);
    btnCancel->setText(QStringLiteral("Done"));
}

std::optional<Frequency> TfrmMDBackup::chosenFrequency() const
{
    // With no selection the current text is empty and names no frequency.
    if (cbxFreq->currentIndex() < 0)
        return std::nullopt;
    return storage::frequencyFromItemText(str(cbxFreq->currentText()), FrequencyList::Backup);
}

void TfrmMDBackup::btnScheduleClick()
{
    // Each check shows its own message and stops before anything is sent: first the frequency,
    // then the start, the backup command and last the schedule line that wraps it. btnEditClick
    // uses the same path to carry out a change.
    const std::optional<Frequency> frequency = chosenFrequency();
    if (!frequency) {
        refuse(cbxFreq, "Please select a frequency");
        return;
    }
    const std::optional<DateTime> start = storage::pickedStart(*dtpDate, *dtpTime);
    // A start that cannot be read from the two fields gets the same message as one in the past.
    if (!start || storage::startInPast(*start, Clock())) {
        refuse(dtpDate, "You cannot schedule an event in the past");
        return;
    }
    const std::optional<std::string> command = backupLine();
    if (!command)
        return;
    const std::optional<std::string> line = lineOrRefuse(
        storage::scheduleLine(storage::EventRequest{*start, *frequency, str(edtMultiplier->text()), *command}));
    if (!line)
        return;
    btnCancel->setText(QStringLiteral("Done"));
    if (!changing()) {
        // Prevents a second click from scheduling the event twice. The button comes back when the
        // user next picks a frequency.
        btnAdd->setEnabled(false);
        sendRequest(kScheduleOrRemove, *line);
        return;
    }
    // Edit stays disabled while the change runs; the question may outlive the dialog.
    const QPointer<TfrmMDBackup> self(this);
    btnEdit->setEnabled(false);
    // When the change did not start, Edit is released again, but not if a request is still
    // running. self is tested before requestOutstanding(), which would otherwise be called on a
    // destroyed dialog.
    if (!storage::startChange(*this, m_change, kChangeStep, m_events, m_changedId, *line) && self &&
        !requestOutstanding())
        btnEdit->setEnabled(true);
}

// Gives null without a selection or when the ID is unknown. The pointer leads into m_events and
// holds only until the next showEvents, so what has to last is copied.
const storage::ScheduledEvent* TfrmMDBackup::selectedEvent() const
{
    const ui::TListItem* row = lvEvents->selected();
    if (!row)
        return nullptr;
    // The event ID is column 1 and therefore sub-item 0.
    const std::string id = str(row->SubItem(s_idColumn - 1));
    const auto found = std::find_if(m_events.begin(), m_events.end(),
                                    [&id](const storage::ScheduledEvent& event) { return event.id == id; });
    return found == m_events.end() ? nullptr : &*found;
}

void TfrmMDBackup::btnEditClick()
{
    // The button has two roles: the first click loads the event into the fields, the second, as
    // "Change", submits them.
    if (changing()) {
        btnScheduleClick();
        return;
    }
    if (lvEvents->selCount() != 1)
        return;
    const storage::ScheduledEvent* event = selectedEvent();
    if (!event)
        return;
    // A change rebuilds the command from this dialog's database.
    const std::string database = storage::backedUpDatabase(event->command);
    // Both names go through backedUpDatabase so that they are compared in the same form. An empty
    // Database would leave nothing to rebuild the command from.
    if (Database.empty() || database != storage::backedUpDatabase(Database)) {
        GenFuncs::ShowErrorBox("This event backs up database " + database +
                               ". Open the backup dialog on that database to change it.");
        return;
    }
    // If the reported start cannot be read, the fields keep the date and time they had.
    if (const auto start = GenFuncs::readQNDate(GenFuncs::trimBlanks(event->reportedStart)))
        storage::setStart(*dtpDate, *dtpTime, *start);
    const storage::FrequencyChoice choice =
        storage::readFrequencyText(str(lvEvents->selected()->SubItem(s_freqColumn - 1)), FrequencyList::Backup);
    // An unrecognized frequency leaves the box unselected, and btnScheduleClick then refuses the
    // change until the user picks one.
    cbxFreq->setCurrentIndex(
        choice.frequency ? cbxFreq->findText(qs(storage::frequencyItemText(*choice.frequency, FrequencyList::Backup)))
                         : -1);
    edtMultiplier->setText(qs(choice.multiplier));
    edtMultiplier->setEnabled(choice.frequency && storage::usesMultiplier(*choice.frequency));
    // The ID is copied because the change outlasts this pointer and the user may select another
    // row meanwhile.
    m_changedId = event->id;
    // Remove stays off during a change; lvEventsClick returns early in that mode and so does not
    // enable it again.
    btnRemove->setEnabled(false);
    btnEdit->setText(QStringLiteral("Change"));
}

void TfrmMDBackup::btnRemoveClick()
{
    btnCancel->setText(QStringLiteral("Done"));
    const ui::TListItem* row = lvEvents->selected();
    if (!row)
        return;
    const std::string id = str(row->SubItem(s_idColumn - 1));
    // Built before the question, so an ID that is refused never gets as far as a confirmation.
    const std::optional<std::string> line = lineOrRefuse(storage::removeLine(id));
    if (!line)
        return;
    // The dialog may be gone when the box returns. The line is a local, and only the send needs
    // the dialog.
    const QPointer<TfrmMDBackup> self(this);
    ui::beep();
    ui::ModalResult answer = ui::ModalResult::No;
    {
        // Limited to this block, so the modal scope ends before the removal is sent.
        const ModalScope modal;
        answer = ui::messageBox(ui::MessageKind::Confirmation, qs("Remove Event ID #" + id + "?"),
                                {ui::ModalResult::Yes, ui::ModalResult::No});
    }
    if (self && answer == ui::ModalResult::Yes)
        sendRequest(kScheduleOrRemove, *line);
}

void TfrmMDBackup::cbxFreqChange()
{
    // During a change Schedule stays disabled, because the "Change" button submits the fields.
    if (!changing())
        btnAdd->setEnabled(true);
    const std::optional<Frequency> frequency = chosenFrequency();
    const bool uses = frequency && storage::usesMultiplier(*frequency);
    edtMultiplier->setEnabled(uses);
    // btnScheduleClick passes the multiplier whatever the frequency, so a leftover "5" would
    // otherwise go along with one that takes none.
    if (!uses)
        edtMultiplier->setText(QStringLiteral("1"));
}

void TfrmMDBackup::cbxVSETChange()
{
    // FSET names belong to one VSET, so the old ones go before the new ones are known; until the
    // reply the box is empty.
    cbxFSET->clear();
    if (cbxVSET->currentText() == s_default) {
        // The default VSET allows only the default FSET and needs no query.
        cbxFSET->addItem(s_default);
        cbxFSET->setCurrentIndex(0);
        return;
    }
    const std::optional<std::string> line = sync::fsetNamesCommand(str(cbxVSET->currentText()));
    if (!line)
        return;
    ReplyBuffer.clear();
    sendRequest(kFSETs, *line);
}

void TfrmMDBackup::lvEventsClick()
{
    // A row picked during a change is ignored: m_changedId still names the event being edited.
    if (lvEvents->selCount() == 0 || changing())
        return;
    // Selecting a row turns from scheduling to editing; picking a frequency enables Schedule
    // again.
    btnAdd->setEnabled(false);
    btnEdit->setEnabled(true);
    btnRemove->setEnabled(true);
}

// --- opener -----------------------------------------------------------------------------------------------------

QString openMetadataBackup(TfrmBase& browser, const QString& database)
{
    TfrmMain* main = browser.frmMainRef();
    if (!main)
        return {};
    // The dialog gets a guarded pointer, which reads as null once the browser is destroyed.
    const QPointer<TfrmBase> alive(&browser);
    return openDialog<TfrmMDBackup>(*main, &browser,
                                    [&](TfrmMDBackup& dialog) {
                                        // FormShow needs both values: the database for the title
                                        // and the journaling query, the browser for the VSET
                                        // names.
                                        dialog.Database = database.toStdString();
                                        dialog.Browser = alive;
                                    })
        .hint;
}

} // namespace arkadmin

/*
 * Lists the scheduled events and lets the user add, change or remove them. Each refresh is a chain
 * of requests: the time comes first and sets the proposed start, then the list is fetched,
 * collected piece by piece and shown. Adding and removing share one reply kind, while a change
 * runs through several steps whose state is kept in m_change. The caption of btnEdit holds the
 * mode: "Change" means that an event is being edited. After a successful action the list is
 * fetched again rather than patched.
 */
#include "admin/storage/Schedule.h"

#include "admin/storage/PlainReplies.h"
#include "admin/storage/ScheduleControls.h"

#include "admin/frame/AdminPrefs.h"
#include "admin/frame/ClientPanel.h"
#include "admin/frame/ConsoleRecords.h"
#include "admin/frame/Conversions.h"
#include "admin/frame/Main.h"
#include "admin/frame/MessageBoxes.h"
#include "admin/frame/QNHelp.h"
#include "admin/frame/QRptLV.h"
#include "admin/frame/TextRoutines.h"

#include "ui/Handlers.h"
#include "ui/ListView.h"
#include "ui/Screen.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace arkadmin {

using storage::EventChange;
using storage::Frequency;
using storage::FrequencyList;
using storage::setStart;

namespace {

QString qs(std::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

std::string str(const QString& text)
{
    return text.toStdString();
}

QPushButton* button(const char* name, const char* caption)
{
    auto* result = new QPushButton(QString::fromLatin1(caption));
    result->setObjectName(QString::fromLatin1(name));
    return result;
}

// Columns of the list (a row's sub-item is its column less one).
constexpr int s_idColumn = 1;
// Column 3 is sub-item 2, because column 0 is the row's caption; hence the "- 1" wherever a row is
// read.
constexpr int s_freqColumn = 3;
constexpr int s_commandColumn = 4;

} // namespace

TfrmSchedule::TfrmSchedule(QWidget* owner) : TStorageDialog(owner)
{
    setObjectName(QStringLiteral("frmSchedule"));
    setWindowTitle(QStringLiteral("Schedule"));
    cbxCmd = new QComboBox;
    cbxCmd->setObjectName(QStringLiteral("cbxCmd"));
    for (std::string_view verb : kCommands)
        cbxCmd->addItem(qs(verb));
    // A combo box selects its first item as soon as one is added. Clearing that makes the user
    // choose a command, which validRequest() checks.
    cbxCmd->setCurrentIndex(-1);
    edtParams = new QLineEdit;
    edtParams->setObjectName(QStringLiteral("edtParams"));
    edtParams->setMinimumWidth(320);
    dtpDate = new QDateEdit;
    dtpDate->setObjectName(QStringLiteral("dtpDate"));
    dtpDate->setCalendarPopup(true);
    dtpTime = new QTimeEdit;
    dtpTime->setObjectName(QStringLiteral("dtpTime"));
    // Seconds can be entered only where the locale's long time format has them; the clock shown
    // runs to 24 hours in both cases.
    dtpTime->setDisplayFormat(QLocale().timeFormat(QLocale::LongFormat).contains('s') ? QStringLiteral("HH:mm:ss")
                                                                                      : QStringLiteral("HH:mm"));
    cbxFreq = new QComboBox;
    cbxFreq->setObjectName(QStringLiteral("cbxFreq"));
    for (Frequency frequency : storage::frequencyItems(FrequencyList::Schedule))
        cbxFreq->addItem(qs(storage::frequencyItemText(frequency, FrequencyList::Schedule)));
    cbxFreq->setCurrentIndex(-1);
    edtMultiplier = new QLineEdit(QStringLiteral("1"));
    edtMultiplier->setObjectName(QStringLiteral("edtMultiplier"));
    edtMultiplier->setMaxLength(4);
    // Stays off until a frequency that uses a multiplier is chosen; see setMultiplierFor().
    edtMultiplier->setEnabled(false);
    filterKeys(edtMultiplier, storage::KeyFilter::Numbers);
    lvEvents = new ui::TListView;
    lvEvents->setObjectName(QStringLiteral("lvEvents"));
    // The last column has no caption, and lvEventsColumnClick() uses that to leave it out of
    // sorting.
    for (const ui::TListColumn& column :
         {ui::TListColumn{"Start", 145}, ui::TListColumn{"Event ID", 70}, ui::TListColumn{"Owner", 65},
          ui::TListColumn{"Freq", 65}, ui::TListColumn{"Command", 200}, ui::TListColumn{"", 15}})
        lvEvents->addColumn(column.caption, column.width);
    pnlCount = new QLabel(QStringLiteral(" Wait... getting schedule info"));
    pnlCount->setObjectName(QStringLiteral("pnlCount"));
    btnAdd = button("btnSchedule", "Schedule");
    setDefaultButton(btnAdd);
    btnEdit = button("btnEdit", "Edit");
    btnRemove = button("btnRemove", "Remove");
    btnCancel = button("btnCancel", "Cancel");
    btnPrint = button("btnPrint", "Print list");
    btnCmdHelp = button("btnCmdHelp", "Command help");
    // Nothing can be submitted yet: choosing a frequency enables btnAdd, and selecting a row
    // enables the other two.
    for (QPushButton* action : {btnAdd, btnEdit, btnRemove})
        action->setEnabled(false);
    setCancelButton(btnCancel);
    addField("Multiplier", edtMultiplier);
    addField("Parameters", edtParams);
    setActionButtons({btnAdd, btnEdit, btnRemove});

    ui::connect(btnAdd, &QPushButton::clicked, this, [this] { btnScheduleClick(); });
    ui::connect(btnEdit, &QPushButton::clicked, this, [this] { btnEditClick(); });
    ui::connect(btnRemove, &QPushButton::clicked, this, [this] { btnRemoveClick(); });
    ui::connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });
    ui::connect(btnPrint, &QPushButton::clicked, this, [this] { btnPrintClick(); });
    ui::connect(btnCmdHelp, &QPushButton::clicked, this, [this] { btnCmdHelpClick(); });
    // activated fires only when the user picks an item. The setCurrentIndex() calls elsewhere
    // therefore do not enable btnAdd or reset the multiplier.
    ui::connect(cbxFreq, &QComboBox::activated, this, [this] { cbxFreqChange(); });
    ui::connect(cbxCmd, &QComboBox::activated, this, [this] { btnRemove->setEnabled(false); });
    lvEvents->OnSelectItem = [this] { lvEventsClick(); };
    lvEvents->OnColumnClick = [this](int column) { lvEventsColumnClick(column); };

    auto* fields = new QGridLayout;
    fields->addWidget(new QLabel(QStringLiteral("Command:")), 0, 0);
    fields->addWidget(cbxCmd, 0, 1);
    fields->addWidget(new QLabel(QStringLiteral("Parameters:")), 0, 2);
    fields->addWidget(edtParams, 0, 3, 1, 3);
    fields->addWidget(new QLabel(QStringLiteral("Start:")), 1, 0);
    fields->addWidget(dtpDate, 1, 1);
    fields->addWidget(dtpTime, 1, 2);
    fields->addWidget(new QLabel(QStringLiteral("Frequency:")), 1, 3);
    fields->addWidget(cbxFreq, 1, 4);
    fields->addWidget(edtMultiplier, 1, 5);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* each : {btnAdd, btnEdit, btnRemove, btnPrint, btnCmdHelp})
        buttons->addWidget(each);
    buttons->addStretch(1);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(lvEvents, 1);
    layout->addWidget(pnlCount);
    layout->addLayout(buttons);
    resize(640, 420);
}

TfrmSchedule::~TfrmSchedule() = default;

void TfrmSchedule::appendCommand(const QString& verb)
{
    // Keeps a verb from being listed twice, so the method can be called again on a later show.
    if (cbxCmd->findText(verb) < 0)
        cbxCmd->addItem(verb);
}

void TfrmSchedule::selectCommand(std::string_view verb)
{
    const QString text = qs(verb);
    appendCommand(text);
    // The lookup cannot fail, as appendCommand() has just made sure that the verb is in the list.
    cbxCmd->setCurrentIndex(cbxCmd->findText(text));
}

bool TfrmSchedule::changing() const
{
    // The caption is the only record of the edit mode. Code that sets this text switches the mode,
    // so the wording must stay the same here, in btnEditClick() and wherever it is set back to
    // "Edit".
    return btnEdit->text() == QLatin1String("Change");
}

void TfrmSchedule::FormShow()
{
    TStorageDialog::FormShow();
    // The locale's short date may show two year digits, so the format goes through fourDigitYear()
    // first.
    dtpDate->setDisplayFormat(qs(storage::fourDigitYear(str(QLocale().dateFormat(QLocale::ShortFormat)))));
    // A verb a dialog handed over may be in the list already.
    if (releaseAtLeast("5.1"))
        appendCommand(QStringLiteral("VALIDATE VOLUME"));
    if (releaseAtLeast("5.3"))
        appendCommand(QStringLiteral("STAGE"));
    if (olderBuild()) {
        // Events are removed and scheduled anew, never changed; no command help and no replication here.
        btnEdit->hide();
        btnCmdHelp->hide();
        if (const int replicate = cbxCmd->findText(QStringLiteral("REPLICATE")); replicate >= 0)
            cbxCmd->removeItem(replicate);
    }
    // The list comes in the storage manager's order; the first click on a heading sorts ascending.
    m_sortColumn = -1;
    m_ascending = true;
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Column widths are laid out for 96 dots per inch. At 144 the scale is 1.5, and a width of 70
    // becomes 105.
    const double scale = screen ? screen->logicalDotsPerInch() / 96.0 : 1.0;
    for (int column = 0; column < lvEvents->columnCount(); ++column)
        lvEvents->setColumnWidth(column, int(lvEvents->column(column).width * scale));
    refresh();
}

// Sends only the first request of the chain; readTime() sends the one for the list when the answer
// arrives.
void TfrmSchedule::refresh()
{
    ui::Screen::instance().setCursor(ui::Cursor::HourGlass);
    sendRequest(kTime, "SHOW TIME");
}

// --- replies ----------------------------------------------------------------------------------------------------

void TfrmSchedule::Reply(uint8_t kind, std::span<const uint8_t> message)
{
    switch (kind) {
    case kTime:
        readTime(message);
        return;
    case kList:
        readList(message);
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

void TfrmSchedule::readTime(std::span<const uint8_t> message)
{
    // Proposes a start from the time in the reply, with the local clock as second input. This
    // replaces what the pickers held, on every refresh.
    setStart(*dtpDate, *dtpTime, storage::proposedStart(replyText(message), Clock()));
    // The list is collected in this same buffer, so it must be empty before the next request goes
    // out.
    ReplyBuffer.clear();
    sendRequest(kList, olderBuild() ? "SHOW SCHEDULE" : "SHOW SCHEDULE /XML");
}

void TfrmSchedule::readList(std::span<const uint8_t> message)
{
    // Only Parse means that the whole list is in the buffer. Wait, Advisory and TooMuch leave the
    // shown list as it is, while NotFound is the ordinary answer when nothing is scheduled.
    switch (collect(message, kTooMuch)) {
    case Pieces::Wait:
    case Pieces::Advisory:
    case Pieces::TooMuch:
        return;
    case Pieces::NotFound:
        showNoEvents();
        return;
    case Pieces::Parse:
        break;
    }
    // The choice of parser has to match the request made in readTime(): plain text for an older
    // build, XML otherwise.
    const storage::EventList list =
        olderBuild() ? storage::readPlainEvents(ReplyBuffer.text()) : storage::readEvents(ReplyBuffer.text());
    // The parsed events no longer need the buffer, and the request is closed before a box can
    // appear.
    ReplyBuffer.clear();
    requestEnded();
    if (list.error) {
        GenFuncs::ShowErrorBox(*list.error + " (X236)");
        return;
    }
    showEvents(list.events);
}

void TfrmSchedule::showEvents(const std::vector<storage::ScheduledEvent>& events)
{
    // Kept beside the rows because it holds more than they show, such as the reported start that
    // editing needs. Sorting moves rows but not this vector, so rows are matched to it by event
    // ID.
    m_events = events;
    lvEvents->beginUpdate();
    lvEvents->clear();
    const QFontMetrics metrics(lvEvents->font());
    for (const storage::ScheduledEvent& event : events) {
        ui::TListItem* row = lvEvents->add(qs(event.start));
        row->addSubItem(qs(event.id));
        row->addSubItem(qs(event.owner));
        row->addSubItem(qs(storage::frequencyText(event.code, FrequencyList::Schedule)));
        row->addSubItem(qs(event.command));
        // Allows 10 pixels beyond the command's text and never goes below the column's recorded
        // width.
        const int wanted =
            std::max(lvEvents->column(s_commandColumn).width, metrics.horizontalAdvance(qs(event.command)) + 10);
        lvEvents->setColumnWidth(s_commandColumn, wanted);
    }
    lvEvents->endUpdate();
    pnlCount->setText(qs(storage::eventCountText(events.size())));
    // A command handed over by another dialog must survive the refresh that follows opening, so
    // these fields are cleared only when the dialog came from the menu.
    if (FromMenu) {
        cbxCmd->setCurrentIndex(-1);
        edtParams->clear();
    }
    cbxFreq->setCurrentIndex(-1);
    edtMultiplier->setText(QStringLiteral("1"));
    edtMultiplier->setEnabled(false);
    // The rows are new and nothing is selected, so there is nothing to act on until the user
    // chooses again.
    for (QPushButton* action : {btnAdd, btnEdit, btnRemove})
        action->setEnabled(false);
}

void TfrmSchedule::showNoEvents()
{
    m_events.clear();
    lvEvents->clear();
    pnlCount->setText(qs(storage::eventCountText(0)));
    btnEdit->setEnabled(false);
    btnRemove->setEnabled(false);
    btnCancel->setEnabled(true);
    // A handed-over command stays; from the menu nothing is chosen yet, as after a list.
    if (FromMenu) {
        cbxCmd->setCurrentIndex(-1);
        edtParams->clear();
    }
}

// Shows the refusal, if there is one, and tells the caller whether there was. The box can outlive
// the dialog, so callers need a guard.
bool TfrmSchedule::refused(std::span<const uint8_t> message)
{
    return storage::showScheduleRefusal(replyText(message));
}

void TfrmSchedule::readScheduleOrRemove(std::span<const uint8_t> message)
{
    const QPointer<TfrmSchedule> self(this);
    const bool wasRefused = refused(message);
    if (!self)
        return; // the box outlived the dialog
    requestEnded();
    btnCancel->setText(QStringLiteral("Done"));
    btnEdit->setText(QStringLiteral("Edit"));
    // A refusal normally leaves the list and the entries alone for another try. If eventVanished()
    // holds for the reply, the list is out of date and is fetched again as well.
    if (!wasRefused || storage::eventVanished(replyText(message)))
        refresh();
}

void TfrmSchedule::readChangeStep(std::span<const uint8_t> message)
{
    // Waiting means that a further reply is due. Gone returns without touching a member, since the
    // dialog may no longer exist. Kept leaves the edit mode on, so the button is enabled for
    // another attempt.
    switch (storage::continueChange(*this, m_change, kChangeStep, message)) {
    case storage::ChangeNext::Waiting:
    case storage::ChangeNext::Gone:
        return;
    case storage::ChangeNext::Kept:
        btnEdit->setEnabled(true);
        return;
    case storage::ChangeNext::Refresh:
        finishChange();
        return;
    }
}

// Leaves the edit mode before the list arrives; otherwise lvEventsClick() would go on ignoring
// selections.
void TfrmSchedule::finishChange()
{
    btnCancel->setText(QStringLiteral("Done"));
    btnEdit->setText(QStringLiteral("Edit"));
    refresh();
}

// --- actions ----------------------------------------------------------------------------------------------------

std::optional<Frequency> TfrmSchedule::chosenFrequency() const
{
    // No selection is a normal state, for instance after each refresh, and is reported as no
    // value.
    if (cbxFreq->currentIndex() < 0)
        return std::nullopt;
    return storage::frequencyFromItemText(str(cbxFreq->currentText()), FrequencyList::Schedule);
}

// Unwraps the result of a line builder. A refusal is shown to the user here, so callers only have
// to stop when they get nothing.
std::optional<std::string> TfrmSchedule::lineOrRefuse(const storage::LineOrRefusal& line)
{
    if (const auto* refusal = std::get_if<storage::Refusal>(&line)) {
        refuse(*refusal);
        return std::nullopt;
    }
    return std::get<std::string>(line);
}

// Checks command, frequency and start in that order and stops at the first failure, so the user
// sees one box at a time. The multiplier is passed on as text for scheduleLine().
std::optional<storage::EventRequest> TfrmSchedule::validRequest()
{
    if (cbxCmd->currentIndex() < 0 || cbxCmd->currentText().isEmpty()) {
        refuse(cbxCmd, "Please select a command to run");
        return std::nullopt;
    }
    const std::optional<Frequency> frequency = chosenFrequency();
    if (!frequency) {
        refuse(cbxFreq, "Please select a frequency");
        return std::nullopt;
    }
    const std::optional<DateTime> start = storage::pickedStart(*dtpDate, *dtpTime);
    // A start that cannot be read from the pickers gets the same message as one in the past.
    if (!start || storage::startInPast(*start, Clock())) {
        refuse(dtpDate, "You cannot schedule an event in the past");
        return std::nullopt;
    }
    std::string command = str(cbxCmd->currentText());
    const std::string parameters = str(edtParams->text());
    // Joined by one blank: STAGE with the parameters A* gives "STAGE A*". btnEditClick() takes
    // such a command apart again.
    if (!parameters.empty())
        command += " " + parameters;
    return storage::EventRequest{*start, *frequency, str(edtMultiplier->text()), command};
}

// Submits a new event or, in the edit mode, the change of an existing one. Both use the same
// checks and the same schedule line.
void TfrmSchedule::btnScheduleClick()
{
    const std::optional<storage::EventRequest> request = validRequest();
    if (!request)
        return;
    const std::optional<std::string> line = lineOrRefuse(storage::scheduleLine(*request));
    if (!line)
        return;
    if (!changing()) {
        // Disabled before sending, so that a second click cannot schedule the event twice.
        btnAdd->setEnabled(false);
        sendRequest(kScheduleOrRemove, *line);
        return;
    }
    // Edit stays disabled while the change runs; the question may outlive the dialog.
    const QPointer<TfrmSchedule> self(this);
    btnEdit->setEnabled(false);
    // A false result with no request under way means that nothing was started, so the button must
    // come back. self is tested before requestOutstanding(), which would otherwise be called on a
    // destroyed dialog.
    if (!storage::startChange(*this, m_change, kChangeStep, m_events, m_changedId, *line) && self &&
        !requestOutstanding())
        btnEdit->setEnabled(true);
}

// Finds the event behind a row by its ID, or null if the row or the event is not there. The
// pointer leads into m_events and is valid only until the next list replaces that vector.
const storage::ScheduledEvent* TfrmSchedule::eventOf(int row) const
{
    const ui::TListItem* item = lvEvents->item(row);
    if (!item)
        return nullptr;
    const std::string id = str(item->SubItem(s_idColumn - 1));
    for (const storage::ScheduledEvent& event : m_events)
        if (event.id == id)
            return &event;
    return nullptr;
}

// Read from the combo box rather than from kCommands, so that verbs added for the release or
// handed over by a dialog are recognised too.
std::vector<std::string> TfrmSchedule::verbs() const
{
    std::vector<std::string> result;
    for (int index = 0; index < cbxCmd->count(); ++index)
        result.push_back(str(cbxCmd->itemText(index)));
    return result;
}

// The first click loads the selected event into the fields and turns the button into "Change"; the
// second click submits them.
void TfrmSchedule::btnEditClick()
{
    if (changing()) {
        btnScheduleClick();
        return;
    }
    if (lvEvents->selCount() != 1)
        return;
    const ui::TListItem* row = lvEvents->selected();
    const storage::ScheduledEvent* event = eventOf(row->Index());
    if (!event)
        return;
    // The event being edited must not be removed meanwhile; lvEventsClick() does not enable this
    // button again while the edit mode lasts.
    btnRemove->setEnabled(false);
    const std::optional<storage::SplitCommand> split = storage::splitCommand(event->command, verbs());
    if (!split) {
        GenFuncs::ShowErrorBox("The selected event can't be edited because the Command is not recognizable. If you "
                               "wish to change this event, please delete it then re-schedule it.");
        return;
    }
    cbxCmd->setCurrentIndex(cbxCmd->findText(qs(split->verb)));
    edtParams->setText(qs(split->parameters));
    // If the reported start cannot be read, the pickers keep the date and time they had.
    if (const auto start = GenFuncs::readQNDate(GenFuncs::trimBlanks(event->reportedStart)))
        setStart(*dtpDate, *dtpTime, *start);
    // The row shows frequency and multiplier as one text, which is split here into the two fields.
    const storage::FrequencyChoice choice =
        storage::readFrequencyText(str(row->SubItem(s_freqColumn - 1)), FrequencyList::Schedule);
    cbxFreq->setCurrentIndex(
        choice.frequency ? cbxFreq->findText(qs(storage::frequencyItemText(*choice.frequency, FrequencyList::Schedule)))
                         : -1);
    edtMultiplier->setText(qs(choice.multiplier));
    edtMultiplier->setEnabled(choice.frequency && storage::usesMultiplier(*choice.frequency));
    // A copy of the ID, because the event pointer does not survive a refresh. startChange() gets
    // it to know which event is meant.
    m_changedId = event->id;
    btnEdit->setText(QStringLiteral("Change"));
    btnCancel->setText(QStringLiteral("Cancel"));
}

void TfrmSchedule::btnRemoveClick()
{
    // Off before the question is asked. If the user declines, it stays off until a row is selected
    // again.
    btnRemove->setEnabled(false);
    const ui::TListItem* row = lvEvents->selected();
    if (!row)
        return;
    const std::string id = str(row->SubItem(s_idColumn - 1));
    const std::optional<std::string> line = lineOrRefuse(storage::removeLine(id));
    if (!line)
        return;
    if (AdminPrefs.ConfirmDel && !confirm("Remove event ID #" + id + "?"))
        return;
    sendRequest(kScheduleOrRemove, *line);
}

void TfrmSchedule::btnCancelClick()
{
    // Closes the dialog unless an event is being edited; then it only drops the edit and stays
    // open. An older build has no editing, so it closes in every case.
    if (!changing() || olderBuild()) {
        setModalResult(ui::ModalResult::Cancel);
        return;
    }
    cbxCmd->setCurrentIndex(-1);
    cbxFreq->setCurrentIndex(-1);
    edtParams->clear();
    edtMultiplier->setText(QStringLiteral("1"));
    lvEvents->clearSelection();
    btnEdit->setText(QStringLiteral("Edit"));
    for (QPushButton* action : {btnAdd, btnEdit, btnRemove})
        action->setEnabled(false);
    m_changedId.clear();
    // Fetches the time again too, so the edited event's start in the pickers gives way to a newly
    // proposed one.
    refresh();
}

void TfrmSchedule::btnCmdHelpClick()
{
    // The viewer is modal over the main form; nothing of this dialog is touched after it, which may be gone.
    if (frmMain != nullptr)
        openCommandHelp(*frmMain, cbxCmd->currentText().trimmed().toStdString());
}

void TfrmSchedule::btnPrintClick()
{
    if (lvEvents->count() == 0) {
        GenFuncs::ShowErrorBox("There are no items in the list to print.");
        return;
    }
    if (!frmMain)
        return;
    // Without a connection the system name is empty, and the report title simply lacks it.
    const QString source = qs(frmMain->Intf() ? frmMain->Intf()->SystemName : std::string());
    auto* report = new TfrmQRptLV(frmMain->pnlClient); // released by previewAndRelease
    report->frmMain = frmMain;
    report->TotalCaption = QStringLiteral("Events");
    const QScreen* screen = QGuiApplication::primaryScreen();
    report->PixelsPerInch = screen ? screen->logicalDotsPerInch() : 96.0;
    if (!report->SetupReport(QString(), QStringLiteral("Scheduled Events"), 5, lvEvents))
        return; // the coding error closed the report form
    previewAndRelease(report, "Arkelon " + source + " Scheduled Events");
}

void TfrmSchedule::setMultiplierFor(std::optional<Frequency> frequency)
{
    const bool uses = frequency && storage::usesMultiplier(*frequency);
    edtMultiplier->setEnabled(uses);
    // A number left from an earlier choice would otherwise stay in the disabled field and go into
    // the request.
    if (!uses)
        edtMultiplier->setText(QStringLiteral("1"));
}

void TfrmSchedule::cbxFreqChange()
{
    // In the edit mode btnAdd stays off, because the entries are submitted with "Change".
    if (!changing())
        btnAdd->setEnabled(true);
    setMultiplierFor(chosenFrequency());
}

void TfrmSchedule::lvEventsClick()
{
    // During an edit a click on another row must not alter the buttons; m_changedId still names
    // the event being edited.
    if (lvEvents->selCount() == 0 || changing())
        return;
    // A selected row offers editing and removal. Picking a frequency afterwards turns btnAdd on
    // again.
    btnAdd->setEnabled(false);
    btnEdit->setEnabled(true);
    btnRemove->setEnabled(true);
}

void TfrmSchedule::lvEventsColumnClick(int column)
{
    if (column < 0 || column >= lvEvents->columnCount() || lvEvents->column(column).caption.isEmpty())
        return;
    // A second click on the same heading reverses the order, and another heading starts ascending.
    // From -1, clicks on 0, 0 and 2 give ascending, descending, ascending.
    m_ascending = column == m_sortColumn ? !m_ascending : true;
    m_sortColumn = column;
    const bool ascending = m_ascending;
    auto textOf = [column](const ui::TListItem& row) { return column == 0 ? row.Caption() : row.SubItem(column - 1); };
    lvEvents->customSort([&](const ui::TListItem& a, const ui::TListItem& b) {
        int order = 0;
        if (column == 0) {
            // Starts are compared as points in time, since their text need not sort by date. A
            // start that cannot be read takes the default value, so such rows end up together.
            const DateTime first = GenFuncs::readPCDateTime(str(a.Caption())).value_or(GenFuncs::defaultPCDateTime());
            const DateTime second = GenFuncs::readPCDateTime(str(b.Caption())).value_or(GenFuncs::defaultPCDateTime());
            order = first < second ? -1 : (second < first ? 1 : 0);
        } else {
            order = QString::localeAwareCompare(textOf(a), textOf(b));
        }
        // Negating the result gives the descending order and leaves equal rows equal.
        return ascending ? order : -order;
    });
}

} // namespace arkadmin

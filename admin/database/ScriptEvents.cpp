/*
 * Runs the scheduling box inside a storage dialog: it lists script events and schedules, changes
 * and removes them. Work proceeds as a chain of requests whose answers come back through reply():
 * the time answer sets the pickers and asks for the list, and the list answer fills the rows and
 * resets the controls. A change takes two requests, first the new event and then the removal of
 * the old one, so that a refused new event loses nothing. Between answers the state is held in the
 * caption of btnEdit, the id being changed, the pending removal line and a refresh flag.
 */
#include "admin/database/ScriptEvents.h"

#include "admin/database/FormHelpers.h"
#include "admin/frame/AdminPrefs.h"
#include "admin/frame/ConsoleRecords.h"
#include "admin/frame/MessageBoxes.h"
#include "admin/frame/ModalScope.h"
#include "admin/storage/ScheduleControls.h"
#include "admin/storage/StorageDialog.h"

#include "ui/Beep.h"
#include "ui/DialogService.h"
#include "ui/Handlers.h"
#include "ui/ListView.h"
#include "ui/Screen.h"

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

#include <algorithm>

namespace arkadmin {

using storage::Frequency;
using storage::FrequencyList;

namespace {

using forms::named;
using forms::qs;
using forms::str;

QPushButton* button(const char* name, const char* caption)
{
    return named(new QPushButton(QString::fromLatin1(caption)), name);
}

// Columns of the list (a row's sub-item is its column less one).
constexpr int s_idColumn = 1;
constexpr int s_parametersColumn = 4;

constexpr FrequencyList s_list = kScriptFrequencies;

// Reduces a built command line or its refusal to one test for the callers: a refusal has already
// been passed to the dialog when nothing comes back, so they simply stop.
std::optional<std::string> lineOrRefuse(TStorageDialog& dialog, const storage::LineOrRefusal& line)
{
    if (const auto* refusal = std::get_if<storage::Refusal>(&line)) {
        dialog.refuse(*refusal);
        return std::nullopt;
    }
    return std::get<std::string>(line);
}

} // namespace

// The dialog is kept by reference and used by every request, so it must outlive this object's use.
TScriptEvents::TScriptEvents(TStorageDialog& dialog, Rules rules) : m_dialog(dialog), m_rules(std::move(rules))
{
    grpSched = named(new QGroupBox(QStringLiteral("Scheduling Parameters")), "grpSched");
    lvEvents = named(new ui::TListView, "lvEvents");
    for (const ui::TListColumn& column :
         {ui::TListColumn{"Start At", 140}, ui::TListColumn{"Event ID", 70}, ui::TListColumn{"Owner", 80},
          ui::TListColumn{"Freq", 90}, ui::TListColumn{"Parameters", 200}, ui::TListColumn{"", 20}})
        lvEvents->addColumn(column.caption, column.width);
    pnlCount = named(new QLabel, "pnlCount");
    pnlCount->setMinimumWidth(160);
    pnlCount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    dtpDate = named(new QDateEdit, "dtpDate");
    dtpDate->setCalendarPopup(true);
    dtpTime = named(new QTimeEdit, "dtpTime");
    dtpTime->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    cbxFreq = named(new QComboBox, "cbxFreq");
    for (Frequency frequency : storage::frequencyItems(s_list))
        cbxFreq->addItem(qs(storage::frequencyItemText(frequency, s_list)));
    // No frequency is preselected; the user's choice of one is what enables btnSchedule.
    cbxFreq->setCurrentIndex(-1);
    edtMultiplier = named(new QLineEdit(QStringLiteral("1")), "edtMultiplier");
    edtMultiplier->setMaxLength(4);
    edtMultiplier->setMaximumWidth(60);
    edtMultiplier->setEnabled(false);
    // The filter works on keys only, so scheduleLine checks the digits again when the event is
    // sent.
    dialog.filterKeys(edtMultiplier, storage::KeyFilter::Digits);
    dialog.addField("Multiplier", edtMultiplier);
    btnSchedule = button("btnSchedule", "Schedule");
    btnEdit = button("btnEdit", "Edit");
    btnRemove = button("btnRemove", "Remove");
    for (QPushButton* action : {btnSchedule, btnEdit, btnRemove})
        action->setEnabled(false);

    ui::connect(btnSchedule, &QPushButton::clicked, &dialog, [this] { btnScheduleClick(); });
    ui::connect(btnEdit, &QPushButton::clicked, &dialog, [this] { btnEditClick(); });
    ui::connect(btnRemove, &QPushButton::clicked, &dialog, [this] { btnRemoveClick(); });
    // Qt emits activated only for a choice by the user. Setting the index from code, as showEvents
    // and btnEditClick do, therefore does not run cbxFreqChange and does not enable btnSchedule.
    ui::connect(cbxFreq, &QComboBox::activated, &dialog, [this] { cbxFreqChange(); });
    lvEvents->OnSelectItem = [this] { lvEventsClick(); };
    lvEvents->OnColumnClick = [this](int column) { lvEventsColumnClick(column); };

    layout = new QGridLayout(grpSched);
    layout->addWidget(lvEvents, 0, 0, 1, 3);
    layout->addWidget(pnlCount, 1, 0, 1, 3);
    auto* start = new QGridLayout;
    start->addWidget(new QLabel(QStringLiteral("Start Date")), 0, 0);
    start->addWidget(dtpDate, 0, 1);
    start->addWidget(new QLabel(QStringLiteral("Start Time")), 1, 0);
    start->addWidget(dtpTime, 1, 1);
    start->addWidget(new QLabel(QStringLiteral("Frequency")), 2, 0);
    start->addWidget(cbxFreq, 2, 1);
    start->addWidget(new QLabel(QStringLiteral("Multiplier")), 3, 0);
    start->addWidget(edtMultiplier, 3, 1);
    layout->addLayout(start, 2, 1);
    layout->setColumnStretch(2, 1);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* each : {btnSchedule, btnEdit, btnRemove})
        buttons->addWidget(each);
    buttons->addStretch(1);
    layout->addLayout(buttons, 3, 0, 1, 3);
}

TScriptEvents::~TScriptEvents() = default;

// The button's caption is itself the mode flag: "Change" means an event is being edited. Altering
// the text in one place without the others would break the mode.
bool TScriptEvents::changing() const
{
    return btnEdit->text() == QLatin1String("Change");
}

// Starts the chain of time and then list. The wait cursor set here is meant to last until
// showEvents restores it.
void TScriptEvents::refresh()
{
    dtpDate->setDisplayFormat(qs(storage::fourDigitYear(str(QLocale().dateFormat(QLocale::ShortFormat)))));
    ui::Screen::instance().setCursor(ui::Cursor::HourGlass);
    m_dialog.sendRequest(kTime, "SHOW TIME");
}

// Returns false for a request kind that is not one of this box's, which leaves the record to the
// caller.
bool TScriptEvents::reply(uint8_t kind, std::span<const uint8_t> message)
{
    switch (kind) {
    case kTime:
        readTime(message);
        return true;
    case kList:
        readList(message);
        return true;
    case kChangeStep:
        readNewEvent(message);
        return true;
    case kScheduleOrRemove:
        readScheduleOrRemove(message);
        return true;
    default:
        return false;
    }
}

void TScriptEvents::readTime(std::span<const uint8_t> message)
{
    // The time request is closed before the list request goes out, and the buffer is emptied so
    // that the list's pieces are not appended to earlier text.
    m_dialog.requestEnded();
    storage::setStart(*dtpDate, *dtpTime, storage::proposedStart(replyText(message), Clock()));
    m_dialog.ReplyBuffer.clear();
    ui::Screen::instance().setCursor(ui::Cursor::HourGlass);
    m_dialog.sendRequest(kList, "SHOW SCHEDULE /XML");
}

void TScriptEvents::readList(std::span<const uint8_t> message)
{
    // A list may arrive in several pieces. Wait returns without ending the request, because more
    // is to come; the other outcomes end it.
    switch (m_dialog.collect(message, kTooMuch)) {
    case TStorageDialog::Pieces::Wait:
        return;
    case TStorageDialog::Pieces::Advisory:
    case TStorageDialog::Pieces::TooMuch:
        m_dialog.requestEnded();
        return;
    case TStorageDialog::Pieces::NotFound:
        m_dialog.requestEnded();
        // An answer that found nothing goes through the normal display path with no events, so old
        // rows disappear and the count and buttons are reset.
        showEvents(listScriptEvents({}, listingRules()));
        return;
    case TStorageDialog::Pieces::Parse:
        break;
    }
    // The listing is built before the buffer is cleared because it is parsed from the buffer's
    // text.
    const ScriptEventListing listing =
        listScriptEvents(storage::readEvents(m_dialog.ReplyBuffer.text()), listingRules());
    m_dialog.ReplyBuffer.clear();
    m_dialog.requestEnded();
    if (listing.error) {
        // The dialog may be destroyed while the error box is open. List and rows are emptied
        // before the box appears, and afterwards only the cursor is touched, and only if the
        // dialog still exists.
        const QPointer<TStorageDialog> self(&m_dialog);
        lvEvents->clear();
        m_rows.clear();
        GenFuncs::ShowErrorBox(*listing.error);
        if (self)
            ui::Screen::instance().setCursor(ui::Cursor::Default);
        return;
    }
    showEvents(listing);
}

ScriptEventRules TScriptEvents::listingRules() const
{
    return ScriptEventRules{m_rules.listed, m_rules.parameters};
}

void TScriptEvents::showEvents(const ScriptEventListing& listing)
{
    // The rows are kept beside the list widget because the widget holds only texts, while Edit
    // needs the whole event.
    m_rows = listing.rows;
    lvEvents->beginUpdate();
    lvEvents->clear();
    const QFontMetrics metrics(lvEvents->font());
    for (const ScriptEventRow& listed : m_rows) {
        ui::TListItem* row = lvEvents->add(qs(listed.event.start));
        row->addSubItem(qs(listed.event.id));
        row->addSubItem(qs(listed.event.owner));
        row->addSubItem(qs(listed.frequency));
        const QString parameters = qs(listed.parameters);
        row->addSubItem(parameters);
        // The column only grows, to the widest parameter text plus 20 pixels; a later list with
        // shorter texts does not narrow it.
        lvEvents->setColumnWidth(s_parametersColumn, std::max(lvEvents->column(s_parametersColumn).width,
                                                              metrics.horizontalAdvance(parameters) + 20));
    }
    lvEvents->endUpdate();
    pnlCount->setText(qs(listing.count));
    cbxFreq->setCurrentIndex(-1);
    edtMultiplier->setText(QStringLiteral("1"));
    edtMultiplier->setEnabled(false);
    // The refilled list has no row chosen by the user yet, so the buttons wait for a selection or
    // a frequency.
    for (QPushButton* action : {btnSchedule, btnEdit, btnRemove})
        action->setEnabled(false);
    ui::Screen::instance().setCursor(ui::Cursor::Default);
}

// The answer to the new event of a change: once it exists the old one is removed; refused, the old one stays.
void TScriptEvents::readNewEvent(std::span<const uint8_t> message)
{
    const QPointer<TStorageDialog> self(&m_dialog);
    const bool refused = storage::showScheduleRefusal(replyText(message));
    if (!self)
        return; // the box outlived the dialog
    m_dialog.requestEnded();
    // The line is taken and cleared in one step, so a later answer cannot send the same removal
    // again.
    const std::string remove = std::exchange(m_removeAfterChange, {});
    if (refused || remove.empty()) {
        // Both cases leave change mode. Edit becomes available again only if a row is still
        // selected.
        btnEdit->setText(QStringLiteral("Edit"));
        btnEdit->setEnabled(lvEvents->selCount() > 0);
        return;
    }
    // From here on the new event exists, so the list is out of date even if the removal is
    // refused. The flag carries that to readScheduleOrRemove.
    m_refreshAnyway = true;
    m_dialog.sendRequest(kScheduleOrRemove, remove);
}

// Handles three answers alike: to a new event, to a plain removal and to the removal that
// completes a change. Only a refusal that altered nothing skips the refresh.
void TScriptEvents::readScheduleOrRemove(std::span<const uint8_t> message)
{
    const QPointer<TStorageDialog> self(&m_dialog);
    const std::string answer = replyText(message);
    const bool refused = storage::showScheduleRefusal(answer);
    if (!self)
        return; // the box outlived the dialog
    m_dialog.requestEnded();
    btnEdit->setText(QStringLiteral("Edit"));
    // After a change the new event exists whatever the REMOVE answered; a removal meanwhile shows in the list.
    const bool refresh = !refused || std::exchange(m_refreshAnyway, false) || storage::eventVanished(answer);
    // When the request succeeded, the || above stops before the exchange, so the flag is cleared
    // here. Left set, it would force a refresh after some later refusal.
    m_refreshAnyway = false;
    if (refresh)
        this->refresh();
}

std::optional<Frequency> TScriptEvents::chosenFrequency() const
{
    if (cbxFreq->currentIndex() < 0)
        return std::nullopt;
    return storage::frequencyFromItemText(str(cbxFreq->currentText()), s_list);
}

// A frequency without a multiplier locks the field and puts "1" back, so a number typed for an
// earlier choice is not sent along.
void TScriptEvents::setMultiplierFor(std::optional<Frequency> frequency)
{
    const bool uses = frequency && storage::usesMultiplier(*frequency);
    edtMultiplier->setEnabled(uses);
    if (!uses)
        edtMultiplier->setText(QStringLiteral("1"));
}

// Checks the controls in turn and stops at the first problem, so the user sees one message at a
// time. An empty result means that no request may be sent.
std::optional<std::string> TScriptEvents::scheduleLine()
{
    const std::optional<Frequency> frequency = chosenFrequency();
    if (!frequency) {
        m_dialog.refuse(cbxFreq, "Please select a frequency");
        return std::nullopt;
    }
    const std::optional<DateTime> start = storage::pickedStart(*dtpDate, *dtpTime);
    if (!start || storage::startInPast(*start, Clock())) {
        m_dialog.refuse(dtpDate, "You cannot schedule an event in the past");
        return std::nullopt;
    }
    const std::string multiplier = str(edtMultiplier->text());
    // The multiplier is tested only where the frequency uses it; an empty field or a pasted "1a"
    // is refused.
    if (storage::usesMultiplier(*frequency) && !allDigits(multiplier)) {
        m_dialog.refuse(edtMultiplier, "The Multiplier must be a whole number.");
        return std::nullopt;
    }
    // The rule that supplies the command belongs to the dialog and may end with the dialog gone,
    // so this object's members are not used again before the pointer is tested.
    const QPointer<TStorageDialog> self(&m_dialog);
    const std::optional<std::string> command = m_rules.command();
    if (!command || !self)
        return std::nullopt;
    return lineOrRefuse(m_dialog,
                        storage::scheduleLine(storage::EventRequest{*start, *frequency, multiplier, *command}));
}

// The pointer leads into m_rows and is valid only until the next list replaces them. An unknown id
// gives null.
const ScriptEventRow* TScriptEvents::rowOf(const std::string& id) const
{
    const auto found =
        std::find_if(m_rows.begin(), m_rows.end(), [&id](const ScriptEventRow& row) { return row.event.id == id; });
    return found == m_rows.end() ? nullptr : &*found;
}

// Serves both modes: it sends a new event at once, or in change mode asks first and then starts
// the two-step change. btnEditClick calls it for a click on "Change".
void TScriptEvents::btnScheduleClick()
{
    const QPointer<TStorageDialog> self(&m_dialog);
    const std::optional<std::string> line = scheduleLine();
    if (!line || !self)
        return;
    if (!changing()) {
        // Disabled while the request runs, so a second click cannot schedule the event twice.
        btnSchedule->setEnabled(false);
        m_dialog.sendRequest(kScheduleOrRemove, *line);
        return;
    }
    // The removal line is built before anything is sent. If it is refused, the new event is not
    // created, and the old one is not left beside a duplicate.
    const std::optional<std::string> remove = lineOrRefuse(m_dialog, storage::removeLine(m_changedId));
    if (!remove)
        return;
    btnEdit->setEnabled(false);
    const std::string id = m_changedId; // the question may outlive the dialog
    // Without the ConfirmDel preference no question is asked. On "no" the button is enabled again
    // and change mode stays on, with the edited values still in the controls.
    if (AdminPrefs.ConfirmDel && !m_dialog.confirm("Change event ID #" + id + "?")) {
        if (self)
            btnEdit->setEnabled(true);
        return;
    }
    if (!self)
        return;
    // Stored before sending, because readNewEvent takes an empty line to mean there is nothing to
    // remove.
    m_removeAfterChange = *remove;
    m_dialog.sendRequest(kChangeStep, *line);
}

void TScriptEvents::btnEditClick()
{
    if (changing()) {
        btnScheduleClick();
        return;
    }
    if (lvEvents->selCount() != 1)
        return;
    // The row is found by the event id in its text and not by position, because a column sort
    // rearranges the widget but not m_rows.
    const ScriptEventRow* listed = rowOf(str(lvEvents->selected()->SubItem(s_idColumn - 1)));
    if (!listed)
        return;
    // While an event is being changed it must not be removed separately, since the change itself
    // ends with its removal.
    btnRemove->setEnabled(false);
    const ScriptEventEdit edit = editScriptEvent(*listed);
    if (edit.start)
        storage::setStart(*dtpDate, *dtpTime, *edit.start);
    const storage::FrequencyChoice& choice = edit.frequency;
    // Index -1 leaves the box empty when the event's frequency has no item, and chosenFrequency
    // then makes the user choose one before sending.
    cbxFreq->setCurrentIndex(
        choice.frequency ? cbxFreq->findText(qs(storage::frequencyItemText(*choice.frequency, s_list))) : -1);
    // This call comes first because it decides whether the field is enabled and may reset it to
    // "1"; the event's own multiplier is filled in afterwards.
    setMultiplierFor(choice.frequency);
    if (choice.frequency && storage::usesMultiplier(*choice.frequency))
        edtMultiplier->setText(qs(choice.multiplier));
    // The id is copied so that the change still knows its event when the rows are replaced.
    // Setting the caption last switches the mode once everything is prepared.
    m_changedId = listed->event.id;
    btnEdit->setText(QStringLiteral("Change"));
}

void TScriptEvents::btnRemoveClick()
{
    const ui::TListItem* row = lvEvents->selected();
    if (!row)
        return;
    const std::string id = str(row->SubItem(s_idColumn - 1));
    // A line that cannot be built is refused before the user is asked to confirm it.
    const std::optional<std::string> line = lineOrRefuse(m_dialog, storage::removeLine(id));
    if (!line)
        return;
    const QPointer<TStorageDialog> self(&m_dialog);
    ui::beep();
    ui::ModalResult answer = ui::ModalResult::No;
    {
        // The scope covers only the message box and ends before the request is sent.
        const ModalScope modal;
        answer = ui::messageBox(ui::MessageKind::Confirmation, qs("Remove Event ID #" + id + "?"),
                                {ui::ModalResult::Yes, ui::ModalResult::No});
    }
    if (self && answer == ui::ModalResult::Yes)
        m_dialog.sendRequest(kScheduleOrRemove, *line);
}

void TScriptEvents::cbxFreqChange()
{
    // In change mode btnSchedule stays as it is, because the edited event is submitted through the
    // "Change" button.
    if (!changing())
        btnSchedule->setEnabled(true);
    setMultiplierFor(chosenFrequency());
}

void TScriptEvents::lvEventsClick()
{
    // Selecting another row during a change is ignored, so the buttons and m_changedId keep
    // referring to the event being edited.
    if (lvEvents->selCount() == 0 || changing())
        return;
    btnSchedule->setEnabled(false);
    btnEdit->setEnabled(true);
    btnRemove->setEnabled(true);
}

void TScriptEvents::lvEventsColumnClick(int column)
{
    // The first column holds start times and is ordered as dates, since text order would put
    // "10/01" before "9/30".
    m_sort.click(*lvEvents, column, column == 0 ? CellOrder::DateTime : CellOrder::Text);
}

} // namespace arkadmin

/*
 * Builds the command line of a segment-delete script from the two options, the ids of the tables
 * selected in the browser and DBName, and either opens it in a task window or gives it to
 * TScriptEvents as an event's command. optionsText serves both ways; runNowLine and eventCommand
 * each put their own frame around it. A std::nullopt passed up that chain means that a box has
 * already told the user why, so the callers just stop. DBName must be set before FormShow, which
 * puts it in the title and refreshes the event list.
 */
#include "admin/database/SegDel33.h"

#include "admin/browser/Base.h"
#include "admin/database/FormHelpers.h"
#include "admin/database/ScriptEvents.h"
#include "admin/frame/ConsoleRecords.h"
#include "admin/frame/Main.h"
#include "admin/storage/CommandLine.h"

#include "ui/Handlers.h"
#include "ui/ListView.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace arkadmin {

namespace {

using forms::named;
using forms::qs;

// The table list's column of the table's catalogue id (a row's sub-item is its column less one).
constexpr int s_tableIdSubItem = 3;

} // namespace

TfrmSegDel33::TfrmSegDel33(QWidget* owner) : TDatabaseDialog(owner)
{
    ReplyType = MT_COMMAND; // command-language requests only
    setObjectName(QStringLiteral("frmSegDel33"));
    setWindowTitle(QStringLiteral("Segment Delete"));

    lblNote = named(new QLabel(QString::fromLatin1(kNote)), "lblNote");
    lblNote->setWordWrap(true);
    grpOptions = named(new QGroupBox(QStringLiteral("Options")), "grpOptions");
    chkDays = named(new QCheckBox(QStringLiteral("Minimum days segment has been invalidated:")), "chkDays");
    edtDays = named(new QLineEdit, "edtDays");
    chkLock = named(new QCheckBox(QStringLiteral("Lock limit:")), "chkLock");
    edtLock = named(new QLineEdit, "edtLock");
    for (QLineEdit* edit : {edtDays, edtLock}) {
        edit->setMaximumWidth(70);
        filterKeys(edit, storage::KeyFilter::Digits);
    }
    addField("days", edtDays);
    addField("lock limit", edtLock);
    // The rules capture this and read DBName, the options and the table selection when they are
    // called, so DBName may be set after construction. The layout below takes the group box of
    // m_events, so the object must exist by then.
    m_events = std::make_unique<TScriptEvents>(
        *this, TScriptEvents::Rules{
                   [this](const storage::ScheduledEvent& event) { return isSegmentDeleteEvent(event.command, DBName); },
                   &segmentDeleteParameters, [this] { return eventCommand(); }});
    btnRun = namedButton("btnRun", "Run Segment Delete Now");
    btnCancel = namedButton("btnCancel", "Done");
    btnOK = namedButton("btnOK", "OK");
    btnOK->hide();
    setCancelButton(btnCancel);
    setButtonModalResult(btnCancel, ui::ModalResult::Cancel);
    setButtonModalResult(btnOK, ui::ModalResult::Ok);
    ui::connect(btnRun, &QPushButton::clicked, this, [this] { btnRunClick(); });

    auto* options = new QGridLayout(grpOptions);
    options->addWidget(chkDays, 0, 0);
    options->addWidget(edtDays, 0, 1);
    options->addWidget(chkLock, 1, 0);
    options->addWidget(edtLock, 1, 1);
    options->addWidget(new QLabel(QStringLiteral("seconds")), 1, 2);
    options->setColumnStretch(3, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnRun);
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblNote);
    layout->addWidget(grpOptions);
    layout->addWidget(m_events->grpSched, 1);
    layout->addLayout(buttons);
    resize(760, 520);
}

// Defaulted here, where TScriptEvents is a complete type: the header only declares it, and
// std::unique_ptr needs the full type to delete it.
TfrmSegDel33::~TfrmSegDel33() = default;

void TfrmSegDel33::FormShow()
{
    TDatabaseDialog::FormShow();
    m_events->grpSched->setEnabled(canSchedule());
    setWindowTitle(QStringLiteral("Delete Segments: ") + qs(DBName));
    m_events->refresh();
}

void TfrmSegDel33::Reply(uint8_t kind, std::span<const uint8_t> message)
{
    m_events->reply(kind, message); // the event list's kinds only
}

std::optional<std::string> TfrmSegDel33::database()
{
    // An empty DBName that checkValue lets pass still gets a box, with the text that value_or
    // supplies.
    if (const auto refusal = storage::checkValue("database name", DBName, storage::ValueUse::Bare);
        refusal || DBName.empty()) {
        refuse(refusal.value_or(storage::Refusal{"database name", "No database is selected; nothing was sent."}));
        return std::nullopt;
    }
    return DBName;
}

std::optional<std::string> TfrmSegDel33::numberOption(const QCheckBox* ticked, QLineEdit* edit, const char* option,
                                                      const char* field)
{
    const std::string value = edit->text().toStdString();
    // A ticked box with an empty field counts as not ticked and gives an empty string, which the
    // caller can append as it is; std::nullopt is kept for refused text. Ticked, with "30" and
    // "-d", the result is " -d 30".
    if (!ticked->isChecked() || value.empty())
        return std::string();
    if (!allDigits(value)) {
        refuse(edit, "The " + std::string(field) + " must be a whole number.");
        return std::nullopt;
    }
    return " " + std::string(option) + " " + value;
}

std::optional<std::string> TfrmSegDel33::optionsText()
{
    const auto days = numberOption(chkDays, edtDays, "-d", "minimum days");
    // A refused day count leaves lock empty too, so one test covers both and the user sees one
    // box, not two.
    const auto lock = days ? numberOption(chkLock, edtLock, "-l", "lock limit") : std::nullopt;
    if (!lock)
        return std::nullopt;
    // With 30 days, no lock limit and the tables 5 and 12 this grows to " -d 30 -t 5,12," and
    // loses the last comma below. The text ends at least in "-t ", so pop_back has a character to
    // remove.
    std::string text = *days + *lock + " -t ";
    if (const TfrmBase* list = browser()) {
        for (const ui::TListItem* row : list->lvGeneral->selectedItems()) {
            const std::string id = row->SubItem(s_tableIdSubItem).toStdString();
            // The ids come from the catalogue; anything but digits would be another option of the script.
            if (!allDigits(id)) {
                refuse(storage::Refusal{"table id", "The table id \"" + id + "\" of " + row->Caption().toStdString() +
                                                        " is not a number; nothing was sent."});
                return std::nullopt;
            }
            text += id + ",";
        }
    }
    text.pop_back(); // the last comma, or the blank after "-t" when no table is selected
    return text;
}

std::optional<std::string> TfrmSegDel33::runNowLine()
{
    const auto options = optionsText();
    const auto name = options ? database() : std::nullopt;
    if (!name)
        return std::nullopt;
    const storage::LineOrRefusal line =
        storage::lengthChecked("RUN HELMGATE \"./arkseg_delete " + *options + " -v 1 " + *name + "\"");
    if (const auto* refusal = std::get_if<storage::Refusal>(&line)) {
        refuse(*refusal);
        return std::nullopt;
    }
    return std::get<std::string>(line);
}

std::optional<std::string> TfrmSegDel33::eventCommand()
{
    const auto options = optionsText();
    const auto name = options ? database() : std::nullopt;
    if (!name)
        return std::nullopt;
    // optionsText starts with a blank, so none stands before it here: " -t 5,12" and the name
    // SALES give "./arkseg_delete -t 5,12 SALES" inside the quotes.
    return "RUN HELMGATE \"./arkseg_delete" + *options + " " + *name + "\"";
}

void TfrmSegDel33::btnRunClick()
{
    const std::optional<std::string> line = runNowLine();
    if (line && frmMain)
        frmMain->OpenQNTask(*line);
}

} // namespace arkadmin

/*
 * Builds the journal commands and carries the dialog through a fixed chain of requests. FormShow
 * asks about journaling, readJournaling goes on to the backup parameters, and readParameters
 * refreshes the event list once they pass, so each step starts from the reply to the one before.
 * Choosing a VSET starts a separate request that refills the FSET list; it collects its pieces in
 * the same ReplyBuffer as the parameters, so that buffer is cleared before each of the two is
 * sent. The command builders return std::nullopt once a refusal has been shown, and runNow then
 * opens no task.
 */
#include "admin/database/JourArch.h"

#include "admin/browser/Base.h"
#include "admin/browser/SyncQueries.h"
#include "admin/database/FormHelpers.h"
#include "admin/database/ScriptEvents.h"
#include "admin/frame/ConsoleRecords.h"
#include "admin/frame/Main.h"
#include "admin/frame/MessageBoxes.h"
#include "admin/frame/TextRoutines.h"
#include "admin/storage/BackupModel.h"
#include "admin/storage/BackupParameterCheck.h"
#include "admin/storage/CommandLine.h"

#include "ui/Handlers.h"
#include "ui/Screen.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

namespace arkadmin {

namespace {

using forms::named;
using forms::qs;
using forms::str;

// The text doubles as a marker: overridesOption, purgeAndCopiesOptions and cbxVSETChange compare
// the boxes' text with it to tell "nothing chosen" from a real value. The refusal text for the
// safe copies spells it out again, so the two have to change together.
const QString s_default = QStringLiteral("<default>");

// The marker goes in first, so index 0 of a fresh box means "no override"; FormShow relies on this
// when it resets the boxes.
QComboBox* overrideBox(const char* name)
{
    auto* box = named(new QComboBox, name);
    box->addItem(s_default);
    return box;
}

constexpr const char* s_fsetTooMuch =
    "There is too much data to be processed correctly. The FSET list has been truncated at 1000 entries.";

} // namespace

// The scheduling part has to exist before the journal event group can be placed in its layout, and
// both before the outer layout is put together.
TfrmJourArch::TfrmJourArch(QWidget* owner) : TDatabaseDialog(owner)
{
    ReplyType = MT_COMMAND; // command-language requests only
    setObjectName(QStringLiteral("frmJourArch"));
    setWindowTitle(QStringLiteral("Journal Maintenance"));

    grpOptions = named(new QGroupBox(QStringLiteral("Options")), "grpOptions");
    cbxSafe = named(new QComboBox, "cbxSafe");
    cbxSafe->setEditable(true);
    // The box is editable, so these entries are only suggestions; a typed count is checked in
    // purgeAndCopiesOptions.
    cbxSafe->addItems({s_default, QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")});
    edtPurge = named(new QLineEdit, "edtPurge");
    edtPurge->setMaximumWidth(60);
    // The filter works on key presses only, which is why purgeAndCopiesOptions tests the digits
    // again before the text enters a command.
    filterKeys(edtPurge, storage::KeyFilter::Digits);
    grpOverrides = named(new QGroupBox(QStringLiteral("QN Overrides")), "grpOverrides");
    cbxVSET = overrideBox("cbxVSET");
    cbxFSET = overrideBox("cbxFSET");
    cbxVTF = overrideBox("cbxVTF");
    cbxVTF->addItems({QStringLiteral("DIRECT"), QStringLiteral("NEXT"), QStringLiteral("NOW")});
    addField("Number of safe copies", cbxSafe);
    addField("Purge days", edtPurge);
    addField("VSET", cbxVSET);
    addField("FSET", cbxFSET);
    addField("VTF", cbxVTF);

    // The rules tie the general event list to this dialog: which events belong to it, how their
    // parameters are read, and which command a new event gets. The last one reads radio buttons
    // that are created just below, so it must not be called before the constructor has passed
    // them.
    m_events = std::make_unique<TScriptEvents>(
        *this, TScriptEvents::Rules{[](const storage::ScheduledEvent& event) { return isJournalEvent(event.command); },
                                    &journalParameters, [this] { return eventCommand(); }});
    grpJournalEvent = named(new QGroupBox(QStringLiteral("Journal Event")), "grpJournalEvent");
    rbArchive = named(new QRadioButton(QStringLiteral("Archive/Purge")), "rbArchive");
    rbPurge = named(new QRadioButton(QStringLiteral("Purge only")), "rbPurge");
    rbCycle = named(new QRadioButton(QStringLiteral("Cycle journal files")), "rbCycle");
    rbArchive->setChecked(true);
    auto* kinds = new QVBoxLayout(grpJournalEvent);
    for (QRadioButton* each : {rbArchive, rbPurge, rbCycle})
        kinds->addWidget(each);
    m_events->layout->addWidget(grpJournalEvent, 2, 0);

    btnRun = namedButton("btnRun", "Archive/Purge Now");
    btnPurge = namedButton("btnPurge", "Purge-only Now");
    btnCycle = namedButton("btnCycle", "Cycle Journal Now");
    btnCancel = namedButton("btnCancel", "Done");
    btnOK = namedButton("btnOK", "OK");
    btnOK->hide();
    setCancelButton(btnCancel);
    setButtonModalResult(btnCancel, ui::ModalResult::Cancel);
    setButtonModalResult(btnOK, ui::ModalResult::Ok);
    ui::connect(btnRun, &QPushButton::clicked, this, [this] { btnRunClick(); });
    ui::connect(btnPurge, &QPushButton::clicked, this, [this] { btnPurgeClick(); });
    ui::connect(btnCycle, &QPushButton::clicked, this, [this] { btnCycleClick(); });
    // activated fires for a choice by the user and not for setCurrentIndex, so the reset in
    // FormShow sends no FSET request.
    ui::connect(cbxVSET, &QComboBox::activated, this, [this] { cbxVSETChange(); });

    auto* options = new QGridLayout(grpOptions);
    options->addWidget(new QLabel(QStringLiteral("Number of safe copies reqd:")), 0, 0);
    options->addWidget(cbxSafe, 0, 1, 1, 2);
    options->addWidget(new QLabel(QStringLiteral("Purge if archived and older than ")), 1, 0);
    options->addWidget(edtPurge, 1, 1);
    options->addWidget(new QLabel(QStringLiteral("days")), 1, 2);
    auto* overrides = new QGridLayout(grpOverrides);
    overrides->addWidget(new QLabel(QStringLiteral("VSET")), 0, 0);
    overrides->addWidget(cbxVSET, 0, 1);
    overrides->addWidget(new QLabel(QStringLiteral("FSET")), 1, 0);
    overrides->addWidget(cbxFSET, 1, 1);
    overrides->addWidget(new QLabel(QStringLiteral("VTF")), 2, 0);
    overrides->addWidget(cbxVTF, 2, 1);
    options->addWidget(grpOverrides, 2, 0, 1, 3);
    options->setRowStretch(3, 1);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* each : {btnRun, btnPurge, btnCycle})
        buttons->addWidget(each);
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto* top = new QHBoxLayout;
    top->addWidget(grpOptions);
    top->addWidget(m_events->grpSched, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(buttons);
    resize(900, 440);
}

// Defined here because the header only forward-declares TScriptEvents, and the unique_ptr needs
// the complete type to delete it.
TfrmJourArch::~TfrmJourArch() = default;

// Fills and resets the boxes first and sends the journaling question last; the parameter check and
// the event list follow from its reply.
void TfrmJourArch::FormShow()
{
    TDatabaseDialog::FormShow();
    m_events->grpSched->setEnabled(canSchedule());
    setWindowTitle(QStringLiteral("Journal Maintenance: ") + qs(DBName));
    if (TfrmBase* list = browser()) {
        // The wait lets other events run, and the dialog may be destroyed meanwhile; the guard is
        // tested before any member is used again.
        const QPointer<TfrmJourArch> self(this);
        std::vector<std::string> vsets;
        list->GetVSETList(vsets); // waits for the browser's reply
        if (!self)
            return;
        for (const std::string& vset : vsets)
            cbxVSET->addItem(qs(vset));
    }
    for (QComboBox* box : {cbxVSET, cbxFSET, cbxVTF, cbxSafe})
        box->setCurrentIndex(0);
    grpOverrides->setEnabled(true);
    // The builder returns either the finished line or a refusal, so a name that does not fit never
    // reaches sendRequest.
    const storage::LineOrRefusal journaling = storage::journalingLine(DBName);
    if (const auto* line = std::get_if<std::string>(&journaling)) {
        sendRequest(kJournaling, *line);
        return;
    }
    // A name the script's line cannot take: nothing is sent for it, not even the question.
    const QPointer<TfrmJourArch> self(this);
    refuse(std::get<storage::Refusal>(journaling));
    if (self)
        setModalResult(ui::ModalResult::Cancel);
}

// --- replies ----------------------------------------------------------------------------------------------------

void TfrmJourArch::Reply(uint8_t kind, std::span<const uint8_t> message)
{
    // The event list sees each reply first and claims its own kinds; only what it leaves is
    // matched against the kinds of this dialog, so the two sets of numbers must not overlap.
    if (m_events->reply(kind, message))
        return;
    switch (kind) {
    case kJournaling:
        readJournaling(message);
        return;
    case kParameters:
        readParameters(message);
        return;
    case kFSETs:
        readFSETs(message);
        return;
    default:
        return; // a kind this dialog does not expect
    }
}

// Only the exact answer "YES", blanks trimmed, counts as journaled. With anything else the three
// immediate buttons go off, but the chain continues, because events may still be scheduled for
// later.
void TfrmJourArch::readJournaling(std::span<const uint8_t> message)
{
    requestEnded();
    if (GenFuncs::trimBlanks(replyText(message)) != "YES") {
        for (QPushButton* now : {btnRun, btnPurge, btnCycle})
            now->setEnabled(false);
        // The box runs its own event loop, so the dialog may be gone when it returns, and
        // requestParameters would then work on a destroyed object.
        const QPointer<TfrmJourArch> self(this);
        GenFuncs::ShowWarningBox(kNotJournaled);
        if (!self)
            return;
    }
    requestParameters();
}

void TfrmJourArch::requestParameters()
{
    // The reply arrives in pieces that are gathered in this buffer; remains of an earlier request
    // would be parsed along with them.
    ReplyBuffer.clear();
    ui::Screen::instance().setCursor(ui::Cursor::HourGlass);
    sendRequest(kParameters, "SHOW SYSTEM SQL_BKUP_* /XML");
}

// Called once per piece. Until the text is complete it returns at Wait with the hourglass still
// showing; after that it parses the values, checks them and either loads the events or closes the
// dialog.
void TfrmJourArch::readParameters(std::span<const uint8_t> message)
{
    // Declared outside the switch so that the NotFound case reaches the check with an empty set of
    // values instead of needing a path of its own.
    storage::BackupParameters values;
    switch (collect(message, TScriptEvents::kTooMuch)) {
    case Pieces::Wait:
        return;
    case Pieces::Advisory:
    case Pieces::TooMuch:
        requestEnded();
        return;
    case Pieces::NotFound:
        break; // no parameter at all: each check fails
    case Pieces::Parse:
        values = storage::readBackupParameters(ReplyBuffer.text());
        break;
    }
    // The text has been parsed into values by now, and a later FSET request collects in the same
    // buffer.
    ReplyBuffer.clear();
    requestEnded();
    switch (checkBackupParameters(*this, browser(), values)) {
    case ParameterCheck::Valid:
        m_events->refresh();
        return;
    case ParameterCheck::Invalid:
        setModalResult(ui::ModalResult::Cancel);
        return;
    // Neither case touches the dialog again, and the event list is not loaded.
    case ParameterCheck::Unreadable:
    case ParameterCheck::Gone:
        return;
    }
}

// Replaces the FSET list only when a complete reply could be parsed. In the other final cases the
// box stays as cbxVSETChange left it, empty, which overridesOption reads as no override.
void TfrmJourArch::readFSETs(std::span<const uint8_t> message)
{
    switch (collect(message, s_fsetTooMuch, true)) {
    case Pieces::Wait:
        return;
    case Pieces::Advisory:
    case Pieces::TooMuch:
    case Pieces::NotFound:
        requestEnded();
        return;
    case Pieces::Parse:
        break;
    }
    requestEnded();
    const std::vector<std::string> names = collectedFSETNames();
    cbxFSET->clear();
    for (const std::string& name : names)
        cbxFSET->addItem(qs(name));
    // With names the first one is selected and so becomes part of the next command; with none, -1
    // leaves the text empty and FSET is left out.
    cbxFSET->setCurrentIndex(names.empty() ? -1 : 0);
}

// --- commands ---------------------------------------------------------------------------------------------------

std::optional<std::string> TfrmJourArch::database()
{
    // An empty name is refused here even when checkValue has no objection to it; value_or supplies
    // the text for that case and otherwise keeps the refusal checkValue gave.
    if (const auto refusal = storage::checkValue("database name", DBName, storage::ValueUse::Bare);
        refusal || DBName.empty()) {
        refuse(refusal.value_or(storage::Refusal{"database name", "No database is selected; nothing was sent."}));
        return std::nullopt;
    }
    return DBName;
}

// Joins the chosen values with commas. VSET "V1", FSET left at the marker and VTF "NOW" build
// "VSET=V1,VTF=NOW,"; the last comma is dropped and the result is " -s VSET=V1,VTF=NOW". An empty
// string means no override, while std::nullopt means that a value was refused.
std::optional<std::string> TfrmJourArch::overridesOption()
{
    std::string overrides;
    for (const auto& [name, box] :
         {std::pair<const char*, QComboBox*>{"VSET", cbxVSET}, {"FSET", cbxFSET}, {"VTF", cbxVTF}}) {
        const std::string value = str(box->currentText());
        // An FSET box that was cleared and not refilled has an empty text, which is treated like
        // the marker.
        if (value.empty() || value == str(s_default))
            continue;
        if (const auto refusal = storage::checkValue(name, value, storage::ValueUse::Bare)) {
            refuse(*refusal);
            return std::nullopt;
        }
        // The script reads the overrides as one option: a comma inside a value would start another.
        if (value.find(',') != std::string::npos) {
            refuse(storage::Refusal{name, "The " + std::string(name) + " \"" + value +
                                              "\" may not hold a comma; nothing was sent."});
            return std::nullopt;
        }
        overrides += std::string(name) + "=" + value + ",";
    }
    if (overrides.empty())
        return std::string();
    overrides.pop_back();
    return " -s " + overrides;
}

// Each option brings its own leading blank, so the parts can be joined directly: 30 days and 2
// copies give " -p 30 -c 2", and an empty days field with the marker gives an empty string.
std::optional<std::string> TfrmJourArch::purgeAndCopiesOptions()
{
    std::string options;
    const std::string days = str(edtPurge->text());
    if (!days.empty()) {
        if (!allDigits(days)) {
            refuse(edtPurge, "The purge days must be a whole number.");
            return std::nullopt;
        }
        options += " -p " + days;
    }
    const std::string copies = str(cbxSafe->currentText());
    if (copies != str(s_default)) {
        if (!allDigits(copies)) {
            refuse(cbxSafe, "The number of safe copies must be <default> or a whole number.");
            return std::nullopt;
        }
        options += " -c " + copies;
    }
    return options;
}

std::optional<std::string> TfrmJourArch::checked(std::string line)
{
    const storage::LineOrRefusal result = storage::lengthChecked(std::move(line));
    if (const auto* refusal = std::get_if<storage::Refusal>(&result)) {
        refuse(*refusal);
        return std::nullopt;
    }
    return std::get<std::string>(result);
}

// Each step runs only if the one before succeeded, so the user sees one refusal at a time. With no
// overrides, 30 days and a database DB1 the script part is "./arkjou_archive  -p 30 DB1".
std::optional<std::string> TfrmJourArch::archiveNowLine()
{
    const auto overrides = overridesOption();
    const auto options = overrides ? purgeAndCopiesOptions() : std::nullopt;
    const auto name = options ? database() : std::nullopt;
    if (!name)
        return std::nullopt;
    return checked("RUN HELMGATE \"./arkjou_archive " + *overrides + *options + " " + *name + "\"");
}

// The overrides are neither read nor checked here: -o asks for purging only, and a refused VSET
// does not stand in its way.
std::optional<std::string> TfrmJourArch::purgeNowLine()
{
    const auto options = purgeAndCopiesOptions();
    const auto name = options ? database() : std::nullopt;
    if (!name)
        return std::nullopt;
    return checked("RUN HELMGATE \"./arkjou_archive -o" + *options + " " + *name + "\"");
}

std::optional<std::string> TfrmJourArch::cycleNowLine()
{
    const auto name = database();
    if (!name)
        return std::nullopt;
    return checked("RUN HELMGATE \"./arkjou_cycle -v " + *name + "\"");
}

// Builds the command from the radio buttons instead of from the button pressed. A purge event
// takes -o in place of the overrides; a cycle event uses the same line as the immediate button and
// ignores the options.
std::optional<std::string> TfrmJourArch::eventCommand()
{
    if (rbCycle->isChecked())
        return cycleNowLine();
    std::string script = "RUN HELMGATE \"./arkjou_archive ";
    if (rbPurge->isChecked()) {
        script += " -o";
    } else {
        const auto overrides = overridesOption();
        if (!overrides)
            return std::nullopt;
        script += *overrides;
    }
    const auto options = purgeAndCopiesOptions();
    const auto name = options ? database() : std::nullopt;
    if (!name)
        return std::nullopt;
    return script + *options + " " + *name + "\"";
}

// An empty line means that the user has already been shown why, so nothing more is said.
void TfrmJourArch::runNow(const std::optional<std::string>& line)
{
    if (line && frmMain)
        frmMain->OpenQNTask(*line);
}

void TfrmJourArch::btnRunClick()
{
    runNow(archiveNowLine());
}

void TfrmJourArch::btnPurgeClick()
{
    runNow(purgeNowLine());
}

void TfrmJourArch::btnCycleClick()
{
    runNow(cycleNowLine());
}

// The old FSET names belong to the previous VSET, so they go at once, before the new ones have
// arrived. Returning to the marker needs no request and just restores the marker in the FSET box.
void TfrmJourArch::cbxVSETChange()
{
    cbxFSET->clear();
    if (cbxVSET->currentText() == s_default) {
        cbxFSET->addItem(s_default);
        cbxFSET->setCurrentIndex(0);
        return;
    }
    const std::optional<std::string> line = sync::fsetNamesCommand(str(cbxVSET->currentText()));
    // No command could be built for this VSET; the FSET box stays empty and adds nothing to a
    // command.
    if (!line)
        return;
    ReplyBuffer.clear();
    ui::Screen::instance().setCursor(ui::Cursor::HourGlass);
    sendRequest(kFSETs, *line);
}

} // namespace arkadmin

/*
 * Runs the host script that creates a database and judges the outcome from the lines it prints.
 * FormShow adapts the fields to the server's release, btnOKClick turns the name into a command
 * through scriptCommand and sends it, and Reply hands each returned line to ReadScriptReply. The
 * Create button is disabled while a request is under way and comes back when the name is edited,
 * refused or not sent. Only a success line closes the dialog with OK.
 */
#include "admin/database/DBCreate.h"

#include "admin/database/SQLText.h"
#include "admin/frame/ConsoleRecords.h"
#include "admin/frame/MessageBoxes.h"
#include "admin/storage/CommandLine.h"

#include "ui/Handlers.h"
#include "ui/Screen.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace arkadmin {

namespace {

constexpr const char* kNameRule = "The database name must be 1 to 32 letters, digits or underscores.";
constexpr const char* kOlderNameRule = "The database name must consist of letters, digits or underscores.";

bool contains(std::string_view text, std::string_view part)
{
    return text.find(part) != std::string_view::npos;
}

} // namespace

TfrmDBCreate::TfrmDBCreate(QWidget* owner) : TDatabaseDialog(owner)
{
    setObjectName(QStringLiteral("frmDBCreate"));
    setWindowTitle(QStringLiteral("Create Database"));
    // The base constructor has already set the SQL reply type, so this assignment must stay in the
    // derived constructor's body to win.
    ReplyType = MT_COMMAND; // the script runs through the command language
    edtDBName = new QLineEdit;
    edtDBName->setObjectName(QStringLiteral("edtDBName"));
    keyFilter(edtDBName, database::nameKey);
    chkJournal = new QCheckBox(QStringLiteral("Enable journaling"));
    chkJournal->setObjectName(QStringLiteral("chkJournal"));
    chkJournal->setChecked(true);
    // Both the journal box and the older note stay hidden until FormShow knows the release.
    chkJournal->setVisible(false);
    lblOlderNote = new QLabel(
        QStringLiteral("DB2/DRDA system restrictions: database name limited to 16-characters, upper case is required."));
    lblOlderNote->setObjectName(QStringLiteral("lblOlderNote"));
    lblOlderNote->setWordWrap(true);
    lblOlderNote->setVisible(false);
    btnOK = namedButton("btnOK", "Create");
    btnOK->setEnabled(false);
    btnCancel = namedButton("btnCancel", "Cancel");
    setDefaultButton(btnOK);
    setCancelButton(btnCancel);
    setButtonModalResult(btnCancel, ui::ModalResult::Cancel);
    addField("name", edtDBName);
    ui::connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    // textEdited is emitted for the user's changes only, not for setText, so a name set by code
    // leaves the button as it is.
    ui::connect(edtDBName, &QLineEdit::textEdited, this, [this] { btnOK->setEnabled(true); });

    auto* layout = new QVBoxLayout(this);
    auto* intro = new QLabel(
        QStringLiteral("This procedure creates a complete set of Arkelon/QD database files and system tables. "));
    intro->setWordWrap(true);
    layout->addWidget(intro);
    auto* name = new QHBoxLayout;
    name->addWidget(new QLabel(QStringLiteral("Database name:")));
    name->addWidget(edtDBName, 1);
    layout->addLayout(name);
    layout->addWidget(lblOlderNote);
    layout->addWidget(chkJournal);
    auto* note = new QLabel(QStringLiteral("Note that if, at a later time, you wish to drop this database you will need "
                                           "to contact Quorvane Customer Support."));
    note->setWordWrap(true);
    layout->addWidget(note);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    resize(400, 200);
}

void TfrmDBCreate::FormShow()
{
    TDatabaseDialog::FormShow();
    m_older = olderBuild();
    // 32767 is the default limit of a QLineEdit, so the older build has in effect none of its own.
    edtDBName->setMaxLength(m_older ? 32767 : int(database::kMaxNameLength));
    lblOlderNote->setVisible(m_older);
    chkJournal->setVisible(!m_older && qdAtLeast("3.3"));
}

void TfrmDBCreate::FormActivate()
{
    edtDBName->setFocus();
}

std::optional<std::string> TfrmDBCreate::scriptCommand(std::string_view name, bool journal, bool olderBuild)
{
    // The key filter sees key presses alone; pasted text is first checked here. The characters are
    // tested for both builds because the name goes bare into the script's command line, where a
    // blank would start another argument.
    const bool characters = !name.empty() && std::all_of(name.begin(), name.end(), database::nameKey);
    if (!characters || (!olderBuild && !database::validName(name)))
        return std::nullopt;
    std::string script = "./syscreate ";
    // The name SALES with journaling gives ./syscreate -j SALES; for the older build the flag is
    // dropped even if the caller asks for it.
    if (journal && !olderBuild)
        script += "-j ";
    script += name;
    storage::CommandLine line("RUN HELMGATE");
    line.quoted("Database name", script);
    return line.build();
}

void TfrmDBCreate::btnOKClick()
{
    ui::Screen::instance().setCursor(ui::Cursor::HourGlass);
    // Disabled before anything is sent, so that a second press cannot start the script twice.
    btnOK->setEnabled(false);
    const std::string name = edtDBName->text().toStdString();
    // An empty name ends quietly: the cursor is put back and the button stays disabled until
    // something is typed.
    if (name.empty()) {
        ui::Screen::instance().setCursor(ui::Cursor::Default);
        return;
    }
    // The box is checked from the start even while hidden, so visibility must be tested too, or a
    // release without journaling would be sent the flag.
    const bool journal = chkJournal->isVisible() && chkJournal->isChecked();
    const std::optional<std::string> command = scriptCommand(name, journal, m_older);
    if (!command) {
        btnOK->setEnabled(true);
        refuse(edtDBName, m_older ? kOlderNameRule : kNameRule);
        return;
    }
    if (!sendRequest(kScriptRun, *command))
        btnOK->setEnabled(true);
}

void TfrmDBCreate::ReadScriptReply(const std::string& line)
{
    // Success is tested before the error texts, so a line holding both kinds of marker counts as
    // success. "Failed 0" is not accepted from the older build.
    const bool success = line == "APICMDEND" || contains(line, "create table sysdbauth") ||
                         (!m_older && contains(line, "Failed 0"));
    if (success) {
        // The request is ended before the dialog gets its result, so that it does not close with a
        // request still open.
        requestEnded();
        Hint = DialogHint::Modified;
        setModalResult(ui::ModalResult::Ok);
        return;
    }
    if (contains(line, "dbcr_error"))
        GenFuncs::ShowErrorBox("A database with that name already exists.");
    else if (contains(line, "XTCBCMD"))
        GenFuncs::ShowErrorBox("The Arkelon system is missing the script \"HELMGATE\". Please ask Quorvane Customer "
                               "Support to install this file.");
    else
        GenFuncs::ShowErrorBox(line);
}

void TfrmDBCreate::Reply(uint8_t kind, std::span<const uint8_t> message)
{
    // Replies to any other request kind are dropped.
    if (kind == kScriptRun)
        ReadScriptReply(replyText(message));
}

} // namespace arkadmin

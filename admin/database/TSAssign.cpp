/*
 * Runs an exchange in three steps: fill the choice list, look up the account's row, then update or
 * insert it. FormShow fills the list from the browser's accounts or by a query, depending on Mode,
 * which has to be set before the dialog is shown. btnOKClick stores the pair in Account and
 * Tablespace, and ReadAccountRow builds the final statement from those members when the reply
 * arrives. Reply routes each answer by its kind, and of these only a successful kChange closes the
 * dialog.
 */
#include "admin/database/TSAssign.h"

#include "admin/browser/Base.h"
#include "admin/database/SQLText.h"
#include "admin/frame/Main.h"
#include "admin/frame/MessageBoxes.h"
#include "admin/frame/Privileges.h"

#include "ui/Handlers.h"
#include "ui/ListView.h"
#include "ui/Screen.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace arkadmin {

namespace {

QString q(const std::string& text)
{
    return QString::fromStdString(text);
}

} // namespace

TfrmTSAssign::TfrmTSAssign(QWidget* owner) : TDatabaseDialog(owner)
{
    setObjectName(QStringLiteral("frmTSAssign"));
    setWindowTitle(QStringLiteral("Assign Tablespace"));
    lblDesc = new QLabel(QStringLiteral("Select a default tablespace for the current account."));
    lblDesc->setObjectName(QStringLiteral("lblDesc"));
    lblDesc->setWordWrap(true);
    cbxTSpc = new QComboBox;
    cbxTSpc->setObjectName(QStringLiteral("cbxTSpc"));
    btnOK = namedButton("btnOK", "Assign");
    btnCancel = namedButton("btnCancel", "Cancel");
    setDefaultButton(btnOK);
    setCancelButton(btnCancel);
    setButtonModalResult(btnCancel, ui::ModalResult::Cancel);
    addField("choice", cbxTSpc);
    ui::connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblDesc);
    layout->addWidget(cbxTSpc);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    resize(360, 130);
}

// Empty without a browser or a selected row; btnOKClick treats both as nothing selected.
std::string TfrmTSAssign::browserSelection() const
{
    const TfrmBase* base = browser();
    const ui::TListItem* row = base ? base->lvGeneral->selected() : nullptr;
    return row ? row->Caption().toStdString() : std::string();
}

void TfrmTSAssign::FormShow()
{
    TDatabaseDialog::FormShow();
    cbxTSpc->clear();
    // The accounts come from the browser without a query of this dialog, so this branch returns
    // before the wait cursor is set.
    if (Mode == kTablespaceGiven) {
        std::vector<std::string> accounts;
        if (TfrmBase* base = browser())
            base->GetPrivAccountList(Priv::ALLPRIVILEGE | Priv::SQLADMIN | Priv::SQLEXECUTE, accounts);
        for (const std::string& each : accounts)
            cbxTSpc->addItem(q(each));
        cbxTSpc->addItem(QStringLiteral("PUBLIC"));
        // findText gives -1 when the current account isn't listed, which leaves the box without a
        // choice rather than on the first entry.
        cbxTSpc->setCurrentIndex(cbxTSpc->findText(q(account())));
        return;
    }
    ui::Screen::instance().setCursor(ui::Cursor::SQLWait);
    const std::string table = olderBuild() ? "SYSQNSPACE" : "SYSTBLSPACES";
    if (!sendQuery(kTablespaces, "SELECT TSNAME FROM SYSADM." + table + " ORDER BY TSNAME"))
        ui::Screen::instance().setCursor(ui::Cursor::Default);
}

void TfrmTSAssign::ReadTablespaces(std::span<const uint8_t> message)
{
    // An error was shown by the reader; no rows leave the list empty (Assign then asks for a choice).
    const database::SQLPiece piece = readPiece(message);
    for (const database::Row& row : piece.rows)
        if (!row.empty() && row[0] != "SYSTEM" && row[0] != "TEMP")
            cbxTSpc->addItem(q(row[0]));
    // Qt makes the first item added to an empty box current, so without this reset Assign would
    // accept a tablespace nobody picked.
    cbxTSpc->setCurrentIndex(-1); // nothing pre-selected
}

void TfrmTSAssign::btnOKClick()
{
    // Any Mode but 33 counts as account given, here as in FormShow.
    const bool accountGiven = Mode != kTablespaceGiven;
    const std::string chosen = cbxTSpc->currentIndex() < 0 ? std::string() : cbxTSpc->currentText().toStdString();
    if (chosen.empty()) {
        refuse(cbxTSpc, accountGiven ? "Please select a tablespace." : "Please select an account.");
        return;
    }
    const std::string given = browserSelection();
    if (given.empty()) {
        GenFuncs::ShowErrorBox(accountGiven ? "No account is selected." : "No tablespace is selected.");
        return;
    }
    // The modes swap the two sources: U1 selected in the browser with TS1 in the box (mode 11) and
    // TS1 in the browser with U1 in the box (mode 33) give the same pair. Storing it now means a
    // later change of selection can't alter the statement.
    Account = accountGiven ? given : chosen;
    Tablespace = accountGiven ? chosen : given;
    ui::Screen::instance().setCursor(ui::Cursor::SQLWait);
    if (!sendQuery(kAccountRow, "SELECT * FROM SYSADM.SYSQNUSERS WHERE ACCOUNTID=" + database::literal(Account)))
        ui::Screen::instance().setCursor(ui::Cursor::Default);
}

// Only whether a row exists matters, not its contents: rows lead to UPDATE, none to INSERT. The
// test of piece.first keeps a reply in several pieces from sending the change more than once.
void TfrmTSAssign::ReadAccountRow(std::span<const uint8_t> message)
{
    const database::SQLPiece piece = readPiece(message);
    if (piece.outcome == database::SQLPiece::Outcome::Error || !piece.first)
        return; // shown; a later piece of a row already answered
    const std::string statement =
        piece.outcome == database::SQLPiece::Outcome::Rows
            ? "UPDATE SYSADM.SYSQNUSERS SET DEFAULT_TS=" + database::literal(Tablespace) +
                  " WHERE ACCOUNTID=" + database::literal(Account)
            : "INSERT INTO SYSADM.SYSQNUSERS(ACCOUNTID, DEFAULT_TS) VALUES(" + database::literal(Account) + ", " +
                  database::literal(Tablespace) + ")";
    ui::Screen::instance().setCursor(ui::Cursor::SQLWait);
    if (!sendStatement(kChange, statement))
        ui::Screen::instance().setCursor(ui::Cursor::Default);
}

void TfrmTSAssign::Reply(uint8_t kind, std::span<const uint8_t> message)
{
    switch (kind) {
    case kChange:
        if (readPiece(message).outcome == database::SQLPiece::Outcome::Error)
            return; // shown; the dialog stays open
        Hint = DialogHint::Modified;
        setModalResult(ui::ModalResult::Ok);
        break;
    case kTablespaces:
        ReadTablespaces(message);
        break;
    case kAccountRow:
        ReadAccountRow(message);
        break;
    default:
        break;
    }
}

} // namespace arkadmin

/*
 * Gives the database dialogs their common ground: a connection, the sending of SQL, the wait for a
 * reply and the filling of name and owner fields. FormShow settles the connection, which sendQuery
 * and sendStatement require. Each send stores the request kind and a new tag before the request
 * goes out. A dialog that needs the answer at once sets WaitingReply, sends, and calls
 * waitForReply, while replies are decoded by readPiece. The main form and the browser may both be
 * absent, so every helper here tests for them.
 */
#include "admin/database/DatabaseDialog.h"

#include "admin/browser/Base.h"
#include "admin/database/SQLText.h"
#include "admin/frame/Conversions.h"
#include "admin/frame/Main.h"
#include "admin/frame/MessageBoxes.h"
#include "admin/frame/Privileges.h"
#include "admin/frame/ReplyWait.h"

#include "ui/Beep.h"
#include "ui/Screen.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

namespace arkadmin {

namespace {

//! Drops the typed characters the predicate refuses; keys without text (navigation) and control keys pass. A
//! field that still shows the placeholder is emptied by the first key it takes.
class KeyGate : public QObject
{
public:
    // The field is the parent of the filter and deletes it, so m_edit cannot outlive its use here.
    KeyGate(QLineEdit* edit, std::function<bool(char)> accepts, std::function<void()> refused)
        : QObject(edit), m_edit(edit), m_accepts(std::move(accepts)), m_refused(std::move(refused))
    {
    }

    bool eventFilter(QObject* /*watched*/, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const QString text = static_cast<QKeyEvent*>(event)->text();
        bool printable = false;
        for (QChar ch : text) {
            const char16_t code = ch.unicode();
            // Backspace, Enter and Ctrl combinations carry text below 0x20; skipping them leaves
            // editing and shortcuts working.
            if (code < 0x20 || code == 0x7F)
                continue;
            printable = true;
            // The range is tested first because narrowing a code such as 0x0141 to char would give
            // 0x41, an "A" the predicate might accept.
            if (code >= 0x80 || !m_accepts(char(code))) {
                if (m_refused)
                    m_refused();
                return true;
            }
        }
        // Cleared before the field handles the key, so the typed character becomes the whole text.
        // A key without printable text leaves the placeholder standing.
        if (printable && m_edit->text() == QLatin1String(database::kPlaceholder))
            m_edit->clear();
        return false;
    }

private:
    QLineEdit* m_edit;
    std::function<bool(char)> m_accepts;
    std::function<void()> m_refused;
};

} // namespace

TDatabaseDialog::TDatabaseDialog(QWidget* owner) : TStorageDialog(owner)
{
    // A default only: a derived constructor runs later and may set another type.
    ReplyType = MT_QDREQUEST;
}

TfrmBase* TDatabaseDialog::browser() const
{
    return frmMain ? dynamic_cast<TfrmBase*>(frmMain->frmBase.data()) : nullptr;
}

std::string TDatabaseDialog::currentDatabase() const
{
    const TfrmBase* base = browser();
    return base && base->tnCurrDB ? base->tnCurrDB->Text().toStdString() : std::string();
}

bool TDatabaseDialog::qdAtLeast(std::string_view gate) const
{
    return frmMain && GenFuncs::ReleaseAtLeast(frmMain->QDVer.Release, gate);
}

bool TDatabaseDialog::olderBuild() const
{
    return frmMain && frmMain->OlderBuild();
}

std::string TDatabaseDialog::account() const
{
    return frmMain ? frmMain->Account : std::string();
}

void TDatabaseDialog::FormShow()
{
    TStorageDialog::FormShow();
    // A connection set by the opener is kept; otherwise that of the browser's current database is
    // used. If neither exists ConnId stays 0 and the send methods refuse.
    if (ConnId != 0)
        return;
    const TfrmBase* base = browser();
    const auto* database = base && base->tnCurrDB ? dynamic_cast<const TDBInfo*>(base->tnCurrDB->Data()) : nullptr;
    if (database)
        ConnId = database->ConnId;
}

void TDatabaseDialog::FormClose(ui::CloseAction& action)
{
    // Cleared first, so that a waitForReply still running for this dialog finds its condition met
    // and returns.
    WaitingReply = false;
    TStorageDialog::FormClose(action);
}

bool TDatabaseDialog::sendQuery(uint8_t kind, const std::string& sql)
{
    if (!frmMain || ConnId == 0) {
        if (frmMain)
            frmMain->LogDebug("\r\n>> " + sql + ": no database connection");
        // A caller that set the flag before sending would otherwise wait for a reply to a request
        // that never went out.
        WaitingReply = false;
        return false;
    }
    ReqKind = kind;
    Tag = frmMain->NextTag();
    frmMain->SendSQLRequest(SQL_QUERY, ConnId, int32_t(Tag), sql);
    return true;
}

bool TDatabaseDialog::sendStatement(uint8_t kind, const std::string& sql)
{
    if (!frmMain || ConnId == 0) {
        if (frmMain)
            frmMain->LogDebug("\r\n>> " + sql + ": no database connection");
        // Unlike in sendQuery, WaitingReply is left as it was.
        return false;
    }
    ReqKind = kind;
    Tag = frmMain->NextTag();
    frmMain->SendSQLRequest(SQL_STATEMENT, ConnId, int32_t(Tag), sql);
    return true;
}

bool TDatabaseDialog::waitForReply()
{
    // Events handled during the wait may destroy the dialog or the main form, so both are watched
    // through guarded pointers, and the condition tests self before it reads a member.
    const QPointer<TDatabaseDialog> self(this);
    const QPointer<TfrmMain> main(frmMain);
    const QDeadlineTimer deadline = replyDeadline();
    WaitTimedOut = false;
    waitUntil([&] { return !self || !self->WaitingReply || !main || main->Closing() || deadline.hasExpired(); });
    // False means the dialog is gone and the caller must return without touching a member. A
    // timeout gives true, with WaitTimedOut set.
    if (!self)
        return false;
    if (WaitingReply) {
        // Left at the bound (or the plug-in closing): a reply that comes later finds no request under the tag.
        WaitTimedOut = true;
        WaitingReply = false;
        Tag = 0;
        ui::Screen::instance().setCursor(ui::Cursor::Default);
    }
    return true;
}

database::SQLPiece TDatabaseDialog::readPiece(std::span<const uint8_t> message, bool showError)
{
    database::SQLPiece piece = m_reader.read(message);
    if (!piece.note.empty() && frmMain)
        frmMain->LogDebug("\r\n>> SQL reply: " + piece.note);
    if (piece.outcome == database::SQLPiece::Outcome::Error) {
        piece.last = true; // the error ends the reply
        if (showError && frmMain)
            frmMain->CheckDBError(message);
    }
    // The cursor changes back with the last piece only, so it stays busy between the pieces of a
    // long reply.
    if (piece.last)
        ui::Screen::instance().setCursor(ui::Cursor::Default);
    return piece;
}

void TDatabaseDialog::keyFilter(QLineEdit* edit, std::function<bool(char)> accepts, std::function<void()> refused)
{
    edit->installEventFilter(new KeyGate(edit, std::move(accepts), std::move(refused)));
}

void TDatabaseDialog::nameField(QLineEdit* edit)
{
    edit->setMaxLength(int(database::kMaxNameLength));
    edit->setText(QString::fromLatin1(database::kPlaceholder));
    // The filter acts on key events, so the placeholder set by code does not have to satisfy
    // nameKey.
    keyFilter(edit, database::nameKey);
}

std::string TDatabaseDialog::fieldText(const QLineEdit* edit)
{
    return database::fieldValue(edit->text().toStdString());
}

void TDatabaseDialog::fillOwners(QComboBox* owners)
{
    owners->clear();
    std::vector<std::string> names;
    if (TfrmBase* base = browser())
        base->GetPrivAccountList(Priv::ALLPRIVILEGE | Priv::SQLADMIN | Priv::SQLEXECUTE, names);
    for (const std::string& name : names)
        owners->addItem(QString::fromStdString(name));
    const QString own = QString::fromStdString(account());
    // The own account is added when the list lacks it, because a combo box that is not editable
    // ignores setCurrentText for a text it does not hold. Without a browser it is the only entry.
    if (owners->findText(own) < 0)
        owners->addItem(own);
    owners->setCurrentText(own);
}

void TDatabaseDialog::ownerChanged(QComboBox* owners, const char* warning)
{
    const TfrmBase* base = browser();
    // A database administrator may choose any owner. For others, or without a browser, the choice
    // is warned about and set back to the own account.
    if (base && base->HasDBPriv(TDBInfo::kDBA))
        return;
    // The dialog may be destroyed while the warning is open, and its combo box with it, so it is
    // checked before the box is touched.
    const QPointer<TDatabaseDialog> self(this);
    ui::beep();
    GenFuncs::ShowWarningBox(warning);
    if (self)
        owners->setCurrentText(QString::fromStdString(account()));
}

bool TDatabaseDialog::refuse(const database::Refusal& refusal)
{
    return TStorageDialog::refuse(storage::Refusal{refusal.field, refusal.text});
}

QPushButton* namedButton(const char* name, const char* caption)
{
    // Created without a parent: the caller has to put it into a layout, which gives it one.
    auto* button = new QPushButton(QString::fromLatin1(caption));
    button->setObjectName(QString::fromLatin1(name));
    return button;
}

} // namespace arkadmin

// Granting and revoking on the database account list (DBA, Resource, Scan) and on the table and view privilege
// lists (the component privileges): the tests that keep an account's privileges from being changed where the
// storage manager's privileges or the catalogue decide them, then the statements and their replies. An account is
// written bare in GRANT and REVOKE, so one that is no plain identifier is refused before anything is sent.
#include "admin/browser/Base.h"
#include "admin/browser/DatabaseObjectStatements.h"
#include "admin/browser/ListKinds.h"
#include "admin/browser/SQLPieces.h"
#include "admin/frame/Main.h"
#include "admin/frame/MessageBoxes.h"
#include "admin/frame/Privileges.h"

#include "ui/TreeView.h"

#include <QAction>

namespace arkadmin {

namespace {

// Turns a click on a privilege item into a GRANT or REVOKE. miDBPrivsClick serves the database
// privileges and miTblPrivsClick the component ones; each first refuses accounts whose privileges
// are decided elsewhere, then sends its statement under one of these kind numbers.
// PrivilegeChanged receives the reply and uses the kind to choose which list to request again. The
// tests rely on lvAccts, whose rows carry each account's privilege mask, so an account missing
// there is not changed, PUBLIC excepted.
constexpr uint8_t kDBPrivilegeChanged = 12;
constexpr uint8_t kTablePrivilegeChanged = 60;
constexpr uint8_t kViewPrivilegeChanged = 72;

constexpr const char* kSysadmDatabase =
    "The SYSADM account is a special account whose database privileges cannot be changed.";
constexpr const char* kScanYourself = "You may not grant Scan privileges to yourself.";
constexpr const char* kSysadmComponents =
    "The SYSADM account is a special account whose database component privileges cannot be changed.";
constexpr const char* kInsertNote = "If you wish to use this account for data loading, you must also grant it the "
                                    "INSERT privilege manually using ISQL.";
constexpr const char* kAllPrivileges =
    "This account receives the DBA database privilege as a function of its Arkelon privileges and therefore "
    "receives all of the database component privileges. They cannot be changed.";
constexpr const char* kHoldsDBA = "This account has the DBA privilege for this database and therefore receives all "
                                  "of the database component privileges. They cannot be changed";

//! The texts of the Resource and DBA tests.
struct GrantTexts
{
    // Shown when the account's storage-manager privileges already bring the database privilege
    // with them.
    const char* function;
    // Shown when a grant is asked for an account that holds none of the three privileges named.
    const char* required;
};
constexpr GrantTexts kResourceTexts{
    "This account receives the Resource privilege as a function of its Arkelon privileges and the privilege cannot "
    "be changed.",
    "This account can't be granted the Resource privilege. It does not have one of the following required Arkelon "
    "privileges: ANYACCOUNT, SHOACCOUNT, or ALLPRIVILEGE. "};
constexpr GrantTexts kDBATexts{
    "This account receives the DBA privilege as a function of its Arkelon privileges and the privilege cannot be "
    "changed.",
    "This account can't be granted the DBA privilege. It does not have one of the following required Arkelon "
    "privileges: ANYACCOUNT, SHOACCOUNT, or ALLPRIVILEGE. "};

// The common ending when a statement builder returns nothing for the account; no request has been
// sent at that point.
void refuseAccount(const std::string& account)
{
    GenFuncs::ShowErrorBox("The account name \"" + account + "\" cannot be written in a statement.");
}

} // namespace

// --- Database privileges ------------------------------------------------------------------------------------------

void TfrmBase::miDBPrivsClick(const QString& item)
{
    // The item acts as a toggle on the selected row. For miScan with "Yes" in column 2, held is
    // true and the statement revokes SCAN; with any other text there it grants it.
    const ui::TListItem* row = lvGeneral->selected();
    if (!row)
        return;
    const QString account = row->Caption();
    const bool scan = item == QLatin1String("miScan");
    const bool resource = item == QLatin1String("miRes");
    // The menu checks the item by the row's column; a checked item revokes.
    const bool held = row->SubItem(scan ? 2 : resource ? 1 : 0) == QLatin1String("Yes");
    // Tested before the kind of privilege is looked at, so it holds for all three.
    if (account == QLatin1String("SYSADM")) {
        GenFuncs::ShowWarningBox(kSysadmDatabase);
        return;
    }
    // Scan depends only on who is asking: neither the storage privileges nor the account list is
    // consulted.
    if (scan) {
        if (frmMain && account.toStdString() == frmMain->Account) {
            GenFuncs::ShowWarningBox(kScanYourself);
            return;
        }
    } else {
        const GrantTexts& texts = resource ? kResourceTexts : kDBATexts;
        const QString storagePrivileges = row->SubItem(3);
        // A substring test, so the longer word ALLPRIVILEGE matches too. It stops revoking as well
        // as granting, since the privilege follows from the storage manager.
        if (storagePrivileges.contains(QLatin1String("ALLPRIV")) ||
            storagePrivileges.contains(QLatin1String("SQLADMIN"))) {
            GenFuncs::ShowWarningBox(texts.function);
            return;
        }
        // Only a grant has to meet the requirement; a revoke goes straight on. PUBLIC is exempt
        // because it is no single account with a mask of its own.
        if (!held && account != QLatin1String("PUBLIC")) {
            const ui::TListItem* listed = lvAccts->findCaption(account);
            const auto* info = listed ? dynamic_cast<const TAcctInfo*>(listed->Data()) : nullptr;
            if (!info)
                return;
            // One of the three privileges is enough.
            if (!TfrmMain::HasPrivs(info->Privs, Priv::ANYACCOUNT | Priv::SHOACCOUNT | Priv::ALLPRIVILEGE,
                                    int(PrivMode::Any))) {
                GenFuncs::ShowWarningBox(texts.required);
                return;
            }
        }
    }
    const char* privilege = scan ? "SCAN" : resource ? "RESOURCE" : "DBA";
    // The first argument chooses the direction: true grants, false revokes.
    const std::optional<std::string> statement = databasePrivilegeStatement(!held, privilege, account.toStdString());
    if (!statement) {
        refuseAccount(account.toStdString());
        return;
    }
    sendDatabaseStatement(kDBPrivilegeChanged, *statement);
}

// --- Component privileges -----------------------------------------------------------------------------------------

bool TfrmBase::componentPrivilegesFixed(const std::string& account, const PrivilegeObject& object)
{
    // True tells the caller to stop, whether a warning was shown, the account is not listed or the
    // browser has gone. False means the statement may be sent. The checks run in order and the
    // first that applies supplies the text.
    const ui::TListItem* listed = lvAccts->findCaption(QString::fromStdString(account));
    const auto* info = listed ? dynamic_cast<const TAcctInfo*>(listed->Data()) : nullptr;
    if (!info)
        return true; // an account the storage manager does not list: nothing happens
    // Each check may wait for the catalogue; the browser may go meanwhile.
    const QPointer<TfrmBase> self(this);
    std::string warning;
    // The mask is at hand, so this test comes before the ones that may wait. The later
    // HasDBAuthority call is made only if self survived the owner check.
    if (TfrmMain::HasPrivs(info->Privs, Priv::ALLPRIVILEGE | Priv::SQLADMIN, int(PrivMode::Any)))
        warning = kAllPrivileges;
    else if (IsTableOwner(account, object.name))
        warning = "This account is the owner of the " + std::string(object.table ? "table" : "view") +
                  ". You cannot change the database component privileges of this account.";
    else if (self && HasDBAuthority(account, "DBA_ACC"))
        warning = kHoldsDBA;
    // An empty warning can also mean that the browser vanished, so this comes before any member is
    // used.
    if (!self)
        return true;
    if (!warning.empty()) {
        // The box runs its own event loop, hence the new test of self before the note.
        GenFuncs::ShowWarningBox(warning);
        if (self)
            showInsertNote();
        return true;
    }
    const bool resource = HasDBAuthority(account, "RES_ACC");
    if (!self)
        return true;
    // Both are needed: a creator without RESOURCE, or a RESOURCE holder who did not create the
    // object, can still be changed.
    if (resource && object.creator == account) {
        GenFuncs::ShowWarningBox(
            "This account has the RESOURCE privilege for this database and is the creator of this " +
            std::string(object.table ? "table" : "view") +
            "; therefore, you cannot change its database component privileges.");
        return true;
    }
    return false;
}

// Depends on PendingPrivilege, which miTblPrivsClick sets before it starts the checks.
void TfrmBase::showInsertNote()
{
    if (PendingPrivilege == "Insert")
        GenFuncs::ShowInfoBox(kInsertNote);
}

void TfrmBase::miTblPrivsClick(const QString& item)
{
    // The item name carries both parts: in "miSelectPriv.Yes/Grant" the dot is at 12, the submenu
    // is "miSelectPriv" and the choice "Yes/Grant". Dropping 2 characters in front and 4 behind
    // leaves "Select".
    const ui::TListItem* row = lvGeneral->selected();
    const int dot = int(item.indexOf('.'));
    if (!row || dot < 0)
        return;
    const std::string account = row->Caption().toStdString();
    const QString submenu = item.left(dot);
    const QString choice = item.mid(dot + 1);
    // "miSelectPriv" is the submenu "Select".
    PendingPrivilege = submenu.mid(2, submenu.size() - 6).toStdString();
    if (account == "SYSADM") {
        GenFuncs::ShowWarningBox(kSysadmComponents);
        return;
    }
    PrivilegeObject object;
    const ui::TTreeNode* selected = tvQNObjects->Selected();
    // Walks three levels up from the selected node, testing for null on the way. Only an ancestor
    // named "Tables" makes the object a table; otherwise it is taken as a view.
    const ui::TTreeNode* ancestor = selected && selected->Parent() && selected->Parent()->Parent()
                                        ? selected->Parent()->Parent()->Parent()
                                        : nullptr;
    object.table = ancestor && ancestor->Text() == QLatin1String("Tables");
    object.node = object.table ? tnCurrTbl : tnCurrView;
    if (!object.node)
        return;
    object.name = object.node->Text().toStdString();
    // If the node's data is of neither type, owner and creator stay empty.
    if (const auto* table = object.table ? dynamic_cast<const TTblInfo*>(object.node->Data()) : nullptr) {
        object.owner = table->Owner;
        object.creator = table->Creator;
    } else if (const auto* view = dynamic_cast<const TViewInfo*>(object.node->Data())) {
        object.owner = view->Owner;
        object.creator = view->Creator;
    }
    const QPointer<TfrmBase> self(this);
    // PUBLIC is not in the account list, so the check would stop it as unlisted; it is let past
    // instead.
    if (account != "PUBLIC" && componentPrivilegesFixed(account, object))
        return;
    if (!self)
        return;
    // Qt has already toggled the clicked choice, which would uncheck one that was set. This keeps
    // the chosen entry checked.
    if (PendingPrivilege != "All")
        if (QAction* clicked = menuItem(item))
            clicked->setChecked(true);
    // The statement's object follows the list in front: the table's privileges or the view's.
    const bool tableList = ListKind == BaseListKind::TablePrivileges;
    const uint8_t kind = tableList ? kTablePrivilegeChanged : kViewPrivilegeChanged;
    // Read afresh instead of taken from object.node, because the checks above may have waited
    // while the tree changed.
    ui::TTreeNode* node = tableList ? tnCurrTbl : tnCurrView;
    if (!node)
        return;
    const std::string name = node->Text().toStdString();
    const QString privilege = QString::fromStdString(PendingPrivilege).toUpper();
    const std::string upper = privilege.toStdString();
    // Built for every choice, since "Yes" needs it as well. It also serves as the test that the
    // account can be written at all.
    const std::optional<std::string> revoke =
        componentPrivilegeStatement(false, false, upper, object.owner, name, account);
    if (!revoke) {
        refuseAccount(account);
        return;
    }
    if (choice == QLatin1String("No")) {
        sendDatabaseStatement(kind, *revoke);
        return;
    }
    // "Yes" and "Yes/Grant" revoke first and grant when the revoke is answered, whatever it said.
    if (!SendSQLWait(*revoke))
        return;
    // Because of the revoke, a plain "Yes" also takes away a grant option held before; GRANT alone
    // would leave it in place.
    const bool withGrantOption = choice == QLatin1String("Yes/Grant");
    sendDatabaseStatement(kind,
                          *componentPrivilegeStatement(true, withGrantOption, upper, object.owner, name, account));
}

// Only the first piece carries the header with the error code, so further pieces are ignored.
void TfrmBase::PrivilegeChanged(std::span<const uint8_t> message)
{
    if (!firstPiece(message))
        return;
    screenCursor(ui::Cursor::Default);
    if (readSQLHeader(message).error != 0) {
        frmMain->CheckDBError(message); // the list stays as it was
        return;
    }
    // The list is requested again rather than edited, so it shows what the catalogue now holds.
    if (ReqKind == kDBPrivilegeChanged)
        ListDBAccounts();
    else
        ListObjectPrivileges();
}

} // namespace arkadmin

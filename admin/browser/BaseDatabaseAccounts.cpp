// TfrmBase: the database account list of a database (its SYSDBAUTH authorities and default tablespaces over the
// accounts with SQL privileges) and the privilege list of a table or view (SYSDBAUTH, PUBLIC's SYSTABAUTH row,
// then the object's own SYSTABAUTH rows), with the deletion of catalogue records left by accounts that are gone.
// Each list is built first from the account list (lvAccts) and then corrected by the catalogue's rows.
#include "admin/browser/Base.h"

#include "admin/browser/DatabaseStatements.h"
#include "admin/browser/ListKinds.h"
#include "admin/browser/ReqKinds.h"
#include "admin/browser/SQLPieces.h"
#include "admin/frame/AdminPrefs.h"
#include "admin/frame/Main.h"
#include "admin/frame/MessageBoxes.h"
#include "admin/frame/Privileges.h"

#include <QPointer>

#include <algorithm>

namespace arkadmin {

namespace {

constexpr int kAccountImage = 4;

namespace Kind = ReqKind;

// Sub-items of the database account list (kind 11).
constexpr int kDBA = 0, kResource = 1, kScan = 2, kQNPrivileges = 3, kDefaultTablespace = 4;
// Sub-item of the object privilege lists (kinds 30, 34); privilege columns follow it.
constexpr int kGrantor = 0;

QString text(const std::string& value)
{
    return QString::fromStdString(value);
}

// Compares the whole value, so only a bare "y" counts as Yes; a padded "y " would read as No.
QString yesNo(const std::string& value)
{
    return value == "y" ? "Yes" : "No";
}

//! A catalogue privilege value as the lists show it.
QString privilegeValue(const std::string& value)
{
    // The comparisons are exact, so callers trim the value first. A blank falls through to "No",
    // like a value that is not listed here.
    if (value == "y")
        return "Yes";
    if (value == "g")
        return "Yes/Grant";
    if (value == "*")
        return "Partial";
    return "No";
}

std::string trimmed(const std::string& value)
{
    // Only spaces are removed. For "  y " the first kept position is 2 and the last is 2, so the
    // length is 1 and "y" remains. An all-blank value has no such position and returns empty
    // before the subtraction.
    const size_t first = value.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    return value.substr(first, value.find_last_not_of(' ') - first + 1);
}

// Searches the text made by SQLPrivilegeText, so the two must keep the same words: "ALLPRIV" is
// found within "ALLPRIVILEGE".
bool isDBAHolder(const QString& privilegeText)
{
    return privilegeText.contains("SQLADMIN") || privilegeText.contains("ALLPRIV");
}

QString accountsSoFar(int count)
{
    return count == 1 ? QString(" 1 account...") : " " + QString::number(count) + " accounts...";
}

} // namespace

// ALLPRIVILEGE is shown by itself and hides the other bits. With none of the tested bits set the
// text is empty, and sqlAccounts takes that to mean that the account has no place in these lists.
std::string TfrmBase::SQLPrivilegeText(uint32_t privileges)
{
    if (privileges & Priv::ALLPRIVILEGE)
        return "ALLPRIVILEGE";
    std::string text;
    if (privileges & Priv::SQLADMIN)
        text += "SQLADMIN, ";
    if (privileges & Priv::SQLCOMMAND)
        text += "SQLCOMMAND, ";
    if (privileges & Priv::SQLEXECUTE)
        text += "SQLEXECUTE,";
    text = trimmed(text);
    // Each word brings its own comma, so the last comma is a trailing one. SQLADMIN with
    // SQLEXECUTE gives "SQLADMIN, SQLEXECUTE,", cut to "SQLADMIN, SQLEXECUTE"; SQLADMIN alone is
    // trimmed to "SQLADMIN," and then loses the comma.
    const size_t lastComma = text.rfind(',');
    return lastComma == std::string::npos ? text : text.substr(0, lastComma);
}

//! The accounts of lvAccts that hold SQL privileges, with their privilege texts, in list order.
std::vector<std::pair<QString, QString>> TfrmBase::sqlAccounts() const
{
    std::vector<std::pair<QString, QString>> accounts;
    for (int i = 0; i < lvAccts->count(); ++i) {
        const ui::TListItem* row = lvAccts->item(i);
        // A row without account data counts as having no privileges and is left out.
        const auto* info = dynamic_cast<const TAcctInfo*>(row->Data());
        const std::string privileges = SQLPrivilegeText(info ? info->Privs : 0);
        if (!privileges.empty())
            accounts.emplace_back(row->Caption(), text(privileges));
    }
    return accounts;
}

void TfrmBase::indexRowsByCaption()
{
    // The replies find their rows by caption; a search of the whole list per row would grow with the square of
    // the list. The first row of a caption is the one found, as the list's own search finds it.
    RowsByCaption.clear();
    for (int i = 0; i < lvGeneral->count(); ++i)
        RowsByCaption.emplace(lvGeneral->item(i)->Caption(), lvGeneral->item(i));
}

// Knows only the rows that were there at the last indexRowsByCaption, plus those added by
// addOrphanRow. The parsers that use it therefore rebuild the index on the first piece of their
// reply; an index from before the list was refilled would hold stale row pointers.
ui::TListItem* TfrmBase::rowByCaption(const QString& caption) const
{
    const auto found = RowsByCaption.find(caption);
    return found == RowsByCaption.end() ? nullptr : found->second;
}

// Adds a dimmed row for a grantee whom the account list does not have. It goes in after the
// sorting, so it stands at the end as the closing warning says. The caller passes the cells in
// column order.
ui::TListItem* TfrmBase::addOrphanRow(const std::string& grantee, std::initializer_list<const char*> cells)
{
    ui::TListItem* row = lvGeneral->add(text(grantee));
    // Indexed at once, so a second record of the same grantee finds this row and does not add
    // another.
    RowsByCaption.emplace(row->Caption(), row);
    row->setImageIndex(kAccountImage);
    row->setCut(true);
    for (const char* cell : cells)
        row->addSubItem(cell);
    return row;
}

void TfrmBase::sortByCaption()
{
    lvGeneral->customSort([](const ui::TListItem& a, const ui::TListItem& b) {
        return QString::compare(a.Caption(), b.Caption(), Qt::CaseInsensitive);
    });
}

// --- the database account list ----------------------------------------------------------------------------------

void TfrmBase::ListDBAccounts()
{
    ItemCount = 0;
    screenCursor(ui::Cursor::HourGlass);
    showGeneralList(BaseListKind::DBAccounts, "  Database Accounts");
    lvGeneral->setViewStyle(ui::ViewStyle::Report);
    setStatusText(" Getting database privileges...");
    lvGeneral->beginUpdate();
    for (const auto& [account, privileges] : sqlAccounts()) {
        ui::TListItem* row = lvGeneral->add(account);
        row->setImageIndex(kAccountImage);
        const bool sysadm = account == "SYSADM";
        const bool dba = isDBAHolder(privileges);
        // Five cells in the order of the kDBA to kDefaultTablespace constants. SYSADM starts with
        // Yes in the first three; another DBA holder starts with Yes, Yes, No, as the scan right
        // is not derived from the account's privileges. The empty fifth cell waits for the
        // tablespace.
        row->addSubItem(sysadm || dba ? "Yes" : "No");
        row->addSubItem(sysadm || dba ? "Yes" : "No");
        row->addSubItem(sysadm ? "Yes" : "No");
        row->addSubItem(privileges);
        row->addSubItem("");
        ++ItemCount;
    }
    ui::TListItem* publicRow = lvGeneral->add("PUBLIC");
    publicRow->setImageIndex(kAccountImage);
    // PUBLIC is no account, so its cells start as not applicable; ParseDBAuth replaces the first
    // three if the catalogue has a record for it.
    for (const char* cell : {"n/a", "n/a", "n/a", "n/a", ""})
        publicRow->addSubItem(cell);
    ++ItemCount;
    sortByCaption();
    lvGeneral->endUpdate();
    setStatusText(accountsSoFar(ItemCount));
    focusIfInFront(lvGeneral);
    setStatusText(" " + QString::number(ItemCount) + " accounts total");
    sendDatabaseQuery(Kind::DBAuth, dbAuthQuery());
}

// Corrects the rows of ListDBAccounts from the catalogue, piece by piece. Redrawing is held from
// the first piece to the last, so an error in between must release it. An error also ends the
// sequence: the user records are not requested then.
void TfrmBase::ParseDBAuth(std::span<const uint8_t> message)
{
    constexpr int kColumns = 4; // grantee, DBA, RESOURCE, SCAN
    CataloguePiece piece = readCataloguePiece(message, kColumns);
    if (piece.outcome == CataloguePiece::Ignored)
        return;
    if (piece.outcome != CataloguePiece::Rows) {
        if (lvGeneral->updating())
            lvGeneral->endUpdate();
        screenCursor(ui::Cursor::Default);
        frmMain->CheckDBError(message);
        return;
    }
    if (piece.first) {
        // Reset here so that a rebuilt list does not repeat the warning for records that have
        // since been deleted. endDBAccounts reads the flag after the following query.
        OrphanDBPrivs = false;
        lvGeneral->beginUpdate();
        indexRowsByCaption();
    }
    for (const std::vector<std::string>& values : piece.rows) {
        const std::string& grantee = values[0];
        if (grantee.empty())
            continue;
        ui::TListItem* row = rowByCaption(text(grantee));
        // An orphan row is left alone: its cells hold dashes, not authorities.
        if (row && !row->Cut()) {
            // SYSADM and the DBA holders keep what their storage-manager privileges give them.
            if (!isDBAHolder(row->SubItem(kQNPrivileges)) && grantee != "SYSADM") {
                row->setSubItem(kDBA, yesNo(values[1]));
                row->setSubItem(kResource, yesNo(values[2]));
            }
            // Set for SYSADM and the DBA holders too, so a catalogue record decides this column
            // whatever the row started with.
            row->setSubItem(kScan, yesNo(values[3]));
        } else if (!row && HasDBPriv(TDBInfo::kDBA | TDBInfo::kResource)) {
            OrphanDBPrivs = true;
            addOrphanRow(grantee, {"---", "---", "---", "", ""});
        }
    }
    if (!piece.last)
        return;
    lvGeneral->endUpdate();
    sendDatabaseQuery(Kind::QNUsers, qnUsersQuery());
}

void TfrmBase::ParseDBUserTablespaces(std::span<const uint8_t> message)
{
    constexpr int kColumns = 2; // ACCOUNTID, DEFAULT_TS
    CataloguePiece piece = readCataloguePiece(message, kColumns, true);
    if (piece.outcome == CataloguePiece::Ignored)
        return;
    if (piece.outcome == CataloguePiece::Failed) {
        if (lvGeneral->updating())
            lvGeneral->endUpdate();
        setStatusText(" Account tablespace information unavailable");
        frmMain->CheckDBError(message);
        // The authorities are already in the list, so the list is still finished in the usual way,
        // with the tablespace column left empty.
        endDBAccounts();
        return;
    }
    if (piece.first) {
        lvGeneral->beginUpdate();
        indexRowsByCaption();
    }
    for (const std::vector<std::string>& values : piece.rows) {
        ui::TListItem* row = rowByCaption(text(values[0]));
        // Writes only to rows with the five cells of this list, so that index 4 exists.
        if (row && row->SubItems().size() == 5)
            row->setSubItem(kDefaultTablespace, text(values[1]));
    }
    if (piece.last) {
        lvGeneral->endUpdate();
        endDBAccounts();
    }
}

void TfrmBase::endDBAccounts()
{
    if (lvGeneral->count() > 0)
        setEditState("DDDDEE");
    screenCursor(ui::Cursor::Default);
    if (OrphanDBPrivs)
        GenFuncs::ShowWarningBox(
            "The system still has a record of database privileges for Arkelon accounts that either no longer exist "
            "or no longer have required Arkelon SQL privileges. For your reference, these accounts have been added "
            "as dimmed-icon items at the end of the list. These 'orphaned' database privilege records can be "
            "deleted by selecting an item and using any deletion control (Edit menu, toolbar button, Del key, or "
            "right-click).");
}

// --- the privilege list of a table or view ----------------------------------------------------------------------

TfrmBase::PrivilegeObject TfrmBase::privilegeObject() const
{
    PrivilegeObject object;
    object.table = tvQNObjects->Tag == TreeContext::TablePrivileges;
    if (object.table) {
        object.node = tnCurrTbl;
        if (const auto* info = tnCurrTbl ? dynamic_cast<const TTblInfo*>(tnCurrTbl->Data()) : nullptr) {
            object.owner = info->Owner;
            object.creator = info->Creator;
            // Delete and Update are granted only on the catalogue's own tablespace; the values follow the columns.
            object.full = info->Tablespace == "SYSTEM";
        }
    } else {
        object.node = tnCurrView;
        if (const auto* info = tnCurrView ? dynamic_cast<const TViewInfo*>(tnCurrView->Data()) : nullptr) {
            object.owner = info->Owner;
            object.creator = info->Creator;
            object.full = info->SystemView;
        }
    }
    object.name = object.node ? object.node->Text().toStdString() : std::string();
    return object;
}

// The privilege columns after the grantor: an ordinary table has 3 (NDX, INS, SEL) and a view 2
// (INS, SEL). With DEL and UPD added, a table in SYSTEM has 5 and a system view 4. The parsers
// below must fill exactly these, in the order DEL, NDX, INS, SEL, UPD.
int TfrmBase::PrivilegeObject::columnCount() const
{
    return (table ? 3 : 2) + (full ? 2 : 0);
}

void TfrmBase::ListObjectPrivileges()
{
    ItemCount = 0;
    screenCursor(ui::Cursor::HourGlass);
    const PrivilegeObject object = privilegeObject();
    if (object.table) {
        showGeneralList(BaseListKind::TablePrivileges, "  Table Privileges");
        setStatusText(" Getting table privileges...");
    } else {
        showGeneralList(BaseListKind::ViewPrivileges, "  View Privileges");
        setStatusText(" Getting view privileges...");
    }
    lvGeneral->setViewStyle(ui::ViewStyle::Report);
    lvGeneral->beginUpdate();
    const int columns = object.columnCount();
    for (const auto& [account, privileges] : sqlAccounts()) {
        ui::TListItem* row = lvGeneral->add(account);
        row->setImageIndex(kAccountImage);
        // "(PUBLIC)" is more than a label: ParsePublicPrivileges finds by it the rows that have no
        // better source and gives them PUBLIC's rights. SYSADM, the DBA holders and the owner get
        // another text and so keep Yes/Grant through that step.
        QString grantor = "(PUBLIC)";
        QString value = "No";
        if (account == "SYSADM" || isDBAHolder(privileges)) {
            grantor = "(Has DBA)";
            value = "Yes/Grant";
        } else if (account.toStdString() == object.owner) {
            grantor = "(Owner)";
            value = "Yes/Grant";
        }
        row->addSubItem(grantor);
        for (int i = 0; i < columns; ++i)
            row->addSubItem(value);
        ++ItemCount;
    }
    // An account may itself be called PUBLIC, in which case the loop has already added the row.
    // The grantor stays empty here and not "(PUBLIC)", so this row waits for PUBLIC's own record
    // among the object rows.
    if (!lvGeneral->findCaption("PUBLIC")) {
        ui::TListItem* row = lvGeneral->add("PUBLIC");
        row->setImageIndex(kAccountImage);
        row->addSubItem("");
        for (int i = 0; i < columns; ++i)
            row->addSubItem("No");
        ++ItemCount;
    }
    sortByCaption();
    lvGeneral->endUpdate();
    setStatusText(ItemCount == 1 ? QString(" 1 account...") : " " + QString::number(ItemCount) + " accounts total");
    // The same query as for the database account list, but sent under another kind because the
    // reply is read differently here.
    sendDatabaseQuery(Kind::ObjectAuthorities, dbAuthQuery());
}

// The last query of the sequence. Its kind depends on the object because a table's rows have seven
// columns and a view's six.
void TfrmBase::requestObjectRows()
{
    const PrivilegeObject object = privilegeObject();
    sendDatabaseQuery(object.table ? Kind::TablePrivileges : Kind::ViewPrivileges,
                      objectPrivilegesQuery(object.table, object.name, object.owner));
}

// Raises the accounts whose database authority already covers the object, then asks for PUBLIC's
// rights. It has to come before that step, since the new grantor text is what keeps PUBLIC's
// values from overwriting these rows.
void TfrmBase::ParseObjectDBAuth(std::span<const uint8_t> message)
{
    constexpr int kColumns = 3; // grantee, DBA, RESOURCE (further columns are not read)
    CataloguePiece piece = readCataloguePiece(message, kColumns);
    if (piece.outcome == CataloguePiece::Ignored)
        return;
    if (piece.outcome != CataloguePiece::Rows) {
        if (lvGeneral->updating())
            lvGeneral->endUpdate();
        frmMain->CheckDBError(message);
        // PUBLIC's rights are left out in this case, and the rows concerned keep their initial
        // "No".
        requestObjectRows(); // the explicit grants are listed all the same
        return;
    }
    const PrivilegeObject object = privilegeObject();
    if (piece.first) {
        OrphanObjPrivs = false;
        lvGeneral->beginUpdate();
        PrivColCount = object.columnCount();
        indexRowsByCaption();
    }
    for (const std::vector<std::string>& values : piece.rows) {
        const std::string& grantee = values[0];
        if (grantee.empty() || (values[1] != "y" && values[2] != "y"))
            continue;
        ui::TListItem* row = rowByCaption(text(grantee));
        if (!row)
            continue;
        QString grantor;
        // DBA covers any object, while the resource right counts only for the account that created
        // this one. A grantee with resource alone who is not the creator is passed over.
        if (values[1] == "y")
            grantor = "(Has DBA)";
        else if (grantee == object.creator)
            grantor = "(Creator/RES)";
        else
            continue;
        row->setSubItem(kGrantor, grantor);
        // Sub-item 0 is the grantor, so the privileges run from 1 to PrivColCount inclusive.
        for (int column = 1; column <= PrivColCount; ++column)
            row->setSubItem(column, "Yes/Grant");
    }
    if (!piece.last)
        return;
    lvGeneral->endUpdate();
    sendDatabaseQuery(Kind::PublicRights, publicPrivilegesQuery(object.name, object.owner));
}

void TfrmBase::ParsePublicPrivileges(std::span<const uint8_t> message)
{
    constexpr int kColumns = 5; // DEL, NDX, INS, SEL, UPD
    CataloguePiece piece = readCataloguePiece(message, kColumns);
    if (piece.outcome == CataloguePiece::Ignored)
        return;
    // No message is shown here: without a usable row the "(PUBLIC)" rows just keep "No", and the
    // explicit grants are requested next.
    if (piece.outcome != CataloguePiece::Rows) {
        if (lvGeneral->updating())
            lvGeneral->endUpdate();
        requestObjectRows();
        return;
    }
    const PrivilegeObject object = privilegeObject();
    lvGeneral->beginUpdate();
    for (const std::vector<std::string>& values : piece.rows) {
        // The reply has five values, but the list shows only those that apply to the object. For
        // an ordinary table the values blank, y, blank, y, blank reduce to NDX, INS, SEL, and
        // columns 1 to 3 become Yes, No, Yes.
        std::vector<std::string> shown; // in the order of the privilege columns
        if (object.full)
            shown.push_back(values[0]);
        if (object.table)
            shown.push_back(values[1]);
        shown.push_back(values[2]);
        shown.push_back(values[3]);
        if (object.full)
            shown.push_back(values[4]);
        for (int i = 0; i < lvGeneral->count(); ++i) {
            ui::TListItem* row = lvGeneral->item(i);
            if (row->SubItem(kGrantor) != "(PUBLIC)")
                continue;
            for (size_t column = 0; column < shown.size(); ++column)
                row->setSubItem(int(column) + 1, privilegeValue(trimmed(shown[column])));
        }
    }
    lvGeneral->endUpdate();
    if (piece.last)
        requestObjectRows();
}

// Enters the grants made on the object itself, the last and most specific source. A view's rows
// lack NDX, so the privilege values number five for a table and four for a view.
void TfrmBase::ParseObjectPrivileges(std::span<const uint8_t> message)
{
    const PrivilegeObject object = privilegeObject();
    // GRANTEE, GRANTOR, DEL, [NDX,] INS, SEL, UPD
    const int columns = object.table ? 7 : 6;
    CataloguePiece piece = readCataloguePiece(message, columns, true);
    if (piece.outcome == CataloguePiece::Ignored)
        return;
    if (piece.outcome == CataloguePiece::Failed) {
        frmMain->CheckDBError(message);
        endObjectPrivileges();
        return;
    }
    if (piece.first) {
        ItemCount = 0;
        lvGeneral->beginUpdate();
        indexRowsByCaption();
    }
    for (const std::vector<std::string>& values : piece.rows) {
        const std::string& grantee = values[0];
        // SYSADM already has Yes/Grant in each column from ListObjectPrivileges, and a record of
        // its own must not lower that.
        if (grantee.empty() || grantee == "SYSADM")
            continue;
        std::vector<std::string> privileges; // DEL, [NDX,] INS, SEL, UPD, trimmed
        for (size_t i = 2; i < size_t(columns); ++i)
            privileges.push_back(trimmed(values[i]));
        ui::TListItem* row = rowByCaption(text(grantee));
        if (!row) {
            if (HasDBPriv(TDBInfo::kDBA | TDBInfo::kResource)) {
                OrphanObjPrivs = true;
                ui::TListItem* orphan = addOrphanRow(grantee, {"-"});
                // The dash given to addOrphanRow fills the grantor; these fill the privilege
                // columns, so the row is as wide as the others.
                for (int i = 0; i < object.columnCount(); ++i)
                    orphan->addSubItem("-");
            }
            continue;
        }
        const bool anyValue =
            std::any_of(privileges.begin(), privileges.end(), [](const std::string& v) { return !v.empty(); });
        if (!anyValue)
            row->setSubItem(kGrantor, "(PUBLIC)");
        else if (row->SubItem(kGrantor) == "(PUBLIC)" && grantee != "PUBLIC")
            row->setSubItem(kGrantor, "(PUBLIC +)");
        else
            row->setSubItem(kGrantor, text(values[1]));
        std::vector<std::string> shown;
        const size_t last = privileges.size() - 1; // UPD
        if (object.full)
            shown.push_back(privileges[0]);
        // Runs from 1 to the value before UPD. With a table's five values that is 1 to 3, NDX, INS
        // and SEL; with a view's four it is 1 and 2, INS and SEL.
        for (size_t i = 1; i < last; ++i)
            shown.push_back(privileges[i]); // [NDX,] INS, SEL
        if (object.full)
            shown.push_back(privileges[last]);
        for (size_t column = 0; column < shown.size(); ++column)
            row->setSubItem(int(column) + 1, privilegeValue(shown[column]));
        ++ItemCount;
    }
    if (piece.last)
        endObjectPrivileges();
}

void TfrmBase::endObjectPrivileges()
{
    // Reached both after the last piece and after a failure, and a failure may come before
    // redrawing was held, so the state is tested first.
    if (lvGeneral->updating())
        lvGeneral->endUpdate();
    focusIfInFront(lvGeneral);
    if (lvGeneral->count() > 0)
        setEditState("DDDDEE");
    screenCursor(ui::Cursor::Default);
    if (OrphanObjPrivs)
        GenFuncs::ShowWarningBox(
            "The system still has a record of database component privileges for Arkelon accounts that either no "
            "longer exist or no longer have required Arkelon SQL privileges. For your reference, these accounts have "
            "been added as dimmed-icon items at the end of the list. These 'orphaned' component privilege records "
            "can be deleted by selecting an item and using any deletion control (Edit menu, toolbar button, Del key, "
            "or right-click).");
}

// --- deleting records -------------------------------------------------------------------------------------------

bool TfrmBase::confirmDeletion(const std::string& question)
{
    if (!AdminPrefs.ConfirmDel)
        return true;
    // The browser may close while the box is up: nothing is touched then.
    const QPointer<TfrmBase> alive(this);
    const bool confirmed = GenFuncs::ConfirmBox(question, ui::ModalResult::Cancel);
    return alive && confirmed;
}

void TfrmBase::DeleteDBPrivRecord()
{
    const ui::TListItem* row = lvGeneral->selected();
    if (!row)
        return;
    // The name is copied before the question, because the list may change while the box is up and
    // the row pointer is not used after it.
    const std::string grantee = row->Caption().toStdString();
    if (!confirmDeletion("Delete database privilege record for " + grantee + "?"))
        return;
    sendDatabaseStatement(Kind::DBAuthorityDeleted, dbAuthDeletion(grantee));
}

void TfrmBase::DeleteTablePrivRecord()
{
    const ui::TListItem* row = lvGeneral->selected();
    if (!row)
        return;
    const std::string grantee = row->Caption().toStdString();
    if (!confirmDeletion("Delete database component privilege record for " + grantee + "?"))
        return;
    const PrivilegeObject object = privilegeObject();
    const ui::TTreeNode* selected = tvQNObjects->Selected();
    // The name comes from the parent of the selected tree node, if there is one, and otherwise
    // from the current table or view. The owner comes from privilegeObject in both cases.
    const std::string name = selected && selected->Parent() ? selected->Parent()->Text().toStdString() : object.name;
    sendDatabaseStatement(Kind::ObjectPrivilegeDeleted, objectAuthorityDeletion(grantee, name, object.owner));
}

// Acts on the first piece alone, so a reply in several pieces rebuilds the list once. After an
// error the list stays as it is; after a success it is built again from the account list, which
// also settles anew whether orphans remain.
void TfrmBase::RecordDeleted(std::span<const uint8_t> message, bool databaseAuthority)
{
    if (!firstPiece(message))
        return;
    if (readSQLHeader(message).error != 0) {
        screenCursor(ui::Cursor::Default);
        frmMain->CheckDBError(message);
        return;
    }
    if (databaseAuthority)
        ListDBAccounts();
    else
        ListObjectPrivileges();
}

bool TfrmBase::sendDatabaseStatement(uint8_t kind, const std::string& statement)
{
    // Without a current database node, or without connection data on it, nothing is sent; the
    // cursor is restored because a caller may have set a waiting one.
    const auto* info = tnCurrDB ? dynamic_cast<const TDBInfo*>(tnCurrDB->Data()) : nullptr;
    if (!info || !frmMain) {
        screenCursor(ui::Cursor::Default);
        return false;
    }
    // Kind and tag are stored before the request goes out, so they already describe it when its
    // reply is handled.
    ReqKind = kind;
    Tag = frmMain->NextTag();
    screenCursor(ui::Cursor::SQLWait);
    frmMain->SendSQLRequest(SQL_STATEMENT, info->ConnId, int32_t(Tag), statement);
    return true;
}

} // namespace arkadmin

// Drop... on the database lists: the index, synonym, table, tablespace and view of the general list's first
// selected row, each after its confirmation when the preferences want deletions confirmed, and their replies. A
// failed drop is shown and never marked as done; several selected tables are dropped one after the reply of the
// other, and only the first is confirmed.
#include "admin/browser/Base.h"
#include "admin/browser/DatabaseObjectStatements.h"
#include "admin/browser/ListKinds.h"
#include "admin/browser/SQLPieces.h"
#include "admin/frame/AdminPrefs.h"
#include "admin/frame/DatabaseError.h"
#include "admin/frame/Main.h"
#include "admin/frame/MessageBoxes.h"

#include "ui/Beep.h"
#include "ui/DialogService.h"
#include "ui/TreeView.h"

namespace arkadmin {

namespace {

namespace DropReply {
// Sends the DROP statement for the first selected row of lvGeneral and follows up the reply.
// miDropClick picks a handler from RClickKind; the handler reads the row, normally asks for
// confirmation, and sends the statement under one of the codes below. ObjectDropped compares
// ReqKind with the same codes to choose which list to request again. For tables the selection
// itself is the queue: tableDropped deselects the finished row and calls DropTable again until no
// row is selected, and only then asks for a new table list.
inline constexpr uint8_t Index = 33;
inline constexpr uint8_t Synonym = 50;
inline constexpr uint8_t Table = 56;
inline constexpr uint8_t Tablespace = 64;
inline constexpr uint8_t View = 70;
} // namespace DropReply

constexpr const char* kDropIndex = "This action drops the selected index. Warning: Indexes cannot be created or "
                                   "recreated based on data that has already been loaded. Continue?";
constexpr const char* kDropSynonym =
    "This action drops the selected synonym. Other synonyms and views that reference it will become invalid. "
    "Continue?";
constexpr const char* kDropUserTable = "This action drops the selected table and any associated indexes and "
                                       "privileges, and marks associated Arkelon files for deletion. Continue?";
constexpr const char* kDropSystemTable =
    "This action drops the selected table and any associated indexes and privileges. Continue?";
constexpr const char* kSystemTablespace = "The selected tablespace may not be dropped; it is used by the system.";
constexpr const char* kDropTablespace =
    "This action drops the selected tablespace. If any tables are currently associated with this tablespace, you "
    "must drop them first before proceeding (right-click and select \"Tables\" to see any associated tables). "
    "Continue?";
constexpr const char* kDropView =
    "This action drops the selected view. Other views that reference it will become invalid. Continue?";
constexpr const char* kIndexNotDropped =
    "The index was not dropped. You may be trying to drop an index that's owned by another user.";

// Sub-item 0 is the first cell after the caption. The owner is read from cell 1 in the synonym and
// table lists but from cell 0 in the view list, so a change of columns must be carried into the
// handlers here.
std::string cell(const ui::TListItem* row, int subItem)
{
    return row->SubItem(subItem).toStdString();
}

} // namespace

bool TfrmBase::confirmYesNo(const char* question)
{
    // With confirmation switched off this counts as a yes, so callers need no test of the
    // preference themselves.
    if (!AdminPrefs.ConfirmDel)
        return true;
    // The form may be destroyed while the box is open. The guarded pointer is then null and the
    // result is false, which makes the callers return without touching a member.
    const QPointer<TfrmBase> self(this);
    const ui::ModalResult answer = ui::messageBox(ui::MessageKind::Confirmation, QString::fromUtf8(question),
                                                  {ui::ModalResult::Yes, ui::ModalResult::No});
    return self && answer == ui::ModalResult::Yes;
}

const ui::TListItem* TfrmBase::objectToDrop() const
{
    // Null means that nothing is selected and the user has already heard the beep; callers simply
    // return.
    const ui::TListItem* row = lvGeneral->selected();
    if (!row)
        ui::beep();
    return row;
}

void TfrmBase::miDropClick()
{
    // The kind noted for the right-clicked list decides, and a kind without a drop handler is
    // ignored.
    switch (RClickKind) {
    case BaseListKind::Indexes:
        DropIndex();
        break;
    case BaseListKind::Synonyms:
        DropSynonym();
        break;
    case BaseListKind::Tables:
        // True asks for the first table only; tableDropped passes false for the rest of the
        // selection.
        DropTable(true);
        break;
    case BaseListKind::Tablespaces:
        DropTablespace();
        break;
    case BaseListKind::Views:
        DropView();
        break;
    default:
        break;
    }
}

void TfrmBase::DropIndex()
{
    const ui::TListItem* row = objectToDrop();
    if (!row)
        return;
    // The name is copied out before the box opens, because the row may be gone when it closes. The
    // other handlers keep the same order.
    const std::string name = row->Caption().toStdString();
    if (!confirmYesNo(kDropIndex))
        return;
    // No owner is known from this list, so the statement is built with an empty one.
    sendDatabaseStatement(DropReply::Index, dropStatement(DropKind::Index, {}, name));
}

void TfrmBase::DropSynonym()
{
    const ui::TListItem* row = objectToDrop();
    if (!row)
        return;
    const std::string name = row->Caption().toStdString();
    const std::string owner = cell(row, 1);
    // A synonym marked "Public" in the first cell needs its own kind of drop statement; any other
    // text there gives the ordinary one. The kind is settled before the question because it reads
    // the row.
    const DropKind kind = row->SubItem(0) == QLatin1String("Public") ? DropKind::PublicSynonym : DropKind::Synonym;
    if (!confirmYesNo(kDropSynonym))
        return;
    sendDatabaseStatement(DropReply::Synonym, dropStatement(kind, owner, name));
}

void TfrmBase::DropTable(bool confirm)
{
    const ui::TListItem* row = objectToDrop();
    if (!row)
        return;
    const std::string name = row->Caption().toStdString();
    const std::string owner = cell(row, 1);
    if (confirm && AdminPrefs.ConfirmDel) {
        // The category node's text chooses the warning. Without such a node the user table wording
        // is shown, which also mentions the files marked for deletion.
        const bool system = tnTableCat && tnTableCat->Text() == QLatin1String("System");
        const QPointer<TfrmBase> self(this);
        const bool go = GenFuncs::ConfirmBox(system ? kDropSystemTable : kDropUserTable, ui::ModalResult::Cancel);
        if (!self || !go)
            return;
    }
    sendDatabaseStatement(DropReply::Table, dropStatement(DropKind::Table, owner, name));
}

void TfrmBase::DropTablespace()
{
    const ui::TListItem* row = objectToDrop();
    if (!row)
        return;
    const QString name = row->Caption();
    // These two names are refused before any question is asked and no statement is sent. The
    // comparison is exact, including case.
    if (name == QLatin1String("SYSTEM") || name == QLatin1String("TEMP")) {
        GenFuncs::ShowErrorBox(kSystemTablespace);
        return;
    }
    if (!confirmIfWanted(kDropTablespace))
        return;
    sendDatabaseStatement(DropReply::Tablespace, dropStatement(DropKind::Tablespace, {}, name.toStdString()));
}

void TfrmBase::DropView()
{
    const ui::TListItem* row = objectToDrop();
    if (!row)
        return;
    const std::string name = row->Caption().toStdString();
    const std::string owner = cell(row, 0);
    if (!confirmYesNo(kDropView))
        return;
    sendDatabaseStatement(DropReply::View, dropStatement(DropKind::View, owner, name));
}

void TfrmBase::ObjectDropped(std::span<const uint8_t> message)
{
    // Only the first piece of a reply is acted on; otherwise one drop could be reported and
    // followed up more than once.
    if (!firstPiece(message))
        return;
    const bool failed = readSQLHeader(message).error != 0;
    screenCursor(ui::Cursor::Default);
    // The error boxes below may outlive the form, so the cases that go on after one test this
    // pointer before using members.
    const QPointer<TfrmBase> self(this);
    switch (ReqKind) {
    case DropReply::Index:
        // An error text containing "referenced not found" is replaced by a message that suggests
        // another owner. Other failures go to the general error check, and the index list is
        // requested again in either case.
        if (const std::optional<DatabaseError> error = readDatabaseError(message);
            error && error->text.find("referenced not found") != std::string::npos)
            GenFuncs::ShowErrorBox(kIndexNotDropped);
        else if (failed)
            frmMain->CheckDBError(message);
        if (self)
            GetTableIndexList();
        return;
    case DropReply::Synonym:
        if (failed)
            frmMain->CheckDBError(message);
        if (self)
            ListSynonyms("*");
        return;
    case DropReply::Table:
        if (failed)
            frmMain->CheckDBError(message);
        // The outcome is passed on rather than ending here, so one refused table does not stop the
        // drops of the others still selected.
        if (self)
            tableDropped(!failed);
        return;
    case DropReply::Tablespace:
        // A failure leaves tree and list as they were. The success path opens no box, which is why
        // it goes on without testing the pointer.
        if (failed) {
            frmMain->CheckDBError(message);
            return;
        }
        tablespaceDropped();
        return;
    case DropReply::View:
        if (failed)
            frmMain->CheckDBError(message);
        if (self) {
            tvQNObjects->Tag = TreeContext::TableList;
            ListViews("*");
        }
        return;
    default:
        return;
    }
}

void TfrmBase::tableDropped(bool dropped)
{
    if (ui::TListItem* row = lvGeneral->selected()) {
        // A table the database refused to drop keeps its caption.
        if (dropped)
            row->setCaption("(dropped)" + row->Caption());
        // Deselecting moves the queue on, for a refused table too. Without it selected() would
        // return the same row and the same drop would be sent again. With A and B selected, the
        // reply for A leaves B as the first selected row, and the reply for B leaves none.
        row->setSelected(false);
    }
    if (lvGeneral->selected()) {
        DropTable(false);
        return;
    }
    // Reached when the selection is used up, so the list is not requested between two drops while
    // rows are still waiting in it.
    tvQNObjects->Tag = TreeContext::TableList;
    ListTables(selectedNodeIs("System") ? "SYSTEM" : "USER", "*");
}

void TfrmBase::tablespaceDropped()
{
    ui::TTreeNode* database = tnCurrDB;
    // The tablespaces hang below the fourth child of the database node, index 3, so at least four
    // children must exist before it is fetched.
    ui::TTreeNode* category = database && database->Count() > 3 ? database->Item(3) : nullptr;
    if (category) {
        // Remembered pointers to the child nodes are dropped before the nodes are deleted, or they
        // would dangle.
        forgetNodesBelow(category);
        category->deleteChildren();
        // The category stays expandable although its children have just been removed.
        category->setHasChildren(true);
    }
    tvQNObjects->Tag = TreeContext::Category;
    ListTablespaces();
}

} // namespace arkadmin

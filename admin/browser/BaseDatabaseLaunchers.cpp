// Create..., Clone... and Alter... on the relational-database lists: the creation dialogs of databases, tables,
// indexes, synonyms, tablespaces and views with their gates and presets, and the lists refreshed after them. Each
// dialog is released by the seam on every path; the browser is checked after each modal step.
#include "admin/browser/Base.h"
#include "admin/browser/DatabaseDialogs.h"
#include "admin/browser/ListKinds.h"
#include "admin/frame/Main.h"
#include "admin/frame/MessageBoxes.h"

#include "ui/DialogService.h"
#include "ui/TreeView.h"

#include <QToolButton>

namespace arkadmin {

namespace {

// Runs the create, clone and alter commands, with createDatabaseObject choosing the creator from
// RClickKind. Each command checks its gate or selected row, opens its dialog, and in most cases
// requests the affected list again. Where tvQNObjects->Tag is set, this must come before the
// request, because ListTables and ListViews read it to choose between the general list and the
// tree. Modal steps can outlive the browser, so members are used after them only once a result or
// a QPointer has shown that it still exists.
constexpr const char* kCreateDatabasePrivileges =
    "To create a database, the account you're using must have OPERATOR, SERVICE, or SYSTEM Arkelon privileges. "
    "Please ask your system administrator to grant one of these privileges to the account.";
constexpr const char* kTableHasData =
    "Sorry - this table already has data loaded into it. This release of QD does not allow you to create new "
    "indexes for tables that already have data.";

} // namespace

// True means that the kind has a creator here, not that anything was created: CreateDatabase
// stopping at its privilege gate still yields true. False leaves the command to the caller.
bool TfrmBase::createDatabaseObject()
{
    switch (RClickKind) {
    case kDatabaseListKind:
        CreateDatabase();
        return true;
    case BaseListKind::Indexes:
        CreateIndex();
        return true;
    case BaseListKind::Synonyms:
        CreateSynonym();
        return true;
    case BaseListKind::Tables:
        CreateTable();
        return true;
    case BaseListKind::Tablespaces:
        CreateTablespace();
        return true;
    case BaseListKind::Views:
        CreateView();
        return true;
    default:
        return false;
    }
}

void TfrmBase::CreateDatabase()
{
    if (!holdsOperatorPrivileges()) {
        GenFuncs::ShowWarningBox(kCreateDatabasePrivileges);
        return;
    }
    if (!dialogModified(DatabaseDialogKind::DatabaseCreate, {}))
        return;
    tvQNObjects->Tag = TreeContext::Lists;
    RequestDatabaseNames(true);
}

void TfrmBase::CreateTable()
{
    const std::optional<DatabaseDialogResult> result = runDatabaseDialog(DatabaseDialogKind::TableCreate, {});
    // Any answer other than Cancel counts as created, without the "Modified" hint that
    // dialogModified asks for.
    if (!result || result->result == ui::ModalResult::Cancel)
        return;
    const QString name = result->name;
    // A category node without children gets Category; one that has children, or no node at all,
    // gets TableList.
    tvQNObjects->Tag = tnTableCat && tnTableCat->Count() == 0 ? TreeContext::Category : TreeContext::TableList;
    ListTables("USER", "*");
    const QPointer<TfrmBase> self(this);
    const ui::ModalResult answer =
        ui::messageBox(ui::MessageKind::Confirmation, "Create indexes for table " + name + " now?",
                       {ui::ModalResult::Yes, ui::ModalResult::No});
    if (!self || answer != ui::ModalResult::Yes)
        return;
    ui::TTreeNode* table = tnTableCat ? FindChildNode(tnTableCat, name) : nullptr;
    if (!table) {
        GenFuncs::ShowErrorBox("Table was not created.");
        return;
    }
    table->Expand();
    ui::TTreeNode* indexes = FindChildNode(table, QStringLiteral("Indexes"));
    if (!indexes) {
        GenFuncs::ShowErrorBox("Table was not created.");
        return;
    }
    tvQNObjects->setSelected(indexes); // shown as after a click in the tree
    // The guard from before the question is tested again, because selecting a node can run
    // handlers.
    if (!self || !frmMain)
        return;
    frmMain->btnCreate->setEnabled(true);
    // Index creation goes through the handler of the main window's button, as if it had been
    // pressed, so the button is enabled first.
    MainFormBtnClick(frmMain->btnCreate);
}

void TfrmBase::CloneTable()
{
    const ui::TListItem* row = lvGeneral->selected();
    if (!row)
        return;
    DatabaseDialogPreset preset;
    preset.name = row->Caption();
    preset.owner = row->SubItem(1);
    // The content of the result is not examined, so even a cancelled dialog that returns one
    // refreshes the tables.
    if (!runDatabaseDialog(DatabaseDialogKind::TableClone, preset) || !tnTableCat)
        return;
    tnTableCat->setHasChildren(true);
    if (tnTableCat->Count() == 0) {
        tvQNObjects->Tag = TreeContext::Category;
    } else {
        // The nodes have to be forgotten while they still exist, before deleteChildren destroys
        // them. The child flag is then set again, as the emptied category is about to be refilled.
        forgetNodesBelow(tnTableCat);
        tnTableCat->deleteChildren();
        tnTableCat->setHasChildren(true);
        tvQNObjects->Tag = TreeContext::Lists;
    }
    ListTables(selectedNodeIs("System") ? "SYSTEM" : "USER", "*");
}

void TfrmBase::CreateIndex()
{
    const ui::TTreeNode* selected = tvQNObjects->Selected();
    const auto* table = tnCurrTbl ? dynamic_cast<const TTblInfo*>(tnCurrTbl->Data()) : nullptr;
    // The table's name comes from the parent of the selected node, its id and owner from
    // tnCurrTbl, so both must be in place.
    if (!selected || !selected->Parent() || !table)
        return;
    const QPointer<TfrmBase> self(this);
    const bool hasData = TableHasData(table->ID);
    if (!self)
        return;
    // An empty table passes on any release with the flag false. A table with data is refused on
    // 3.0, while on 3.1 it passes with the flag true.
    const bool loadedIndexes = qdAtLeast("3.1");
    if (hasData && !loadedIndexes) {
        GenFuncs::ShowWarningBox(kTableHasData);
        return;
    }
    DatabaseDialogPreset preset;
    preset.name = selected->Parent()->Text();
    preset.owner = QString::fromStdString(table->Owner);
    preset.flag = hasData && loadedIndexes;
    if (dialogModified(DatabaseDialogKind::IndexCreate, preset))
        GetTableIndexList();
}

void TfrmBase::CreateSynonym()
{
    if (dialogModified(DatabaseDialogKind::SynonymCreate, {}))
        ListSynonyms("*");
}

void TfrmBase::CreateTablespace()
{
    // Any result leads to a new listing, not just one marked "Modified".
    if (!runDatabaseDialog(DatabaseDialogKind::TablespaceCreate, {}))
        return;
    tvQNObjects->Tag = TreeContext::Category;
    ListTablespaces();
}

void TfrmBase::AlterTablespace()
{
    const ui::TListItem* row = lvGeneral->selected();
    if (!row)
        return;
    DatabaseDialogPreset preset;
    preset.name = row->Caption();
    runDatabaseDialog(DatabaseDialogKind::TablespaceAlter, preset);
}

void TfrmBase::CreateView()
{
    if (!dialogModified(DatabaseDialogKind::ViewCreate, {}))
        return;
    tvQNObjects->Tag = tnViews && tnViews->Count() == 0 ? TreeContext::Category : TreeContext::TableList;
    ListViews("*");
}

void TfrmBase::AlterView()
{
    const ui::TListItem* row = lvGeneral->selected();
    if (!row)
        return;
    DatabaseDialogPreset preset;
    preset.name = row->Caption();
    // Views keep their owner in sub-item 0, whereas CloneTable reads a table's owner from sub-item
    // 1.
    preset.owner = row->SubItem(0);
    if (!dialogModified(DatabaseDialogKind::ViewAlter, preset))
        return;
    tvQNObjects->Tag = TreeContext::Category;
    ListViews("*");
}

} // namespace arkadmin

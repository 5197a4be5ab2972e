// The copy of a user table's schema into a database (the same one with Copy..., another one by dragging the table
// onto its "User" folder): the copy wizard names the new table, its owner, tablespace and the indexes to copy, then
// a chain of replies builds the CREATE TABLE from the source's columns and, one index at a time, each CREATE INDEX
// from the source index's columns, and lists the target's tables at the end. A CREATE TABLE the target refuses ends
// the copy there: no index is created on whatever table of that name the target may already hold.
#include "admin/browser/Base.h"
#include "admin/browser/DatabaseDialogs.h"
#include "admin/browser/DatabaseObjectStatements.h"
#include "admin/browser/DatabaseStatements.h"
#include "admin/browser/SQLPieces.h"
#include "admin/browser/TableDDL.h"
#include "admin/frame/Main.h"
#include "admin/frame/MessageBoxes.h"

#include "ui/TreeView.h"

namespace arkadmin {

namespace {

constexpr uint8_t kIndexColumns = 30;
constexpr uint8_t kIndexCreated = 31;
constexpr uint8_t kTableCreated = 52;
constexpr uint8_t kTableColumns = 53;

constexpr const char* kCopyDescription = "Enter a name and tablespace assignment for the new table (which will be "
                                         "created using the schema of the selected table):";

std::string utf8(const QString& text)
{
    return text.toStdString();
}

} // namespace

//! The running copy.
struct TableCopyState
{
    std::string srcTable, srcOwner;
    std::string table, owner, tablespace; //!< the new table
    bool copyIndexes = false;
    std::vector<std::string> clauses; //!< the CREATE TABLE's columns so far
    bool refused = false;             //!< the running reply was refused: its later pieces are skipped
    std::string indexName, indexTablespace, indexMethod;
    std::vector<std::string> indexColumns;
};

TableCopyState& TfrmBase::copyState()
{
    if (!CopyState)
        CopyState = std::make_shared<TableCopyState>();
    return *CopyState;
}

void TfrmBase::miCopyTblClick()
{
    const ui::TListItem* row = lvGeneral->selected();
    if (!row)
        return;
    CopyTable(tnCurrDB, tnCurrDB, utf8(row->Caption()), utf8(row->SubItem(1)), utf8(row->SubItem(2)));
}

void TfrmBase::CopyTable(ui::TTreeNode* source, ui::TTreeNode* target, const std::string& table,
                         const std::string& owner, const std::string& tablespace)
{
    if (!source || !target)
        return;
    tnCopySrcDB = source;
    tnCurrDB = source;
    tnCopyDestDB = target;
    DatabaseDialogPreset preset;
    preset.description = QString::fromLatin1(kCopyDescription);
    preset.name = QString::fromStdString(table);
    preset.owner = QString::fromStdString(owner);
    preset.tablespace = QString::fromStdString(tablespace);
    const std::optional<DatabaseDialogResult> result = runDatabaseDialog(DatabaseDialogKind::TableCopy, preset);
    if (!result || result->result != ui::ModalResult::Ok)
        return;
    TableCopyState& state = copyState();
    state = {};
    state.srcTable = table;
    state.srcOwner = owner;
    state.table = utf8(result->name);
    state.owner = utf8(result->owner);
    state.tablespace = utf8(result->tablespace);
    state.copyIndexes = result->checked;
    // The owner is written bare in the statements.
    if (!plainIdentifier(state.owner)) {
        GenFuncs::ShowErrorBox("The owner \"" + state.owner +
                               "\" cannot be written in a statement; nothing is copied.");
        return;
    }
    lvWork->clear();
    lvWork->clearColumns();
    for (const char* caption : {"Source Index", "New Index", "Tablespace"})
        lvWork->addColumn(QString::fromLatin1(caption), 50);
    for (const auto& [sourceIndex, newName, indexTablespace] : result->indexRows) {
        if (newName.isEmpty() || newName == QLatin1String("<new name>"))
            continue;
        ui::TListItem* work = lvWork->add(sourceIndex);
        work->addSubItem(newName);
        work->addSubItem(indexTablespace);
    }
    screenCursor(ui::Cursor::SQLWait);
    if (lobColumnsShown()) {
        const QPointer<TfrmBase> self(this);
        GetColumnNames(state.srcOwner, state.srcTable);
        if (!self)
            return;
        GetTablespaceNames();
        if (!self)
            return;
    }
    sendDatabaseQuery(kTableColumns, tableColumnsQuery(state.srcOwner, state.srcTable));
}

void TfrmBase::copyDroppedTable(QObject* source, ui::TTreeNode* target)
{
    if (source == tvQNObjects) {
        ui::TTreeNode* table = tvQNObjects->Selected();
        const auto* info = table ? dynamic_cast<const TTblInfo*>(table->Data()) : nullptr;
        if (!info)
            return;
        CopyTable(databaseOf(table), target, utf8(table->Text()), info->Owner, info->Tablespace);
        return;
    }
    const ui::TListItem* row = lvGeneral->selected();
    if (!row)
        return;
    // The row's Database column names the source database.
    CopyTable(FindChildNode(tnDatabases, row->SubItem(4)), target, utf8(row->Caption()), utf8(row->SubItem(1)),
              utf8(row->SubItem(2)));
}

bool TfrmBase::sendOnTarget(uint8_t kind, const std::string& statement)
{
    const auto* target = tnCopyDestDB ? dynamic_cast<const TDBInfo*>(tnCopyDestDB->Data()) : nullptr;
    if (!target || !frmMain) {
        screenCursor(ui::Cursor::Default);
        return false;
    }
    ReqKind = kind;
    Tag = frmMain->NextTag();
    screenCursor(ui::Cursor::SQLWait);
    frmMain->SendSQLRequest(SQL_STATEMENT, target->ConnId, int32_t(Tag), statement);
    return true;
}

void TfrmBase::copyStops(const std::string& why)
{
    screenCursor(ui::Cursor::Default);
    lvWork->clear();
    if (!why.empty())
        GenFuncs::ShowErrorBox(why);
}

void TfrmBase::ParseCopyTableColumns(std::span<const uint8_t> message)
{
    TableCopyState& state = copyState();
    CataloguePiece piece = readCataloguePiece(message, 9, true);
    if (piece.outcome == CataloguePiece::Ignored || (!piece.first && state.refused))
        return;
    if (piece.outcome == CataloguePiece::Failed) {
        copyStops({});
        frmMain->CheckDBError(message);
        return;
    }
    if (piece.outcome == CataloguePiece::Empty) {
        copyStops("No column definitions of " + state.srcTable + " were found; nothing is copied.");
        return;
    }
    if (piece.first) {
        state.clauses.clear();
        state.refused = false;
    }
    for (const std::vector<std::string>& row : piece.rows) {
        const ColumnDefinition column = ColumnDefinition::fromRow(row);
        const std::optional<std::string> clause = columnClause(column, lobClausesOf(column, state.tablespace));
        if (!clause) {
            state.refused = true;
            copyStops("The column " + column.name + " of " + state.srcTable +
                      " has a type or size that cannot be written; nothing is copied.");
            return;
        }
        state.clauses.push_back(*clause);
    }
    if (!piece.last)
        return;
    if (state.clauses.empty()) {
        // A result without rows names no column: a table without columns is not sent.
        copyStops("No column definitions of " + state.srcTable + " were found; nothing is copied.");
        return;
    }
    const std::optional<std::string> statement =
        copyTableStatement(state.owner, state.table, state.clauses, state.tablespace);
    if (statement)
        sendOnTarget(kTableCreated, *statement);
}

void TfrmBase::ParseCopyTableCreated(std::span<const uint8_t> message)
{
    if (!firstPiece(message))
        return;
    if (readSQLHeader(message).error != 0) {
        // The target holds no new table: its indexes are not created; the target's tables are listed.
        const QPointer<TfrmBase> self(this);
        screenCursor(ui::Cursor::Default);
        frmMain->CheckDBError(message);
        if (!self)
            return;
        lvWork->clear();
        copyFinished();
        return;
    }
    if (copyState().copyIndexes)
        CopyNextIndex();
    else
        copyFinished();
}

void TfrmBase::CopyNextIndex()
{
    TableCopyState& state = copyState();
    state.copyIndexes = false;
    if (lvWork->count() == 0) {
        copyFinished();
        return;
    }
    tnCurrDB = tnCopySrcDB;
    sendDatabaseQuery(kIndexColumns, "SELECT COLNAME, IDXMETHOD, IDXSEQ FROM SYSADM.SYSINDEXES WHERE IDXNAME ='" +
                                         sqlQuoted(utf8(lvWork->item(0)->Caption())) + "' AND IDXOWNER='" +
                                         sqlQuoted(state.srcOwner) + "' ORDER BY IDXNAME, IDXSEQ");
}

void TfrmBase::ParseCopyIndexColumns(std::span<const uint8_t> message)
{
    TableCopyState& state = copyState();
    CataloguePiece piece = readCataloguePiece(message, 2, true);
    if (piece.outcome == CataloguePiece::Ignored)
        return;
    if (piece.outcome == CataloguePiece::Failed) {
        copyStops({});
        frmMain->CheckDBError(message);
        return;
    }
    if (piece.outcome == CataloguePiece::Empty) {
        const std::string index = lvWork->count() > 0 ? utf8(lvWork->item(0)->Caption()) : std::string();
        copyStops("The index " + index + " has no columns in the catalogue; the copy ends.");
        return;
    }
    if (piece.first) {
        // The first column row takes the first queued index.
        ui::TListItem* work = lvWork->count() > 0 ? lvWork->item(0) : nullptr;
        if (!work) {
            copyStops({});
            return;
        }
        state.indexName = utf8(work->SubItem(0));
        state.indexTablespace = utf8(work->SubItem(1));
        lvWork->deleteItem(work);
        state.indexColumns.clear();
        state.indexMethod.clear();
    }
    // The method comes with the first column row, which may come in a later piece than the first.
    if (state.indexMethod.empty() && !piece.rows.empty())
        state.indexMethod = piece.rows.front()[1];
    for (const std::vector<std::string>& row : piece.rows)
        state.indexColumns.push_back(row.front());
    if (!piece.last)
        return;
    const std::optional<std::string> statement = copyIndexStatement(
        state.indexMethod, state.indexName, state.owner, state.table, state.indexColumns, state.indexTablespace);
    if (statement)
        sendOnTarget(kIndexCreated, *statement);
    else
        copyStops("The index " + state.indexName + " cannot be copied.");
}

void TfrmBase::ParseCopyIndexCreated(std::span<const uint8_t> message)
{
    if (!firstPiece(message))
        return;
    const QPointer<TfrmBase> self(this);
    if (readSQLHeader(message).error != 0)
        frmMain->CheckDBError(message); // shown; the next index follows
    if (self)
        CopyNextIndex();
}

void TfrmBase::copyFinished()
{
    lvWork->clearColumns();
    const bool system = selectedNodeIs("System");
    ui::TTreeNode* tables = tnCopyDestDB ? FindChildNode(tnCopyDestDB, QStringLiteral("Tables")) : nullptr;
    ui::TTreeNode* category =
        tables ? FindChildNode(tables, system ? QStringLiteral("System") : QStringLiteral("User")) : nullptr;
    screenCursor(ui::Cursor::Default);
    if (!category)
        return;
    forgetNodesBelow(category);
    category->deleteChildren();
    category->setHasChildren(true);
    // Selected without the tree's own listing: the table list below is the refresh.
    const auto change = tvQNObjects->OnChange;
    tvQNObjects->OnChange = {};
    tvQNObjects->setSelected(category);
    tvQNObjects->OnChange = change;
    tnCurrDB = tnCopyDestDB;
    tnTableCat = category;
    tvQNObjects->Tag = TreeContext::Lists;
    ListTables(system ? "SYSTEM" : "USER", "*");
}

} // namespace arkadmin

// TfrmBase: the list requests of a database's catalogue: synonyms, tables, tablespaces, views, a table's indexes,
// columns and segments, the database's columns, object privileges, the storage-manager users and the database
// authorities. Each is a query on the current database node's connection, kept in its list's hint for refreshes.
#include "admin/browser/Base.h"

#include "admin/browser/DatabaseStatements.h"
#include "admin/browser/ListKinds.h"
#include "admin/browser/ReqKinds.h"
#include "admin/browser/SegFilter.h"
#include "admin/frame/Conversions.h"
#include "admin/frame/Main.h"
#include "admin/frame/MessageBoxes.h"

#include "ui/Screen.h"

#include <QLabel>
#include <QPointer>

namespace arkadmin {

namespace {

namespace Kind {
using namespace ReqKind;
// Builds catalogue queries and sends each under a request kind, by which the reply is later told
// apart. Methods that fill a visible list prepare that list and store the query in its Hint before
// sending. ListTables and ListViews leave the list alone when the tree's tag says the rows are
// meant for the tree. Everything goes out through sendDatabaseQuery, which works on tnCurrDB, so
// RequestTableColumns swaps that member to reach another database.
inline constexpr uint8_t QNUsers = 3;
inline constexpr uint8_t DBAuth = 11;
// DatabaseActionReply hands kind 53 to ParseCopyTableColumns and kind 54 to ParseTableDDL, so
// these two numbers must stay in step with its cases.
inline constexpr uint8_t CopyColumns = 53;
inline constexpr uint8_t ExportColumns = 54;
} // namespace Kind

// Null stands both for a missing node and for a node whose data is not a table's, so callers need
// just one check.
const TTblInfo* tableInfo(const ui::TTreeNode* table)
{
    return table ? dynamic_cast<const TTblInfo*>(table->Data()) : nullptr;
}

} // namespace

void TfrmBase::refuseStatement(const QString& status, std::string_view what)
{
    // A catalogue id that is no number is never written into a statement: the step ends as after a database error.
    setStatusText(status);
    log("\r\n>> " + std::string(what) + ": catalogue id is not a number, nothing sent");
    // With nothing sent, no reply will come to end the wait, so the cursor is reset here.
    screenCursor(ui::Cursor::Default);
}

void TfrmBase::ListSynonyms(std::string_view mask)
{
    showGeneralList(BaseListKind::Synonyms, "  Synonyms");
    setStatusText(" Getting synonyms...");
    const std::string query = synonymsQuery(mask);
    lvGeneral->Hint = QString::fromStdString(query);
    sendDatabaseQuery(Kind::Synonyms, query);
}

void TfrmBase::ListTables(std::string_view category, std::string_view mask)
{
    // The tag must be set before the call. With 31 the rows are meant for the tree, and the
    // general list and its hint stay as they are; with 30 the list is shown and the hint replaced.
    const bool forTree = tvQNObjects->Tag > 30;
    const std::string query = tablesQuery(category, mask, forTree);
    if (!forTree) {
        // Only the exact text "USER" gives the user title; every other category is headed as
        // system tables.
        showGeneralList(BaseListKind::Tables, category == "USER" ? "  User Tables" : "  System Tables");
        lvGeneral->Hint = QString::fromStdString(query);
    }
    setStatusText(" Getting table information...");
    sendDatabaseQuery(Kind::Tables, query);
}

void TfrmBase::ListTablespaces()
{
    showGeneralList(BaseListKind::Tablespaces, "  Tablespaces");
    setStatusText(" Getting tablespace information...");
    const std::string query = tablespacesQuery();
    lvGeneral->Hint = QString::fromStdString(query);
    sendDatabaseQuery(Kind::Tablespaces, query);
}

void TfrmBase::ListViews(std::string_view mask)
{
    // Same split as in ListTables: a request for the tree keeps the hint, so a refresh still
    // repeats the query of the list on show.
    const bool forTree = tvQNObjects->Tag > 30;
    const std::string query = viewsQuery(mask, forTree);
    if (!forTree) {
        showGeneralList(BaseListKind::Views, "  Views");
        lvGeneral->Hint = QString::fromStdString(query);
    }
    setStatusText(" Getting views...");
    sendDatabaseQuery(Kind::Views, query);
}

void TfrmBase::GetTableIndexList()
{
    const TTblInfo* table = tableInfo(tnCurrTbl);
    if (!table) {
        // The cursor is reset before the box opens, so that no wait cursor stays up behind the
        // message.
        screenCursor(ui::Cursor::Default);
        GenFuncs::ShowErrorBox("GetTableIndexList(): tnCurrTbl not set!");
        return;
    }
    showGeneralList(BaseListKind::Indexes, "  Indexes");
    setStatusText(" Getting index information...");
    // A table that was found implies that tnCurrTbl is set, so its text can be read without a
    // further check.
    const std::string query = indexesQuery(tnCurrTbl->Text().toStdString(), table->Owner, indexStatusShown());
    lvGeneral->Hint = QString::fromStdString(query);
    sendDatabaseQuery(Kind::Indexes, query);
}

// The kind decides where the owner comes from and whether a list is shown. An export takes the
// owner from the selected row, the other kinds from the current table; without either the owner
// stays empty. Only the plain column listing touches the general list and its hint.
void TfrmBase::RequestTableColumns(ui::TTreeNode* database, std::string_view table, uint8_t kind)
{
    std::string owner;
    if (kind == Kind::ExportColumns) {
        // The DDL keeps the owner of the selected table row.
        if (const ui::TListItem* row = lvGeneral->selected())
            owner = row->SubItem(1).toStdString();
    } else if (const TTblInfo* info = tableInfo(tnCurrTbl)) {
        owner = info->Owner;
    }
    const std::string query = tableColumnsQuery(owner, table);
    if (kind == Kind::TableColumns) {
        showGeneralList(BaseListKind::TableColumns, "  Table Columns");
        setStatusText(" Getting table columns...");
        lvGeneral->Hint = QString::fromStdString(query);
    }
    ui::TTreeNode* current = tnCurrDB;
    if (database)
        tnCurrDB = database; // the copy and the export ask on the given database's connection
    sendDatabaseQuery(kind, query);
    // The copy and the export put the former node back as soon as the query is sent. A plain
    // listing with a given database leaves that one current.
    if (kind != Kind::TableColumns)
        tnCurrDB = current;
}

void TfrmBase::ListSegments(std::string_view query)
{
    const TTblInfo* table = tableInfo(tnCurrTbl);
    const std::string tableId = table ? table->ID : std::string();
    std::string filterResult(query);
    if (query.empty()) {
        // The filter is a modal step, so the browser is checked before its members are used again.
        const QPointer<TfrmBase> alive(this);
        filterResult = TfrmSegFilter::ask(frmMain);
        if (!alive)
            return;
    }
    // An own query is used as it is; the filter's result is kept to the current table.
    std::optional<std::string> statement = query.empty()
                                               ? segmentsQuery(filterResult, tableId, frmMain && frmMain->OlderBuild())
                                               : std::optional<std::string>(filterResult);
    if (!statement) {
        // Only the filter's path can end up here, as an own query always yields a statement. An
        // empty result or "CANCEL" ends silently, while other text that gave no statement is
        // reported as refused.
        if (!filterResult.empty() && filterResult != "CANCEL")
            refuseStatement(" 0 segments", "ListSegments");
        return;
    }
    setTitle("  Segments");
    lblLegend->setText("Red = Invalidated");
    // The list is cleared only once the statement is settled, so cancelling the filter keeps the
    // rows already shown.
    clearList(lvSegments);
    bringToFront(lvSegments);
    setStatusText(" Getting table segment information...");
    lvSegments->Hint = QString::fromStdString(*statement);
    sendDatabaseQuery(Kind::Segments, *statement);
}

void TfrmBase::ListDatabaseColumns(std::string_view mask, bool excludeSystem)
{
    showGeneralList(BaseListKind::DatabaseColumns, "  Database Columns: " + (tnCurrDB ? tnCurrDB->Text() : QString()));
    setStatusText(" Getting column information...");
    const std::string query = databaseColumnsQuery(mask, excludeSystem);
    lvGeneral->Hint = QString::fromStdString(query);
    sendDatabaseQuery(Kind::DatabaseColumns, query);
}

void TfrmBase::RequestObjectPrivileges(uint8_t kind, std::string_view name)
{
    constexpr uint8_t kTablePrivileges = 59;
    // Kind 59 takes the owner from tnCurrTbl and every other kind takes it from tnCurrView, so at
    // most one of the two lookups below can succeed. If neither does, the query is built with an
    // empty owner.
    const bool table = kind == kTablePrivileges;
    std::string owner;
    if (const auto* info = table && tnCurrTbl ? dynamic_cast<const TTblInfo*>(tnCurrTbl->Data()) : nullptr)
        owner = info->Owner;
    if (const auto* info = !table && tnCurrView ? dynamic_cast<const TViewInfo*>(tnCurrView->Data()) : nullptr)
        owner = info->Owner;
    sendDatabaseQuery(kind, objectPrivilegesQuery(table, name, owner));
}

// Changes neither a list nor a hint, so a refresh keeps repeating whatever was listed before;
// RequestDBAuth does the same.
void TfrmBase::RequestQNUsers()
{
    sendDatabaseQuery(Kind::QNUsers, qnUsersQuery());
}

void TfrmBase::RequestDBAuth()
{
    sendDatabaseQuery(Kind::DBAuth, dbAuthQuery());
}

} // namespace arkadmin

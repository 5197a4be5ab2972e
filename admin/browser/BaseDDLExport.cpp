// The DDL export of the selected tables (one file per table, or one combined file named after the first) and the
// metadata export of the selected catalogue tables (a CSV file per table). Each walks the selected rows of the
// general list one at a time: a step unselects the row it takes, its reply writes the file and starts the next.
// Files stay in the chosen folder: a table name that cannot name a file there is skipped with an error box.
#include "admin/browser/Base.h"
#include "admin/browser/DatabaseObjectStatements.h"
#include "admin/browser/DatabaseStatements.h"
#include "admin/browser/TableDDL.h"
#include "admin/frame/AdminPrefs.h"
#include "admin/frame/ExpFmt.h"
#include "admin/frame/GenFuncs.h"
#include "admin/frame/Main.h"
#include "admin/frame/MessageBoxes.h"
#include "admin/frame/ModalScope.h"

#include "ui/FileChooser.h"
#include "ui/TreeView.h"

#include <QComboBox>
#include <QDir>

#include <filesystem>
#include <fstream>
#include <system_error>

namespace arkadmin {

namespace {

constexpr uint8_t kExportColumns = 54;
constexpr uint8_t kExportIndexes = 32;
constexpr uint8_t kExportTableRows = 37;
// The files are opened in binary mode, so this pair reaches the disk as it stands. In text mode a
// platform that expands \n would write \r\r\n.
constexpr const char* kLineEnd = "\r\n";

std::string utf8(const QString& text)
{
    return text.toStdString();
}

} // namespace

//! The running DDL or metadata export.
struct DDLExportState
{
    std::filesystem::path dir;
    std::string format;
    bool withIndexes = false;
    // Read together with fileMode: a later table is appended only when this is set and the mode
    // has reached 2.
    bool combined = false;
    int fileMode = 1;               //!< 1: the next table creates the file anew; 2: later tables append
    bool declined = false;          //!< the user declined to overwrite the file of the last table started
    bool running = false;           //!< a DDL export runs (the next table may be written)
    bool refused = false;           //!< the running reply's table was refused: its later pieces are skipped
    std::filesystem::path fileName; //!< the file being written
    // Copied out of the list row when the table's turn comes, because the replies arrive after
    // that row has been unselected.
    std::string table, owner, tablespace;
    std::string text; //!< the table statement being built
    int columns = 0;  //!< of the table statement being built
    // Made anew by the first piece of an index reply and kept between pieces, since the rows of
    // one index may be spread over two of them.
    std::optional<IndexDDLBuilder> indexes;
    int tablesExported = 0; //!< of the metadata export
};

// Created on first use. A new export assigns a fresh value into the same object instead of
// replacing it, so the reference a caller holds goes on showing the current state.
DDLExportState& TfrmBase::ddlState()
{
    if (!DDLState)
        DDLState = std::make_shared<DDLExportState>();
    return *DDLState;
}

// Gives nullopt when the user cancels, when the answer is empty and when the browser was closed
// under the dialog. The result does not tell these apart, so callers test their own QPointer as
// well before they touch a member.
std::optional<std::filesystem::path> TfrmBase::chooseExportFolder(const char* title)
{
    ui::FileRequest request;
    request.kind = ui::FileRequest::Kind::Directory;
    request.folder = AdminPrefs.ScriptDir.empty() ? QDir::homePath() : QString::fromStdString(AdminPrefs.ScriptDir);
    request.mayCreate = true;
    request.title = QString::fromLatin1(title);
    const QPointer<TfrmBase> self(this);
    std::optional<QString> chosen;
    {
        const ModalScope modal;
        chosen = ui::chooseFile(this, request);
    }
    if (!self || !chosen || chosen->isEmpty())
        return std::nullopt;
    return std::filesystem::path(chosen->toStdString());
}

// The format passed in is the one choice added here, and any result other than Cancel accepts it.
// The chooser is built on frmMain, not on this browser, so the QPointer has to tell afterwards
// whether the browser is still there.
std::optional<std::string> TfrmBase::chooseExportFormat(std::string_view format)
{
    if (!frmMain)
        return std::nullopt;
    const QPointer<TfrmBase> self(this);
    TfrmExpFmt chooser(frmMain);
    chooser.frmMain = frmMain;
    chooser.cbxFormat->addItem(QString::fromUtf8(format.data(), qsizetype(format.size())));
    frmMain->CentreForm(&chooser);
    const ui::ModalResult result = frmMain->ShowModalForm(chooser);
    if (!self || result == ui::ModalResult::Cancel)
        return std::nullopt;
    return utf8(chooser.cbxFormat->currentText());
}

// True means the file may be written: it does not exist, or the user agreed. The error_code
// overload of exists() returns false when the test itself fails, so that case asks nothing and
// leaves it to the write to report trouble. False can also mean that the browser closed under the
// question.
bool TfrmBase::confirmOverwrite(const std::filesystem::path& file)
{
    std::error_code error;
    if (!std::filesystem::exists(file, error))
        return true;
    const QPointer<TfrmBase> self(this);
    const bool overwrite = GenFuncs::ConfirmBox("Overwrite existing file " + file.string() + "?", ui::ModalResult::Ok);
    return self && overwrite;
}

// --- DDL --------------------------------------------------------------------------------------------------------

void TfrmBase::miExportDDLClick(bool withIndexes)
{
    if (!lvGeneral->selected()) {
        return;
    }
    const int tables = lvGeneral->selCount();
    const QPointer<TfrmBase> self(this);
    const std::optional<std::filesystem::path> dir = chooseExportFolder("Select Folder for DDL Files");
    if (!self || !dir)
        return;
    const std::optional<std::string> format = chooseExportFormat(kSQLFormat);
    if (!self || !format)
        return;
    bool combined = false;
    if (tables > 1) {
        const std::optional<DatabaseDialogResult> options = runDatabaseDialog(DatabaseDialogKind::DDLOptions, {});
        if (!self)
            return;
        // Yes alone joins the tables into one file; with another answer, or none, each table gets
        // its own.
        combined = options && options->result == ui::ModalResult::Yes;
    }
    DDLExportState& state = ddlState();
    // Drops what an earlier export left behind, such as its file name, its half-built text and its
    // index builder.
    state = {};
    state.dir = *dir;
    state.format = *format;
    state.withIndexes = withIndexes;
    state.combined = combined;
    state.fileMode = 1;
    state.running = true;
    ExportNextTableDDL();
}

// Takes the first selected row whose name can name a file and asks for its columns. ParseTableDDL
// carries on from the reply, and writeTableDDL or ParseIndexDDL comes back here for the next row.
// With no row left, or once running has been cleared, it ends the export instead.
void TfrmBase::ExportNextTableDDL()
{
    DDLExportState& state = ddlState();
    const QPointer<TfrmBase> self(this);
    while (ui::TListItem* row = lvGeneral->selected()) {
        state.table = utf8(row->Caption());
        state.owner = utf8(row->SubItem(1));
        state.tablespace = utf8(row->SubItem(2));
        if (safeFileStem(state.table))
            break;
        // The refused row has to leave the selection, or selected() would return it again and the
        // loop would not end.
        row->setSelected(false);
        GenFuncs::ShowErrorBox("The table name \"" + state.table + "\" cannot name a file; its DDL is not exported.");
        if (!self)
            return;
    }
    ui::TListItem* row = lvGeneral->selected();
    if (!row || !state.running) {
        screenCursor(ui::Cursor::Default);
        // The flag is cleared before the box opens, so the closing message is shown once: a
        // further call finds running already false and returns quietly.
        const bool wasRunning = state.running;
        state.running = false;
        if (wasRunning)
            GenFuncs::ShowInfoBox(state.declined ? "Export cancelled." : "Export completed.");
        return;
    }
    state.declined = false;
    state.refused = false;
    screenCursor(ui::Cursor::SQLWait);
    // lobClausesOf turns ids into names, so the names are asked for before the columns that refer
    // to them. The browser may close during either call, hence the check after each.
    if (lobColumnsShown()) {
        GetColumnNames(state.owner, state.table);
        if (!self)
            return;
        GetTablespaceNames();
        if (!self)
            return;
    }
    // The selection may have changed during the calls above, so the row is looked up again and the
    // earlier pointer is not reused.
    row = lvGeneral->selected();
    if (!row)
        return;
    RequestTableColumns(tnCurrDB, state.table, kExportColumns);
    row->setSelected(false);
}

// Builds one table statement from a reply that may come in several pieces: the first starts the
// text, each row adds a column line, and the last hands over to writeTableDDL. A database error, a
// reply without columns or a column that cannot be written ends the whole export, not just this
// table.
void TfrmBase::ParseTableDDL(std::span<const uint8_t> message)
{
    DDLExportState& state = ddlState();
    CataloguePiece piece = readCataloguePiece(message, 9, true);
    // After a refusal the remaining pieces of that reply can still arrive. Without this test they
    // would add lines to the abandoned statement, and the last one would write it to the file.
    if (piece.outcome == CataloguePiece::Ignored || (!piece.first && state.refused))
        return;
    // Leaves the remaining rows selected. With running cleared, ExportNextTableDDL starts none of
    // them.
    const auto stop = [&] {
        screenCursor(ui::Cursor::Default);
        state.running = false;
    };
    const auto stopWithoutColumns = [&] {
        stop();
        GenFuncs::ShowErrorBox("No column definitions of " + state.table + " were found; the export stops.");
    };
    if (piece.outcome == CataloguePiece::Failed) {
        stop();
        frmMain->CheckDBError(message);
        return;
    }
    if (piece.outcome != CataloguePiece::Rows) {
        stopWithoutColumns();
        return;
    }
    if (piece.first) {
        state.text = ddlTableStart(state.owner, state.table, dateTimeText(Clock()));
        state.columns = 0;
    }
    for (const std::vector<std::string>& row : piece.rows) {
        const ColumnDefinition column = ColumnDefinition::fromRow(row);
        // No clause means that the column has no written form. The file is opened only in
        // writeTableDDL, after the last piece, so stopping here leaves no partial statement on
        // disk.
        const std::optional<std::string> clause = columnClause(column, lobClausesOf(column, state.tablespace));
        if (!clause) {
            state.refused = true;
            stop();
            GenFuncs::ShowErrorBox("The column " + column.name + " of " + state.table +
                                   " has a type or size that cannot be written; the export stops.");
            return;
        }
        state.text += ddlColumnLine(*clause);
        ++state.columns;
    }
    if (!piece.last)
        return;
    // A result without rows names no column: the statement would have none (and the cut before the last column's
    // comma would fall into a name).
    if (state.columns == 0) {
        stopWithoutColumns();
        return;
    }
    writeTableDDL();
}

// An empty id leaves its name unset. The lookups rely on the name lists that ExportNextTableDDL
// asked for before it requested the columns.
LobClauses TfrmBase::lobClausesOf(const ColumnDefinition& column, const std::string& tableTablespace) const
{
    LobClauses lob;
    lob.written = lobColumnsShown();
    lob.tableTablespace = tableTablespace;
    // Names by id: column ids repeat from table to table, so the names are those of this table.
    if (!column.lobTablespaceId.empty())
        lob.tablespaceName = catalogueName(TablespaceNames, {column.lobTablespaceId});
    if (!column.lobStoreWith.empty())
        lob.storeWithName = catalogueName(ColumnNames, {column.lobStoreWith});
    return lob;
}

void TfrmBase::writeTableDDL()
{
    DDLExportState& state = ddlState();
    const std::string text = ddlTableEnd(state.text, state.tablespace, !(frmMain && frmMain->OlderBuild()));
    const std::filesystem::path file = state.dir / (state.table + ".ddl");
    // Example with tables A, B and C combined: A finds mode 1 and creates A.ddl, then B and C find
    // mode 2 and are appended to A.ddl, because fileName is set only when a file is created. In a
    // separate export this stays false and each table creates its own file.
    const bool append = state.combined && state.fileMode == 2;
    if (!append) {
        state.fileName = file;
        if (!confirmOverwrite(file)) {
            state.declined = true;
            ExportNextTableDDL();
            return;
        }
    } else if (!state.running) {
        return; // the export was ended meanwhile
    }
    std::ofstream out(state.fileName, std::ios::binary | (append ? std::ios::app : std::ios::trunc));
    if (append)
        out << kLineEnd;
    out << text << kLineEnd;
    // Closing flushes the buffer and records a failure in the stream, so the test below also
    // notices a disk that fills up at the very end. The stream keeps that state after the close,
    // and it is tested again before the indexes are requested.
    out.close();
    if (!out) {
        GenFuncs::ShowErrorBox("Could not write data for " + state.table + ".");
    } else {
        setStatusText(QString::fromStdString(append || state.combined
                                                 ? " Combined DDL exported to " + state.fileName.string()
                                                 : " DDL exported to " + file.string()));
        // Only a successful write moves on to mode 2. If A.ddl was declined or failed, the next
        // table still creates a file under its own name, and that one becomes the combined file.
        state.fileMode = 2;
    }
    if (state.withIndexes && out)
        RequestIndexDDL();
    else
        ExportNextTableDDL();
}

void TfrmBase::RequestIndexDDL()
{
    const DDLExportState& state = ddlState();
    // The join supplies the tablespace name for each index. The ordering keeps the rows of one
    // index together and its columns in key sequence, which is what lets the builder gather an
    // index row by row.
    const std::string query = "SELECT IDXNAME, TBL, COLNAME, IDXMETHOD, IDXSEQ, TSID, TSNAME FROM SYSADM.SYSTBLSPACES, "
                              "SYSADM.SYSINDEXES WHERE TBL ='" +
                              sqlQuoted(state.table) + "' AND TBLOWNER='" + sqlQuoted(state.owner) +
                              "' AND SYSADM.SYSTBLSPACES.ID = SYSADM.SYSINDEXES.TSID ORDER BY IDXNAME, IDXSEQ";
    screenCursor(ui::Cursor::SQLWait);
    sendDatabaseQuery(kExportIndexes, query);
}

// Appends the index statements to the file that writeTableDDL has just written, so fileName must
// not change between the two. The seven columns are those of the select list in RequestIndexDDL.
void TfrmBase::ParseIndexDDL(std::span<const uint8_t> message)
{
    DDLExportState& state = ddlState();
    CataloguePiece piece = readCataloguePiece(message, 7, true);
    if (piece.outcome == CataloguePiece::Ignored)
        return;
    if (piece.outcome == CataloguePiece::Failed) {
        screenCursor(ui::Cursor::Default);
        state.running = false;
        frmMain->CheckDBError(message);
        return;
    }
    if (piece.outcome == CataloguePiece::Empty) {
        // A table without indexes ends the export only when it is the last one.
        if (lvGeneral->selected()) {
            log("\r\n>> " + state.table + ": no indexes to export");
            ExportNextTableDDL();
            return;
        }
        screenCursor(ui::Cursor::Default);
        state.running = false;
        GenFuncs::ShowInfoBox("Table DDL export completed, however, there are no indexes to export.");
        return;
    }
    if (piece.first)
        state.indexes.emplace(state.owner);
    std::vector<std::string> done;
    for (const std::vector<std::string>& row : piece.rows)
        state.indexes->add(row, done);
    // An index still open at the end of a piece stays in the builder, as its next column may be in
    // the following piece. Only the last piece closes it.
    if (piece.last)
        if (std::optional<std::string> last = state.indexes->finish())
            done.push_back(std::move(*last));
    std::ofstream out(state.fileName, std::ios::binary | std::ios::app);
    for (const std::string& statement : done)
        out << kLineEnd << statement << kLineEnd;
    out.close();
    if (!out) {
        screenCursor(ui::Cursor::Default);
        state.running = false;
        GenFuncs::ShowErrorBox("Could not write data for " + state.table + ".");
        return;
    }
    if (piece.last)
        ExportNextTableDDL();
}

// --- Metadata ---------------------------------------------------------------------------------------------------

void TfrmBase::miExportMDataClick()
{
    if (!lvGeneral->selected())
        return;
    const QPointer<TfrmBase> self(this);
    const std::optional<std::filesystem::path> dir = chooseExportFolder("Select Folder for Metadata Files");
    if (!self || !dir)
        return;
    const std::optional<std::string> format = chooseExportFormat(kCSVFormat);
    if (!self || !format)
        return;
    DDLExportState& state = ddlState();
    // This leaves running false: the flag belongs to the DDL export, while this one simply goes on
    // until no selected row is left.
    state = {};
    state.dir = *dir;
    state.format = *format;
    state.tablesExported = 0;
    ExportNextCatalogTable();
}

void TfrmBase::ExportNextCatalogTable()
{
    DDLExportState& state = ddlState();
    const QPointer<TfrmBase> self(this);
    while (ui::TListItem* row = lvGeneral->selected()) {
        state.table = utf8(row->Caption());
        row->setSelected(false);
        // Counted as soon as the row is taken, and taken back below if the name is refused. With
        // three rows selected and one name refused, three steps up and one down give " 2 system
        // tables exported".
        ++state.tablesExported;
        // The name is written bare after SYSADM. and names the file: it must be a plain identifier.
        if (plainIdentifier(state.table)) {
            screenCursor(ui::Cursor::SQLWait);
            sendDatabaseQuery(kExportTableRows, "SELECT * FROM SYSADM." + state.table);
            return;
        }
        --state.tablesExported;
        GenFuncs::ShowErrorBox("The catalogue table \"" + state.table + "\" cannot be exported by that name.");
        if (!self)
            return;
    }
    screenCursor(ui::Cursor::Default);
    setStatusText(state.tablesExported == 1 ? QStringLiteral(" 1 system table exported")
                                            : " " + QString::number(state.tablesExported) + " system tables exported");
    GenFuncs::ShowInfoBox("Export completed.");
}

// Collects the whole table in the list lvWork and writes the file from there after the last piece.
// One column is all that is asked of the reply, since SELECT * returns as many as the table has.
void TfrmBase::ParseCatalogTableExport(std::span<const uint8_t> message)
{
    DDLExportState& state = ddlState();
    CataloguePiece piece = readCataloguePiece(message, 1, true);
    if (piece.outcome == CataloguePiece::Ignored)
        return;
    const QPointer<TfrmBase> self(this);
    if (piece.outcome != CataloguePiece::Rows) {
        screenCursor(ui::Cursor::Default);
        if (piece.outcome == CataloguePiece::Failed)
            frmMain->CheckDBError(message);
        else
            GenFuncs::ShowErrorBox(state.table + ": This table contains no metadata to export.");
        if (!self)
            return;
        // Unlike the DDL export, a failed or empty table does not end the run: it is taken off the
        // count and the next one starts.
        --state.tablesExported;
        ExportNextCatalogTable();
        return;
    }
    if (piece.first) {
        // Clearing on the first piece also removes the rows of the previous table, or those of a
        // reply that broke off halfway.
        lvWork->clear();
        lvWork->clearColumns();
        for (const SQLColumn& column : readSQLHeader(message).columns)
            lvWork->addColumn(QString::fromStdString(column.name), 10);
    }
    for (const std::vector<std::string>& row : piece.rows) {
        // The first value becomes the caption and the others sub-items, so a row of five values
        // has four sub-items under five columns.
        ui::TListItem* item = lvWork->add(QString::fromStdString(row.empty() ? std::string() : row.front()));
        for (size_t i = 1; i < row.size(); ++i)
            item->addSubItem(QString::fromStdString(row[i]));
    }
    if (!piece.last)
        return;
    const std::filesystem::path file = state.dir / (state.table + ".csv");
    if (!confirmOverwrite(file)) {
        if (!self)
            return;
        --state.tablesExported;
        ExportNextCatalogTable();
        return;
    }
    bool written = false;
    // A system error thrown by the writer is treated like its false result: one message, and then
    // the next table.
    try {
        written = GenFuncs::ExportListView(state.format, file, *lvWork->reportView()->model());
    } catch (const std::system_error&) {
        written = false;
    }
    if (!written) {
        GenFuncs::ShowErrorBox("Could not write data for " + state.table + ".");
        if (!self)
            return;
    }
    ExportNextCatalogTable();
}

} // namespace arkadmin

// The browser's actions on its relational-database lists that open a dialog: the dialog actions of the pop-up
// menu with their presets, privilege gates and follow-ups, List Columns, ISQL, and the Delete and Alter items'
// dispatch on the database lists. The dialogs come through the database dialog seam (DatabaseDialogs.h).
#include "admin/browser/Base.h"
#include "admin/browser/DatabaseDialogs.h"
#include "admin/browser/ListKinds.h"
#include "admin/frame/Conversions.h"
#include "admin/frame/Main.h"
#include "admin/frame/MessageBoxes.h"
#include "admin/frame/MiscProps.h"
#include "admin/frame/Privileges.h"

#include "ui/Beep.h"
#include "ui/TreeView.h"

namespace arkadmin {

namespace {

// Takes the browser's menu actions from gate to dialog to follow-up. An action checks what it
// needs, fills a DatabaseDialogPreset from RClickKind, tnCurrDB or the selected row, and calls
// runDatabaseDialog, which goes through openDatabaseDialog to the one opener held here for the
// whole process. setDatabaseDialogOpener has to run before the first action, as until then there
// is no dialog to open. An empty result can also mean that the browser was destroyed while the
// dialog ran, so callers must stop on it without touching members. The opener is a function-local
// static, created on the first call and so independent of initialization order between files.
DatabaseDialogOpener& installedOpener()
{
    static DatabaseDialogOpener opener;
    return opener;
}

constexpr const char* kLengthyDelay = "A lengthy delay is possible. Continue?";
constexpr const char* kSysadmComponents =
    "The SYSADM account is permanently granted all privileges to all database components.";
constexpr const char* kAssignDescription = "Select the account to be assigned the current tablespace as its default.";
constexpr const char* kJournalPrivileges =
    "To execute a journal archive, the account you're using must have OPERATOR, SERVICE, or SYSTEM Arkelon "
    "privileges. Please ask your system administrator to grant one of these privileges to the account.";
constexpr const char* kWhichDatabase =
    "It's not clear which database you want to work with.  Please select a database and retry this procedure.";
constexpr const char* kSegmentsDeleteQuestion =
    "Delete selected segments and all related table and index files? \r\n\r\nWarning: Unlike regular Arkelon files, "
    "once deleted these files \r\ncannot be undeleted or restored.";

// Gives an empty string both for a null list and for a list without a selection. miCompPrivsClick
// stops on that, while miDBCompClick and miIndexesClick pass the empty hint on and still open the
// report.
QString selectedCaption(const ui::TListView* list)
{
    const ui::TListItem* row = list ? list->selected() : nullptr;
    return row ? row->Caption() : QString();
}

} // namespace

void setDatabaseDialogOpener(DatabaseDialogOpener opener)
{
    installedOpener() = std::move(opener);
}

// The opener is tested before it is called, so a run without one yields nullopt instead of a call
// through an empty opener.
std::optional<DatabaseDialogResult> openDatabaseDialog(TfrmBase& browser, DatabaseDialogKind kind,
                                                       const DatabaseDialogPreset& preset)
{
    if (const DatabaseDialogOpener& opener = installedOpener())
        return opener(browser, kind, preset);
    return std::nullopt;
}

// The guard is taken before the dialog opens and tested before standIn, which is a member call. A
// result with a value therefore also tells the caller that the browser still exists, whereas
// nullopt leaves that open.
std::optional<DatabaseDialogResult> TfrmBase::runDatabaseDialog(DatabaseDialogKind kind,
                                                                const DatabaseDialogPreset& preset)
{
    const QPointer<TfrmBase> self(this);
    std::optional<DatabaseDialogResult> result = openDatabaseDialog(*this, kind, preset);
    if (!self)
        return std::nullopt; // went with the dialog's modal loop
    if (!result)
        standIn("DatabaseDialog");
    return result;
}

// Looks only at the hint, which must be exactly "Modified"; the button that closed the dialog
// plays no part. False can also mean that the browser is gone, so on false a caller must return
// without using members.
bool TfrmBase::dialogModified(DatabaseDialogKind kind, const DatabaseDialogPreset& preset)
{
    const std::optional<DatabaseDialogResult> result = runDatabaseDialog(kind, preset);
    return result && result->hint == QLatin1String("Modified");
}

// The three flags form one mask checked in Any mode, so a single one of them is enough. Without a
// main window the answer is false and the gate stays shut.
bool TfrmBase::holdsOperatorPrivileges() const
{
    return frmMain &&
           TfrmMain::HasPrivs(frmMain->Privs, Priv::OPERATOR | Priv::SERVICE | Priv::SYSTEM, int(PrivMode::Any));
}

// A missing main window counts as a release that is too old, so callers fall back to the older
// behaviour: miDelSegsClick takes the plain delete dialog and CreateIndex turns down tables with
// data.
bool TfrmBase::qdAtLeast(std::string_view release) const
{
    return frmMain && GenFuncs::ReleaseAtLeast(frmMain->QDVer.Release, release);
}

// --- The dialog actions -------------------------------------------------------------------------------------------

void TfrmBase::miFullTextClick()
{
    // lvGeneral is shared by several lists, so the kind must confirm that its rows are views
    // before ViewTextOf reads one.
    if (RClickKind != BaseListKind::Views || !lvGeneral->selected())
        return;
    TfrmMiscProps::showText(frmMain, QStringLiteral("Complete View Text"),
                            QString::fromStdString(ViewTextOf(lvGeneral->selected())));
}

void TfrmBase::miDBCompClick()
{
    DatabaseDialogPreset preset;
    preset.tag = RClickKind;
    switch (RClickKind) {
    case BaseListKind::DBAccounts:
    case BaseListKind::Tablespaces:
        preset.hint = selectedCaption(lvGeneral);
        break;
    case BaseListKind::Segments:
        // Segment rows sit in their own list and are identified to the report by sub-item 3, not
        // by their caption.
        if (const ui::TListItem* row = lvSegments->selected())
            preset.hint = row->SubItem(3);
        break;
    case BaseListKind::VSETs: {
        const QPointer<TfrmBase> self(this);
        // The question runs its own modal loop, so the browser is checked again before lvVSETs is
        // read.
        const bool go = GenFuncs::ConfirmBox(kLengthyDelay, ui::ModalResult::Cancel);
        if (!self || !go)
            return;
        preset.hint = selectedCaption(lvVSETs);
        break;
    }
    default:
        return; // the other lists open nothing
    }
    runDatabaseDialog(DatabaseDialogKind::ObjectReport, preset);
}

void TfrmBase::miIndexesClick()
{
    // The kind is written to the member as well as to the preset, so it outlasts the dialog and
    // steers later switches on RClickKind.
    RClickKind = BaseListKind::Indexes;
    DatabaseDialogPreset preset;
    preset.tag = BaseListKind::Indexes;
    preset.hint = selectedCaption(lvDBs);
    runDatabaseDialog(DatabaseDialogKind::ObjectReport, preset);
}

void TfrmBase::miCompPrivsClick()
{
    const QString account = selectedCaption(lvGeneral);
    if (account.isEmpty())
        return;
    // The comparison is case-sensitive and covers the whole name; this one account gets the
    // information box instead of a report.
    if (account == QLatin1String("SYSADM")) {
        GenFuncs::ShowInfoBox(kSysadmComponents);
        return;
    }
    DatabaseDialogPreset preset;
    preset.tag = 8;
    preset.hint = account;
    runDatabaseDialog(DatabaseDialogKind::ObjectReport, preset);
}

void TfrmBase::miTblSpaceClick()
{
    DatabaseDialogPreset preset;
    preset.mode = BaseListKind::DBAccounts;
    // Only a missing result skips the new listing; a cancelled dialog that returns a result still
    // leads to it.
    if (!runDatabaseDialog(DatabaseDialogKind::TablespaceAssign, preset))
        return;
    ListDBAccounts(); // whatever the dialog did
}

// Opens the same dialog as miTblSpaceClick, but with the tablespace mode and a prompt for the
// account. The result is ignored, so no list is requested afterwards.
void TfrmBase::miAssignClick()
{
    DatabaseDialogPreset preset;
    preset.mode = BaseListKind::Tablespaces;
    preset.description = QString::fromLatin1(kAssignDescription);
    runDatabaseDialog(DatabaseDialogKind::TablespaceAssign, preset);
}

void TfrmBase::miSizeClick()
{
    runDatabaseDialog(DatabaseDialogKind::TableChart, {});
}

void TfrmBase::miIntegrityClick()
{
    // The cast gives null when the node carries data of another type, which is treated like having
    // no current database.
    const auto* database = tnCurrDB ? dynamic_cast<const TDBInfo*>(tnCurrDB->Data()) : nullptr;
    if (!database) {
        ui::beep();
        return;
    }
    DatabaseDialogPreset preset;
    preset.connection = database->ConnId;
    runDatabaseDialog(DatabaseDialogKind::Integrity, preset);
}

void TfrmBase::miJourMaintClick()
{
    // Privileges are checked before the node, so an account without them sees the warning even
    // when no database is current.
    if (!holdsOperatorPrivileges()) {
        GenFuncs::ShowWarningBox(kJournalPrivileges);
        return;
    }
    if (!tnCurrDB) {
        ui::beep();
        return;
    }
    DatabaseDialogPreset preset;
    preset.name = tnCurrDB->Text();
    runDatabaseDialog(DatabaseDialogKind::JournalArchive, preset);
}

void TfrmBase::miLoadIndexClick()
{
    runDatabaseDialog(DatabaseDialogKind::LoadIndex, {});
}

void TfrmBase::miMergeSegsClick()
{
    runDatabaseDialog(DatabaseDialogKind::MergeSegments, {});
}

void TfrmBase::miDelSegsClick()
{
    // From 3.3 on, nothing follows the dialog here. On 3.2, for example, the older dialog only
    // collects the consent, and its Ok starts the deletion through NextSegmentDelete.
    if (qdAtLeast("3.3")) {
        DatabaseDialogPreset preset;
        preset.name = tnCurrDB ? tnCurrDB->Text() : QString();
        runDatabaseDialog(DatabaseDialogKind::SegmentDelete33, preset);
        return;
    }
    const std::optional<DatabaseDialogResult> result = runDatabaseDialog(DatabaseDialogKind::SegmentDelete, {});
    if (result && result->result == ui::ModalResult::Ok)
        NextSegmentDelete();
}

// --- List Columns and ISQL ----------------------------------------------------------------------------------------

void TfrmBase::miListColsClick()
{
    DatabaseDialogPreset preset;
    preset.name = QStringLiteral("*");
    const std::optional<DatabaseDialogResult> result = runDatabaseDialog(DatabaseDialogKind::ColumnFilter, preset);
    // An empty mask confirmed with Ok ends the action just like a cancel.
    if (!result || result->result != ui::ModalResult::Ok || result->name.isEmpty())
        return;
    // Column and tablespace names are fetched first only from 3.0 on and not on an older build.
    // The browser is checked after each fetch, since the next step is again a member call.
    if (qdAtLeast("3.0") && !(frmMain && frmMain->OlderBuild())) {
        const QPointer<TfrmBase> self(this);
        GetColumnNames({}, {});
        if (!self)
            return;
        GetTablespaceNames();
        if (!self)
            return;
    }
    ListDatabaseColumns(result->name.toStdString(), result->checked);
}

void TfrmBase::miISQLClick()
{
    // A current database is required even when a row is selected in lvDBs, because its text is the
    // fallback name.
    if (!tnCurrDB) {
        GenFuncs::ShowWarningBox(kWhichDatabase);
        return;
    }
    // Without a selected row the console opens on the current database.
    QString database = selectedCaption(lvDBs);
    if (database.isEmpty())
        database = tnCurrDB->Text();
    if (frmMain)
        frmMain->OpenSQLCons(database.toStdString());
}

// --- Delete and Alter on the database lists -----------------------------------------------------------------------

void TfrmBase::deleteDatabaseRows()
{
    switch (RClickKind) {
    case BaseListKind::DBAccounts:
        DeleteDBPrivRecord();
        break;
    case BaseListKind::TablePrivileges:
        DeleteTablePrivRecord();
        break;
    case BaseListKind::Segments:
        if (!confirmIfWanted(kSegmentsDeleteQuestion))
            return;
        // The hourglass is set after the question, so the user answers it with the normal pointer.
        screenCursor(ui::Cursor::HourGlass);
        NextSegmentDelete();
        break;
    default:
        break;
    }
}

void TfrmBase::miAlterClick()
{
    switch (RClickKind) {
    case BaseListKind::Tablespaces:
    case BaseListKind::SubspaceTest:
        AlterTablespace();
        break;
    case BaseListKind::Views:
        AlterView();
        break;
    default:
        break;
    }
}

} // namespace arkadmin

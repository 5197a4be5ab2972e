// The pop-up menu's item handlers: each reads the list kind the menu was opened on (RClickKind) and runs the
// browser's action for that list. The segment archive and backup items are named stand-ins here, which restore
// the cursor and log what they stand for.
#include "admin/browser/Base.h"
#include "admin/browser/ListKinds.h"
#include "admin/frame/Main.h"

#include "ui/Beep.h"

#include <QApplication>
#include <QClipboard>

#include <array>

namespace arkadmin {

namespace {

// Ties a menu item's component name to a member function. The name must match exactly, including
// case, because it is compared as a whole string.
struct Handler
{
    const char* item;
    void (TfrmBase::*action)();
};

// The items whose handler takes no argument, by component name.
constexpr std::array kHandlers = {
    Handler{"miProps", &TfrmBase::miPropsClick},       Handler{"miSet", &TfrmBase::miSetClick},
    Handler{"miUncat", &TfrmBase::miUncatClick},       Handler{"miMove", &TfrmBase::miMoveClick},
    Handler{"miValidate", &TfrmBase::miValidateClick}, Handler{"miPartitions", &TfrmBase::miPartitionsClick},
    Handler{"miExtents", &TfrmBase::miExtentsClick},   Handler{"miStage", &TfrmBase::miStageClick},
    Handler{"miUndelete", &TfrmBase::miUndeleteClick}, Handler{"miCopyMove", &TfrmBase::miCopyMoveClick},
    Handler{"miFiles", &TfrmBase::miFilesClick},       Handler{"miFilter", &TfrmBase::miFilterClick},
    Handler{"miRelease", &TfrmBase::miReleaseClick},   Handler{"miRemove", &TfrmBase::miRemoveClick},
    Handler{"miReadOnly", &TfrmBase::miReadOnlyClick}, Handler{"miLock", &TfrmBase::miLockClick},
    Handler{"miUnlock", &TfrmBase::miUnlockClick},     Handler{"miEnable", &TfrmBase::miEnableClick},
    Handler{"miCreate", &TfrmBase::miCreateClick},     Handler{"miClone", &TfrmBase::miCloneClick},
    Handler{"miErase", &TfrmBase::miEraseClick},       Handler{"miExport", &TfrmBase::miExportClick},
    Handler{"miDelete", &TfrmBase::miDeleteClick},     Handler{"miExportList", &TfrmBase::miExportListClick},
    Handler{"miPrint", &TfrmBase::PrintList},          Handler{"miMDB", &TfrmBase::miMDBClick},
};

// The database items whose handler takes no argument.
constexpr std::array kDatabaseHandlers = {
    Handler{"miFullText", &TfrmBase::miFullTextClick},
    Handler{"miListCols", &TfrmBase::miListColsClick},
    Handler{"miDBComp", &TfrmBase::miDBCompClick},
    Handler{"miRangeValues", &TfrmBase::miDBCompClick},
    Handler{"miTables", &TfrmBase::miDBCompClick},
    Handler{"miIndexes", &TfrmBase::miIndexesClick},
    Handler{"miCompPrivs", &TfrmBase::miCompPrivsClick},
    Handler{"miTblSpace", &TfrmBase::miTblSpaceClick},
    Handler{"miAssign", &TfrmBase::miAssignClick},
    Handler{"miSize", &TfrmBase::miSizeClick},
    Handler{"miIntegrity", &TfrmBase::miIntegrityClick},
    Handler{"miJournalMaint", &TfrmBase::miJourMaintClick},
    Handler{"miLoadIndex", &TfrmBase::miLoadIndexClick},
    Handler{"miMergeSegs", &TfrmBase::miMergeSegsClick},
    Handler{"miISQL", &TfrmBase::miISQLClick},
    Handler{"miDelSegs", &TfrmBase::miDelSegsClick},
    Handler{"miDrop", &TfrmBase::miDropClick},
    Handler{"miAlter", &TfrmBase::miAlterClick},
    Handler{"miExportMData", &TfrmBase::miExportMDataClick},
    Handler{"miCopyTbl", &TfrmBase::miCopyTblClick},
};

// Used for the extents item. The stage, undelete and delete handlers accept narrower sets of kinds
// and so test RClickKind themselves.
bool fileKind(int kind)
{
    return kind == BaseListKind::Files || kind == BaseListKind::SegmentFiles ||
           kind == BaseListKind::SegmentIntegrityTest;
}

} // namespace

// Items whose handler needs an argument are matched first, since the two tables can only hold
// handlers without one. A plain name is then looked up in kHandlers and after that in
// kDatabaseHandlers. A name found nowhere does nothing.
void TfrmBase::menuItemClick(const QString& name)
{
    // The dot is tested before any fixed name, and the whole name is passed on, so a new item with
    // a dot in its name would end up here whatever else it matches.
    if (name.contains('.')) {
        miTblPrivsClick(name); // the privilege choices of the table and view privilege lists
        return;
    }
    if (name == QLatin1String("miDBA") || name == QLatin1String("miRes") || name == QLatin1String("miScan")) {
        miDBPrivsClick(name);
        return;
    }
    if (name == QLatin1String("miInvalidate") || name == QLatin1String("miRevalidate")) {
        // One handler serves both directions: true invalidates, false revalidates.
        miInvalidateClick(name == QLatin1String("miInvalidate"));
        return;
    }
    if (name == QLatin1String("miExpTbl") || name == QLatin1String("miExpTblIdx")) {
        // True is passed for miExpTblIdx, false for the plain table item miExpTbl.
        miExportDDLClick(name == QLatin1String("miExpTblIdx"));
        return;
    }
    if (name == QLatin1String("miCopyDef") || name == QLatin1String("miCopyID") ||
        name == QLatin1String("miCopyName")) {
        miCopyToClipboard(name);
        return;
    }
    if (name == QLatin1String("miBringUp") || name == QLatin1String("miTakeDown")) {
        // True stands for bringing the device up, false for taking it down.
        miDevUpDnClick(name == QLatin1String("miBringUp"));
        return;
    }
    if (name == QLatin1String("miCatalog") || name == QLatin1String("miCatVSET")) {
        miCatalogClick(name == QLatin1String("miCatVSET"));
        return;
    }
    if (name == QLatin1String("miImportInto") || name == QLatin1String("miImportVSET")) {
        // The flag is true for miImportInto, so miImportVSET takes the other branch of the
        // handler.
        miImportVSETClick(name == QLatin1String("miImportInto"));
        return;
    }
    // The first match wins and the method returns right after the handler, so nothing of the form
    // is touched once the action has run.
    for (const Handler& handler : kHandlers)
        if (name == QLatin1String(handler.item)) {
            (this->*handler.action)();
            return;
        }
    for (const Handler& handler : kDatabaseHandlers)
        if (name == QLatin1String(handler.item)) {
            (this->*handler.action)();
            return;
        }
    // These two come last because they share one method with a flag: true for miBackupSeg, false
    // for miArchiveSeg.
    if (name == QLatin1String("miArchiveSeg") || name == QLatin1String("miBackupSeg"))
        CopySegmentFiles(name == QLatin1String("miBackupSeg"));
}

// --- Dialogs ------------------------------------------------------------------------------------------------------

void TfrmBase::miPropsClick()
{
    // A kind without a properties dialog answers with a beep, whereas miSetClick ignores such a
    // kind silently.
    switch (RClickKind) {
    case BaseListKind::Accounts:
        // The account properties need exactly one selected row, so no selection and a multiple
        // selection both end in a beep. The other kinds are passed on without a count here.
        if (lvAccts->selCount() != 1)
            ui::beep();
        else
            ShowAccountProps();
        break;
    case BaseListKind::Files:
    case BaseListKind::SegmentFiles:
    case BaseListKind::SegmentIntegrityTest:
        ShowFileProps();
        break;
    case BaseListKind::FSETs:
        ShowFSETProps();
        break;
    case BaseListKind::Volumes:
        ShowVolumeProps();
        break;
    case BaseListKind::VSETs:
        ShowVSETProps();
        break;
    default:
        ui::beep();
        break;
    }
}

void TfrmBase::miSetClick()
{
    // The three file kinds share SetFiles, as they share ShowFileProps in miPropsClick. A new file
    // kind has to be added to both switches.
    switch (RClickKind) {
    case BaseListKind::Accounts:
        SetAccounts();
        break;
    case BaseListKind::Files:
    case BaseListKind::SegmentFiles:
    case BaseListKind::SegmentIntegrityTest:
        SetFiles();
        break;
    case BaseListKind::FSETs:
        SetFSETs();
        break;
    case BaseListKind::Groups:
        SetGroup();
        break;
    case BaseListKind::Volumes:
        SetVolumes();
        break;
    case BaseListKind::VSETs:
        SetVSETs();
        break;
    default:
        break;
    }
}

void TfrmBase::miUncatClick()
{
    // Volumes and VSETs share one menu item, and the kind chooses the command. For any other kind
    // the click has no effect.
    if (RClickKind == BaseListKind::Volumes)
        UncatalogVolume();
    else if (RClickKind == BaseListKind::VSETs)
        UncatalogVSET();
}

void TfrmBase::miMoveClick()
{
    if (RClickKind == BaseListKind::Volumes)
        MoveVolume();
    else if (RClickKind == BaseListKind::VSETs)
        MoveVSET();
}

void TfrmBase::miCatalogClick(bool volumeVSET)
{
    // The choice comes from the clicked item and not from RClickKind: miCatVSET arrives as true
    // and catalogs a volume's VSET, miCatalog arrives as false.
    if (volumeVSET)
        CatalogVolumeVSET();
    else
        CatalogVSET();
}

void TfrmBase::miImportVSETClick(bool into)
{
    // As with the catalog items, the flag set in menuItemClick decides and the list kind is not
    // consulted.
    if (into)
        ImportIntoVSET();
    else
        ImportVSET();
}

void TfrmBase::miValidateClick()
{
    ValidateVolume();
}

void TfrmBase::miPartitionsClick()
{
    ShowFSETPartitions();
}

void TfrmBase::miExtentsClick()
{
    if (fileKind(RClickKind))
        ShowFileExtents();
}

void TfrmBase::miStageClick()
{
    // SegmentIntegrityTest rows are left out here, although they count as files for the extents
    // and the properties.
    if (RClickKind == BaseListKind::Files || RClickKind == BaseListKind::SegmentFiles)
        StageFile();
}

void TfrmBase::miUndeleteClick()
{
    // Only the plain file list can undelete; the two segment file kinds are ignored.
    if (RClickKind == BaseListKind::Files)
        UndeleteFiles();
}

void TfrmBase::miCopyMoveClick()
{
    CopyMoveFile();
}

void TfrmBase::miCreateClick()
{
    switch (RClickKind) {
    case BaseListKind::Accounts:
        CreateAccount();
        break;
    case BaseListKind::FSETs:
        CreateFSET();
        break;
    case BaseListKind::Groups:
        CreateGroup();
        break;
    case BaseListKind::VSETs:
        CreateVSET();
        break;
    // Kinds not named above are left to createDatabaseObject, so a new storage list needs its own
    // case here to avoid being treated as a database object.
    default:
        createDatabaseObject();
        break;
    }
}

void TfrmBase::miCloneClick()
{
    switch (RClickKind) {
    case BaseListKind::Accounts:
        CloneAccount();
        break;
    case BaseListKind::FSETs:
        CloneFSET();
        break;
    case BaseListKind::VSETs:
        CloneVSET();
        break;
    // Tables are the one database kind cloned here. Unlike miCreateClick, there is no fallback for
    // the remaining kinds.
    case BaseListKind::Tables:
        CloneTable();
        break;
    default:
        break;
    }
}

void TfrmBase::miEraseClick()
{
    if (RClickKind == BaseListKind::Volumes)
        EraseVolume();
    else if (RClickKind == BaseListKind::VSETs)
        EraseVSET();
}

void TfrmBase::miExportClick()
{
    if (RClickKind == BaseListKind::Volumes)
        ExportVolume();
    else if (RClickKind == BaseListKind::VSETs)
        ExportVSET();
}

void TfrmBase::miDeleteClick()
{
    // Two of the file kinds go to DeleteFiles, and everything else falls through to
    // deleteDatabaseRows, which makes that method the default for any new kind.
    if (RClickKind == BaseListKind::Files || RClickKind == BaseListKind::SegmentIntegrityTest)
        DeleteFiles();
    else
        deleteDatabaseRows();
}

void TfrmBase::miExportListClick()
{
    ExportListCSV();
}

// --- Files and the clipboard --------------------------------------------------------------------------------------

void TfrmBase::miFilesClick()
{
    // Segments and volumes reach their files by different requests; other kinds do nothing.
    if (RClickKind == BaseListKind::Segments)
        GetSegmentFiles(true);
    else if (RClickKind == BaseListKind::Volumes)
        ListVolumeFiles();
}

void TfrmBase::miCopyToClipboard(const QString& item)
{
    Q_UNUSED(item); // the three items share the handler: the list kind decides what is copied
    // An account copies three of its columns instead of its name. A row whose subitems 1 to 3 are
    // G1, V1 and F1 puts "GROUP=G1 VSET=V1 FSET=F1" on the clipboard. Without a selected row the
    // clipboard keeps its old content.
    if (RClickKind == BaseListKind::Accounts) {
        const ui::TListItem* row = lvAccts->selected();
        if (!row)
            return;
        QApplication::clipboard()->setText("GROUP=" + row->SubItem(1) + " VSET=" + row->SubItem(2) +
                                           " FSET=" + row->SubItem(3));
        setStatusText(QStringLiteral(" Selected account's GROUP, VSET, FSET copied to Clipboard..."));
        return;
    }
    // Segments have their own list view; the other kinds that get this far read the selected row
    // of lvGeneral.
    const ui::TListView* list = RClickKind == BaseListKind::Segments ? lvSegments : lvGeneral;
    const ui::TListItem* row = list->selected();
    if (!row)
        return;
    // The caption is copied whatever the kind. The switch below only picks the words for the
    // status line, so a new kind needs a case there for its message, not for the copy.
    QApplication::clipboard()->setText(row->Caption());
    QString what;
    switch (RClickKind) {
    case BaseListKind::Files:
    case BaseListKind::SegmentFiles:
        what = QStringLiteral("file name");
        break;
    case BaseListKind::Segments:
        what = QStringLiteral("Load ID or Tag");
        break;
    case BaseListKind::Volumes:
        what = QStringLiteral("volume ID");
        break;
    case BaseListKind::OwnerAccountTest:
        what = QStringLiteral("component name");
        break;
    case BaseListKind::SegmentGroupsTest:
    case BaseListKind::SegmentIntegrityTest:
        what = QStringLiteral("segment name");
        break;
    case BaseListKind::SubspaceTest:
        what = QStringLiteral("tablespace name");
        break;
    default:
        break;
    }
    setStatusText(" Selected " + what + " copied to clipboard...");
}

} // namespace arkadmin

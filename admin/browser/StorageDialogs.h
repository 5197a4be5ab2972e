// The seam through which the browser's actions open the storage-object dialogs. The dialogs live in the layer
// above the browser (admin/storage) and work through the browser's lists, so the browser cannot name them: the
// module installs the opener before the first instance starts (admin/storage/Openers.h), and without one an
// action is a stand-in that opens nothing (browser tests).
//
// Threading: GUI thread only.
#pragma once

#include "admin/browser/FileEntries.h"

#include <QString>

#include <functional>
#include <optional>

namespace arkadmin {

class TfrmBase;

enum class StorageDialogKind
{
    VolumeProperties,
    VolumeSettings,
    VSETProperties,
    VSETSettings,
    FileProperties,
    FileSettings,
    FileExtents,
    FSETProperties,
    FSETSettings,
    FSETPartitions,
    FSETCreate,
    FSETClone,
    FSETFilter,
    // The account and group dialogs.
    AccountProperties,
    AccountSettings,
    AccountCreate,
    AccountClone,
    GroupSettings,
    GroupCreate,
    // Copying or moving a file between the workstation and the storage manager.
    FileCopyMove,
    // Catalogue operations on volumes and VSETs, VSET creation and the VSET filter.
    VolumeUncatalog,
    VSETUncatalog,
    VSETCatalog,
    VolumeValidate,
    VSETCreate,
    VSETClone,
    VSETFilter,
    VolumeErase,
    VSETErase,
    // The operations that run in sessions of their own.
    VolumeMove,
    VSETMove,
    VSETImportInto,
    VSETImport,
    VolumeExport,
    VSETExport,
    // The metadata backup of a database (its name in the preset's `name`).
    MetadataBackup,
    // The general Filter List of the other lists: preset `name` is the entry, `narrowed` keeps its case (the
    // case-sensitive names of synonyms, tables and views); the hint is the entry on OK, empty otherwise.
    ListFilter,
    // Delete on the file list or the segment integrity test (`narrowed`: the integrity test); the hint is "Single"
    // or "Multi".
    FileDelete,
    // Undelete on the file list's selection (hint "Modified") and Stage of the file in `file`.
    FileUndelete,
    FileStage,
    // Archive and backup of the files of the selected table segments (the dialogs in their segment layout).
    SegmentArchive,
    SegmentBackup,
};

//! What the browser's action hands the dialog before it shows.
struct StorageDialogPreset
{
    QString name;          //!< the object (a volume id or VSET name), or "Multiple..." for a run over the selection
    bool narrowed = false; //!< Set VSET without the archive and backup choices; the file dialogs of segments
    FileEntry file;        //!< the file dialogs' entry (its name also in `name`); the FSET dialogs' VSET
    std::string directory; //!< Create FSET: the directory of the browser's VSET node
    QString hint;          //!< the dialog's hint before it shows, where the action presets one
};

//! Opens the dialog with the browser as owner, shows it modally and gives the hint it closed with. The browser
//! may be gone when it returns: the caller checks before touching it.
using StorageDialogOpener =
    std::function<QString(TfrmBase& browser, StorageDialogKind kind, const StorageDialogPreset& preset)>;

//! Installs the opener for every later action (an empty one removes it).
void setStorageDialogOpener(StorageDialogOpener opener);
//! The hint of the dialog the installed opener showed; std::nullopt when none is installed.
std::optional<QString> openStorageDialog(TfrmBase& browser, StorageDialogKind kind, const StorageDialogPreset& preset);

} // namespace arkadmin

// The seam through which the browser's database actions open the relational-database dialogs. The dialogs live in
// the layer above the browser (admin/database) and work through the browser's lists, so the browser cannot name
// them: the module installs the opener before the first instance starts (admin/database/DatabaseOpeners.h), and
// without one an action is a stand-in that opens nothing (browser tests).
//
// Threading: GUI thread only.
#pragma once

#include "ui/ModalResult.h"

#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace arkadmin {

class TfrmBase;

enum class DatabaseDialogKind
{
    ObjectReport,     //!< relational-objects report: `tag` the report kind, `hint` its parameter
    TablespaceAssign, //!< default tablespace assignment: `mode` 11 or 33, `description` for mode 33
    TableChart,       //!< table sizes chart
    Integrity,        //!< integrity tests: `connection`
    JournalArchive,   //!< journal maintenance: `name` the database
    LoadIndex,        //!< load index wizard: works on the browser's current table
    MergeSegments,    //!< merge segments: works on the browser's selected segments
    SegmentDelete33,  //!< segment deletion from release 3.3 on: `name` the database
    SegmentDelete,    //!< segment deletion below release 3.3: the result Ok runs the browser's deletion
    ColumnFilter,     //!< List Columns: `name` the entry; result Ok with the entry and the exclusion box
    DDLOptions,       //!< DDL output options: result Yes means one combined file
    DatabaseCreate,   //!< hint "Modified"
    TableCreate,      //!< result other than Cancel with the new table's `name`
    TableClone,       //!< `name` and `owner` the source table
    IndexCreate,      //!< `name` and `owner` the table, `flag` the table holds data; hint "Modified"
    SynonymCreate,    //!< hint "Modified"
    TablespaceCreate, //!< no result read
    TablespaceAlter,  //!< `name` the tablespace
    ViewCreate,       //!< hint "Modified"
    ViewAlter,        //!< `name` and `owner` the view; hint "Modified"
    TableCopy,        //!< copy wizard: `description`, the source table; result Ok with the new table and its indexes
};

//! What the browser's action hands the dialog before it shows.
struct DatabaseDialogPreset
{
    QString name;
    QString owner;
    QString hint;
    QString description;
    QString tablespace; //!< the copy's source tablespace
    int tag = 0;
    int mode = 0;
    int32_t connection = 0;
    bool flag = false;
};

//! What the dialog handed back after it closed.
struct DatabaseDialogResult
{
    ui::ModalResult result = ui::ModalResult::Cancel;
    QString hint;
    QString name;       //!< the entry or the new table's name
    QString owner;      //!< the copy's new owner
    QString tablespace; //!< the copy's new tablespace
    bool checked = false;
    //! The copy wizard's index rows: source index, new name (or "<new name>"), tablespace.
    std::vector<std::array<QString, 3>> indexRows;
};

//! Opens the dialog with the browser as owner, shows it modally and gives what it closed with. The browser may be
//! gone when it returns: the caller checks before touching it.
using DatabaseDialogOpener =
    std::function<DatabaseDialogResult(TfrmBase& browser, DatabaseDialogKind kind, const DatabaseDialogPreset& preset)>;

//! Installs the opener for every later action (an empty one removes it).
void setDatabaseDialogOpener(DatabaseDialogOpener opener);
//! What the installed opener's dialog closed with; std::nullopt when none is installed.
std::optional<DatabaseDialogResult> openDatabaseDialog(TfrmBase& browser, DatabaseDialogKind kind,
                                                       const DatabaseDialogPreset& preset);

} // namespace arkadmin

/*
 * Runs the relational-database dialogs on behalf of the browser's actions. installDatabaseDialogs
 * registers openDatabase as the opener; openDatabase picks the dialog class for the requested kind
 * and passes the steps that fill it and read it to the show template. The preset is applied before
 * the modal run and the results are copied out after it, while the dialog still exists. The main
 * form has to be available, otherwise nothing is shown and a default result goes back.
 */
#include "admin/database/DatabaseOpeners.h"

#include "admin/browser/Base.h"
#include "admin/browser/DatabaseDialogs.h"
#include "admin/database/ColFilter.h"
#include "admin/database/DBCreate.h"
#include "admin/database/DDLOpts.h"
#include "admin/database/Indexes.h"
#include "admin/database/Integrity.h"
#include "admin/database/JourArch.h"
#include "admin/database/LoadIndex.h"
#include "admin/database/MergeSegs.h"
#include "admin/database/QDObjs.h"
#include "admin/database/SegDel.h"
#include "admin/database/SegDel33.h"
#include "admin/database/SynCreate.h"
#include "admin/database/TSAssign.h"
#include "admin/database/TSCreate.h"
#include "admin/database/TblChart.h"
#include "admin/database/TblCopyWiz.h"
#include "admin/database/TblCreate.h"
#include "admin/database/VuCreate.h"
#include "admin/frame/Main.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTableWidget>

namespace arkadmin {

namespace {

//! Releases the dialog when the opener is done with it, on every path (also when showing it throws).
template <typename Dialog> struct Release
{
    // Becomes null by itself when the owner deletes the dialog first, so the destructor then
    // deletes a null pointer, which does nothing, instead of deleting the dialog twice.
    QPointer<Dialog> dialog;
    ~Release() { delete dialog.data(); }
};

//! The opener's steps for a dialog made with the browser as owner: centred, frmMain set, preset, shown modally,
//! read back and released. A dialog released meanwhile with its owner gives Cancel and nothing read.
template <typename Dialog>
DatabaseDialogResult show(TfrmMain& main, TfrmBase& browser, const std::function<void(Dialog&)>& preset = {},
                          const std::function<void(const Dialog&, DatabaseDialogResult&)>& read = {})
{
    // The browser owns the dialog as its parent, yet the dialog is released here at the end of
    // each call; otherwise closed dialogs would pile up until the browser goes.
    const Release<Dialog> owned{new Dialog(&browser)};
    main.CentreForm(owned.dialog);
    owned.dialog->frmMain = &main;
    // Presets go in before the modal run because a dialog's FormShow may already use them:
    // TfrmIndexes builds its column query from IdxTblOwner and IdxTable there.
    if (preset)
        preset(*owned.dialog);
    const ui::ModalResult modal = main.ShowModalForm(*owned.dialog);
    DatabaseDialogResult result;
    // The modal run processes events, so the browser can be destroyed during it and take the
    // dialog along. From here on the pointer has to be tested before the dialog is used.
    if (!owned.dialog)
        return result;
    result.result = modal;
    result.hint = owned.dialog->Hint;
    // Has to happen before the return, since leaving the scope destroys the dialog. The read steps
    // therefore copy values into the result and keep no pointers to widgets.
    if (read)
        read(*owned.dialog, result);
    return result;
}

// A table widget returns null for a cell that was never given an item; such a cell reads as empty
// text.
QString cellText(const QTableWidget& grid, int row, int column)
{
    const QTableWidgetItem* item = grid.item(row, column);
    return item ? item->text() : QString();
}

// Each case returns from inside the switch, so the final return is reached only for a kind without
// a case and gives a default result with no dialog shown. The lambdas capture the preset by
// reference, which is sound because show finishes with them before this function returns.
DatabaseDialogResult openDatabase(TfrmBase& browser, DatabaseDialogKind kind, const DatabaseDialogPreset& preset)
{
    TfrmMain* main = browser.frmMainRef();
    if (!main)
        return {};
    TfrmMain& m = *main;
    switch (kind) {
    case DatabaseDialogKind::ObjectReport:
        return show<TfrmQDObjs>(m, browser, [&](TfrmQDObjs& dialog) {
            dialog.Tag = preset.tag;
            dialog.Hint = preset.hint;
        });
    case DatabaseDialogKind::TablespaceAssign:
        return show<TfrmTSAssign>(m, browser, [&](TfrmTSAssign& dialog) {
            dialog.Mode = preset.mode;
            // An empty description keeps the text the dialog gave its label itself.
            if (!preset.description.isEmpty())
                dialog.lblDesc->setText(preset.description);
        });
    case DatabaseDialogKind::TableChart:
        return show<TfrmTblChart>(m, browser);
    case DatabaseDialogKind::Integrity:
        // A connection of 0 leaves the choice to the dialog's FormShow, which then takes that of
        // the browser's current database.
        return show<TfrmIntegrity>(m, browser, [&](TfrmIntegrity& dialog) { dialog.ConnId = preset.connection; });
    case DatabaseDialogKind::JournalArchive:
        return show<TfrmJourArch>(m, browser, [&](TfrmJourArch& dialog) { dialog.DBName = preset.name.toStdString(); });
    case DatabaseDialogKind::LoadIndex:
        return show<TfrmLoadIndex>(m, browser);
    case DatabaseDialogKind::MergeSegments:
        return show<TfrmMergeSegs>(m, browser);
    case DatabaseDialogKind::SegmentDelete33:
        return show<TfrmSegDel33>(m, browser, [&](TfrmSegDel33& dialog) { dialog.DBName = preset.name.toStdString(); });
    case DatabaseDialogKind::SegmentDelete:
        return show<TfrmSegDel>(m, browser);
    case DatabaseDialogKind::ColumnFilter:
        // The name field serves both ways: it starts with the caller's filter and its trimmed text
        // is handed back. The text is read whatever the modal result was, so the caller has to
        // look at the result before using it.
        return show<TfrmColFilter>(
            m, browser,
            [&](TfrmColFilter& dialog) {
                dialog.setWindowTitle(QStringLiteral("List Columns"));
                dialog.edtName->setText(preset.name);
            },
            [](const TfrmColFilter& dialog, DatabaseDialogResult& result) {
                result.name = dialog.edtName->text().trimmed();
                result.checked = dialog.chkExclude->isChecked();
            });
    case DatabaseDialogKind::DDLOptions:
        return show<TfrmDDLOpts>(m, browser);
    case DatabaseDialogKind::DatabaseCreate:
        return show<TfrmDBCreate>(m, browser);
    case DatabaseDialogKind::TableCreate:
    case DatabaseDialogKind::TableClone:
        // Creating and cloning share one dialog class. CloneMode tells them apart, and the source
        // table and owner are filled in for a clone only.
        return show<TfrmTblCreate>(
            m, browser,
            [&](TfrmTblCreate& dialog) {
                dialog.CloneMode = kind == DatabaseDialogKind::TableClone;
                if (dialog.CloneMode) {
                    dialog.setWindowTitle(QStringLiteral("Clone Table"));
                    dialog.SrcTable = preset.name.toStdString();
                    dialog.SrcOwner = preset.owner.toStdString();
                }
            },
            [](const TfrmTblCreate& dialog, DatabaseDialogResult& result) {
                // Read through fieldText, so a field still showing its placeholder comes back as
                // an empty name and not as "(case sensitive)".
                result.name = QString::fromStdString(TDatabaseDialog::fieldText(dialog.edtTblName));
            });
    case DatabaseDialogKind::IndexCreate:
        return show<TfrmIndexes>(m, browser, [&](TfrmIndexes& dialog) {
            dialog.IdxTable = preset.name.toStdString();
            dialog.IdxTblOwner = preset.owner.toStdString();
            // The general flag of the preset means a deferred index here; the dialog adds the
            // deferred form to its statement only when the build supports it.
            dialog.Deferred = preset.flag;
        });
    case DatabaseDialogKind::SynonymCreate:
        return show<TfrmSynCreate>(m, browser);
    case DatabaseDialogKind::TablespaceCreate:
        return show<TfrmTSCreate>(m, browser);
    case DatabaseDialogKind::TablespaceAlter:
        // Altering reuses the create dialog; what is preset here is the existing tablespace's name
        // and another title.
        return show<TfrmTSCreate>(m, browser, [&](TfrmTSCreate& dialog) {
            dialog.edtTSName->setText(preset.name);
            dialog.setWindowTitle(QStringLiteral("Alter Tablespace"));
        });
    case DatabaseDialogKind::ViewCreate:
        return show<TfrmVuCreate>(m, browser);
    case DatabaseDialogKind::ViewAlter:
        // As with tablespaces, the create dialog is reused, with the view's name and owner filled
        // in beforehand.
        return show<TfrmVuCreate>(m, browser, [&](TfrmVuCreate& dialog) {
            dialog.setWindowTitle(QStringLiteral("Alter View"));
            dialog.edtName->setText(preset.name);
            dialog.edtOwner->setText(preset.owner);
        });
    case DatabaseDialogKind::TableCopy:
        return show<TfrmTblCopyWiz>(
            m, browser,
            [&](TfrmTblCopyWiz& dialog) {
                dialog.lblDesc->setText(preset.description);
                dialog.SrcTable = preset.name.toStdString();
                dialog.SrcOwner = preset.owner.toStdString();
                dialog.SrcTablespace = preset.tablespace.toStdString();
            },
            [](const TfrmTblCopyWiz& dialog, DatabaseDialogResult& result) {
                result.name = dialog.edtName->text().trimmed();
                result.owner = dialog.cbxOwner->currentText().trimmed();
                result.tablespace = dialog.cbxTSpc->currentText();
                // Tells whether indexes were asked for. The index rows below are copied regardless
                // of it, so rows in the result do not by themselves mean that indexes are wanted.
                result.checked = dialog.IndexesWanted;
                // One result entry per grid row, made of the first three columns in grid order; a
                // grid without rows adds nothing.
                for (int row = 0; row < dialog.grdIndexes->rowCount(); ++row)
                    result.indexRows.push_back({cellText(*dialog.grdIndexes, row, 0),
                                                cellText(*dialog.grdIndexes, row, 1),
                                                cellText(*dialog.grdIndexes, row, 2)});
            });
    }
    return {};
}

} // namespace

void installDatabaseDialogs()
{
    // Hands over a plain function pointer, so nothing has to be kept alive or released for the
    // opener.
    setDatabaseDialogOpener(&openDatabase);
}

} // namespace arkadmin

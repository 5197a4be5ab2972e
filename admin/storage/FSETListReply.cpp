/*
 * Gathers the pieces of an FSET list and, once complete, reads the names as plain text or XML by
 * build; the caller fills the box from them.
 */
#include "admin/storage/FSETListReply.h"

#include "admin/storage/FileOperationControls.h"
#include "admin/storage/StorageDialog.h"

#include <QComboBox>
#include <QPointer>

namespace arkadmin {

FSETListStep readFSETList(TStorageDialog& dialog, QComboBox& box, std::span<const uint8_t> message,
                          std::vector<std::string>& names)
{
    const QPointer<TStorageDialog> self(&dialog);
    const TStorageDialog::Pieces pieces = dialog.collect(
        message, "There is too much data to be processed correctly. The FSET list has been truncated at 1000 entries.",
        true);
    // Collecting can outlast the dialog, and the box goes with it, so neither is touched before
    // this test.
    if (!self)
        return FSETListStep::Stopped;
    if (pieces == TStorageDialog::Pieces::Wait) {
        if (dialog.ReplyBuffer.firstPiece())
            box.clear();
        return FSETListStep::Wait;
    }
    // Emptied for a failed reply too, so that another VSET's FSETs do not stay on offer.
    box.clear();
    if (pieces != TStorageDialog::Pieces::Parse)
        return FSETListStep::Stopped;
    if (dialog.olderBuild()) {
        names = plainFSETNames(dialog.ReplyBuffer.text());
        dialog.ReplyBuffer.clear();
    } else {
        names = dialog.collectedFSETNames();
        if (!self)
            return FSETListStep::Stopped;
    }
    dialog.requestEnded();
    return FSETListStep::Whole;
}

} // namespace arkadmin

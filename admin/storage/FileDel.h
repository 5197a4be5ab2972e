// TfrmFileDel, caption "Delete": deletes the selected entries of the browser's file list (or of the segment
// integrity test's list), one DELETE request per file on the main session, and hands back "Single" (one file
// deleted: the browser removes its row) or "Multi" (several files, or a run stopped: the browser lists again).
//
// Several selected entries are queued first and their rows leave the browser's list at once; the queue runs the
// oldest version first (-1234 before -12 before 0) and, within a version, the names in descending order, so that
// deleting a version never renumbers one still queued. The first advisory stops the run; what is still queued is
// not deleted. A listed name that would change the command line (a double quote, "~" or a control character)
// stops the run in the same way, with a box naming the file.
//
// Threading: GUI thread only.
#pragma once

#include "admin/storage/StorageDialog.h"

#include <QPointer>

#include <string>
#include <utility>
#include <vector>

class QCheckBox;
class QPushButton;

namespace arkadmin {

class TfrmBase;

//! One file version queued for deletion.
class TFileInfo
{
public:
    std::string Version;
    std::string Group;
};

//! A queued deletion: the file name and its version and group.
using QueuedDeletion = std::pair<std::string, TFileInfo>;

//! The queue in the order it is sent: ascending versions (the oldest first), then descending names.
void orderDeletions(std::vector<QueuedDeletion>& queue);

class TfrmFileDel : public TStorageDialog
{
public:
    static constexpr uint8_t kDelete = 1;
    static constexpr int kOneFile = 2;
    static constexpr int kSeveralFiles = 3;

    explicit TfrmFileDel(QWidget* owner);

    QPushButton* btnYes;
    QPushButton* btnNo;
    QCheckBox* chkWait;
    //! The list is the segment integrity test's result list: the version is "0" and the group the third sub-item.
    bool IntegrityTest = false;
    //! The browser whose list is deleted from (set by the opener).
    QPointer<TfrmBase> Browser;
    //! The deletions still to send (mode 3).
    std::vector<QueuedDeletion> Queue;

    void btnYesClick();
    void Reply(uint8_t kind, std::span<const uint8_t> message) override;
    void FormClose(ui::CloseAction& action) override;

private:
    //! Sends the deletion; false after the box of a name that may not go into the line (the run then stops).
    bool sendDeletion(const std::string& name, const TFileInfo& info);
    void sendNext();
    void finish(const char* hint);
    std::string directory() const;
};

} // namespace arkadmin

// TfrmFileRemove, caption "Remove": removes every file from the storage manager's Deleted directory, in a task
// window ("REMOVE FILE /REPORT"), or selects "REMOVE FILE" in the schedule dialog with no parameters.
//
// Threading: GUI thread only.
#pragma once

#include "admin/storage/StorageDialog.h"

class QPushButton;

namespace arkadmin {

class TfrmFileRemove : public TStorageDialog
{
public:
    explicit TfrmFileRemove(QWidget* owner);

    QPushButton* btnYes;
    QPushButton* btnNo;

    void btnYesClick(QObject* sender);
    void Reply(uint8_t, std::span<const uint8_t>) override {} // runs nothing on the main session
};

} // namespace arkadmin

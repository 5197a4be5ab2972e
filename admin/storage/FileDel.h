// TfrmFileDel, caption "Delete": deletes the selected entries of the browser's file list and hands back "Single"
// (one file deleted: the browser removes its row) or "Multi" (the browser lists the files again). This is its
// least form: the browser's preset (whether the list is the segment integrity test's) and the result in Hint; the
// delete requests come with the full form.
//
// Threading: GUI thread only.
#pragma once

#include "admin/storage/StorageDialog.h"

class QPushButton;

namespace arkadmin {

class TfrmFileDel : public TStorageDialog
{
public:
    explicit TfrmFileDel(QWidget* owner);

    QPushButton* btnYes;
    QPushButton* btnNo;
    //! The list is the segment integrity test's result list: the version is "0" and the group the third sub-item.
    bool IntegrityTest = false;

    void Reply(uint8_t, std::span<const uint8_t>) override {}
};

} // namespace arkadmin

// TfrmRestoreDir, caption "Restore Directory": restores directory information extracted earlier ("RESTORE
// DIRECTORY") in a task window, or hands the line to the schedule dialog. An explicit extraction file ID is the
// extraction's time stamp, digits only.
//
// Threading: GUI thread only.
#pragma once

#include "admin/storage/StorageDialog.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace arkadmin {

class TfrmRestoreDir : public TStorageDialog
{
public:
    explicit TfrmRestoreDir(QWidget* owner);

    QCheckBox* chkGroup;
    QComboBox* cbxGroup;
    QCheckBox* chkID;
    QLineEdit* edtID;
    QCheckBox* chkPreview;
    QPushButton* btnOK;
    QPushButton* btnCancel;

    void FormShow() override;
    void btnOKClick(QObject* sender);
    void Reply(uint8_t, std::span<const uint8_t>) override {} // runs nothing on the main session
};

} // namespace arkadmin

// TfrmPurge, caption "Purge": deletes the older versions of the files matching a name or mask until the given
// number of versions remains, in a task window, or hands the line to the schedule dialog. Primary files keep 1 to
// 32768 versions; Archive and Backup copies have no version limit of their own, so a number from 1 to 65536 must
// be given for them.
//
// Threading: GUI thread only.
#pragma once

#include "admin/storage/StorageDialog.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace arkadmin {

class TfrmPurge : public TStorageDialog
{
public:
    explicit TfrmPurge(QWidget* owner);

    QLineEdit* edtFileName;
    QComboBox* cbxGroup;
    QComboBox* cbxDir;
    QLineEdit* edtKeep;
    QCheckBox* chkWait;
    QPushButton* btnPurge;
    QPushButton* btnCancel;

    void FormShow() override;
    void FormActivate() override;
    void btnPurgeClick(QObject* sender);

private:
    //! The keep value after the checks; none after the box.
    std::optional<long> keepValue();
    void Reply(uint8_t, std::span<const uint8_t>) override {} // runs nothing on the main session
};

} // namespace arkadmin

// TfrmFileWrBack, caption "Write-back": starts copying new file extents from the performance buffer to their
// primary FSETs ("BACKUP /DRIVES=") on the main session, or hands the drive qualifier to the schedule dialog. The
// drive count is a percentage (1 to 100) or a number of drives; the older build has no count and sends "BACKUP".
//
// Threading: GUI thread only.
#pragma once

#include "admin/storage/StorageDialog.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace arkadmin {

class TfrmFileWrBack : public TStorageDialog
{
public:
    static constexpr uint8_t kWriteBack = 1;

    explicit TfrmFileWrBack(QWidget* owner);

    QLineEdit* edtDrives;
    QRadioButton* radPercent;
    QRadioButton* radNumber;
    QCheckBox* chkAll;
    QPushButton* btnYes;
    QPushButton* btnNo;

    void FormShow() override;
    void btnYesClick(QObject* sender);
    void Reply(uint8_t kind, std::span<const uint8_t> message) override;

private:
    //! "/DRIVES=<n>" or "/DRIVES=<n>P"; none after the box (and empty in the older build).
    std::optional<std::string> drives();
};

} // namespace arkadmin

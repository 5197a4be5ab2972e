// TfrmStage, caption "Stage File": queues the transfer of the extents of one file version to the performance
// buffer (STAGE on the main session), or hands the line to the schedule dialog. The browser presets the file, its
// group and version. An advisory leaves the dialog open with its buttons enabled again.
//
// Threading: GUI thread only.
#pragma once

#include "admin/browser/FileEntries.h"
#include "admin/storage/StorageDialog.h"

class QCheckBox;
class QLabel;
class QPushButton;

namespace arkadmin {

class TfrmStage : public TStorageDialog
{
public:
    static constexpr uint8_t kStage = 1;

    explicit TfrmStage(QWidget* owner);

    QLabel* lblFile;
    QCheckBox* chkSpecial;
    QPushButton* btnYes;
    QPushButton* btnNo;
    //! The file, its group and version (set by the opener).
    FileEntry Entry;

    void FormShow() override;
    void btnYesClick(QObject* sender);
    void Reply(uint8_t kind, std::span<const uint8_t> message) override;
};

} // namespace arkadmin

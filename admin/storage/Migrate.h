// TfrmMigrate, caption "Migrate": migrates files out of the performance buffer (on the main session; the answer
// says whether the request was queued) or from one VSET to another (in a task window), or hands either line to the
// schedule dialog. Migrating by VSET needs both the COPY and the ALLOCATION privilege. The storage manager's
// releases from 5.0 on take neither the mandatory-migration options nor a maximum; they wait for locked files
// instead. Minimum and maximum are whole numbers: anything else is refused with a box naming the field, as a comma
// inside a qualifier value would change the command.
//
// Threading: GUI thread only.
#pragma once

#include "admin/storage/StorageDialog.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace arkadmin {

class TfrmMigrate : public TStorageDialog
{
public:
    static constexpr uint8_t kMigrate = 1;

    explicit TfrmMigrate(QWidget* owner);

    QRadioButton* radPerfBuf;
    QRadioButton* radByVSET;
    QCheckBox* chkAll;
    QGroupBox* grpByVSET;
    QComboBox* cbxSource;
    QComboBox* cbxTarget;
    QCheckBox* chkDeactivated;
    QCheckBox* chkExpired;
    QCheckBox* chkWait;
    QCheckBox* chkSortOn;
    QComboBox* cbxTimeStamps;
    QCheckBox* chkMinMax;
    QLineEdit* edtMin;
    QLineEdit* edtMax;
    QLabel* lblMax;
    QComboBox* cbxMin;
    QComboBox* cbxMax;
    QPushButton* btnMigrate;
    QPushButton* btnCancel;

    void FormShow() override;
    void Reply(uint8_t kind, std::span<const uint8_t> message) override;
    void btnMigrateClick(QObject* sender);

private:
    void updateControls();
    //! The by-VSET line; none after its box.
    std::optional<std::string> byVSETLine(bool forSchedule);
    bool m_canByVSET = false;
};

} // namespace arkadmin

// TfrmCrPrimary, caption "Create Primary": creates a primary copy of a file from its backup or archive copy
// ("CREATE PRIMARY", by name or by file ID) in a task window. The VSETs of the chosen directory and the PRIMARY
// VSETs to copy to come from one VSET list; a site without PRIMARY VSETs cannot create primary copies, and the
// dialog closes after saying so.
//
// Threading: GUI thread only.
#pragma once

#include "admin/storage/StorageDialog.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace arkadmin {

class TfrmCrPrimary : public TStorageDialog
{
public:
    static constexpr uint8_t kVSETs = 2;
    static constexpr uint8_t kFSETs = 4;
    static constexpr uint8_t kToFSETs = 5;

    explicit TfrmCrPrimary(QWidget* owner);

    QRadioButton* radFName;
    QRadioButton* radFID;
    QLineEdit* edtFileName;
    QComboBox* cbxDir;
    QCheckBox* chkGroup;
    QComboBox* cbxGroup;
    QCheckBox* chkVSET;
    QComboBox* cbxVSET;
    QComboBox* cbxFSET;
    QCheckBox* chkVersion;
    QLineEdit* edtVersion;
    QComboBox* cbxToVSET;
    QComboBox* cbxToFSET;
    QCheckBox* chkWait;
    QLabel* lblLclStatus;
    QPushButton* btnOK;
    QPushButton* btnCancel;

    void FormShow() override;
    void FormActivate() override;
    void btnOKClick();
    void Reply(uint8_t kind, std::span<const uint8_t> message) override;

private:
    void requestVSETs();
    void requestFSETs(uint8_t kind, const std::string& vset);
    void readVSETs(std::span<const uint8_t> message);
    void readFSETs(uint8_t kind, std::span<const uint8_t> message);
    void byFileID(bool fileID);
    void progress(const QString& text);
};

} // namespace arkadmin

// TfrmExtract, caption "Extract Directory": copies the storage manager's directory information to a set of user
// files ("EXTRACT DIRECTORY") in a task window, or hands the line to the schedule dialog. The FSETs of the chosen
// VSET come from the storage manager; the first list selects the session default FSET and asks which VTF the
// system uses, to preselect it.
//
// Threading: GUI thread only.
#pragma once

#include "admin/storage/StorageDialog.h"

class QCheckBox;
class QComboBox;
class QPushButton;

namespace arkadmin {

class TfrmExtract : public TStorageDialog
{
public:
    static constexpr uint8_t kFSETs = 2;
    static constexpr uint8_t kVTF = 3;

    explicit TfrmExtract(QWidget* owner);

    QCheckBox* chkGroup;
    QComboBox* cbxGroup;
    QCheckBox* chkVSET;
    QComboBox* cbxVSET;
    QComboBox* cbxFSET;
    QCheckBox* chkVTF;
    QComboBox* cbxVTF;
    QCheckBox* chkIncremental;
    QPushButton* btnOK;
    QPushButton* btnCancel;

    void FormShow() override;
    void btnOKClick(QObject* sender);
    void Reply(uint8_t kind, std::span<const uint8_t> message) override;

private:
    void requestFSETs();
    void updateControls();
    bool m_firstList = true;
};

} // namespace arkadmin

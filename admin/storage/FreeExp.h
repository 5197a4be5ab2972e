// TfrmFreeExp, caption "Free Expired Volumes": asks the storage manager for the expired surfaces of a library,
// media type and VSET, keeps the volumes of which every surface expired (FreeExpired.h), writes the script
// "FreeExpired.scr" that uncatalogs and erases them and releases their VSETs, optionally the status log
// "FreeExpired.log", and plays the script in a script window. The browser's work list shows the surfaces, the
// ones not processed cut. Both files are replaced whole or not at all; nothing is played after a failure.
//
// Threading: GUI thread only.
#pragma once

#include "admin/storage/StorageDialog.h"

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace arkadmin {

class TfrmFreeExp : public TStorageDialog
{
public:
    static constexpr uint8_t kExpired = 1;

    explicit TfrmFreeExp(QWidget* owner);

    QComboBox* cbxLib;
    QComboBox* cbxMedia;
    QComboBox* cbxVSET;
    QCheckBox* chkWait;
    QCheckBox* chkLog;
    QLabel* lblStatus;
    QPushButton* btnStart;
    QPushButton* btnCancel;
    //! The log's date and time text (a seam for tests; the workstation's short date and long time by default).
    std::function<std::string()> Now;

    void FormShow() override;
    void FormActivate() override;
    void btnStartClick();
    void Reply(uint8_t kind, std::span<const uint8_t> message) override;

private:
    void fillMedia();
    void setControlsEnabled(bool enabled);
    void process(const std::string& document);
    bool m_firstActivation = true;
};

} // namespace arkadmin

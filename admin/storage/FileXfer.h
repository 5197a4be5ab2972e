// TfrmFileXfer, caption "Copy/Move File": copies or moves one file between the workstation and the storage
// manager, in either direction. The dialog checks what was entered, asks the storage manager for the file's
// organization before a download (a state the answer or a time-out ends, never a nested wait), and then lets the
// transfer engine (FileXferEngine.h) run the transfer on the main session under the dialog's tag, showing its
// progress and every failure. After a move's accepted DELETE the dialog's hint is "Modified", so that the browser
// removes the file's row. Opened from the main menu empty (both directions) or from the browser's file list with
// the file preset (only towards the workstation).
//
// Threading: GUI thread only.
#pragma once

#include "admin/storage/FileXferEngine.h"
#include "admin/storage/StorageDialog.h"

#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QWidget;

namespace ui {
class TTimer;
}

namespace arkadmin {

class TfrmBase;

class TfrmFileXfer : public TStorageDialog
{
public:
    // Request kinds.
    static constexpr uint8_t kDelete = 2;
    static constexpr uint8_t kWrite = 3;
    static constexpr uint8_t kTransfer = 4;
    static constexpr uint8_t kClose = 5;
    static constexpr uint8_t kFSETList = 6;
    static constexpr uint8_t kOrganization = 8;
    static constexpr uint8_t kReturnCode = 9;
    static constexpr uint8_t kIgnore = 99;

    explicit TfrmFileXfer(QWidget* owner);
    ~TfrmFileXfer() override;

    QTabWidget* pcPages;
    QWidget* tabGeneral;
    QWidget* tabAttributes;
    QLineEdit* edtSMFile;
    QLineEdit* edtPCFile;
    QPushButton* btnBrowse;
    QComboBox* cbxGroup;
    QComboBox* cbxVSET;
    QComboBox* cbxFSET;
    QLabel* lblVersion;
    QLineEdit* edtVersion;
    QRadioButton* rbFromSM;
    QRadioButton* rbToSM;
    QRadioButton* rbCopy;
    QRadioButton* rbMove;
    QRadioButton* radSeq;
    QRadioButton* radVRAM;
    QCheckBox* chkLock;
    QCheckBox* chkNew;
    QRadioButton* radTrans;
    QRadioButton* radASCII;
    QRadioButton* radANSI;
    QRadioButton* radMachine;
    QCheckBox* chkFixLen;
    QLineEdit* edtMaxRL;
    QLabel* pnlStatus;
    QProgressBar* pbStatus;
    QPushButton* btnStart;
    QPushButton* btnCancel;
    //! The time the organization answer is awaited; ends the wait with Start enabled again.
    ui::TTimer* tmrOrganization;

    //! Replaces the workstation's files (tests).
    void setPCSide(std::unique_ptr<storage::XferPCSide> pc);
    bool idle() const { return m_idle; }
    bool waitingForOrganization() const { return m_waitingOrganization; }
    const storage::FileXferEngine& engine() const { return *m_engine; }

    void FormShow() override;
    void FormClose(ui::CloseAction& action) override;
    void Reply(uint8_t kind, std::span<const uint8_t> message) override;
    bool takeRecord(std::span<const uint8_t> message) override;

    void directionChanged();
    void fileTypeChanged();
    void cbxVSETChange();
    void btnBrowseClick();
    void btnStartClick();
    void btnCancelClick();

private:
    class Session;

    bool preset() const { return !m_presetHint.empty(); }
    bool commonChecks();
    void startDownload();
    void organizationAnswer(std::span<const uint8_t> message);
    void endOrganizationWait();
    void continueDownload(bool vram);
    void startUpload();
    void openTransfer(storage::XferJob job);
    void transferEvent(const storage::XferEvent& event);
    void showProgress();
    void serverFailure(int32_t code, const std::string& text);
    void workstationFailure(std::string_view what, int err, bool namesFile);
    void transferEnded();
    void deleteAnswer(std::span<const uint8_t> message);
    void returnCodeAnswer(std::span<const uint8_t> message);
    void readFSETs(std::span<const uint8_t> message);
    void stopOnPage(QWidget* page, QWidget* focus);
    void setDone();
    XferOpenFields openFields() const;

    std::unique_ptr<Session> m_session;
    std::unique_ptr<storage::XferPCSide> m_pc;
    std::unique_ptr<storage::FileXferEngine> m_engine;
    std::string m_presetHint;
    std::string m_presetVersion, m_presetGroup, m_presetVSET;
    uint64_t m_sizeKB = 0;       //!< the running transfer's size (progress maximum); 0 when unknown
    uint64_t m_presetSizeKB = 0; //!< the listed file's size
    bool m_idle = true;
    bool m_waitingOrganization = false;
};

//! The opener's steps for the browser's file list: the file's name and the hint of its row, towards the
//! workstation only. The dialog's hint is handed back.
DialogResult openFileXfer(TfrmMain& main, QWidget* owner, const QString& fileName, const QString& hint);

} // namespace arkadmin

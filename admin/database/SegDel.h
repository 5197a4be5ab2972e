// TfrmSegDel, caption "Delete Segments": finds the segment files of the table selected in the browser's table list
// to delete below relational-manager release 3.3, and leaves them in the browser's work list; a modal result OK
// (1) makes the browser run the deletion on it. The files are those of the segment a load stored under a tag or
// load ID, or the table's segment files that meet storage criteria (group, VSET and FSET or volume, creation and
// last-use dates), found with the storage manager's file list and the catalogue.
//
// Before it closes with OK the dialog pauses to announce the deletion; Cancel meanwhile empties the work list, so
// that nothing is deleted. Every typed value reaches a statement through the SQL helpers and the storage command
// through the line builder's checks.
//
// Threading: GUI thread only.
#pragma once

#include "admin/database/DatabaseDialog.h"

#include <optional>
#include <set>
#include <string>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTimeEdit;
class QTimer;

namespace arkadmin {

class TfrmSegDel : public TDatabaseDialog
{
public:
    // Request kinds.
    static constexpr uint8_t kFSETs = 2;
    static constexpr uint8_t kIndexSegments = 140;
    static constexpr uint8_t kStorageFiles = 141;
    static constexpr uint8_t kSegmentId = 142;
    static constexpr uint8_t kSegmentFiles = 143;
    static constexpr uint8_t kTableId = 144;
    static constexpr uint8_t kTableSegments = 145;

    static constexpr const char* kNote =
        "This procedure, in one step, invalidates and deletes multiple table and index segments for the current "
        "table, based on the criteria you enter below.  WARNING: Deleted segments, unlike regular Arkelon files, "
        "cannot be undeleted or restored.";
    static constexpr const char* kClosing = " Starting deletion processing... dialog box will close.";

    explicit TfrmSegDel(QWidget* owner);
    ~TfrmSegDel() override;

    std::string TableName, TableOwner, TableId, SegmentId;
    //! The storage manager's files that meet the storage criteria, not yet found in the catalogue.
    std::set<std::string> FileList;
    //! The pauses before the dialog closes with OK (tests shorten them).
    int TagPauseMs = 3000;
    int StoragePauseMs = 2000;

    QLabel* lblNote;
    QRadioButton* radTag;
    QLineEdit* edtTag;
    QRadioButton* radStorage;
    QGroupBox* grpStorage;
    QComboBox* cbxGroup;
    QCheckBox* chkVSET;
    QComboBox* cbxVSET;
    QComboBox* cbxFSET;
    QCheckBox* chkVolume;
    QLineEdit* edtVolume;
    QCheckBox* chkCrBefore;
    QDateEdit* dtpCBDate;
    QTimeEdit* dtpCBTime;
    QCheckBox* chkCrSince;
    QDateEdit* dtpCSDate;
    QTimeEdit* dtpCSTime;
    QCheckBox* chkUnused;
    QDateEdit* dtpUSDate;
    QTimeEdit* dtpUSTime;
    QLabel* pnlStatus;
    QProgressBar* pbStatus;
    QPushButton* btnStart; //!< "Start", the default button
    QPushButton* btnCancel;
    //! Kept for the opener's conventions; the dialog ends with OK by itself after a run, so it is never shown.
    QPushButton* btnOK;

    //! The storage manager's file list for the criteria; std::nullopt after the box naming a refused value.
    std::optional<std::string> storageLine();

    void FormShow() override;
    void FormActivate() override;
    void FormClose(ui::CloseAction& action) override;
    void Reply(uint8_t kind, std::span<const uint8_t> message) override;

    void radClick();
    void chkClick(const QCheckBox* ticked);
    void cbxVSETChange();
    void btnStartClick();
    void btnCancelClick();

private:
    bool query(uint8_t kind, const std::string& sql);
    bool command(uint8_t kind, const std::string& line);
    void stopped(const char* status = ""); // back to idle: the status, the cursor, Start enabled
    void addWorkRow(const std::string& file, const std::string& group, bool table);
    void readTableId(std::span<const uint8_t> message);
    void readSegmentId(std::span<const uint8_t> message);
    void readSegmentFiles(std::span<const uint8_t> message);
    void readStorageFiles(std::span<const uint8_t> message);
    void readCatalogueFiles(std::span<const uint8_t> message, bool table);
    void readFSETs(std::span<const uint8_t> message);
    void closeAfter(int milliseconds);

    QTimer* m_pause;
    bool m_started = false; // the work list is this run's
};

} // namespace arkadmin

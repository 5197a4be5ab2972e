// TfrmArchive, caption "Archive": copies primary files to archive VSETs; TfrmFileBkUp (FileBkUp.h), its twin,
// creates copies in backup FSETs. Both are built here, the differences in a table of texts and choices.
//
// File mode (from the main menu): a name or mask and the " Select by " criteria; the ARCHIVE or CREATE BACKUP
// line runs in a task window or goes to the schedule dialog. The lists are filled from the storage manager as the
// user chooses: all VSETs (the PRIMARY ones into the VSET box, the ARCHIVE or BACKUP ones into the copy-to box),
// the chosen VSET's properties (its archive or backup VSET and FSET preselected as the copy-to), and the FSETs of
// the chosen and the copy-to VSET.
//
// Segment mode (Mode 1, set by the browser for the segments selected in its segment list): the dialog writes the
// script "segbkup.scr" in the script folder, two lines per file of each segment as the browser lists the
// segment's files, and plays it in a script window. A catalogue name that would change a line stops the run with
// a box naming it; the script then holds the segments done before and is not played.
//
// Threading: GUI thread only.
#pragma once

#include "admin/storage/SegmentScript.h"
#include "admin/storage/StorageDialog.h"

#include <filesystem>
#include <string>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace arkadmin {

class TfrmBase;

class TfrmArchive : public TStorageDialog
{
public:
    // The request kinds.
    static constexpr uint8_t kVSETProps = 2;
    static constexpr uint8_t kFSETs = 3;
    static constexpr uint8_t kVSETs = 4;
    static constexpr uint8_t kToFSETs = 5;
    //! Mode: the files of the selected table segments.
    static constexpr int kSegmentMode = 1;

    //! What tells the backup dialog from the archive dialog.
    struct Flavour
    {
        bool backup;
        const char* objectName;
        const char* caption;
        const char* verb;
        const char* fileDescription;
        const char* segmentDescription;
        const char* action;
        const char* incremental;
        const char* copyDirectory;
        const char* noCopyVSETs;
        const char* copyVSETField;
        const char* copyFSETField;
        const char* propsError;
        const char* scriptInfo;
    };

    explicit TfrmArchive(QWidget* owner);

    QLabel* lblDesc;
    QLineEdit* edtFileName;
    QGroupBox* grpSelectBy;
    QCheckBox* chkGroup;
    QComboBox* cbxGroup;
    QCheckBox* chkVSET;
    QComboBox* cbxVSET;
    QLabel* lblFSET;
    QComboBox* cbxFSET;
    QCheckBox* chkVersion;
    QLineEdit* edtVersion;
    QGroupBox* grpProcCtl;
    QComboBox* cbxToVSET;
    QLabel* lblToFSET;
    QComboBox* cbxToFSET;
    QCheckBox* chkRecord;
    QCheckBox* chkIncremental;
    QCheckBox* chkWait;
    QLabel* lblLclStatus;
    QPushButton* btnOK;
    QPushButton* btnCancel;
    //! The script of segment mode (set when the run starts).
    std::filesystem::path ScriptPath;

    //! The segment layout, as the browser opens the dialog for its selected segments (Mode 1).
    void segmentLayout();
    void FormShow() override;
    void FormActivate() override;
    void Reply(uint8_t kind, std::span<const uint8_t> message) override;
    void btnOKClick(QObject* sender);
    //! Appends the lines of the files in the browser's general list (one segment's) and deselects that segment.
    void AddSegmentFiles();

protected:
    TfrmArchive(QWidget* owner, const Flavour& flavour);

private:
    void build();
    void requestVSETs();
    void requestToFSETs();
    void vsetChosen();
    void toVSETChosen();
    void readVSETs(std::span<const uint8_t> message);
    void readVSETProps(std::span<const uint8_t> message);
    void readFSETs(uint8_t kind, std::span<const uint8_t> message);
    void progress(const QString& text);
    void enableActions();
    void restoreButtons();
    std::optional<std::string> fileLine(bool forSchedule);
    storage::SegmentCopyOptions copyOptions() const;
    void startSegments();
    void nextSegment();
    void segmentsDone();
    void stopSegments(const QString& error);

    Flavour m_flavour;
    std::string m_copyFSET; //!< the chosen VSET's archive (backup) FSET, until the copy-to FSETs come
    QPointer<TfrmBase> m_browser;
};

} // namespace arkadmin

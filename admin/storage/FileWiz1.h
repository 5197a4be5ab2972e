// TfrmFileWiz1, "File Search Criteria": the criteria of a search for storage-manager files. Find either closes the
// dialog with the query and the qualifier text for the browser's file list (the opener hands them over), or, with
// Locked checked, asks for the locks of a file id and writes them into the browser's general list itself; the
// dialog then closes with Cancel, so that the criteria of the last search stay as they were.
//
// The dialog starts from the main form's record of the last search (TfrmMain::FileSearch), or, for the first
// search, from the session's default group and the present date and time. The Also in / Not in choices show from
// the storage manager's release 5.4, the three-state boxes (Buffered, Resident, Set for backup) from 5.6.
//
// Threading: GUI thread only.
#pragma once

#include "admin/storage/FileSearchQuery.h"
#include "admin/storage/StorageDialog.h"

#include <array>
#include <string>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTimeEdit;

namespace arkadmin {

class TfrmBase;

class TfrmFileWiz1 : public TStorageDialog
{
public:
    static constexpr uint8_t kFSETList = 2;
    static constexpr uint8_t kLockList = 166;

    explicit TfrmFileWiz1(QWidget* owner);

    //! A radio group of the dialog: its frame and its items.
    struct RadioGroup
    {
        QGroupBox* box = nullptr;
        QButtonGroup* items = nullptr;
        int itemIndex() const;
        void setItemIndex(int index) const;
    };
    //! A date criterion: its box and its two pickers.
    struct DateCriterion
    {
        QCheckBox* box = nullptr;
        QDateEdit* date = nullptr;
        QTimeEdit* time = nullptr;
    };

    QLabel* lblFileName;
    QLineEdit* edtFileName;
    QComboBox* cbxGroup;
    QLineEdit* edtVersion;
    QCheckBox* chkVSET;
    QComboBox* cbxVSET;
    QComboBox* cbxFSET;
    QCheckBox* chkVolume;
    QLineEdit* edtVolume;
    QCheckBox* chkLevel;
    QComboBox* cbxLevel;
    QCheckBox* chkDir;
    RadioGroup rgDir;
    QComboBox* cbxDir; //!< the older build's directory list, in place of rgDir
    RadioGroup rgPrimary, rgBackup, rgArchive;
    QCheckBox* chkDamaged;
    QCheckBox* chkDeleted;
    QCheckBox* chkLocked;
    QCheckBox* chkBuffered;
    QCheckBox* chkResident;
    QCheckBox* chkBkAttr;
    DateCriterion crBefore, crSince, unused;
    QRadioButton* radNatural;
    QRadioButton* radAny;
    QPushButton* btnFind;
    QPushButton* btnCancel;

    //! What a search's Find hands the opener: the criteria as searched and the lines built from them.
    struct Found
    {
        TRecFileSearch record;
        storage::FileSearchLines lines;
    };

    // The dialog's state.
    bool NewSearch = true;
    //! Where Find leaves the search (set by the opener; the dialog is released before the opener reads it).
    Found* Result = nullptr;

    //! The criteria as the controls hold them.
    storage::FileSearchCriteria criteria() const;

    void FormShow() override;
    void FormActivate() override;
    void Reply(uint8_t kind, std::span<const uint8_t> message) override;

    void btnFindClick();
    //! The VSET change: the FSET box emptied and the VSET's FSETs asked for.
    void cbxVSETChange();

private:
    void buildControls();
    void connectRules();
    void presetFromRecord(const TRecFileSearch& record);
    void directoryClicked(bool checked);
    void vsetClicked(bool checked);
    void volumeClicked(bool checked);
    void levelClicked(bool checked);
    void searchInClicked();
    void lockedClicked(bool checked);
    void triStateClicked(QCheckBox* box, const QString& label, const QString& notLabel);
    void updateFind();
    bool checkCriteria();
    void lockedSearch();
    void readFSETs(std::span<const uint8_t> message);
    void readLocks(std::span<const uint8_t> message);
    TfrmBase* browser() const;

    std::string m_previousFSET; // the record's FSET, selected once its VSET's list is read
    std::vector<QWidget*> m_criteriaControls;
};

} // namespace arkadmin

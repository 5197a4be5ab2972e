// TfrmVolWiz, "Volume Search Criteria": the criteria of a volume list, or of the volumes that hold one file
// (file-name mode). Find builds the list query and the qualifier text (the status and place criteria, each with a
// leading blank), which the opener hands to the browser; in volume mode the qualifiers end the query too. The
// dialog sends nothing itself.
//
// Outside file-name mode Directory, Free pool and VSET exclude each other, and (in the current configuration)
// Disabled and Enabled do too. Entering file-name mode checks VSET, unchecks Directory and disables the criteria a
// file search cannot use; leaving it gives VSET, Directory and those criteria back unchecked-as-they-were and
// enabled, so that no criterion the user cannot see or clear goes into the next search.
//
// Threading: GUI thread only.
#pragma once

#include "admin/frame/VolSearch.h"
#include "admin/storage/StorageDialog.h"

#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace arkadmin {

class TfrmVolWiz : public TStorageDialog
{
public:
    //! What Find hands the opener.
    struct Found
    {
        std::string query;      //!< "SHOW VOLUME ..." or "SHOW FILE \"...\" /EXTENT ..."
        std::string qualifiers; //!< the criteria, each with a leading blank
        TRecVolSearch record;   //!< the controls as they were
    };

    explicit TfrmVolWiz(QWidget* owner);

    QLineEdit* edtVolName;
    QCheckBox* chkDeactivated;
    QCheckBox* chkDisabled;
    QCheckBox* chkEnabled;
    QCheckBox* chkExpired;
    QCheckBox* chkClean;
    QCheckBox* chkPLocked;
    QCheckBox* chkRetire;
    QCheckBox* chkWLocked;
    QCheckBox* chkHold;
    QComboBox* cbxHold;
    QCheckBox* chkLocn;
    QComboBox* cbxLocn;
    QCheckBox* chkFreePool;
    QComboBox* cbxFreePool;
    QCheckBox* chkDir;
    QComboBox* cbxDir;
    QCheckBox* chkMemo;
    QLineEdit* edtMemo;
    QCheckBox* chkVSET;
    QComboBox* cbxVSET;
    QCheckBox* chkFileName;
    QLineEdit* edtFileName;
    QComboBox* cbxGroup;
    QLineEdit* edtVersion;
    QPushButton* btnFind;
    QPushButton* btnCancel;

    //! Set by the opener: the earlier search (shown when its VolumeID is not empty), and where Find leaves its
    //! result.
    TRecVolSearch Earlier;
    Found* Result = nullptr;

    //! The controls as a record.
    TRecVolSearch record() const;

    void FormShow() override;
    void Reply(uint8_t, std::span<const uint8_t>) override {}
    void btnFindClick();

private:
    bool older() const;
    void restore(const TRecVolSearch& earlier);
    //! The enabled states of every criterion from the boxes and the mode.
    void refresh();
    void fileNameClicked();
    void locationClicked();
    void freePoolClicked();
    //! The criteria in their order, into the line.
    void addQualifiers(storage::CommandLine& line) const;
    std::optional<Found> fileQuery();
    std::optional<Found> volumeQuery();

    QWidget* m_holdRow = nullptr;
    std::vector<QCheckBox*> m_states;
};

} // namespace arkadmin

// TfrmSetFile, "Set File" ("Set Segment" for a table segment's files): changes the limit, archived and backup
// states, ATF, VTF, relink, retention and replication class of one file version (edtFileName, set by the opener)
// or of each entry selected in the browser's general list ("Multiple..."). One SET FILE per entry carries every
// checked property, each entry's command after the answer to the one before; a run over several entries skips the
// heading rows of the integrity test's lists.
//
// A single file's values are read first: a retention of a number of days can then only be raised, and one kept
// forever stays so. Retention and replication class show from the storage manager's release 5.6.
//
// Threading: GUI thread only.
#pragma once

#include "admin/browser/FileEntries.h"
#include "admin/storage/StorageDialog.h"

#include <QPointer>

#include <optional>
#include <string>

class QCheckBox;
class QComboBox;
class QFrame;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace arkadmin {

class TfrmBase;

class TfrmSetFile : public TStorageDialog
{
public:
    static constexpr uint8_t kRead = 2;
    static constexpr uint8_t kSetOne = 3;
    static constexpr uint8_t kSetSeveral = 4;
    static constexpr const char* kMultiple = "Multiple...";
    static constexpr const char* kNoClass = "<none>";

    explicit TfrmSetFile(QWidget* owner);

    // Set by the opener.
    QPointer<TfrmBase> Browser;
    //! The single entry's group and version (the name is in edtFileName).
    FileEntry Entry;
    //! The list kind of the browser's general list, which tells where each entry's group and version stand.
    int ListKind = 0;
    //! A table segment's files: "Set Segment", no limit.
    void segmentMode();

    QLineEdit* edtFileName;
    QCheckBox* chkLimit;
    QLineEdit* edtLimit;
    QCheckBox* chkArchived;
    QRadioButton* radArchivedYes;
    QRadioButton* radArchivedNo;
    QCheckBox* chkBackup;
    QRadioButton* radBackupYes;
    QRadioButton* radBackupNo;
    QCheckBox* chkATF;
    QComboBox* cbxATF;
    QCheckBox* chkVTF;
    QComboBox* cbxVTF;
    QCheckBox* chkRelink;
    QComboBox* cbxRelink;
    QFrame* pnlRetention; //!< replication class, retention and the REPLICATED status: from 5.6
    QCheckBox* chkRplClass;
    QComboBox* cbxRplClass;
    QCheckBox* chkRetention;
    QRadioButton* radDefault;
    QRadioButton* radForever;
    QRadioButton* radDays;
    QSpinBox* spnDays;
    QCheckBox* chkNoReplicated;
    QPushButton* btnSet;
    QPushButton* btnCancel;

    bool severalEntries() const;
    //! The SET FILE line of the entry with the checked properties; std::nullopt after the line builder's box.
    std::optional<std::string> commandFor(const FileEntry& entry);

    void FormShow() override;
    void Reply(uint8_t kind, std::span<const uint8_t> message) override;
    void btnSetClick();

private:
    void buildControls();
    void updateControls();
    void readFile(std::span<const uint8_t> message);
    //! The next entry of a run over several: sent, or the run's end.
    void nextEntry();
    void finished();
    bool m_foreverForGood = false;
    bool m_defaultForGood = false;
};

} // namespace arkadmin

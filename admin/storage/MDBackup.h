// TfrmMDBackup, caption "Metadata Backup: <database>": backs up a database's metadata by running the storage
// manager's backup script, at once in a task window or as scheduled events, which the dialog lists (only those of
// its script), adds, changes and removes itself. Before anything else it checks the storage manager's SQL_BKUP_*
// parameters against the browser's lists and closes, naming the parameter, when one is not valid. From
// relational-manager release 3.3 the script takes storage overrides and journaling, and the dialog asks first
// whether the database is journaled already.
//
// A change removes the event and schedules the new one; when the new one is refused the old one is put back
// (ScheduleModel.h). A change rebuilds the command from this dialog's database, so an event that backs up another
// database is not edited here.
//
// Threading: GUI thread only.
#pragma once

#include "admin/storage/BackupModel.h"
#include "admin/storage/StorageDialog.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimeEdit;

namespace ui {
class TListView;
}

namespace arkadmin {

class TfrmBase;

class TfrmMDBackup : public TStorageDialog
{
public:
    // Request kinds.
    static constexpr uint8_t kChangeStep = 1; //!< a step of changing an event (REMOVE, SCHEDULE, putting it back)
    static constexpr uint8_t kList = 2;
    static constexpr uint8_t kParameters = 3;
    static constexpr uint8_t kScheduleOrRemove = 4;
    static constexpr uint8_t kTime = 5;
    static constexpr uint8_t kFSETs = 6;
    static constexpr uint8_t kJournaling = 7;

    static constexpr const char* kTooMuch =
        "There is too much XML data to be processed correctly. Please use a filter or supply other criteria if "
        "appropriate to limit the amount of data retrieved.";

    explicit TfrmMDBackup(QWidget* owner);
    ~TfrmMDBackup() override;

    QGroupBox* grpOptions;
    QCheckBox* chkForce;
    QCheckBox* chkJournal;
    QGroupBox* grpOverrides;
    QComboBox* cbxVSET;
    QComboBox* cbxFSET;
    QComboBox* cbxVTF;
    QGroupBox* grpSched;
    QDateEdit* dtpDate;
    QTimeEdit* dtpTime;
    QComboBox* cbxFreq;
    QLineEdit* edtMultiplier;
    ui::TListView* lvEvents;
    QLabel* pnlCount;
    QPushButton* btnAdd; //!< "Schedule" (btnSchedule)
    QPushButton* btnEdit;
    QPushButton* btnRemove;
    QPushButton* btnRun;
    QPushButton* btnCancel;

    //! The database backed up (set by the opener; empty when opened from the main form).
    std::string Database;
    //! The browser whose accounts, groups and VSETs the parameters are checked against (the main form's when
    //! unset).
    QPointer<TfrmBase> Browser;
    //! The workstation's clock (tests fix it).
    std::function<DateTime()> Clock = &localNow;

    const std::string& script() const { return m_script; }
    //! The backup command of the dialog's current options; after its box std::nullopt.
    std::optional<std::string> backupLine();
    //! An event is being changed: the Edit button reads "Change".
    bool changing() const;

    void FormShow() override;
    void Reply(uint8_t kind, std::span<const uint8_t> message) override;

    void btnRunClick();
    void btnScheduleClick();
    void btnEditClick();
    void btnRemoveClick();
    void cbxFreqChange();
    void cbxVSETChange();
    void lvEventsClick();

private:
    TfrmBase* browser() const;
    void requestParameters();
    void readJournaling(std::span<const uint8_t> message);
    void readParameters(std::span<const uint8_t> message);
    void refresh(); // from the storage manager's time on
    void readTime(std::span<const uint8_t> message);
    void readList(std::span<const uint8_t> message);
    void showEvents(const std::vector<storage::ScheduledEvent>& events);
    void readFSETs(std::span<const uint8_t> message);
    void readScheduleOrRemove(std::span<const uint8_t> message);
    void readChangeStep(std::span<const uint8_t> message);
    std::optional<std::string> lineOrRefuse(const storage::LineOrRefusal& line);
    std::optional<storage::Frequency> chosenFrequency() const;
    const storage::ScheduledEvent* selectedEvent() const;
    void closeDialog();

    std::string m_script;
    bool m_overrides = false;
    std::vector<storage::ScheduledEvent> m_events; // the listed ones, matched to rows by id
    std::optional<storage::EventChange> m_change;
    std::string m_changedId;
};

//! Opens the backup dialog on the database for the browser's Backup action (TfrmBase::miMDBClick, which checks
//! the privileges first), with the browser's lists for its checks. Returns the dialog's hint.
QString openMetadataBackup(TfrmBase& browser, const QString& database);

} // namespace arkadmin

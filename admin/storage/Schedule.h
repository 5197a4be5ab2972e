// TfrmSchedule, caption "Schedule": the plug-in's window onto the storage manager's scheduler. It lists the
// scheduled events, adds an event that runs a command line from a start time at a frequency, changes an event
// (removed, then scheduled anew; the old one put back when the new one is refused) and removes events. Opened from
// the main form it comes up empty (FromMenu); opened by a dialog's Schedule button it holds the handed-over verb
// and parameters through every refresh of the list. Every refresh asks for the storage manager's time first, so
// that the start proposed is one minute after it.
//
// The frequencies, the lines and the steps of a change come from ScheduleModel.h.
//
// Threading: GUI thread only.
#pragma once

#include "admin/storage/ScheduleModel.h"
#include "admin/storage/StorageDialog.h"

#include <array>
#include <functional>
#include <optional>
#include <string_view>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimeEdit;

namespace ui {
class TListView;
}

namespace arkadmin {

class TfrmSchedule : public TStorageDialog
{
public:
    //! The command list's fixed verbs, in their order.
    static constexpr std::array<std::string_view, 31> kCommands = {
        "ARCHIVE",
        "BACKUP",
        "CATALOG VSET",
        "CHECKPOINT",
        "CREATE BACKUP",
        "DOWN DEVICE",
        "ERASE VOLUME",
        "ERASE VSET",
        "EXPORT",
        "EXTRACT DIRECTORY",
        "IMPORT",
        "MESSAGE",
        "MIGRATE",
        "MOVE VOLUME",
        "MOVE VSET",
        "NEWLOG",
        "PURGE",
        "RECOVER VOLUME",
        "RELOCATE",
        "REMOVE FILE",
        "REPLICATE",
        "RESTORE DIRECTORY",
        "RETIRE VOLUME",
        "RUN",
        "SET FILE",
        "SET SYSTEM",
        "SET VOLUME",
        "SHUTDOWN",
        "UNCATALOG VOLUME",
        "UNCATALOG VSET",
        "UP DEVICE",
    };

    // Request kinds.
    static constexpr uint8_t kChangeStep = 1; //!< a step of changing an event (REMOVE, SCHEDULE, putting it back)
    static constexpr uint8_t kList = 2;
    static constexpr uint8_t kScheduleOrRemove = 3;
    static constexpr uint8_t kTime = 4;

    static constexpr const char* kTooMuch =
        "There is too much XML data to be processed correctly. Please use a filter or supply other criteria if "
        "appropriate to limit the amount of data retrieved.";

    explicit TfrmSchedule(QWidget* owner);
    ~TfrmSchedule() override;

    QComboBox* cbxCmd;
    QLineEdit* edtParams;
    QDateEdit* dtpDate;
    QTimeEdit* dtpTime;
    QComboBox* cbxFreq;
    QLineEdit* edtMultiplier;
    ui::TListView* lvEvents;
    QLabel* pnlCount;
    QPushButton* btnAdd; //!< "Schedule", the default button
    QPushButton* btnEdit;
    QPushButton* btnRemove;
    QPushButton* btnCancel;
    QPushButton* btnPrint;
    QPushButton* btnCmdHelp; //!< "Command help": the storage manager's help on the chosen command

    //! Opened from the main form's menu (true) or by a dialog's Schedule button (false).
    bool FromMenu = false;
    //! The workstation's clock (tests fix it).
    std::function<DateTime()> Clock = &localNow;

    //! Selects the verb in cbxCmd, adding it first when the list lacks it.
    void selectCommand(std::string_view verb);
    void FormShow() override;
    void Reply(uint8_t kind, std::span<const uint8_t> message) override;

    void btnScheduleClick();
    void btnEditClick();
    void btnRemoveClick();
    void btnCancelClick();
    void btnPrintClick();
    void btnCmdHelpClick();
    void cbxFreqChange();
    void lvEventsClick();
    void lvEventsColumnClick(int column);

    //! An event is being changed: the Edit button reads "Change".
    bool changing() const;

private:
    void appendCommand(const QString& verb);
    void refresh(); // from the storage manager's time on
    void readTime(std::span<const uint8_t> message);
    void readList(std::span<const uint8_t> message);
    void showEvents(const std::vector<storage::ScheduledEvent>& events);
    void showNoEvents();
    void readScheduleOrRemove(std::span<const uint8_t> message);
    void readChangeStep(std::span<const uint8_t> message);
    //! Whether the storage manager refused the change in the reply (its box shown).
    bool refused(std::span<const uint8_t> message);
    void finishChange(); // "Done", "Edit", the list refreshed
    std::optional<storage::EventRequest> validRequest();
    std::optional<std::string> lineOrRefuse(const storage::LineOrRefusal& line);
    void setMultiplierFor(std::optional<storage::Frequency> frequency);
    std::optional<storage::Frequency> chosenFrequency() const;
    std::vector<std::string> verbs() const;
    const storage::ScheduledEvent* eventOf(int row) const;

    std::vector<storage::ScheduledEvent> m_events; // in the order listed, matched to rows by id
    std::optional<storage::EventChange> m_change;
    std::string m_changedId;
    int m_sortColumn = -1;
    bool m_ascending = true;
};

} // namespace arkadmin

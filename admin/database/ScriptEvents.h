// TScriptEvents: the "Scheduling Parameters" group of the dialogs that run a server script at once or as events of
// the storage manager's scheduler (journal maintenance, segment delete). It lists the scheduler's events of the
// dialog's script, and schedules, changes, removes and sorts them; the dialog says which events are its own, what
// their "Parameters" column shows and which command an event runs.
//
// Every refresh asks for the storage manager's time first ("SHOW TIME"), so that the start proposed is one minute
// after it, then lists ("SHOW SCHEDULE /XML"). Start dates go out with the storage manager's own month names
// (ScheduleModel.h). A change schedules the new event first and removes the old one only once the new one exists:
// when the storage manager refuses the new one, the old one is still in place and still listed.
//
// Threading: GUI thread only.
#pragma once

#include "admin/database/ScriptEventListing.h"
#include "admin/frame/WorkstationFormats.h"
#include "admin/storage/ColumnSort.h"
#include "admin/storage/ScheduleModel.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

class QComboBox;
class QDateEdit;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimeEdit;

namespace ui {
class TListView;
}

namespace arkadmin {

class TStorageDialog;

class TScriptEvents
{
public:
    // Request kinds, shared with the dialog's own (which take other numbers).
    static constexpr uint8_t kChangeStep = 1; //!< the new SCHEDULE of a change
    static constexpr uint8_t kList = 2;
    static constexpr uint8_t kScheduleOrRemove = 4; //!< a SCHEDULE, a REMOVE, or the REMOVE that ends a change
    static constexpr uint8_t kTime = 5;

    static constexpr const char* kTooMuch =
        "There is too much XML data to be processed correctly. Please use a filter or supply other criteria if "
        "appropriate to limit the amount of data retrieved.";

    //! What the dialog decides.
    struct Rules
    {
        //! Whether a listed event is one of the dialog's.
        std::function<bool(const storage::ScheduledEvent&)> listed;
        //! The "Parameters" column of an event's command.
        std::function<std::string(const std::string& command)> parameters;
        //! The command an event runs (after "!"); std::nullopt after the dialog's box.
        std::function<std::optional<std::string>()> command;
    };

    //! The group's widgets made as children of the dialog's layout-to-be.
    TScriptEvents(TStorageDialog& dialog, Rules rules);
    ~TScriptEvents();
    TScriptEvents(const TScriptEvents&) = delete;
    TScriptEvents& operator=(const TScriptEvents&) = delete;

    QGroupBox* grpSched;
    ui::TListView* lvEvents;
    QLabel* pnlCount;
    QDateEdit* dtpDate;
    QTimeEdit* dtpTime;
    QComboBox* cbxFreq;
    QLineEdit* edtMultiplier;
    QPushButton* btnSchedule;
    QPushButton* btnEdit;
    QPushButton* btnRemove;
    //! The grid of the group: the list on row 0, the count on row 1, the start and frequency on row 2, the
    //! buttons on row 3; a dialog puts controls of its own in column 0 of row 2.
    QGridLayout* layout;

    //! The workstation's clock (tests fix it).
    std::function<DateTime()> Clock = &localNow;

    int SortColumn() const { return m_sort.column(); }
    bool SortAscending() const { return m_sort.ascending(); }

    //! Asks for the storage manager's time, then lists.
    void refresh();
    //! A reply for the group's kinds; false for a kind it does not take.
    bool reply(uint8_t kind, std::span<const uint8_t> message);

    //! An event is being changed: the Edit button reads "Change".
    bool changing() const;
    //! The rows listed, in the order the storage manager listed them.
    const std::vector<ScriptEventRow>& rows() const { return m_rows; }

    void btnScheduleClick();
    void btnEditClick();
    void btnRemoveClick();
    void cbxFreqChange();
    void lvEventsClick();
    void lvEventsColumnClick(int column);

private:
    void readTime(std::span<const uint8_t> message);
    void readList(std::span<const uint8_t> message);
    ScriptEventRules listingRules() const;
    void showEvents(const ScriptEventListing& listing);
    void readNewEvent(std::span<const uint8_t> message);
    void readScheduleOrRemove(std::span<const uint8_t> message);
    std::optional<storage::Frequency> chosenFrequency() const;
    void setMultiplierFor(std::optional<storage::Frequency> frequency);
    std::optional<std::string> scheduleLine();
    const ScriptEventRow* rowOf(const std::string& id) const;

    TStorageDialog& m_dialog;
    Rules m_rules;
    std::vector<ScriptEventRow> m_rows; // the listed ones, matched to the list's rows by id
    std::string m_changedId;            // the event Change replaces
    std::string m_removeAfterChange;    // its REMOVE, sent once the new event exists
    bool m_refreshAnyway = false;       // the answer awaited ends a change
    ColumnSort m_sort;
};

} // namespace arkadmin

// TfrmJourArch, caption "Journal Maintenance: <DBName>": maintains the journal of the database DBName (set by the
// opener) with the storage manager's journal scripts: archive and purge, purge only, or cycle the journal files,
// at once in a task window of its own or as events of the storage manager's scheduler, which the dialog lists
// (only those of the journal scripts), adds, changes and removes (ScriptEvents.h). It sends command-language
// requests only.
//
// Before anything else it asks whether the database is journaled (the "Now" buttons are disabled when it is not)
// and checks the storage manager's SQL_BKUP_* parameters against the browser's lists, closing, naming the
// parameter, when one is not valid. Every typed or listed value that goes into a script's command is checked when
// it is sent: names as the line builder takes them, numbers as digits only.
//
// Threading: GUI thread only.
#pragma once

#include "admin/database/DatabaseDialog.h"

#include <memory>
#include <optional>
#include <string>

class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace arkadmin {

class TScriptEvents;

class TfrmJourArch : public TDatabaseDialog
{
public:
    // Request kinds besides the event list's (1, 2, 4, 5).
    static constexpr uint8_t kParameters = 3;
    static constexpr uint8_t kFSETs = 6;
    static constexpr uint8_t kJournaling = 7;

    static constexpr const char* kNotJournaled =
        "The selected database does not have journaling enabled. Run metadata backup with journaling enabled to "
        "begin journaling this database. You may only schedule future journaling maintenance events.";

    explicit TfrmJourArch(QWidget* owner);
    ~TfrmJourArch() override;

    std::string DBName;

    QGroupBox* grpOptions;
    QComboBox* cbxSafe;
    QLineEdit* edtPurge;
    QGroupBox* grpOverrides;
    QComboBox* cbxVSET;
    QComboBox* cbxFSET;
    QComboBox* cbxVTF;
    QGroupBox* grpJournalEvent;
    QRadioButton* rbArchive;
    QRadioButton* rbPurge;
    QRadioButton* rbCycle;
    QPushButton* btnRun;    //!< "Archive/Purge Now"
    QPushButton* btnPurge;  //!< "Purge-only Now"
    QPushButton* btnCycle;  //!< "Cycle Journal Now"
    QPushButton* btnCancel; //!< "Done"
    //! Kept for the opener's conventions; the dialog closes with Done, so it is never shown.
    QPushButton* btnOK;

    //! The scheduling group: the event list, the start, the frequency and their buttons.
    TScriptEvents& events() { return *m_events; }

    //! The commands of the "Now" buttons and of an event; std::nullopt after the box naming a refused field.
    std::optional<std::string> archiveNowLine();
    std::optional<std::string> purgeNowLine();
    std::optional<std::string> cycleNowLine();
    std::optional<std::string> eventCommand();

    void FormShow() override;
    void Reply(uint8_t kind, std::span<const uint8_t> message) override;

    void btnRunClick();
    void btnPurgeClick();
    void btnCycleClick();
    void cbxVSETChange();

private:
    //! " -s <overrides>", " -p <days>", " -c <copies>" as asked; std::nullopt after a refusal's box.
    std::optional<std::string> overridesOption();
    std::optional<std::string> purgeAndCopiesOptions();
    std::optional<std::string> database();
    std::optional<std::string> checked(std::string line);
    void runNow(const std::optional<std::string>& line);
    void readJournaling(std::span<const uint8_t> message);
    void requestParameters();
    void readParameters(std::span<const uint8_t> message);
    void readFSETs(std::span<const uint8_t> message);

    std::unique_ptr<TScriptEvents> m_events;
};

} // namespace arkadmin

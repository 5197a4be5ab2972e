// TfrmSegDel33, caption "Delete Segments: <DBName>": deletes the table and index segments of the tables selected in
// the browser's table list from relational-manager release 3.3 on, by the storage manager's segment-delete script,
// at once in a task window of its own or as events of the storage manager's scheduler, which the dialog lists (only
// the script's events of its own database), adds, changes and removes (ScriptEvents.h). No result is read.
//
// The options and the table ids go into the script's command: the numbers are checked as digits only when they
// are sent, the database name as the line builder takes it.
//
// Threading: GUI thread only.
#pragma once

#include "admin/database/DatabaseDialog.h"

#include <memory>
#include <optional>
#include <string>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace arkadmin {

class TScriptEvents;

class TfrmSegDel33 : public TDatabaseDialog
{
public:
    static constexpr const char* kNote =
        "This procedure deletes multiple table and index segments for the currently selected table(s) based on the "
        "criteria you enter below.  WARNING: Deleted segments, unlike regular Arkelon files, cannot be undeleted or "
        "restored.";

    explicit TfrmSegDel33(QWidget* owner);
    ~TfrmSegDel33() override;

    std::string DBName;

    QLabel* lblNote;
    QGroupBox* grpOptions;
    QCheckBox* chkDays;
    QLineEdit* edtDays;
    QCheckBox* chkLock;
    QLineEdit* edtLock;
    QPushButton* btnRun;    //!< "Run Segment Delete Now"
    QPushButton* btnCancel; //!< "Done"
    //! Kept for the opener's conventions; the dialog closes with Done, so it is never shown.
    QPushButton* btnOK;

    //! The scheduling group: the event list, the start, the frequency and their buttons.
    TScriptEvents& events() { return *m_events; }

    //! " -d <days>", " -l <seconds>" as ticked, then " -t <ids>" without its last character; std::nullopt after
    //! the box naming a refused value.
    std::optional<std::string> optionsText();
    //! The command of "Run Segment Delete Now" and of a scheduled event.
    std::optional<std::string> runNowLine();
    std::optional<std::string> eventCommand();

    void FormShow() override;
    void Reply(uint8_t kind, std::span<const uint8_t> message) override;
    void btnRunClick();

private:
    std::optional<std::string> database();
    std::optional<std::string> numberOption(const QCheckBox* ticked, QLineEdit* edit, const char* option,
                                            const char* field);

    std::unique_ptr<TScriptEvents> m_events;
};

} // namespace arkadmin

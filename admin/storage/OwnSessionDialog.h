// TOwnSessionDialog: the base of the storage-object dialogs whose operation keeps the storage manager busy for a
// long time (export, import, moves, retire, recover) and so runs on a console-server connection of the dialog's own,
// leaving the main session free. The steps every such dialog shares:
//
//  - Run opens the connection; once connected the dialog signs on with the main form's account (the echo's result
//    byte must say the sign-on was accepted), sends "SET USER" when the session defaults were changed in this run,
//    then sends its command and starts the report timer (3 s).
//  - An answer within that time is collected whole (it may come in pieces) and handed to the dialog once.
//  - Without an answer the operation is taken as started and waiting for its operator: the dialog says so, leaves
//    "Switch" in Hint (its opener brings the status window to the front) and closes.
//  - Every way of closing signs the connection off and disconnects it; an answer that comes later finds no dialog.
//  - A dialog that opens a connection per Run ends the earlier Run's connection first.
//
// The connection's messages and events reach the dialog through a hidden task form of its own (TOwnSessionPort),
// as the main form hands them to the task form whose SessionID they carry. The sign-on and sign-off records carry
// the password: built, sent and wiped at once, never logged.
//
// Threading: GUI thread only.
#pragma once

#include "admin/storage/OwnSessionSteps.h"
#include "admin/storage/StorageDialog.h"

#include <QString>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

class QAbstractButton;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace ui {
class TTimer;
}

namespace arkadmin {

class TOwnSessionPort;

class TOwnSessionDialog : public TStorageDialog
{
public:
    //! The dialog's face: its text on top, the dialog's own controls (content()), the buttons at the bottom.
    struct Face
    {
        const char* name;       //!< the object name ("frmVolExport")
        QString caption;        //!< the window title
        QString text;           //!< what the procedure does
        const char* actionName; //!< "btnYes" or "btnOK"
        QString actionCaption;  //!< "Yes", "Import", "Retire"
        const char* cancelName; //!< "btnNo" or "btnCancel"
        QString cancelCaption;  //!< "No", "Cancel"
        bool cancelIsDefault;   //!< Return clicks the cancel button (the Yes/No dialogs)
    };
    TOwnSessionDialog(QWidget* owner, const Face& face);
    ~TOwnSessionDialog() override;

    QPushButton* btnAction;
    QPushButton* btnCancel;

    //! What the next message on the connection answers.
    using Step = OwnSessionSteps::Step;

    //! The report timer: disabled when the dialog is made, armed with ReportIntervalMs when the command goes out.
    ui::TTimer* tmrReport;
    //! The report timer's interval (tests may shorten it).
    int ReportIntervalMs = 3000;
    //! The command line to run, stored from the click until the connection is ready.
    std::string Command;

    //! The dialog's connection (0 while it has none).
    int32_t sessionId() const;
    Step step() const;

    // TStorageDialog: these dialogs read no replies on the main session.
    void Reply(uint8_t /*kind*/, std::span<const uint8_t> /*message*/) override {}

    // The connection's events and messages (from the port).
    void sessionStatus(int16_t status);
    void sessionMessage(std::span<const uint8_t> message);

    void FormCloseQuery(bool& canClose) override;

    //! "N<SessionID>: <text>" in the diagnostics.
    void logSession(std::string_view text);

protected:
    //! Where the dialog puts its controls, between the text and the buttons.
    QVBoxLayout* content() const { return m_content; }

    //! The click on the action button or on Schedule: the three buttons disabled, the line built (none after a
    //! refusal: the buttons enabled again), handed to the schedule dialog or run.
    void actionClick(bool schedule);
    //! The line of the click; with `forRun` the qualifiers that only a Run appends. std::nullopt after the box of a
    //! refusal.
    virtual std::optional<std::string> buildLine(bool forRun) = 0;
    //! The verb the schedule dialog gets the line under ("EXPORT", "MOVE VSET").
    virtual std::string_view scheduleVerb() const = 0;
    //! Run: a new connection for the command (the default), or the open one.
    virtual void run(std::string command) { runOnNewSession(std::move(command)); }

    //! A labelled row of the dialog's controls in content().
    void addRow(const QString& label, QWidget* control);
    //! The edit box turns what is typed or pasted into upper case.
    static void upperCase(QLineEdit* edit);

    //! The operation's name in the "has been started" text ("Export Volume").
    virtual QString operationName() const = 0;
    //! The text of a connection the far end closed writes "Re-try this task" (Export Volume, Retire).
    virtual bool hyphenatedRetry() const { return false; }
    //! The whole answer to the command (the report timer already stopped).
    virtual void commandAnswer(const std::string& answer) = 0;
    //! Signed on (and "SET USER" answered): the command goes out. Move VSET reads its VSET first.
    virtual void sessionReady();
    //! The report time is up without an answer, before the "has been started" box.
    virtual void reportTimeUp() {}
    //! The whole answer to the read of sessionReady().
    virtual void propertiesAnswer(const std::string& /*answer*/) {}

    //! The buttons disabled while the command runs and enabled again after its answer (action, Schedule, cancel).
    void setSessionButtons(std::initializer_list<QAbstractButton*> buttons);
    void enableButtons(bool enabled);

    //! Run: stores the command and opens a new connection for it, ending the earlier one first.
    void runOnNewSession(std::string command);
    //! Run on the open connection once it is ready; opens one when there is none.
    void runOnOpenSession(std::string command);
    //! Opens the connection now (Move VSET does so when shown).
    void openSession();
    //! Signs the connection off and disconnects it.
    void endSession();

    //! The command goes out on the ready connection, with the report timer.
    void sendCommandStep();
    //! Sends one line on the connection: the main form's reply timer and the hourglass.
    bool sendLine(Step step, std::string_view text);
    //! The default cursor.
    static void defaultCursor();
    //! The error box, then the dialog closes (when it is still there).
    void failAndClose(const GenFuncs::MessageText& text);
    //! An answer the dialog stays open after: the default cursor, the advisory (then "N<id>: QN Error returned"
    //! when one was shown) and the buttons enabled again.
    void advisoryAndReady(const std::string& answer);
    //! The "has been started" box and the dialog closes with Hint "Switch".
    void startedAndSwitch(const QString& operation);

private:
    class Host;
    void tmrReportFired();

    TOwnSessionPort* m_port; // a hidden child: the dialog owns it
    QVBoxLayout* m_content;
    std::vector<QPointer<QAbstractButton>> m_buttons;
    std::unique_ptr<Host> m_host;
    std::unique_ptr<OwnSessionSteps> m_steps;
};

//! The box after the report timer: "The <operation> operation has been started. ...".
QString operationStartedText(const QString& operation);

} // namespace arkadmin

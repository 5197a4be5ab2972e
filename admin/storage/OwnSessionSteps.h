// The steps a dialog's own console-server connection goes through, without widgets: connect, sign on (the echo's
// result byte must say the sign-on was accepted), "SET USER" when the session defaults were changed, the dialog's
// read (if any) and its command with the report timer, the answer collected whole from its pieces and handed over
// once, and the sign-off and disconnect on every way out. The dialog (OwnSessionDialog) gives the boxes, the timer
// and the connection; the steps decide what goes out and when.
//
// Threading: the caller's thread only (the GUI thread in the dialog).
#pragma once

#include "admin/browser/XMLCollector.h"
#include "admin/frame/TaskSession.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace arkadmin {

//! What the steps need of their dialog. Each call marked "may end the dialog" can leave the dialog, and the steps
//! with it, gone: the steps touch nothing of themselves after it.
class OwnSessionHost
{
public:
    virtual ~OwnSessionHost() = default;

    //! NetConnect: the new connection's id, std::nullopt when the shell cannot connect at all.
    virtual std::optional<int32_t> connect() = 0;
    virtual void disconnect(int32_t sessionId) = 0;
    //! The connection the main form hands the messages and events of (0: none).
    virtual int32_t sessionId() const = 0;
    virtual void setSessionId(int32_t sessionId) = 0;
    //! The sign-off of the connection under the dialog's own tag.
    virtual void signOff() = 0;
    //! The command to run (empty until the click).
    virtual const std::string& command() const = 0;

    //! The report timer armed with the dialog's interval, or stopped.
    virtual void reportTimer(bool armed) = 0;
    //! The main form's reply timer for a line on the connection.
    virtual void armReplyTimer() = 0;
    //! The hourglass (a line went out) or the default cursor.
    virtual void busyCursor(bool busy) = 0;
    //! The event's text or the refusal in an error box, then the dialog closes. May end the dialog.
    virtual void failAndClose(const std::string& text) = 0;
    //! The far end's close says "Re-try this task" (Export Volume, Retire).
    virtual bool hyphenatedRetry() const = 0;

    //! Signed on: the dialog's read or its command goes out. May end the dialog.
    virtual void sessionReady() = 0;
    //! The whole answer to the dialog's read. May end the dialog.
    virtual void propertiesAnswer(const std::string& answer) = 0;
    //! The whole answer to the command (the report timer already stopped). May end the dialog.
    virtual void commandAnswer(const std::string& answer) = 0;
};

class OwnSessionSteps
{
public:
    //! What the next message on the connection answers.
    enum class Step : uint8_t
    {
        None,
        SignOn,
        SetUser,
        Properties, //!< a read the dialog makes before its command (Move VSET)
        Command,
    };

    OwnSessionSteps(OwnSessionHost& host, TaskSession& session, XMLCollector& collector);

    Step step() const { return m_step; }

    //! Opens a connection (the earlier one, if any, is the caller's to end first).
    void open();
    //! Signs the connection off and disconnects it; the report timer stops.
    void end();
    //! A Run on a connection of its own: the earlier Run's connection ends first.
    void runOnNewSession();
    //! A Run on the open connection once it is ready; a new connection when there is none.
    void runOnOpenSession();

    //! An event of the connection: 3 signs on (once per connection), any other ends the dialog. May end the dialog.
    void status(int16_t status);
    //! A message on the connection: the sign-on's echo, or a piece of an answer. May end the dialog.
    void message(std::span<const uint8_t> message);
    //! The report timer fired: true when the command is still unanswered (the operation is taken as started and
    //! its answer, if it comes, is dropped).
    bool reportTimeUp();

    //! The command goes out on the ready connection, with the report timer.
    void sendCommand();
    //! One line on the connection, whose answer the step names; the main form's reply timer and the hourglass.
    bool sendLine(Step step, std::string_view text);

private:
    void signOnEcho(std::span<const uint8_t> message);
    void answerPiece(std::span<const uint8_t> message);
    void ready();
    //! Disconnects the connection (signed off first with `signOff`) and forgets it; the report timer stops.
    void release(bool signOff);

    OwnSessionHost& m_host;
    TaskSession& m_session;
    XMLCollector& m_collector;
    Step m_step = Step::None;
    // Of this connection (the sign-on's own stage outlives a connection).
    bool m_signOnSent = false;
    bool m_ready = false;
};

//! The text of a connection event other than "connected" (-5, 10, or "Network Error: <n> occurred.").
std::string ownSessionEventText(int16_t status, bool hyphenatedRetry);

} // namespace arkadmin

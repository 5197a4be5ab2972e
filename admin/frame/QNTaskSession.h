// The single-command task on a session of its own, apart from its window: signing on (TaskSession), sending the
// command, and collecting its output into the task's text and status line; the sign-off when the window closes. The
// window (TfrmQNTask) shows the text and status line and owns the log file; it reaches the shell and the main form
// through the client interface.
//
// Threading: GUI thread only.
#pragma once

#include "admin/frame/TaskSession.h"
#include "admin/frame/WorkstationFormats.h"

#include "ui/Screen.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace arkadmin {

//! What the task needs of its window, the main form and the shell.
class QNTaskClient : public virtual TaskSessionLink
{
public:
    virtual void setScreenCursor(ui::Cursor cursor) = 0;
    //! One output text for the log file; the window writes it when logging is on and a file was chosen.
    virtual void writeLog(std::string_view text) = 0;
    virtual DateTime now() const = 0;

    //! The task's text was replaced, or grew by `addition` at its end.
    virtual void memoReplaced(const std::string& memo) = 0;
    virtual void memoAppended(std::string_view addition) = 0;
    virtual void statusChanged(const std::string& status) = 0;
};

//! "Task: " and the command's first `limit` characters, "..." after them when the command is longer.
std::string taskHeading(std::string_view command, size_t limit);

//! A piece of command output as the task shows it: a text not beginning with "%" gets each "\" replaced by a line
//! break; a text holding "APICMDEND" becomes "Command ended.".
std::string taskOutputText(std::string_view text);

class QNTaskSession
{
public:
    enum class Step : uint8_t
    {
        None = 0,
        SignOnEcho = 1,   //!< waiting for the sign-on echo
        SetUserReply = 2, //!< waiting for the "SET USER" reply
        CommandOutput = 3,
    };

    //! title: the window's title line ("Task: " and the command), which tells a relocation by its start.
    QNTaskSession(QNTaskClient& client, std::string command, std::string title);

    const std::string& command() const { return m_command; }
    Step step() const { return m_step; }
    const std::string& memo() const { return m_memo; }
    const std::string& status() const { return m_status; }

    //! An event of the task's session (transport status: 3 connected, -5 failed, 10 ended).
    void ProcessSessionStatus(int16_t status);
    //! A message on the task's session; the bytes are valid only during the call.
    void ProcessSessionMsg(std::span<const uint8_t> message);

    void Login();
    void SendRequest(std::string_view text);
    //! The sign-off record (FormCloseQuery); false when it could not be sent (after its box).
    bool SignOff();

private:
    void commandOutput(std::string text);
    void endStamp();
    void appendMemo(std::string_view addition);
    void setMemo(std::string memo);
    void setStatus(std::string status);

    QNTaskClient& m_client;
    TaskSession m_signon;
    std::string m_command;
    std::string m_title;
    Step m_step = Step::None;
    std::string m_memo;
    std::string m_status;
};

} // namespace arkadmin

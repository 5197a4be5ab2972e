// The single-command task on a session of its own, apart from its window: signing on with the main session's
// account, sending "SET USER" with the session defaults the user changed in this run, sending the command, and
// collecting its output into the task's text and status line; the sign-off when the window closes. The window
// (TfrmQNTask) shows the text and status line and owns the log file; it reaches the shell and the main form
// through the client interface.
//
// The account's password goes only into the sign-on and sign-off records, whose buffers are wiped after sending.
//
// Threading: GUI thread only.
#pragma once

#include "admin/frame/WorkstationFormats.h"

#include "ui/Screen.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace arkadmin {

//! The account a task signs on with (the main session's).
struct TaskAccount
{
    std::string_view account;
    std::string_view password;
    std::string_view qnName;
};

//! The session defaults of the main form.
struct SessionDefaults
{
    bool changed = false; //!< the user changed them in this run
    std::string group;    //!< "none" when there is none
    std::string vset;
    std::string fset;
};

//! What the task needs of its window, the main form and the shell.
class QNTaskClient
{
public:
    virtual ~QNTaskClient() = default;

    //! NetSend on the task's session: 0 when queued.
    virtual int16_t netSend(std::span<const uint8_t> record) = 0;
    //! The low 16 bits of a fresh tag of the main form.
    virtual uint16_t nextTag() = 0;
    virtual int32_t sessionId() const = 0;
    virtual TaskAccount account() const = 0;
    virtual SessionDefaults sessionDefaults() const = 0;
    //! Arms the main form's reply timer for a command-language reply.
    virtual void armReplyTimer() = 0;
    virtual void logDebug(std::string_view line) = 0;
    virtual void errorBox(std::string_view text) = 0;
    //! Shows the advisory a reply carries, if any.
    virtual void showAdvisory(std::string_view reply) = 0;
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

//! "SET USER" with " /GROUP=<g>", " /VSET=<v>" and " /FSET=<f>" for each default that is not "none".
std::string setUserLine(const SessionDefaults& defaults);

//! What a task window says of an event of its session other than "connected": the failure (-5), the end (10) or
//! "Network Error: <n> occurred.".
std::string taskSessionEventText(int16_t status);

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
    bool sendSignon(uint8_t op, const char* failedStep);
    void commandOutput(std::string text);
    void endStamp();
    void appendMemo(std::string_view addition);
    void setMemo(std::string memo);
    void setStatus(std::string status);
    std::string sessionName() const;

    QNTaskClient& m_client;
    std::string m_command;
    std::string m_title;
    Step m_step = Step::None;
    std::string m_memo;
    std::string m_status;
};

} // namespace arkadmin

// The sign-on of a window's own session, shared by the windows that run commands apart from the main session (the
// single-command task, the command-language console, the player and the load window): the sign-on with the main
// session's account, a "SET USER" with the session defaults the user changed in this run, and the sign-off. It
// also gives the texts a window shows for an event of its session.
//
// The password goes only into the sign-on and sign-off records, whose buffers are wiped once sent; nothing logged
// holds it.
//
// Threading: GUI thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace arkadmin {

//! The account a window's session signs on with (the main session's).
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

//! What the sign-on needs of its window, the main form and the shell.
class TaskSessionLink
{
public:
    virtual ~TaskSessionLink() = default;

    //! NetSend on the window's session: 0 when queued.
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
    //! Shows the advisory a reply carries, if any (a modal box).
    virtual void showAdvisory(std::string_view reply) = 0;
};

//! "SET USER" with " /GROUP=<g>", " /VSET=<v>" and " /FSET=<f>" for each default that is not "none".
std::string setUserLine(const SessionDefaults& defaults);

//! What a window says of an event of its session other than "connected": the failure (-5), the end (10) or
//! "Network Error: <n> occurred.".
std::string taskSessionEventText(int16_t status);

class TaskSession
{
public:
    enum class Stage : uint8_t
    {
        Idle = 0,
        SignOnEcho = 1,   //!< waiting for the sign-on echo
        SetUserReply = 2, //!< waiting for the "SET USER" reply
        Ready = 3,        //!< signed on: the window sends its own requests
    };

    //! What a reply did to the sign-on.
    enum class Progress : uint8_t
    {
        NotSigningOn, //!< the reply is the window's own: nothing was signing on
        Waiting,      //!< a "SET USER" went out; its reply is awaited
        Ready,        //!< signed on with this reply
        Gone,         //!< the window went away during the advisory box: touch nothing of it
    };

    //! sendStep names the window's send in the box of a failed "SET USER" ("<sendStep>.NetSend failed, ...").
    TaskSession(TaskSessionLink& link, std::string sendStep);

    Stage stage() const { return m_stage; }
    //! "N<session id>", as the diagnostics name the session.
    std::string name() const;

    //! Sends the sign-on and waits for its echo; false (after its box) when it could not be sent.
    bool signOn(std::string_view failedStep = "Login");
    //! Sends the sign-off; false (after its box) when it could not be sent.
    bool signOff(std::string_view failedStep = "FormCloseQuery");
    //! Sends one command line and logs it; false (after "<sendStep>.NetSend failed, returned <n>") when not sent.
    bool sendCommand(std::string_view text);

    //! A reply on the session. The sign-on echo is not judged: the main session signed on with the same account.
    Progress takeReply(std::string_view text);

private:
    bool sendSignon(uint8_t op, std::string_view failedStep);

    TaskSessionLink& m_link;
    std::string m_sendStep;
    Stage m_stage = Stage::Idle;
    std::shared_ptr<char> m_alive = std::make_shared<char>(); // watched across the advisory box
};

} // namespace arkadmin

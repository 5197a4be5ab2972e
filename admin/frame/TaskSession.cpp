/*
 * Signs a window's own session on and off through a small state machine that its replies drive.
 * signOn sends the account and waits for an echo; takeReply then either finishes or sends one "SET
 * USER" line and finishes on the reply to it. Sends, tags, log lines and boxes go through the
 * link. The owner hands replies to takeReply and sends its own commands once the stage is Ready.
 */
#include "admin/frame/TaskSession.h"

#include "admin/frame/ConsoleRecords.h"

namespace arkadmin {

namespace {

constexpr int16_t s_failed = -5;
constexpr int16_t s_ended = 10;

constexpr std::string_view s_failedText =
    "The server communications session failed before this task completed. The server application may be down, or "
    "the network may be having difficulties. Consult your in-house technical support staff.";
constexpr std::string_view s_endedText =
    "The server ended the network connection for this task. The server application may be down or the network may "
    "be having difficulties. Re-try this task or consult your in-house technical support staff.";

} // namespace

// A group "OPS", a vset "none" and an fset "F1" give "SET USER /GROUP=OPS /FSET=F1"; "none" in all
// three leaves the bare "SET USER".
std::string setUserLine(const SessionDefaults& defaults)
{
    std::string line = "SET USER";
    if (defaults.group != "none")
        line += " /GROUP=" + defaults.group;
    if (defaults.vset != "none")
        line += " /VSET=" + defaults.vset;
    if (defaults.fset != "none")
        line += " /FSET=" + defaults.fset;
    return line;
}

std::string taskSessionEventText(int16_t status)
{
    switch (status) {
    case s_failed:
        return std::string(s_failedText);
    case s_ended:
        return std::string(s_endedText);
    default:
        return "Network Error: " + std::to_string(status) + " occurred.";
    }
}

TaskSession::TaskSession(TaskSessionLink& link, std::string sendStep) : m_link(link), m_sendStep(std::move(sendStep)) {}

std::string TaskSession::name() const
{
    return "N" + std::to_string(m_link.sessionId());
}

bool TaskSession::signOn(std::string_view failedStep)
{
    // The stage and the timer are set before the send, so a reply that comes at once is already
    // taken as the echo.
    m_stage = Stage::SignOnEcho;
    m_link.armReplyTimer();
    if (!sendSignon(SO_SIGNON, failedStep))
        return false;
    m_link.logDebug("\r\n>> " + name() + ": New connection log-in sent");
    return true;
}

bool TaskSession::signOff(std::string_view failedStep)
{
    if (!sendSignon(SO_SIGNOFF, failedStep))
        return false;
    m_link.logDebug("\r\n>> " + name() + ": Connection log-off sent");
    return true;
}

bool TaskSession::sendSignon(uint8_t op, std::string_view failedStep)
{
    const TaskAccount account = m_link.account();
    Bytes record = buildSignonRecord(m_link.nextTag(), account.account, account.password, op, account.qnName);
    const int16_t result = m_link.netSend(record);
    // The record holds the password, so it is wiped before the result is looked at, on success and
    // failure alike.
    wipe(record);
    if (result != 0) {
        m_link.errorBox(std::string(failedStep) + ".NetSend failed, returned " + std::to_string(result));
        return false;
    }
    return true;
}

bool TaskSession::sendCommand(std::string_view text)
{
    const int16_t result = m_link.netSend(buildCommandRequest(m_link.nextTag(), CMD_TEXT, text));
    if (result != 0) {
        m_link.errorBox(m_sendStep + ".NetSend failed, returned " + std::to_string(result));
        return false;
    }
    m_link.logDebug("\r\n>> " + name() + ": " + std::string(text));
    return true;
}

TaskSession::Progress TaskSession::takeReply(std::string_view text)
{
    switch (m_stage) {
    case Stage::SignOnEcho: {
        m_link.logDebug(name() + ": Login accepted");
        const SessionDefaults defaults = m_link.sessionDefaults();
        // Without changed defaults there is nothing to set, and the echo alone completes the
        // sign-on.
        if (!defaults.changed) {
            m_stage = Stage::Ready;
            return Progress::Ready;
        }
        m_stage = Stage::SetUserReply;
        (void)sendCommand(setUserLine(defaults));
        return Progress::Waiting;
    }
    case Stage::SetUserReply: {
        m_stage = Stage::Ready;
        m_link.logDebug(name() + ": " + std::string(text));
        // The box can run an event loop in which the window, and this object with it, is
        // destroyed. The weak pointer is a local copy, so it can be tested afterwards without
        // touching a member.
        const std::weak_ptr<char> alive = m_alive;
        m_link.showAdvisory(text);
        return alive.expired() ? Progress::Gone : Progress::Ready;
    }
    case Stage::Idle:
    case Stage::Ready:
        break;
    }
    return Progress::NotSigningOn;
}

} // namespace arkadmin

#include "admin/frame/QNTaskSession.h"

#include "admin/frame/ConsoleRecords.h"
#include "admin/frame/TextRoutines.h"

namespace arkadmin {

namespace {

constexpr int16_t s_connected = 3;
constexpr int16_t s_failed = -5;
constexpr int16_t s_ended = 10;

constexpr std::string_view s_failedText =
    "The server communications session failed before this task completed. The server application may be down, or "
    "the network may be having difficulties. Consult your in-house technical support staff.";
constexpr std::string_view s_endedText =
    "The server ended the network connection for this task. The server application may be down or the network may "
    "be having difficulties. Re-try this task or consult your in-house technical support staff.";

bool contains(std::string_view text, std::string_view part)
{
    return text.find(part) != std::string_view::npos;
}

} // namespace

std::string taskHeading(std::string_view command, size_t limit)
{
    std::string heading = "Task: " + std::string(command.substr(0, limit));
    if (command.size() > limit)
        heading += "...";
    return heading;
}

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

std::string taskOutputText(std::string_view text)
{
    if (contains(text, "APICMDEND"))
        return "Command ended.";
    if (!text.empty() && text.front() == '%')
        return std::string(text);
    return GenFuncs::ReplaceChar('\\', "\r\n", text);
}

QNTaskSession::QNTaskSession(QNTaskClient& client, std::string command, std::string title)
    : m_client(client), m_command(std::move(command)), m_title(std::move(title))
{
}

std::string QNTaskSession::sessionName() const
{
    return "N" + std::to_string(m_client.sessionId());
}

void QNTaskSession::ProcessSessionStatus(int16_t status)
{
    switch (status) {
    case s_connected:
        setStatus(" Started: " + dateTimeText(m_client.now()));
        Login();
        return;
    case s_failed:
        setStatus("Session failed.");
        break;
    case s_ended:
        setStatus("Session ended.");
        break;
    default:
        break;
    }
    appendMemo(taskSessionEventText(status));
    m_client.setScreenCursor(ui::Cursor::Default);
}

void QNTaskSession::Login()
{
    m_step = Step::SignOnEcho;
    m_client.armReplyTimer();
    if (sendSignon(SO_SIGNON, "Login"))
        m_client.logDebug("\r\n>> " + sessionName() + ": New connection log-in sent");
}

bool QNTaskSession::SignOff()
{
    if (!sendSignon(SO_SIGNOFF, "FormCloseQuery"))
        return false;
    m_client.logDebug("\r\n>> " + sessionName() + ": Connection log-off sent");
    return true;
}

bool QNTaskSession::sendSignon(uint8_t op, const char* failedStep)
{
    const TaskAccount account = m_client.account();
    Bytes record = buildSignonRecord(m_client.nextTag(), account.account, account.password, op, account.qnName);
    const int16_t result = m_client.netSend(record);
    wipe(record);
    if (result != 0) {
        m_client.errorBox(std::string(failedStep) + ".NetSend failed, returned " + std::to_string(result));
        return false;
    }
    return true;
}

void QNTaskSession::ProcessSessionMsg(std::span<const uint8_t> message)
{
    const std::optional<TMsgHeader> header = readHeader(message);
    if (!header || header->MsgType == MT_PUSH)
        return;
    std::string text = replyText(message);
    switch (m_step) {
    case Step::SignOnEcho: {
        // The echo's result is not judged here: the main session signed on with the same account.
        m_client.logDebug(sessionName() + ": Login accepted");
        const SessionDefaults defaults = m_client.sessionDefaults();
        if (defaults.changed) {
            m_step = Step::SetUserReply;
            SendRequest(setUserLine(defaults));
        } else {
            m_step = Step::CommandOutput;
            SendRequest(m_command);
        }
        break;
    }
    case Step::SetUserReply:
        m_client.showAdvisory(text);
        m_client.logDebug(sessionName() + ": " + text);
        m_step = Step::CommandOutput;
        SendRequest(m_command);
        break;
    case Step::CommandOutput:
        commandOutput(std::move(text));
        break;
    case Step::None:
        break; // nothing was sent yet
    }
}

void QNTaskSession::commandOutput(std::string text)
{
    text = taskOutputText(text);
    appendMemo("\r\n" + text);
    m_client.logDebug(sessionName() + ": " + text);
    m_client.writeLog(text);
    if (m_title.starts_with("Task: RELOCATE")) {
        if (contains(text, "XTNOFIND"))
            setStatus("Error");
        else if (contains(text, "Total files relocated"))
            endStamp();
    } else {
        endStamp();
    }
    m_client.setScreenCursor(ui::Cursor::Default);
}

void QNTaskSession::endStamp()
{
    static constexpr std::string_view ended = "Ended: ";
    std::string status = m_status;
    if (const size_t at = status.find("Ended:"); at != std::string::npos)
        status = status.substr(0, at) + std::string(ended);
    else
        status += "     " + std::string(ended);
    setStatus(status + dateTimeText(m_client.now()));
}

void QNTaskSession::SendRequest(std::string_view text)
{
    Bytes record = buildCommandRequest(m_client.nextTag(), CMD_TEXT, text);
    const int16_t result = m_client.netSend(record);
    if (result != 0) {
        m_client.errorBox("SendRequest.NetSend failed, returned " + std::to_string(result));
    } else {
        if (!contains(text, "SET USER"))
            setMemo("Task: " + std::string(text) + "\r\nProcessing...");
        m_client.logDebug("\r\n>> " + sessionName() + ": " + std::string(text));
    }
    m_client.setScreenCursor(ui::Cursor::HourGlass);
}

void QNTaskSession::appendMemo(std::string_view addition)
{
    m_memo += addition;
    m_client.memoAppended(addition);
}

void QNTaskSession::setMemo(std::string memo)
{
    m_memo = std::move(memo);
    m_client.memoReplaced(m_memo);
}

void QNTaskSession::setStatus(std::string status)
{
    m_status = std::move(status);
    m_client.statusChanged(m_status);
}

} // namespace arkadmin

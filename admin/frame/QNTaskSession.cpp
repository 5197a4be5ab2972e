/*
 * Takes one command from connection to output, driven by two inputs. Status 3 starts the sign-on;
 * each message then goes to m_signon until it reports Ready, which sends the command, and from
 * there on replies count as output. Text and status change through setMemo, appendMemo and
 * setStatus, which keep the session's copy and the client's display in step.
 */
#include "admin/frame/QNTaskSession.h"

#include "admin/frame/ConsoleRecords.h"
#include "admin/frame/TextRoutines.h"

namespace arkadmin {

namespace {

constexpr int16_t s_connected = 3;
constexpr int16_t s_failed = -5;
constexpr int16_t s_ended = 10;

bool contains(std::string_view text, std::string_view part)
{
    return text.find(part) != std::string_view::npos;
}

} // namespace

std::string taskHeading(std::string_view command, size_t limit)
{
    // With a limit of 20, a command of 25 characters gives its first 20 and "...", while one of
    // exactly 20 stays whole. A shorter command is fine too, as substr stops at the end.
    std::string heading = "Task: " + std::string(command.substr(0, limit));
    if (command.size() > limit)
        heading += "...";
    return heading;
}

std::string taskOutputText(std::string_view text)
{
    // The marker is tested first, so it wins even in a text that begins with "%".
    if (contains(text, "APICMDEND"))
        return "Command ended.";
    if (!text.empty() && text.front() == '%')
        return std::string(text);
    return GenFuncs::ReplaceChar('\\', "\r\n", text);
}

QNTaskSession::QNTaskSession(QNTaskClient& client, std::string command, std::string title)
    : m_client(client), m_signon(client, "SendRequest"), m_command(std::move(command)), m_title(std::move(title))
{
}

void QNTaskSession::ProcessSessionStatus(int16_t status)
{
    switch (status) {
    case s_connected:
        setStatus(" Started: " + dateTimeText(m_client.now()));
        // Returns without restoring the cursor, as the task is still busy signing on. The other
        // statuses go on to add their event text and end the wait.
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
    (void)m_signon.signOn();
}

bool QNTaskSession::SignOff()
{
    return m_signon.signOff();
}

void QNTaskSession::ProcessSessionMsg(std::span<const uint8_t> message)
{
    const std::optional<TMsgHeader> header = readHeader(message);
    // A push is no answer to this task; let through, it would be taken for a sign-on reply or for
    // command output.
    if (!header || header->MsgType == MT_PUSH)
        return;
    std::string text = replyText(message);
    if (m_step == Step::CommandOutput) {
        commandOutput(std::move(text));
        return;
    }
    switch (m_signon.takeReply(text)) {
    case TaskSession::Progress::Waiting:
        m_step = Step::SetUserReply;
        m_client.setScreenCursor(ui::Cursor::HourGlass);
        return;
    case TaskSession::Progress::Ready:
        // The step changes before the command is sent, so the next reply is read as output and no
        // longer offered to the sign-on.
        m_step = Step::CommandOutput;
        SendRequest(m_command);
        return;
    case TaskSession::Progress::NotSigningOn: // nothing was sent yet
    case TaskSession::Progress::Gone:
        return;
    }
}

void QNTaskSession::commandOutput(std::string text)
{
    text = taskOutputText(text);
    appendMemo("\r\n" + text);
    m_client.logDebug(m_signon.name() + ": " + text);
    m_client.writeLog(text);
    // A relocation reports in several pieces, so only its closing total stamps the end, and
    // XTNOFIND replaces the whole status line, start time included. Other commands are stamped at
    // every piece, and the last stamp stands.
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
    // A repeated stamp replaces the earlier one: " Started: T1     Ended: T2" is cut before
    // "Ended:" and gets T3. The first stamp is added after five blanks.
    if (const size_t at = status.find("Ended:"); at != std::string::npos)
        status = status.substr(0, at) + std::string(ended);
    else
        status += "     " + std::string(ended);
    setStatus(status + dateTimeText(m_client.now()));
}

void QNTaskSession::SendRequest(std::string_view text)
{
    // The heading replaces the old text only once the command was sent; a "SET USER" command
    // leaves the text alone. Output is later added below "Processing...".
    if (m_signon.sendCommand(text) && !contains(text, "SET USER"))
        setMemo("Task: " + std::string(text) + "\r\nProcessing...");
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

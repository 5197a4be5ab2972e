#include "admin/storage/OwnSessionSteps.h"

#include "admin/frame/ConsoleRecords.h"

namespace arkadmin {

namespace {

constexpr int16_t s_connected = 3;
constexpr int16_t s_connectFailed = -5;
constexpr int16_t s_closedByPeer = 10;
//! The sign-on echo's result byte (TSignonRec::Op) and the value that accepts the sign-on.
constexpr size_t s_signonResultOffset = 50;
constexpr uint8_t s_signonAccepted = 0;

} // namespace

std::string ownSessionEventText(int16_t status, bool hyphenatedRetry)
{
    switch (status) {
    case s_connectFailed:
        return "The server communications session failed. The server application may be down or the network may be "
               "having difficulties. Consult your in-house technical support staff.";
    case s_closedByPeer:
        return std::string("The server ended the network connection for this task. The server application may be "
                           "down or the network may be having difficulties. ") +
               (hyphenatedRetry ? "Re-try" : "Retry") + " this task or consult your in-house technical support staff.";
    default:
        return "Network Error: " + std::to_string(status) + " occurred.";
    }
}

OwnSessionSteps::OwnSessionSteps(OwnSessionHost& host, TaskSession& session, XMLCollector& collector)
    : m_host(host), m_session(session), m_collector(collector)
{
}

void OwnSessionSteps::open()
{
    const std::optional<int32_t> id = m_host.connect();
    if (!id)
        return;
    m_step = Step::None;
    m_signOnSent = false;
    m_ready = false;
    m_host.setSessionId(*id);
}

void OwnSessionSteps::end()
{
    release(true);
}

void OwnSessionSteps::release(bool signOff)
{
    m_host.reportTimer(false);
    const int32_t id = m_host.sessionId();
    if (id == 0)
        return;
    if (signOff)
        m_host.signOff();
    m_host.disconnect(id);
    m_host.setSessionId(0);
    m_step = Step::None;
    m_ready = false;
    m_collector.clear();
}

void OwnSessionSteps::runOnNewSession()
{
    // An earlier Run's connection would otherwise stay signed on at the server.
    end();
    open();
}

void OwnSessionSteps::runOnOpenSession()
{
    if (m_host.sessionId() == 0) {
        open();
        return;
    }
    if (m_ready && m_step != Step::Properties)
        sendCommand();
    // Otherwise the command follows the sign-on (or the read) still under way.
}

void OwnSessionSteps::status(int16_t status)
{
    if (status == s_connected) {
        if (m_signOnSent)
            return; // connected once; a repeated notice signs on nothing more
        m_signOnSent = true;
        m_step = Step::SignOn;
        (void)m_session.signOn("Login");
        return;
    }
    // A connection that never came up, or that the server ended, has nobody to sign off from: closing would only
    // add a box of the failed send to the one of the failure.
    if (status == s_connectFailed || status == s_closedByPeer)
        release(false);
    m_host.busyCursor(false);
    m_host.failAndClose(ownSessionEventText(status, m_host.hyphenatedRetry()));
}

void OwnSessionSteps::message(std::span<const uint8_t> message)
{
    const std::optional<TMsgHeader> header = readHeader(message);
    if (!header || header->MsgType == MT_PUSH || header->MsgType == MT_STATUS)
        return;
    if (m_step == Step::SignOn) {
        if (header->MsgType == MT_SIGNON)
            signOnEcho(message);
        return;
    }
    if (header->MsgType == MT_COMMAND && m_step != Step::None)
        answerPiece(message);
}

void OwnSessionSteps::signOnEcho(std::span<const uint8_t> message)
{
    // The main session signed on with the same account, but the storage manager may still refuse this one (a
    // limit of sessions, an account disabled meanwhile): a command on a refused session would only fail later.
    if (message.size() <= s_signonResultOffset || message[s_signonResultOffset] != s_signonAccepted) {
        const std::string result =
            message.size() > s_signonResultOffset ? std::to_string(message[s_signonResultOffset]) : "none";
        m_step = Step::None;
        m_host.busyCursor(false);
        m_host.failAndClose("The storage manager refused the sign-on for this task (result " + result + ").");
        return;
    }
    switch (m_session.takeReply({})) {
    case TaskSession::Progress::Waiting:
        m_step = Step::SetUser;
        return;
    case TaskSession::Progress::Ready:
        ready();
        return;
    case TaskSession::Progress::NotSigningOn:
    case TaskSession::Progress::Gone:
        return;
    }
}

void OwnSessionSteps::answerPiece(std::span<const uint8_t> message)
{
    // An answer may come in pieces: the report timer stops at the first, the answer is judged once it is whole.
    if (m_step == Step::Command)
        m_host.reportTimer(false);
    if (m_collector.add(message) != XMLCollector::Step::Complete)
        return;
    const std::string answer = m_collector.text();
    m_collector.clear();
    switch (m_step) {
    case Step::SetUser:
        if (m_session.takeReply(answer) == TaskSession::Progress::Gone)
            return; // the dialog went during the advisory box
        ready();
        return;
    case Step::Properties:
        m_step = Step::None;
        m_host.propertiesAnswer(answer);
        return;
    case Step::Command:
        m_step = Step::None;
        m_host.commandAnswer(answer);
        return;
    case Step::None:
    case Step::SignOn:
        return;
    }
}

void OwnSessionSteps::ready()
{
    m_step = Step::None;
    m_ready = true;
    m_host.sessionReady();
}

bool OwnSessionSteps::reportTimeUp()
{
    m_host.reportTimer(false);
    if (m_step != Step::Command)
        return false;
    m_step = Step::None;
    return true;
}

void OwnSessionSteps::sendCommand()
{
    if (m_host.command().empty())
        return; // shown with its connection open (Move VSET): the command comes with the click
    m_host.reportTimer(true);
    if (!sendLine(Step::Command, m_host.command()))
        m_host.reportTimer(false);
}

bool OwnSessionSteps::sendLine(Step step, std::string_view text)
{
    m_step = step;
    m_collector.clear();
    m_host.armReplyTimer();
    const bool sent = m_session.sendCommand(text);
    m_host.busyCursor(true);
    return sent;
}

} // namespace arkadmin

#include "admin/storage/OwnSessionDialog.h"

#include "admin/frame/ConsoleRecords.h"
#include "admin/frame/Main.h"
#include "admin/frame/TaskSessionForm.h"

#include "shell/shared/THGInterface.h"
#include "ui/Handlers.h"
#include "ui/Screen.h"
#include "ui/Timer.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace arkadmin {

namespace {

constexpr int16_t s_connected = 3;
constexpr int16_t s_connectFailed = -5;
constexpr int16_t s_closedByPeer = 10;
//! The sign-on echo's result byte (TSignonRec::Op) and the value that accepts the sign-on.
constexpr size_t s_signonResultOffset = 50;
constexpr uint8_t s_signonAccepted = 0;

std::string eventText(int16_t status, bool hyphenatedRetry)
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

} // namespace

//! The hidden task form through which the main form hands the dialog its connection's messages and events. It
//! links the sign-on to the main form (account, tags, defaults, reply timer, diagnostics).
class TOwnSessionPort final : public TTaskSessionForm
{
public:
    explicit TOwnSessionPort(TOwnSessionDialog& dialog)
        : TTaskSessionForm(&dialog, ui::FormKind::Child), m_dialog(dialog)
    {
        setObjectName(QStringLiteral("ownSessionPort"));
        hide();
    }

    void ProcessSessionMsg(std::span<const uint8_t> message) override { m_dialog.sessionMessage(message); }
    void ProcessSessionStatus(int16_t status) override { m_dialog.sessionStatus(status); }

    TaskSession& session() { return m_session; }
    void armTimer() { armReplyTimer(); }
    void log(std::string_view line) { logDebug(line); }
    hgshared::THGInterface* intf() const { return frmMain ? frmMain->Intf() : nullptr; }

    //! The sign-off under the dialog's own tag; the record is wiped once sent.
    void signOff(uint16_t formId)
    {
        const TaskAccount signedOn = account();
        Bytes record = buildSignonRecord(formId, signedOn.account, signedOn.password, SO_SIGNOFF, signedOn.qnName);
        const int16_t result = netSend(record);
        wipe(record);
        if (result != 0)
            errorBox("FormCloseQuery.NetSend failed, returned " + std::to_string(result));
        else
            logDebug("\r\n>> " + m_session.name() + ": Connection log-off sent");
    }

    //! One command line; its box names "SendRequest" when it could not be sent.
    bool sendLine(std::string_view text) { return m_session.sendCommand(text); }

private:
    TOwnSessionDialog& m_dialog;
    TaskSession m_session{*this, "SendRequest"};
};

QString operationStartedText(const QString& operation)
{
    return QStringLiteral("The %1 operation has been started. In order to continue it, please respond to the "
                          "appropriate operator messages in the Arkelon Status window. Click OK to switch to the "
                          "Status window.")
        .arg(operation);
}

TOwnSessionDialog::TOwnSessionDialog(QWidget* owner, const Face& face)
    : TStorageDialog(owner), m_port(new TOwnSessionPort(*this))
{
    setObjectName(QString::fromLatin1(face.name));
    setWindowTitle(face.caption);
    auto* description = new QLabel(face.text);
    description->setObjectName(QStringLiteral("lblText"));
    description->setWordWrap(true);
    description->setVisible(!face.text.isEmpty());
    btnAction = new QPushButton(face.actionCaption);
    btnAction->setObjectName(QString::fromLatin1(face.actionName));
    btnCancel = new QPushButton(face.cancelCaption);
    btnCancel->setObjectName(QString::fromLatin1(face.cancelName));
    auto* schedule = new QPushButton(QStringLiteral("Schedule"));
    schedule->setObjectName(QStringLiteral("btnSchedule"));
    btnSchedule = schedule; // shown only with the SCHEDULE privilege
    setDefaultButton(face.cancelIsDefault ? btnCancel : btnAction);
    setCancelButton(btnCancel);
    setButtonModalResult(btnCancel, ui::ModalResult::Cancel);
    ui::connect(btnAction, &QPushButton::clicked, this, [this] { actionClick(false); });
    ui::connect(schedule, &QPushButton::clicked, this, [this] { actionClick(true); });
    setSessionButtons({btnAction, btnSchedule, btnCancel});

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnAction);
    buttons->addWidget(btnCancel);
    buttons->addWidget(schedule);
    m_content = new QVBoxLayout;
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(description);
    layout->addLayout(m_content);
    layout->addStretch(1);
    layout->addLayout(buttons);
    setMinimumWidth(400);

    tmrReport = new ui::TTimer(this);
    tmrReport->setEnabled(false);
    tmrReport->setInterval(ReportIntervalMs);
    ui::connect(tmrReport, &ui::TTimer::fired, this, &TOwnSessionDialog::tmrReportFired);
}

TOwnSessionDialog::~TOwnSessionDialog() = default;

int32_t TOwnSessionDialog::sessionId() const
{
    return m_port->SessionID;
}

void TOwnSessionDialog::setSessionButtons(std::initializer_list<QAbstractButton*> buttons)
{
    m_buttons.assign(buttons.begin(), buttons.end());
}

void TOwnSessionDialog::enableButtons(bool enabled)
{
    for (const QPointer<QAbstractButton>& button : m_buttons)
        if (button)
            button->setEnabled(enabled);
}

void TOwnSessionDialog::defaultCursor()
{
    ui::Screen::instance().setCursor(ui::Cursor::Default);
}

void TOwnSessionDialog::logSession(std::string_view text)
{
    m_port->log(m_port->session().name() + ": " + std::string(text));
}

void TOwnSessionDialog::addRow(const QString& label, QWidget* control)
{
    auto* row = new QHBoxLayout;
    auto* caption = new QLabel(label);
    caption->setMinimumWidth(90);
    row->addWidget(caption);
    row->addWidget(control, 1);
    m_content->addLayout(row);
}

void TOwnSessionDialog::upperCase(QLineEdit* edit)
{
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& text) {
        const QString upper = text.toUpper();
        if (upper == text)
            return;
        const int position = edit->cursorPosition();
        edit->setText(upper);
        edit->setCursorPosition(position);
    });
}

void TOwnSessionDialog::actionClick(bool schedule)
{
    enableButtons(false);
    const QPointer<TOwnSessionDialog> self(this);
    const std::optional<std::string> line = buildLine(!schedule);
    if (!self)
        return; // went during the refusal's box
    if (!line) {
        enableButtons(true);
        return;
    }
    if (schedule) {
        scheduleLine(scheduleVerb(), *line);
        return;
    }
    run(*line);
}

// --- the connection -----------------------------------------------------------------------------------------------

void TOwnSessionDialog::openSession()
{
    m_port->frmMain = frmMain;
    hgshared::THGInterface* intf = m_port->intf();
    if (!intf || !intf->NetConnect)
        return;
    m_step = Step::None;
    m_port->SessionID = intf->NetConnect(frmMain, frmMain->ServerAddress);
}

void TOwnSessionDialog::endSession()
{
    tmrReport->setEnabled(false);
    if (m_port->SessionID == 0)
        return;
    m_port->signOff(uint16_t(Tag));
    if (hgshared::THGInterface* intf = m_port->intf(); intf && intf->NetDisconnect)
        intf->NetDisconnect(m_port->SessionID);
    m_port->SessionID = 0;
    m_step = Step::None;
    ReplyBuffer.clear();
}

void TOwnSessionDialog::runOnNewSession(std::string command)
{
    Command = std::move(command);
    // An earlier Run's connection would otherwise stay signed on at the server.
    endSession();
    openSession();
}

void TOwnSessionDialog::runOnOpenSession(std::string command)
{
    Command = std::move(command);
    if (m_port->SessionID == 0) {
        openSession();
        return;
    }
    if (m_port->session().stage() == TaskSession::Stage::Ready && m_step != Step::Properties)
        sendCommandStep();
    // Otherwise the command follows the sign-on (or the read) still under way.
}

void TOwnSessionDialog::sessionStatus(int16_t status)
{
    if (status == s_connected) {
        if (m_step != Step::None)
            return; // connected once; a repeated notice signs on nothing more
        m_step = Step::SignOn;
        (void)m_port->session().signOn("Login");
        return;
    }
    defaultCursor();
    failAndClose(eventText(status, hyphenatedRetry()));
}

void TOwnSessionDialog::sessionMessage(std::span<const uint8_t> message)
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

void TOwnSessionDialog::signOnEcho(std::span<const uint8_t> message)
{
    // The main session signed on with the same account, but the storage manager may still refuse this one (a
    // limit of sessions, an account disabled meanwhile): a command on a refused session would only fail later.
    if (message.size() <= s_signonResultOffset || message[s_signonResultOffset] != s_signonAccepted) {
        const std::string result =
            message.size() > s_signonResultOffset ? std::to_string(message[s_signonResultOffset]) : "none";
        defaultCursor();
        failAndClose("The storage manager refused the sign-on for this task (result " + result + ").");
        return;
    }
    switch (m_port->session().takeReply({})) {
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

void TOwnSessionDialog::answerPiece(std::span<const uint8_t> message)
{
    // An answer may come in pieces: the report timer stops at the first, the answer is judged once it is whole.
    if (m_step == Step::Command)
        tmrReport->setEnabled(false);
    if (ReplyBuffer.add(message) != XMLCollector::Step::Complete)
        return;
    const std::string answer = ReplyBuffer.text();
    ReplyBuffer.clear();
    switch (m_step) {
    case Step::SetUser: {
        const QPointer<TOwnSessionDialog> self(this);
        const TaskSession::Progress progress = m_port->session().takeReply(answer);
        if (!self || progress == TaskSession::Progress::Gone)
            return;
        ready();
        return;
    }
    case Step::Properties:
        m_step = Step::None;
        propertiesAnswer(answer);
        return;
    case Step::Command:
        m_step = Step::None;
        commandAnswer(answer);
        return;
    case Step::None:
    case Step::SignOn:
        return;
    }
}

void TOwnSessionDialog::ready()
{
    m_step = Step::None;
    sessionReady();
}

void TOwnSessionDialog::sessionReady()
{
    sendCommandStep();
}

void TOwnSessionDialog::sendCommandStep()
{
    if (Command.empty())
        return; // shown with its connection open (Move VSET): the command comes with the click
    tmrReport->setInterval(ReportIntervalMs);
    tmrReport->setEnabled(true);
    if (!sendLine(Step::Command, Command))
        tmrReport->setEnabled(false);
}

bool TOwnSessionDialog::sendLine(Step step, std::string_view text)
{
    m_step = step;
    ReplyBuffer.clear();
    m_port->armTimer();
    const bool sent = m_port->sendLine(text);
    ui::Screen::instance().setCursor(ui::Cursor::HourGlass);
    return sent;
}

void TOwnSessionDialog::tmrReportFired()
{
    tmrReport->setEnabled(false);
    if (m_step != Step::Command)
        return;
    m_step = Step::None;
    reportTimeUp();
    // No answer yet: the operation waits for its operator, whose messages come to the status window.
    enableButtons(true);
    startedAndSwitch(operationName());
}

void TOwnSessionDialog::startedAndSwitch(const QString& operation)
{
    defaultCursor();
    hide();
    const QPointer<TOwnSessionDialog> self(this);
    GenFuncs::ShowInfoBox(operationStartedText(operation));
    if (!self)
        return;
    Hint = QString::fromLatin1(DialogHint::Switch);
    setModalResult(ui::ModalResult::Ok);
}

void TOwnSessionDialog::advisoryAndReady(const std::string& answer)
{
    defaultCursor();
    const QPointer<TOwnSessionDialog> self(this);
    const bool advisory = GenFuncs::ShowAdvisory(answer);
    if (!self)
        return;
    if (advisory)
        logSession("QN Error returned");
    enableButtons(true);
}

void TOwnSessionDialog::failAndClose(const GenFuncs::MessageText& text)
{
    tmrReport->setEnabled(false);
    const QPointer<TOwnSessionDialog> self(this);
    GenFuncs::ShowErrorBox(text);
    if (self)
        setModalResult(ui::ModalResult::Cancel);
}

void TOwnSessionDialog::FormCloseQuery(bool& canClose)
{
    endSession();
    canClose = true;
}

} // namespace arkadmin

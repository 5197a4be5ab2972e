/*
 * Runs one storage command on a connection that belongs to the dialog and turns its outcome into
 * boxes and a modal result. A click builds the command line and hands it to OwnSessionSteps, which
 * decides what is sent and when. The steps act on the dialog through Host, and Host reaches the
 * network through the hidden port form. Incoming events take the reverse path: port, dialog,
 * steps, then Host into the hooks that derived dialogs override. Message boxes can outlive the
 * dialog, so code that follows one first checks that the dialog still exists.
 */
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

//! The hidden task form through which the main form hands the dialog its connection's messages and events. It
//! links the sign-on to the main form (account, tags, defaults, reply timer, diagnostics).
class TOwnSessionPort final : public TTaskSessionForm
{
public:
    // Called from the dialog's own initializer list, while the dialog is still being built, so the
    // body only names and hides the port and leaves the dialog alone.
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
    // Null until the dialog has copied its main form into the port, which it does just before each
    // open or run; callers test the result.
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

//! The dialog as its connection's steps see it.
class TOwnSessionDialog::Host final : public OwnSessionHost
{
public:
    // As a nested class, Host can reach the dialog's private port and protected hooks, which keeps
    // them out of the public interface.
    explicit Host(TOwnSessionDialog& dialog) : m_dialog(dialog) {}

    std::optional<int32_t> connect() override
    {
        // The port's main form was copied from the dialog's just before, so an interface found
        // here also means that frmMain below is not null. With std::nullopt the steps leave their
        // state as it was.
        hgshared::THGInterface* intf = m_dialog.m_port->intf();
        if (!intf || !intf->NetConnect)
            return std::nullopt;
        return intf->NetConnect(m_dialog.frmMain, m_dialog.frmMain->ServerAddress);
    }
    void disconnect(int32_t sessionId) override
    {
        if (hgshared::THGInterface* intf = m_dialog.m_port->intf(); intf && intf->NetDisconnect)
            intf->NetDisconnect(sessionId);
    }
    // The id is kept on the port, not in the steps, because the main form picks the receiving task
    // form by its SessionID.
    int32_t sessionId() const override { return m_dialog.m_port->SessionID; }
    void setSessionId(int32_t sessionId) override { m_dialog.m_port->SessionID = sessionId; }
    void signOff() override { m_dialog.m_port->signOff(uint16_t(m_dialog.Tag)); }
    const std::string& command() const override { return m_dialog.Command; }
    void reportTimer(bool armed) override
    {
        // The interval is read at each arming, so a changed ReportIntervalMs counts from the next
        // command on.
        if (armed)
            m_dialog.tmrReport->setInterval(m_dialog.ReportIntervalMs);
        m_dialog.tmrReport->setEnabled(armed);
    }
    void armReplyTimer() override { m_dialog.m_port->armTimer(); }
    void busyCursor(bool busy) override
    {
        ui::Screen::instance().setCursor(busy ? ui::Cursor::HourGlass : ui::Cursor::Default);
    }
    void failAndClose(const std::string& text) override { m_dialog.failAndClose(text); }
    bool hyphenatedRetry() const override { return m_dialog.hyphenatedRetry(); }
    void sessionReady() override { m_dialog.sessionReady(); }
    void propertiesAnswer(const std::string& answer) override { m_dialog.propertiesAnswer(answer); }
    void commandAnswer(const std::string& answer) override { m_dialog.commandAnswer(answer); }

private:
    TOwnSessionDialog& m_dialog;
};

// The port comes first because the steps, made at the end, hold references to its session. It is a
// child widget, deleted by the base class after the dialog's own members, so it outlives the steps
// that use it.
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
    // Cancel is in the list too, so it is disabled with the others while a command is under way.
    setSessionButtons({btnAction, btnSchedule, btnCancel});

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnAction);
    buttons->addWidget(btnCancel);
    buttons->addWidget(schedule);
    // Made here so that a derived constructor can already call addRow.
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
    // The steps keep a reference to the host: it is created before them and, being declared before
    // them, destroyed after them.
    m_host = std::make_unique<Host>(*this);
    m_steps = std::make_unique<OwnSessionSteps>(*m_host, m_port->session(), ReplyBuffer);
}

// Defined here because the unique_ptr to Host needs the complete class, which only this source
// file has.
TOwnSessionDialog::~TOwnSessionDialog() = default;

int32_t TOwnSessionDialog::sessionId() const
{
    return m_port->SessionID;
}

TOwnSessionDialog::Step TOwnSessionDialog::step() const
{
    return m_steps->step();
}

void TOwnSessionDialog::setSessionButtons(std::initializer_list<QAbstractButton*> buttons)
{
    m_buttons.assign(buttons.begin(), buttons.end());
}

void TOwnSessionDialog::enableButtons(bool enabled)
{
    // A button deleted in the meantime reads as null through its QPointer and is skipped.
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
    // textEdited is not emitted for setText, so the replacement below does not call this handler
    // again.
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& text) {
        const QString upper = text.toUpper();
        if (upper == text)
            return;
        // setText moves the cursor to the end. Typing b between A and C gives AbC with the cursor
        // at 2; without the restore it would jump to 3 after ABC.
        const int position = edit->cursorPosition();
        edit->setText(upper);
        edit->setCursorPosition(position);
    });
}

void TOwnSessionDialog::actionClick(bool schedule)
{
    // Disabled before the line is built, since a refusal's box runs an event loop in which a
    // second click could arrive.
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
    // The buttons stay disabled on this path; advisoryAndReady and tmrReportFired are where they
    // come back.
    run(*line);
}

// --- the connection -----------------------------------------------------------------------------------------------

void TOwnSessionDialog::openSession()
{
    // Must precede the open: Host::connect finds the shell interface through the port's main form.
    m_port->frmMain = frmMain;
    m_steps->open();
}

void TOwnSessionDialog::endSession()
{
    m_steps->end();
}

void TOwnSessionDialog::runOnNewSession(std::string command)
{
    Command = std::move(command);
    m_port->frmMain = frmMain;
    m_steps->runOnNewSession();
}

void TOwnSessionDialog::runOnOpenSession(std::string command)
{
    // Stored before the steps run, because on a ready connection they send it within this call.
    // During the sign-on or a read it waits here instead.
    Command = std::move(command);
    m_port->frmMain = frmMain;
    m_steps->runOnOpenSession();
}

void TOwnSessionDialog::sessionStatus(int16_t status)
{
    m_steps->status(status);
}

void TOwnSessionDialog::sessionMessage(std::span<const uint8_t> message)
{
    m_steps->message(message);
}

void TOwnSessionDialog::sessionReady()
{
    sendCommandStep();
}

void TOwnSessionDialog::sendCommandStep()
{
    m_steps->sendCommand();
}

bool TOwnSessionDialog::sendLine(Step step, std::string_view text)
{
    return m_steps->sendLine(step, text);
}

void TOwnSessionDialog::tmrReportFired()
{
    // False when the command is no longer waiting for an answer, so a late tick does nothing. On
    // true the steps have already left the command step, and an answer that still arrives is
    // dropped.
    if (!m_steps->reportTimeUp())
        return;
    reportTimeUp();
    // No answer yet: the operation waits for its operator, whose messages come to the status window.
    enableButtons(true);
    startedAndSwitch(operationName());
}

void TOwnSessionDialog::startedAndSwitch(const QString& operation)
{
    defaultCursor();
    // Only hidden, not closed: the dialog keeps its connection while the user reads the box.
    hide();
    const QPointer<TOwnSessionDialog> self(this);
    GenFuncs::ShowInfoBox(operationStartedText(operation));
    if (!self)
        return;
    // Set before the modal result, because the opener reads Hint once the dialog has ended.
    Hint = QString::fromLatin1(DialogHint::Switch);
    setModalResult(ui::ModalResult::Ok);
}

void TOwnSessionDialog::advisoryAndReady(const std::string& answer)
{
    defaultCursor();
    const QPointer<TOwnSessionDialog> self(this);
    const bool advisory = GenFuncs::ShowAdvisory(answer);
    // The log line and the buttons belong to the dialog, so neither may be touched if it went
    // while the advisory was open.
    if (!self)
        return;
    if (advisory)
        logSession("QN Error returned");
    enableButtons(true);
}

void TOwnSessionDialog::failAndClose(const GenFuncs::MessageText& text)
{
    // An event other than -5 or 10 leaves the steps waiting for the command's answer. A tick
    // during the error box would then add the "has been started" box to it.
    tmrReport->setEnabled(false);
    const QPointer<TOwnSessionDialog> self(this);
    GenFuncs::ShowErrorBox(text);
    if (self)
        setModalResult(ui::ModalResult::Cancel);
}

void TOwnSessionDialog::FormCloseQuery(bool& canClose)
{
    // Without a connection this only stops the report timer, so closing after a failed or ended
    // connection sends no sign-off. Closing is never refused, even with a command still running.
    endSession();
    canClose = true;
}

} // namespace arkadmin

/*
 * Puts a window around a QNTaskSession: transport events and messages go down to the session, and
 * its text, status, cursor and log calls come back through the private QNTaskClient methods. The
 * calls build on each other: Init supplies the main form that Connect needs, and setCommand
 * replaces the session, so it belongs before the connection is used. On closing, the sign-off in
 * FormCloseQuery precedes the disconnect in FormClose.
 */
#include "admin/frame/QNTask.h"

#include "admin/frame/AdminPrefs.h"
#include "admin/frame/ClientPanel.h"
#include "admin/frame/Main.h"
#include "admin/frame/MessageBoxes.h"
#include "admin/frame/ModalScope.h"
#include "admin/frame/QRptMM.h"

#include "ui/FileChooser.h"
#include "ui/Handlers.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <fstream>

namespace arkadmin {

namespace {

// Both limits count the command alone. With "Task: " in front and "..." behind, a caption reaches
// at most 29 characters and a title 89.
constexpr size_t s_captionLength = 20;
constexpr size_t s_titleLength = 80;
constexpr int s_memoHelpContext = 250;

// Converts session text for the memo widget only; the session's own copy, which is also what gets
// printed, keeps its "\r\n". The size is passed along because a string_view need not end in a zero
// byte.
QString shown(std::string_view text)
{
    QString result = QString::fromUtf8(text.data(), qsizetype(text.size()));
    result.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return result;
}

} // namespace

// The session made here has an empty command and holds the place until setCommand, so m_session is
// never null and the forwarding methods need no check.
TfrmQNTask::TfrmQNTask(QWidget* parent)
    : TTaskSessionForm(parent, ui::FormKind::Child),
      m_session(std::make_unique<QNTaskSession>(static_cast<QNTaskClient&>(*this), "", ""))
{
    setObjectName(QStringLiteral("frmQNTask"));
    setWindowTitle(QStringLiteral("Arkelon Task"));

    lblTitle = new QLabel;
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    btnLog = new QToolButton;
    btnLog->setObjectName(QStringLiteral("btnLog"));
    btnLog->setText(QStringLiteral("Log"));
    btnLog->setToolTip(QStringLiteral("Log to file"));
    btnLog->setCheckable(true);
    btnPrint = new QPushButton(QStringLiteral("Print"));
    btnPrint->setObjectName(QStringLiteral("btnPrint"));
    btnPrint->setToolTip(QStringLiteral("Print"));

    mmoMsg = new QPlainTextEdit;
    mmoMsg->setObjectName(QStringLiteral("mmoMsg"));
    mmoMsg->setReadOnly(true);
    mmoMsg->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    mmoMsg->setProperty("HelpContext", s_memoHelpContext);
    QPalette colours = mmoMsg->palette();
    colours.setColor(QPalette::Base, Qt::blue);
    colours.setColor(QPalette::Text, Qt::white);
    mmoMsg->setPalette(colours);

    pnlStatus = new QStatusBar;
    pnlStatus->setObjectName(QStringLiteral("pnlStatus"));
    pnlStatus->setSizeGripEnabled(false);
    m_statusPanel = new QLabel;
    pnlStatus->addWidget(m_statusPanel, 1);

    auto* top = new QHBoxLayout;
    top->addWidget(lblTitle, 1);
    top->addWidget(btnLog);
    top->addWidget(btnPrint);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addLayout(top);
    layout->addWidget(mmoMsg, 1);
    layout->addWidget(pnlStatus);

    ui::connect(btnLog, &QToolButton::clicked, this, &TfrmQNTask::btnLogClick);
    ui::connect(btnPrint, &QPushButton::clicked, this, &TfrmQNTask::btnPrintClick);
}

QString TfrmQNTask::statusText() const
{
    return m_statusPanel->text();
}

// The hour-glass stays through connecting and signing on; the session restores the default cursor
// at the first command output or at a status other than connected.
void TfrmQNTask::Init(TfrmMain* main)
{
    ui::Screen::instance().setCursor(ui::Cursor::HourGlass);
    frmMain = main;
}

void TfrmQNTask::setCommand(std::string command)
{
    Hint = QString::fromStdString(command);
    setWindowTitle(QString::fromStdString(taskHeading(command, s_captionLength)));
    // The title is built while the command is still intact, since the last statement moves it
    // away. The new session starts with no step, text or status, and anything the former one had
    // collected is gone.
    const std::string title = taskHeading(command, s_titleLength);
    lblTitle->setText(QString::fromStdString(title));
    m_session = std::make_unique<QNTaskSession>(static_cast<QNTaskClient&>(*this), std::move(command), title);
}

void TfrmQNTask::Connect()
{
    hgshared::THGInterface* intf = frmMain ? frmMain->Intf() : nullptr;
    // The returned number is what FormClose later disconnects. Without a main form, an interface
    // or its connect entry, SessionID stays as it was.
    if (intf && intf->NetConnect)
        SessionID = intf->NetConnect(frmMain, frmMain->ServerAddress);
}

void TfrmQNTask::Login()
{
    m_session->Login();
}

void TfrmQNTask::SendRequest(std::string_view text)
{
    m_session->SendRequest(text);
}

// Writes without asking whether logging is on; that test is in writeLog, which differs only in its
// first letter. The file is opened for appending and closed again on each call, so no handle stays
// open between outputs. A text of several lines gets one time stamp, before its first line.
void TfrmQNTask::WriteLog(std::string_view text)
{
    std::ofstream log(m_logFileName, std::ios::app);
    log << dateTimeText(localNow()) << ' ' << text << '\n';
}

void TfrmQNTask::ProcessSessionMsg(std::span<const uint8_t> message)
{
    m_session->ProcessSessionMsg(message);
}

void TfrmQNTask::ProcessSessionStatus(int16_t status)
{
    m_session->ProcessSessionStatus(status);
}

// Works as a pair with FormDeactivate: the main form's context-help button is off while this
// window is the active one.
void TfrmQNTask::FormActivate()
{
    if (frmMain)
        frmMain->btnContextHelp->setEnabled(false);
}

void TfrmQNTask::FormDeactivate()
{
    if (frmMain)
        frmMain->btnContextHelp->setEnabled(true);
}

// The sign-off needs the connection, so it is sent here, before FormClose drops it. Its result is
// ignored: a failed sign-off does not keep the window open.
void TfrmQNTask::FormCloseQuery(bool& canClose)
{
    (void)m_session->SignOff();
    canClose = true;
}

void TfrmQNTask::FormClose(ui::CloseAction& action)
{
    if (SessionID != 0) {
        logDebug(">> N" + std::to_string(SessionID) + ": NetDisconnect issued");
        hgshared::THGInterface* intf = frmMain ? frmMain->Intf() : nullptr;
        if (intf && intf->NetDisconnect)
            intf->NetDisconnect(SessionID);
    }
    action = ui::CloseAction::Free;
}

void TfrmQNTask::btnLogClick()
{
    // The button has already changed state when the click arrives, so unchecked means that logging
    // was just switched off.
    if (!btnLog->isChecked())
        return; // nothing is written any more; the file name is kept
    const QString start = QString::fromStdString(
        AdminPrefs.LogDir.empty()
            ? defaultLogFolder(frmMain ? frmMain->environment().installationFolder : std::filesystem::path()).string()
            : AdminPrefs.LogDir);
    std::optional<QString> chosen;
    if (chooseLogFile) {
        chosen = chooseLogFile(start);
    } else {
        ui::FileRequest request;
        request.kind = ui::FileRequest::Kind::Save;
        request.title = QStringLiteral("Log To File");
        request.folder = start;
        request.filter = QStringLiteral("Log files (*.log)|*.log");
        request.defaultExtension = QStringLiteral("log");
        // The chooser runs its own event loop, in which this window can be closed and freed. The
        // guarded pointer shows that afterwards; without the test below, the assignment to
        // m_logFileName could write into a destroyed object.
        const QPointer<TfrmQNTask> self(this);
        {
            const ModalScope modal;
            chosen = ui::chooseFile(this, request);
        }
        if (!self)
            return;
    }
    // A cancelled choice keeps the former name: logging goes on into that file, or writes nothing
    // if none was ever chosen.
    if (chosen && !chosen->isEmpty())
        m_logFileName = chosen->toStdString();
}

void TfrmQNTask::btnPrintClick()
{
    printOutput(m_session->memo());
}

// --- QNTaskClient -------------------------------------------------------------------------------------------------

void TfrmQNTask::setScreenCursor(ui::Cursor cursor)
{
    ui::Screen::instance().setCursor(cursor);
}

void TfrmQNTask::writeLog(std::string_view text)
{
    if (btnLog->isChecked() && !m_logFileName.empty())
        WriteLog(text);
}

DateTime TfrmQNTask::now() const
{
    return localNow();
}

void TfrmQNTask::memoReplaced(const std::string& memo)
{
    mmoMsg->setPlainText(shown(memo));
}

void TfrmQNTask::memoAppended(std::string_view addition)
{
    // Inserts at the end instead of using appendPlainText, which would start a new paragraph for
    // each addition; the session supplies its own line breaks. Setting the cursor then makes the
    // view follow the output.
    QTextCursor end = mmoMsg->textCursor();
    end.movePosition(QTextCursor::End);
    end.insertText(shown(addition));
    mmoMsg->setTextCursor(end);
    mmoMsg->ensureCursorVisible();
}

void TfrmQNTask::statusChanged(const std::string& status)
{
    m_statusPanel->setText(QString::fromStdString(status));
}

} // namespace arkadmin

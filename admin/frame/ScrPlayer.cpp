/*
 * Plays a script file over a task session of its own. After Setup and Connect, the connected
 * status starts the sign-on, whose replies go to m_signon until it is ready; then the script is
 * read and its first command sent. One command is out at a time: SendRequest sends it, and
 * commandOutput calls SendRequest again at the last piece of its reply. m_request tells whether a
 * message belongs to the sign-on or to a command. Output is kept in m_output, shown in the window
 * and, while the script has logging on, written to a file.
 */
#include "admin/frame/ScrPlayer.h"

#include "admin/frame/ClientPanel.h"
#include "admin/frame/ConsoleRecords.h"
#include "admin/frame/Main.h"
#include "admin/frame/MessageBoxes.h"
#include "admin/frame/QRptMM.h"
#include "admin/frame/ScriptFiles.h"
#include "admin/frame/SecretMask.h"
#include "admin/frame/TextRoutines.h"
#include "admin/frame/WorkstationFormats.h"

#include "ui/Handlers.h"
#include "ui/Screen.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

#include <fstream>

namespace arkadmin {

namespace {

// The status values with handling of their own; any other is shown by its event text and stops the
// run too.
constexpr int16_t s_connected = 3;
constexpr int16_t s_failed = -5;
constexpr int16_t s_ended = 10;

constexpr std::string_view s_endedText =
    "The server ended the network connection for this task. The server application may be down, or the network may "
    "be having difficulties. Re-try this task or consult your in-house technical support staff.";

bool contains(std::string_view text, std::string_view part)
{
    return text.find(part) != std::string_view::npos;
}

// An error, fatal or warning message: "%" and the severity as the fifth character ("%QN-E-...").
bool isErrorMessage(std::string_view text)
{
    // The length is tested first because the fifth character is read. Warnings count as errors
    // here, so they also stop a script at its stop directive.
    return text.size() >= 5 && text[0] == '%' && (text[4] == 'E' || text[4] == 'F' || text[4] == 'W');
}

// The window takes "\n" for a line break, while m_output keeps "\r\n".
QString shown(std::string_view text)
{
    QString result = QString::fromUtf8(text.data(), qsizetype(text.size()));
    result.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return result;
}

std::string now()
{
    return dateTimeText(localNow());
}

// The log file named by "[Start Logging to <file>]": the text after the first "to", trimmed, without "]".
std::string loggingTarget(std::string_view line)
{
    // For "[Start Logging to a.log]" the rest is " a.log]", which gives "a.log". Without a "to",
    // or with nothing after it, the result is empty and logging stays off.
    const size_t to = line.find("to");
    std::string target(to == std::string_view::npos ? std::string_view() : line.substr(to + 2));
    std::erase(target, ']');
    const size_t first = target.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    // A character other than a space is known to exist here, so the second search cannot fail. In
    // " a.log " the first is at 1 and the last at 5, giving 5 - 1 + 1 = 5 characters.
    return target.substr(first, target.find_last_not_of(' ') - first + 1);
}

} // namespace

TfrmScrPlayer::TfrmScrPlayer(QWidget* parent)
    : TTaskSessionForm(parent, ui::FormKind::Child), m_signon(static_cast<TaskSessionLink&>(*this), "SendSetUser")
{
    setObjectName(QStringLiteral("frmScrPlayer"));
    setWindowTitle(QStringLiteral("Script: "));

    lblTitle = new QLabel;
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    btnPrint = new QPushButton(QStringLiteral("Print"));
    btnPrint->setObjectName(QStringLiteral("btnPrint"));
    btnPrint->setToolTip(QStringLiteral("Print"));

    mmoMsg = new QPlainTextEdit;
    mmoMsg->setObjectName(QStringLiteral("mmoMsg"));
    mmoMsg->setReadOnly(true);
    mmoMsg->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont font(QStringLiteral("Arial"), 8);
    font.setStyleHint(QFont::SansSerif);
    mmoMsg->setFont(font);
    QPalette colours = mmoMsg->palette();
    colours.setColor(QPalette::Base, Qt::black);
    colours.setColor(QPalette::Text, Qt::white);
    mmoMsg->setPalette(colours);

    // Stays out of the layout, so it is given its parent here. It holds a copy of the script's
    // text; the run itself works from m_lines.
    mmoScript = new QPlainTextEdit(this);
    mmoScript->setObjectName(QStringLiteral("mmoScript"));
    mmoScript->hide();

    pnlStatus = new QStatusBar;
    pnlStatus->setObjectName(QStringLiteral("pnlStatus"));
    pnlStatus->setSizeGripEnabled(false);
    m_statusPanel = new QLabel;
    pnlStatus->addWidget(m_statusPanel, 1);

    auto* top = new QHBoxLayout;
    top->addWidget(lblTitle, 1);
    top->addWidget(btnPrint);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addLayout(top);
    layout->addWidget(mmoMsg, 1);
    layout->addWidget(pnlStatus);

    ui::connect(btnPrint, &QPushButton::clicked, this, &TfrmScrPlayer::btnPrintClick);
}

QString TfrmScrPlayer::statusText() const
{
    return m_statusPanel->text();
}

// Has to run before Connect, which reaches the network through frmMain. The hourglass set here
// stays until the first command is sent or the run ends.
void TfrmScrPlayer::Setup(TfrmMain* main)
{
    m_logFileName.clear();
    m_errorFlag = false;
    ui::Screen::instance().setCursor(ui::Cursor::HourGlass);
    frmMain = main;
}

void TfrmScrPlayer::Connect()
{
    hgshared::THGInterface* intf = frmMain ? frmMain->Intf() : nullptr;
    if (intf && intf->NetConnect)
        SessionID = intf->NetConnect(frmMain, frmMain->ServerAddress);
}

// Any value but Command sends the replies that follow to m_signon.
void TfrmScrPlayer::Login()
{
    m_request = Request::SignOn;
    (void)m_signon.signOn();
}

// The connected status goes on to the sign-on; every other status ends the run with a line in the
// output.
void TfrmScrPlayer::ProcessSessionStatus(int16_t status)
{
    if (status == s_connected) {
        Login();
        return;
    }
    if (status == s_failed) {
        setStatus(QStringLiteral("Session failed."));
        addLine(taskSessionEventText(status));
    } else if (status == s_ended) {
        setStatus(QStringLiteral("Session ended."));
        addLine(s_endedText);
    } else {
        addLine(taskSessionEventText(status));
    }
    m_request = Request::None; // the run stops; the window stays
    ui::Screen::instance().setCursor(ui::Cursor::Default);
}

// Pushed messages are ignored, because they answer no request and would be taken for command
// output or a sign-on reply.
void TfrmScrPlayer::ProcessSessionMsg(std::span<const uint8_t> message)
{
    const std::optional<TMsgHeader> header = readHeader(message);
    if (!header || header->MsgType == MT_PUSH)
        return;
    std::string text = replyText(message);
    if (m_request == Request::Command) {
        commandOutput(header->Sequence, std::move(text));
        return;
    }
    switch (m_signon.takeReply(text)) {
    case TaskSession::Progress::Waiting:
        m_request = Request::SetUser;
        return;
    // The sign-on is complete, and the script file is read only now.
    case TaskSession::Progress::Ready:
        loadScript();
        return;
    case TaskSession::Progress::NotSigningOn:
    case TaskSession::Progress::Gone:
        return;
    }
}

// Hint carries the script's path. If the file cannot be read the run ends, but the window and its
// session stay.
void TfrmScrPlayer::loadScript()
{
    const std::filesystem::path file = Hint.toStdString();
    const std::optional<std::vector<std::string>> lines = readScriptLines(file);
    if (!lines) {
        m_request = Request::None;
        ui::Screen::instance().setCursor(ui::Cursor::Default);
        GenFuncs::ShowErrorBox("Cannot read the file " + file.string() + ".");
        return;
    }
    m_lines = *lines;
    QStringList shownLines;
    for (const std::string& line : m_lines)
        shownLines << QString::fromStdString(line);
    mmoScript->setPlainText(shownLines.join(QLatin1Char('\n')));
    m_lineIndex = 0;
    m_request = Request::Command;
    SendRequest();
}

// Goes through the lines from m_lineIndex, carries out comments and directives on the spot, and
// returns after sending one command. With a comment, a stop directive and a command, and no error
// so far, one call passes the first two and sends the third.
void TfrmScrPlayer::SendRequest()
{
    m_request = Request::Command;
    while (m_lineIndex < m_lines.size()) {
        const std::string line = m_lines[m_lineIndex];
        // The test for an empty line comes first, as front() needs at least one character.
        if (line.empty() || line.front() == ' ' || line.front() == ';') {
            ++m_lineIndex; // comments are never sent
            continue;
        }
        // The flag tells of the last command sent, because sendCommand clears it for each new one.
        if (line == kIfErrorStop) {
            if (m_errorFlag) {
                addLine(now());
                setStatus(QStringLiteral("Stopped due to Arkelon error msg"));
                endRun();
                return;
            }
            ++m_lineIndex;
            continue;
        }
        if (contains(line, "[Start")) {
            // "[Start " is 7 characters long, so "[Start Logging to a.log]" shows as "Logging to
            // a.log]".
            setStatus(QString::fromStdString(line.size() > 7 ? line.substr(7) : std::string()));
            // A new target replaces the earlier one, with no stop line needed between them.
            m_logFileName = loggingTarget(line);
            ++m_lineIndex;
            continue;
        }
        if (contains(line, "[Stop")) {
            setStatus(QString());
            m_logFileName.clear();
            ++m_lineIndex;
            continue;
        }
        (void)sendCommand(line); // a failed send leaves the run waiting, after its box
        ui::Screen::instance().setCursor(ui::Cursor::Default);
        return;
    }
    addLine(now());
    endRun();
}

// The line counts as played only once it has been sent: the index moves on and the error flag is
// cleared after a good send, so the flag then covers this command alone.
bool TfrmScrPlayer::sendCommand(const std::string& line)
{
    const int16_t result = netSend(buildCommandRequest(nextTag(), CMD_TEXT, line));
    if (result != 0) {
        errorBox("SendRequest.NetSend failed, returned " + std::to_string(result));
        return false;
    }
    armReplyTimer();
    m_errorFlag = false;
    ++m_lineIndex;
    addLine(" ");
    addLine(now());
    addLine(line);
    addLine(" ");
    writeLog(now() + " " + maskPasswords(line));
    logDebug("\r\n>> " + m_signon.name() + ": " + maskPasswords(line));
    return true;
}

void TfrmScrPlayer::endRun()
{
    m_request = Request::None;
    ui::Screen::instance().setCursor(ui::Cursor::Default);
}

// Handles one piece of a command's output. The end mark is replaced by the time. An error text is
// shown as it came, while in other text a backslash stands for a line break. A later piece without
// an error does not clear the flag.
void TfrmScrPlayer::commandOutput(uint8_t sequence, std::string text)
{
    if (contains(text, "APICMDEND")) {
        addLine(now());
    } else {
        if (isErrorMessage(text))
            m_errorFlag = true;
        else
            text = GenFuncs::ReplaceChar('\\', "\r\n", text);
        appendOutput(text);
        logDebug(m_signon.name() + ": " + text);
        writeLog(now() + " " + text);
    }
    // The next line goes out once the whole output has arrived, so that "[If Error, Stop]" sees all of it.
    if (sequence == SEQ_ONLY || sequence == SEQ_LAST)
        SendRequest();
}

void TfrmScrPlayer::writeLog(std::string_view text)
{
    if (m_logFileName.empty())
        return;
    // Opened and closed for each entry, adding to what the file holds. Binary mode keeps Windows
    // from turning "\r\n" into "\r\r\n".
    std::ofstream log(m_logFileName, std::ios::binary | std::ios::app);
    log << text << "\r\n";
    // A file that did not open also fails this test, since writing to such a stream does nothing.
    if (!log)
        GenFuncs::ShowErrorBox("Cannot write the file " + m_logFileName.string() + ".");
}

// Starts on a fresh line even when the output before it did not end one: after "abc", adding "x"
// appends "\r\nx\r\n".
void TfrmScrPlayer::addLine(std::string_view line)
{
    std::string addition;
    if (!m_output.empty() && !m_output.ends_with("\r\n"))
        addition = "\r\n";
    addition += std::string(line) + "\r\n";
    appendOutput(addition);
}

void TfrmScrPlayer::appendOutput(std::string_view text)
{
    m_output += text;
    // Works on a copy of the cursor moved to the end, so a click or selection by the user does not
    // decide where text lands.
    QTextCursor end = mmoMsg->textCursor();
    end.movePosition(QTextCursor::End);
    end.insertText(shown(text));
    mmoMsg->setTextCursor(end);
    mmoMsg->ensureCursorVisible();
}

void TfrmScrPlayer::setStatus(const QString& text)
{
    m_statusPanel->setText(text);
}

// Signs off while the session is still open, as FormClose disconnects it afterwards; closing is
// not refused.
void TfrmScrPlayer::FormCloseQuery(bool& canClose)
{
    (void)m_signon.signOff();
    canClose = true;
}

void TfrmScrPlayer::FormClose(ui::CloseAction& action)
{
    // 0 means that no session was opened, so there is nothing to disconnect.
    if (SessionID != 0) {
        hgshared::THGInterface* intf = frmMain ? frmMain->Intf() : nullptr;
        if (intf && intf->NetDisconnect)
            intf->NetDisconnect(SessionID);
    }
    action = ui::CloseAction::Free;
}

void TfrmScrPlayer::btnPrintClick()
{
    printOutput(m_output);
}

} // namespace arkadmin

// TfrmScrPlayer: the script player ("Script: <file>"), a working window of the main form's client panel. It runs
// a script file on a console-server connection of its own: it signs on with the main session's account (and
// "SET USER" when the session defaults changed), then sends the script's command lines one by one, each once the
// whole output of the one before has arrived, shows every command with its date and time and its output, obeys
// the directives "[If Error, Stop]", "[Start Logging to <file>]" and "[Stop Logging]", and prints its output.
// Command texts go to the diagnostics and the log file with their passwords masked; the window shows them as
// written.
//
// Threading: GUI thread only.
#pragma once

#include "admin/frame/TaskSession.h"
#include "admin/frame/TaskSessionForm.h"

#include <QString>

#include <filesystem>
#include <string>
#include <vector>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QStatusBar;

namespace arkadmin {

class TfrmScrPlayer : public TTaskSessionForm
{
public:
    //! The request whose reply is awaited.
    enum class Request : int
    {
        None = 0,
        SignOn = 1,
        SetUser = 2,
        Command = 3,
    };

    explicit TfrmScrPlayer(QWidget* parent);

    QLabel* lblTitle;
    QPlainTextEdit* mmoMsg;
    QStatusBar* pnlStatus;
    QPlainTextEdit* mmoScript; //!< hidden: the script's lines
    QPushButton* btnPrint;

    QString statusText() const;
    const std::string& output() const { return m_output; }
    const std::filesystem::path& logFileName() const { return m_logFileName; }
    bool errorFlag() const { return m_errorFlag; }
    Request request() const { return m_request; }

    //! Keeps the main form; no log file, no error; hour-glass cursor.
    void Setup(TfrmMain* main);
    //! Asks the shell for the player's own connection.
    void Connect();
    void Login();
    //! Runs the script from the current line up to the next command sent, or to its end.
    void SendRequest();

    void ProcessSessionMsg(std::span<const uint8_t> message) override;
    void ProcessSessionStatus(int16_t status) override;

    void FormCloseQuery(bool& canClose) override;
    void FormClose(ui::CloseAction& action) override;
    void btnPrintClick();

private:
    void loadScript();
    void commandOutput(uint8_t sequence, std::string text);
    bool sendCommand(const std::string& line);
    void endRun();
    void addLine(std::string_view line);
    void appendOutput(std::string_view text);
    void setStatus(const QString& text);
    void writeLog(std::string_view text);

    TaskSession m_signon;
    std::filesystem::path m_logFileName;
    Request m_request = Request::None;
    size_t m_lineIndex = 0;
    bool m_errorFlag = false;
    std::vector<std::string> m_lines;
    std::string m_output; // the output memo's text, lines ended by CR LF
    QLabel* m_statusPanel;
};

} // namespace arkadmin

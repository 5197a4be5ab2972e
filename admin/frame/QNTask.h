// TfrmQNTask: the task window that runs one command line on a console-server connection of its own and shows its
// output ("Arkelon Task", a working window of the main form's client panel). The session logic is QNTaskSession;
// the window shows its text and status line, writes the output to a log file while "Log to file" is down, and
// signs off and disconnects when it closes.
//
// Threading: GUI thread only.
#pragma once

#include "admin/frame/QNTaskSession.h"
#include "admin/frame/TaskSessionForm.h"

#include <QString>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QStatusBar;
class QToolButton;

namespace arkadmin {

class TfrmQNTask : public TTaskSessionForm, private QNTaskClient
{
public:
    explicit TfrmQNTask(QWidget* parent);

    QLabel* lblTitle;
    QToolButton* btnLog;
    QPlainTextEdit* mmoMsg;
    QStatusBar* pnlStatus;
    QPushButton* btnPrint;

    //! Asks for the log file ("Log To File", starting in the given folder, "*.log"); std::nullopt when none was
    //! chosen. The programs' file chooser (ui/FileChooser.h) unless replaced.
    std::function<std::optional<QString>(const QString& startFolder)> chooseLogFile;

    const QNTaskSession& session() const { return *m_session; }
    const std::filesystem::path& logFileName() const { return m_logFileName; }
    QString statusText() const;

    //! Keeps the main form; hour-glass cursor.
    void Init(TfrmMain* main);
    //! The command: the Hint, the caption (its first 20 characters) and the title (its first 80).
    void setCommand(std::string command);
    //! Asks the shell for the task's own connection, with the main form as the requester.
    void Connect();
    void Login();
    void SendRequest(std::string_view text);
    void WriteLog(std::string_view text);

    void ProcessSessionMsg(std::span<const uint8_t> message) override;
    void ProcessSessionStatus(int16_t status) override;

    void FormActivate() override;
    void FormDeactivate() override;
    void FormCloseQuery(bool& canClose) override;
    void FormClose(ui::CloseAction& action) override;
    void btnLogClick();
    void btnPrintClick();

private:
    // QNTaskClient, beside the session link of TTaskSessionForm
    void setScreenCursor(ui::Cursor cursor) override;
    void writeLog(std::string_view text) override;
    DateTime now() const override;
    void memoReplaced(const std::string& memo) override;
    void memoAppended(std::string_view addition) override;
    void statusChanged(const std::string& status) override;

    std::unique_ptr<QNTaskSession> m_session;
    QLabel* m_statusPanel;
    std::filesystem::path m_logFileName;
};

} // namespace arkadmin

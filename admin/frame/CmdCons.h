// TfrmCmdCons: the interactive command-language console ("Interactive Arkelon Command Language"). The
// administrator types one storage-manager command line at a time; the window sends it on a session of its own
// and lists the output. It keeps a command history, logs the exchange to a rotating pair of files (passwords in
// the commands masked there, never on the screen), prints or saves the output and remembers its colours.
//
// The echo line names the command as it was sent, whatever the memo shows by then. A status record on the
// console's session is listed as an echo and its text. The sign-on and sign-off records are wiped after sending.
//
// Threading: GUI thread only.
#pragma once

#include "admin/frame/CmdConsRules.h"
#include "admin/frame/TaskSessionForm.h"

#include <filesystem>
#include <string>

class QLabel;
class QListWidget;
class QPlainTextEdit;
class QToolButton;

namespace ui {
class TTimer;
}

namespace arkadmin {

class TfrmCmdCons : public TTaskSessionForm
{
public:
    explicit TfrmCmdCons(QWidget* parent);
    ~TfrmCmdCons() override;

    // Controls.
    QLabel* lblCommand;
    QLabel* lblLogging;
    QToolButton* btnExecute;
    QToolButton* btnPrev;
    QToolButton* btnNext;
    QToolButton* btnSave;
    QToolButton* btnClear;
    QToolButton* btnPrint;
    QToolButton* btnLogging;
    QToolButton* btnTextClr;
    QToolButton* btnWndClr;
    QPlainTextEdit* mmoCmd;
    QListWidget* lstResult;
    QLabel* pnlStatus;
    ui::TTimer* tmrQNReply;

    //! The pending request kind.
    enum class Pending : uint8_t
    {
        Idle = 0,
        SignOn = 1,
        SetUser = 2,
        ShowUser = 3,
        Command = 4,
    };

    // Fields.
    std::filesystem::path LogFileA;
    std::filesystem::path LogFileB;
    CommandHistory History;
    Pending Kind = Pending::Idle;
    bool SetUsFlag = false;
    uint32_t textColor() const;
    uint32_t windowColor() const;
    //! The lines of the output list.
    QStringList resultLines() const;

    void Setup(TfrmMain* main);
    void Connect();
    void Login();

    void ProcessSessionMsg(std::span<const uint8_t> message) override;
    void ProcessSessionStatus(int16_t status) override;
    //! Adds one reply piece to the output.
    void ProcessMsg(std::span<const uint8_t> message) override;

    void btnExecuteClick();
    void btnPrevClick();
    void btnNextClick();
    void btnLoggingClick();
    void btnClearClick();
    void btnPrintClick();
    void btnSaveClick();
    void btnTextClrClick();
    void btnWndClrClick();
    void tmrQNReplyFired();

    void FormActivate() override;
    void FormDeactivate() override;
    void FormResize() override;
    void FormCloseQuery(bool& canClose) override;
    void FormClose(ui::CloseAction& action) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    //! The diagnostics, with the passwords of the commands masked.
    void logDebug(std::string_view line) override;

    void sendRequest(Pending kind, const std::string& text);
    void addLine(const QString& line);
    void logLine(std::string_view line);
    void finishReply();
    void closeConsole();
    void setColors(uint32_t text, uint32_t window);

    TaskSession m_session{*this, "SendCmd"};
    std::string m_sentCommand; //!< the command of the reply being shown
};

} // namespace arkadmin

// TfrmTermWin: a terminal on one serial operator-console port that the console server owns. The window attaches
// to the port over the instance's main session, shows everything the port sends (the server's replay of recent
// output first) in a text console with its VT100 subset, and sends every key typed to the port. It logs the
// port's output to a rotating pair of files, saves or copies the console's text, and keeps its font and colours
// in the preferences. Port traffic reaches ProcessMsg by the form's tag.
//
// A failing log write ends logging (the button released, one box), the output is still shown. Port names reach
// file names only through portFileName.
//
// Threading: GUI thread only.
#pragma once

#include "admin/frame/PCForm.h"
#include "admin/frame/TerminalPrefs.h"

#include <filesystem>
#include <string>

class QLabel;
class QStatusBar;
class QToolButton;

namespace arkadmin {

class TConsole;
class TConsoleView;

class TfrmTermWin : public TPCForm
{
public:
    explicit TfrmTermWin(QWidget* parent);
    ~TfrmTermWin() override;

    // Controls.
    QLabel* pnlTitle;
    QToolButton* btnSave;
    QToolButton* btnCopy;
    QToolButton* btnClear;
    QToolButton* btnLogging;
    QToolButton* btnFont;
    QToolButton* btnFontColor;
    QToolButton* btnWinColor;
    QLabel* pnlLogging;
    QWidget* pnlConsole;
    TConsoleView* ccConsole;
    QStatusBar* pnlStatus;

    // Fields.
    int32_t PortHandle = 0;
    std::string PortName;
    std::filesystem::path LogFileA;
    std::filesystem::path LogFileB;

    QString statusText() const;

    //! Keeps the main form, takes its BufferLines as the console's rows and clears the console.
    void Setup(TfrmMain* main);
    //! Keeps the handle, takes a fresh tag and sends the attach record; the send's result.
    int16_t PortInit(int32_t portHandle);
    //! The font and colours of the preferences, then every cell recoloured.
    void applyLook(const TerminalLook& look);
    //! The look as the preferences keep it.
    TerminalLook look() const;

    void ProcessMsg(std::span<const uint8_t> message) override;
    void ccConsoleKeyReady(TConsole& sender, char lastKey, int count);

    void btnLoggingClick();
    void btnClearClick();
    void btnCopyClick();
    void btnSaveClick();
    void btnFontClick();
    void btnFontColorClick();
    void btnWinColorClick();

    void FormActivate() override;
    void FormCloseQuery(bool& canClose) override;
    void FormClose(ui::CloseAction& action) override;

private:
    void writeOutput(std::span<const uint8_t> bytes);
    void stopLogging();
    void savePrefs();
    std::filesystem::path logFolder() const;
    int16_t send(const std::vector<uint8_t>& record);

    QLabel* m_statusPanel;
};

} // namespace arkadmin

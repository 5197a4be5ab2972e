/*
 * Shows one serial port in a text console and passes typed keys back over the main session. Setup
 * must come first, as it stores the main form that sending, tags and preferences rely on; PortInit
 * then takes the tag that the later key and detach records repeat. Replies enter through
 * ProcessMsg, which sorts them by their first byte and writes port output to the console, which
 * also does the logging. The font and colour buttons change the console first and then store its
 * look.
 */
#include "admin/frame/TermWin.h"

#include "admin/frame/AdminPrefs.h"
#include "admin/frame/ClientPanel.h"
#include "admin/frame/ColorChoice.h"
#include "admin/frame/ConsoleRecords.h"
#include "admin/frame/ConsoleView.h"
#include "admin/frame/Main.h"
#include "admin/frame/MessageBoxes.h"
#include "admin/frame/ModalScope.h"
#include "admin/frame/WorkstationFormats.h"

#include "ui/ColorFontChooser.h"
#include "ui/FileChooser.h"
#include "ui/Handlers.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace arkadmin {

namespace {

// The button has no parent yet; the form's layout makes it a child of the form, which then deletes
// it.
QToolButton* toolButton(const char* name, const char* text, const char* hint)
{
    auto* button = new QToolButton;
    button->setObjectName(QString::fromLatin1(name));
    button->setText(QString::fromLatin1(text));
    button->setToolTip(QString::fromLatin1(hint));
    button->setAutoRaise(true);
    return button;
}

// Packs the four effects into one byte: a bold, underlined font gives fsBold | fsUnderline, a
// plain one 0.
uint8_t styleBits(const QFont& font)
{
    return uint8_t((font.bold() ? fsBold : 0) | (font.italic() ? fsItalic : 0) | (font.underline() ? fsUnderline : 0) |
                   (font.strikeOut() ? fsStrikeOut : 0));
}

} // namespace

TfrmTermWin::TfrmTermWin(QWidget* parent) : TPCForm(parent, ui::FormKind::Child)
{
    setObjectName(QStringLiteral("frmTermWin"));
    pnlTitle = new QLabel;
    pnlTitle->setObjectName(QStringLiteral("pnlTitle"));
    btnSave = toolButton("btnSave", "Save", "Save");
    btnCopy = toolButton("btnCopy", "Copy", "Copy to clipboard");
    btnClear = toolButton("btnClear", "Clear", "Clear");
    btnLogging = toolButton("btnLogging", "Log", "Log To File");
    btnLogging->setCheckable(true);
    btnFont = toolButton("btnFont", "Font", "Font");
    btnFontColor = toolButton("btnFontColor", "Font Color", "Font Color");
    btnWinColor = toolButton("btnWinColor", "Window Color", "Window Color");
    pnlLogging = new QLabel(QStringLiteral("Logging: Off"));
    pnlLogging->setObjectName(QStringLiteral("pnlLogging"));
    pnlLogging->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    pnlConsole = new QWidget;
    pnlConsole->setObjectName(QStringLiteral("pnlConsole"));
    ccConsole = new TConsoleView(pnlConsole);
    TColorConsole& console = ccConsole->console();
    console.setOptions(coAutoTracking | coCheckBreak | coFulltimeCursor | coLazyWrite | coFixedPitchOnly);
    console.LineBreak = TConsoleLineBreak::CRLF;
    console.AutoWrap = false;
    console.setRows(100);
    console.Color = clBlack;
    TFixedFont font = console.Font();
    font.Name = "Courier New";
    font.Size = 8;
    font.Color = 0x0000FFFF; // yellow
    font.BkColor = clBlack;
    ccConsole->setConsoleFont(font);
    console.Recolour();
    console.OnKeyReady = [this](TConsole& sender, char key, int count) { ccConsoleKeyReady(sender, key, count); };
    auto* consoleLayout = new QVBoxLayout(pnlConsole);
    consoleLayout->setContentsMargins(0, 0, 0, 0);
    consoleLayout->addWidget(ccConsole);

    pnlStatus = new QStatusBar;
    pnlStatus->setObjectName(QStringLiteral("pnlStatus"));
    pnlStatus->setSizeGripEnabled(false);
    m_statusPanel = new QLabel;
    pnlStatus->addWidget(m_statusPanel, 1);

    auto* tools = new QHBoxLayout;
    tools->addWidget(pnlTitle);
    for (QToolButton* button : {btnSave, btnCopy, btnClear, btnLogging, btnFont, btnFontColor, btnWinColor})
        tools->addWidget(button);
    tools->addWidget(pnlLogging, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addLayout(tools);
    layout->addWidget(pnlConsole, 1);
    layout->addWidget(pnlStatus);

    ui::connect(btnLogging, &QToolButton::clicked, this, &TfrmTermWin::btnLoggingClick);
    ui::connect(btnClear, &QToolButton::clicked, this, &TfrmTermWin::btnClearClick);
    ui::connect(btnCopy, &QToolButton::clicked, this, &TfrmTermWin::btnCopyClick);
    ui::connect(btnSave, &QToolButton::clicked, this, &TfrmTermWin::btnSaveClick);
    ui::connect(btnFont, &QToolButton::clicked, this, &TfrmTermWin::btnFontClick);
    ui::connect(btnFontColor, &QToolButton::clicked, this, &TfrmTermWin::btnFontColorClick);
    ui::connect(btnWinColor, &QToolButton::clicked, this, &TfrmTermWin::btnWinColorClick);
}

TfrmTermWin::~TfrmTermWin() = default;

QString TfrmTermWin::statusText() const
{
    return m_statusPanel->text();
}

void TfrmTermWin::Setup(TfrmMain* main)
{
    frmMain = main;
    // Outside the preference's range the nearest bound is taken.
    ccConsole->console().setRows(std::clamp(AdminPrefs.BufferLines, 25, 250));
    ccConsole->console().Clear();
    if (frmMain)
        setGeometry(frmMain->pnlClient->rect());
}

// The record goes out on the main session's NetId, not on a session of this window, so the tag
// inside it is what ties the port's traffic to this form. The result is -1 when there is no main
// form or no send function.
int16_t TfrmTermWin::send(const std::vector<uint8_t>& record)
{
    hgshared::THGInterface* intf = frmMain ? frmMain->Intf() : nullptr;
    if (!intf || !intf->NetSend)
        return -1;
    return intf->NetSend(uint16_t(intf->NetId), record.data(), int32_t(record.size()));
}

int16_t TfrmTermWin::PortInit(int32_t portHandle)
{
    PortHandle = portHandle;
    // The records carry 16 bits of the tag, so the field keeps just those: 0x12345 becomes 0x2345.
    // It is stored before the send because the replies are matched by it.
    Tag = frmMain ? (frmMain->NextTag() & 0xFFFF) : 0;
    return send(buildPortAttachRecord(uint16_t(Tag), PortHandle, PA_ATTACH));
}

void TfrmTermWin::applyLook(const TerminalLook& look)
{
    TColorConsole& console = ccConsole->console();
    TFixedFont font = look.font;
    // The window colour wins over a background stored in the font, so text cells and the empty
    // area match.
    font.BkColor = look.windowColor;
    try {
        ccConsole->setConsoleFont(font);
    } catch (const EInvalidFont&) {
        // A stored face that is not fixed-pitch: the colours still apply, on the face the console has.
        TFixedFont kept = console.Font();
        kept.Color = font.Color;
        kept.BkColor = font.BkColor;
        kept.Style = font.Style;
        kept.Size = font.Size;
        ccConsole->setConsoleFont(kept);
    }
    console.Color = look.windowColor;
    // Recolouring comes last, since it brings text already in the console to the font and colour
    // set above.
    console.Recolour();
}

TerminalLook TfrmTermWin::look() const
{
    return TerminalLook{ccConsole->console().Font(), ccConsole->console().Color};
}

void TfrmTermWin::ProcessMsg(std::span<const uint8_t> message)
{
    // An empty message has no type byte to read, so it is dropped without a box.
    if (message.empty())
        return;
    const uint8_t type = message[0];
    if (type == MT_PORTATTACH) {
        if (portAttached(message)) {
            m_statusPanel->setText(QStringLiteral(" Connected at ") + QString::fromStdString(dateTimeText(localNow())));
            ccConsole->setFocus();
            return;
        }
        // The box runs an event loop in which this window can be deleted; the pointer then turns
        // null and no member is read.
        const QPointer<TfrmTermWin> self(this);
        GenFuncs::ShowErrorBox("Aborting: Unable to connect to the port.\r\nCheck HG Server hardware connections and "
                               "A-B switch, if any.");
        if (!self)
            return;
        // The call may free this window, so the return follows directly and nothing of the window
        // is used after it.
        if (hgshared::THGInterface* intf = frmMain ? frmMain->Intf() : nullptr; intf && intf->CloseWorkingWindow)
            intf->CloseWorkingWindow(this);
        return;
    }
    // Both types carry port output and are treated alike: written, scrolled into view, and the
    // keyboard focus put back on the console.
    if (type == MT_COMMAND || type == MT_PORTDATA) {
        writeOutput(portData(message));
        ccConsole->console().ScrollToCursor();
        ccConsole->setFocus();
        return;
    }
    // An unknown type is reported by its number and otherwise ignored; the window stays open and
    // attached.
    GenFuncs::ShowErrorBox("An unrecognized response message type (" + std::to_string(type) +
                           ") was received from the HG server for this port.");
}

void TfrmTermWin::writeOutput(std::span<const uint8_t> bytes)
{
    try {
        ccConsole->console().Write(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    } catch (const ConsoleLogError& error) {
        // Logging is switched off before the box opens, so output arriving while the box is shown
        // does not fail on the same file again and pile up further boxes.
        stopLogging();
        GenFuncs::ShowErrorBox("Logging stopped: unable to write to " + error.file().string() + ".");
    }
}

void TfrmTermWin::ccConsoleKeyReady(TConsole& sender, char, int count)
{
    // A negative count would turn into a huge size_t, so it is raised to 0, which takes no keys
    // and ends at the return below.
    const std::string keys = sender.TakeKeys(size_t(std::max(0, count)));
    if (keys.empty())
        return;
    (void)send(buildPortKeysRecord(uint16_t(Tag), PortHandle, keys));
}

// The folder is worked out afresh at each use, so a changed LogDir applies to the next log or
// save, while a running log keeps its file.
std::filesystem::path TfrmTermWin::logFolder() const
{
    return logFolderFor(AdminPrefs.LogDir,
                        frmMain ? frmMain->environment().installationFolder : std::filesystem::path());
}

void TfrmTermWin::btnLoggingClick()
{
    // Qt toggles a checkable button before it emits clicked, so isChecked already tells the state
    // the user wants.
    if (!btnLogging->isChecked()) {
        stopLogging();
        return;
    }
    const std::filesystem::path folder = logFolder();
    std::error_code error;
    // A failure here is not reported on the spot: the log file cannot be opened then, and the test
    // after SetLogging catches it.
    std::filesystem::create_directories(folder, error);
    // A port named "COM 1" logs to "COM_1A.log", and the output of the log before it is kept as
    // "COM_1B.log".
    const std::string name = portFileName(PortName);
    LogFileA = folder / (name + "A.log");
    LogFileB = folder / (name + "B.log");
    btnLogging->setToolTip(QStringLiteral("Stop Logging"));
    pnlLogging->setText(QStringLiteral("Logging to: ") + QString::fromStdString(LogFileA.string()));
    (void)rotateLogPair(LogFileA, LogFileB);
    // The pair is rotated before the console gets the file; the other way round, the rename would
    // hit the log in use.
    TConsole& console = ccConsole->console();
    console.SetLogFile(LogFileA);
    console.SetLogging(true);
    // Both the console's own flag and the file on disk are checked. On failure stopLogging also
    // takes back the tool tip and the label set above.
    if (!console.logging() || !std::filesystem::exists(LogFileA, error)) {
        stopLogging();
        GenFuncs::ShowErrorBox("Logging stopped: unable to write to " + LogFileA.string() + ".");
    }
}

void TfrmTermWin::stopLogging()
{
    // setChecked does not emit clicked, so btnLoggingClick is not entered again from here. That
    // lets a failed write use this method as well as the user's click.
    btnLogging->setChecked(false);
    btnLogging->setToolTip(QStringLiteral("Log To File"));
    pnlLogging->setText(QStringLiteral("Logging: Off"));
    ccConsole->console().SetLogging(false);
}

void TfrmTermWin::btnClearClick()
{
    const QPointer<TfrmTermWin> self(this);
    const bool confirmed = GenFuncs::ConfirmBox("Clear contents of terminal window?", ui::ModalResult::Cancel);
    // The window is tested before the answer, because it may have been closed while the question
    // was on screen.
    if (self && confirmed)
        ccConsole->console().Clear();
}

void TfrmTermWin::btnCopyClick()
{
    // Latin-1 maps each byte to the character of the same code, so bytes above 127 convert without
    // loss.
    QGuiApplication::clipboard()->setText(QString::fromLatin1(ccConsole->console().CopyVisible()));
    GenFuncs::ShowInfoBox("Visible area of terminal window successfully copied to Clipboard");
}

void TfrmTermWin::btnSaveClick()
{
    ui::FileRequest request;
    request.kind = ui::FileRequest::Kind::Save;
    request.title = QStringLiteral("Save");
    request.folder = QString::fromStdString(logFolder().string());
    request.filter = QStringLiteral("Text files (*.txt) |*.txt");
    request.defaultExtension = QStringLiteral("txt");
    const QPointer<TfrmTermWin> self(this);
    std::optional<QString> chosen;
    {
        // The modal scope covers the chooser alone and has ended before the window is tested and
        // the result boxes appear.
        const ModalScope modal;
        chosen = ui::chooseFile(this, request);
    }
    if (!self || !chosen)
        return;
    if (ccConsole->console().SaveToFile(chosen->toStdString()))
        GenFuncs::ShowInfoBox("Contents of terminal window buffer successfully saved to file.");
    else
        GenFuncs::ShowErrorBox("Save failed: console buffer size may be too large.");
}

void TfrmTermWin::btnFontClick()
{
    TColorConsole& console = ccConsole->console();
    ui::FontRequest request;
    request.initial = TConsoleView::qtFont(console.Font());
    request.fixedPitchOnly = true;
    request.effects = true;
    const QPointer<TfrmTermWin> self(this);
    std::optional<QFont> chosen;
    {
        const ModalScope modal;
        chosen = ui::chooseFont(this, request);
    }
    if (!self || !chosen)
        return;
    // Starting from the present font keeps the text colour, which the chooser's result does not
    // supply.
    TFixedFont font = console.Font();
    font.Name = chosen->family().toStdString();
    // pointSize returns -1 for a font sized in pixels; the present size is kept then.
    font.Size = chosen->pointSize() > 0 ? chosen->pointSize() : font.Size;
    font.Style = styleBits(*chosen);
    font.BkColor = console.Color;
    // A face the console refuses leaves by the return below, so it is neither used for recolouring
    // nor stored.
    try {
        ccConsole->setConsoleFont(font);
    } catch (const EInvalidFont& error) {
        GenFuncs::ShowErrorBox(error.what());
        return;
    }
    console.Recolour();
    savePrefs();
}

void TfrmTermWin::btnFontColorClick()
{
    TColorConsole& console = ccConsole->console();
    const std::optional<uint32_t> chosen = chooseConsoleColor(this, console.Font().Color);
    if (!chosen)
        return;
    const uint32_t color = *chosen;
    // Text in the window's own colour would be invisible. The choice is compared with the other
    // colour, not with its own old value, so picking the present text colour again is accepted.
    if (color == console.Color) {
        GenFuncs::ShowErrorBox("The font and background colors may not be the same.");
        return;
    }
    TFixedFont font = console.Font();
    font.Color = color;
    ccConsole->setConsoleFont(font);
    console.Recolour();
    savePrefs();
}

void TfrmTermWin::btnWinColorClick()
{
    TColorConsole& console = ccConsole->console();
    const std::optional<uint32_t> chosen = chooseConsoleColor(this, console.Color);
    if (!chosen)
        return;
    const uint32_t color = *chosen;
    if (color == console.Font().Color) {
        GenFuncs::ShowErrorBox("The font and background colors may not be the same.");
        return;
    }
    // The background is held twice, in the console's Color and in the font's BkColor. Both must
    // change together, or text would keep the old background.
    console.Color = color;
    TFixedFont font = console.Font();
    font.BkColor = color;
    ccConsole->setConsoleFont(font);
    console.Recolour();
    savePrefs();
}

// The look is read from the console, so a caller applies its change first. A failed write is not
// reported: the window keeps the new look, but the preferences do not.
void TfrmTermWin::savePrefs()
{
    if (frmMain)
        (void)saveTerminalLook(frmMain->environment().registry, look());
}

void TfrmTermWin::FormActivate()
{
    ccConsole->setFocus();
}

// The detach is sent while the window still has its tag and handle, and closing goes ahead
// whatever the send returns.
void TfrmTermWin::FormCloseQuery(bool& canClose)
{
    m_statusPanel->setText(QStringLiteral("Ready"));
    (void)send(buildPortAttachRecord(uint16_t(Tag), PortHandle, PA_DETACH));
    ccConsole->console().SetLogging(false);
    canClose = true;
}

void TfrmTermWin::FormClose(ui::CloseAction& action)
{
    action = ui::CloseAction::Free; // the main form's reference to it clears itself
}

} // namespace arkadmin

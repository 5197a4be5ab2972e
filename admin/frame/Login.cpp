/*
 * Collects an account and password, sends them as one sign-on record on the main session and waits
 * for the echo. btnLoginClick takes a new tag from the main form, sends the record and starts
 * tmrMsg; the echo then arrives in ProcessMsg, or the timer fires first. m_waitingForEcho marks
 * the time between the two, so that a message outside it changes nothing. The dialog ends through
 * its modal result: Ok is set directly, Cancel comes from clicking btnExit in code. The count of
 * rejections is kept as a property on btnLogin.
 */
#include "admin/frame/Login.h"

#include "admin/frame/AdminPrefs.h"
#include "admin/frame/ConsoleRecords.h"
#include "admin/frame/Main.h"
#include "admin/frame/MessageBoxes.h"

#include "ui/Handlers.h"
#include "ui/Screen.h"
#include "ui/Timer.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace arkadmin {

namespace {

// The echo must hold at least 51 bytes for this position to be read.
constexpr size_t s_resultOffset = 50;
constexpr uint8_t s_accepted = 0;
constexpr uint8_t s_rejected = 2;
constexpr uint8_t s_systemDown = 5;
constexpr int s_maximumRejections = 2; // the third rejection ends the dialog

// The handler hangs on textEdited, which Qt emits for the user's edits and not for setText, so the
// setText inside it does not call the handler again.
QLineEdit* upperCaseEdit(int maxLength, const char* name)
{
    auto* edit = new QLineEdit;
    edit->setObjectName(QString::fromLatin1(name));
    edit->setMaxLength(maxLength);
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& text) {
        // setText moves the cursor to the end; without restoring it, typing in the middle of the
        // text would jump there after each key.
        const int position = edit->cursorPosition();
        edit->setText(text.toUpper());
        edit->setCursorPosition(position);
    });
    return edit;
}

} // namespace

TfrmLogin::TfrmLogin(TfrmMain* owner) : TPCForm(owner, ui::FormKind::Window)
{
    frmMain = owner;
    setObjectName(QStringLiteral("frmLogin"));
    setWindowTitle(QStringLiteral("Login"));

    auto* band = new QLabel(QStringLiteral("Arkelon/Admin"));
    band->setObjectName(QStringLiteral("imgBand"));
    band->setAlignment(Qt::AlignCenter);
    band->setStyleSheet(QStringLiteral("background: #1f3a60; color: white; font-size: 16pt; padding: 12px;"));
    lblBuild = new QLabel(QStringLiteral("Build: n/a"));
    lblBuild->setObjectName(QStringLiteral("lblBuild"));
    edtName = upperCaseEdit(12, "edtName");
    edtPW = upperCaseEdit(32, "edtPW");
    edtPW->setEchoMode(QLineEdit::Password);
    btnLogin = new QPushButton(QStringLiteral("Login"));
    btnLogin->setObjectName(QStringLiteral("btnLogin"));
    btnExit = new QPushButton(QStringLiteral("Exit"));
    btnExit->setObjectName(QStringLiteral("btnExit"));
    // Both buttons stay disabled until FormShow. This matters for btnExit too: click() on a
    // disabled button does nothing, and three error paths below rely on that click to end the
    // dialog.
    btnLogin->setEnabled(false);
    btnExit->setEnabled(false);
    setDefaultButton(btnLogin);
    setCancelButton(btnExit);
    setButtonModalResult(btnExit, ui::ModalResult::Cancel);
    ui::connect(btnLogin, &QPushButton::clicked, this, &TfrmLogin::btnLoginClick);

    tmrMsg = new ui::TTimer(this);
    tmrMsg->setEnabled(false);
    ui::connect(tmrMsg, &ui::TTimer::fired, this, &TfrmLogin::tmrMsgTimer);

    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("Account ID:"), edtName);
    fields->addRow(QStringLiteral("Password:"), edtPW);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnLogin);
    buttons->addWidget(btnExit);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(band);
    layout->addWidget(lblBuild);
    layout->addLayout(fields);
    layout->addLayout(buttons);
    resize(340, 220);
}

// Before the first rejection the property does not exist; toInt() of the invalid QVariant then
// gives 0.
int TfrmLogin::failedAttempts() const
{
    return btnLogin->property("Tag").toInt();
}

void TfrmLogin::FormShow()
{
    if (frmMain && frmMain->VersionOK)
        lblBuild->setText(
            QString::fromStdString("Build: " + frmMain->VersionInfo.FileVersion + " " + frmMain->VersionInfo.Flags));
    if (AdminPrefs.LoginSeed && !seedText.empty()) {
        // Upper-cased here because setText does not run the handler of upperCaseEdit. The same
        // seed goes into both fields, cut to 12 characters for the account and 32 for the
        // password.
        const QString seed = QString::fromStdString(seedText).toUpper();
        edtName->setText(seed.left(edtName->maxLength()));
        edtPW->setText(seed.left(edtPW->maxLength()));
    }
    btnLogin->setEnabled(true);
    btnExit->setEnabled(true);
}

void TfrmLogin::btnLoginClick()
{
    if (edtName->text().isEmpty() || !frmMain)
        return;
    if (!sendsSignon) {
        setModalResult(ui::ModalResult::Ok);
        return;
    }
    ui::Screen::instance().setCursor(ui::Cursor::HourGlass);
    m_waitingForEcho = true;
    // Masked to 16 bits because the record carries the tag as uint16_t and TfrmMain::deliverToForm
    // compares this form's Tag with a 16-bit form id; an unmasked 65537 would not match the echo's
    // 1.
    Tag = frmMain->NextTag() & 0xFFFF;
    hgshared::THGInterface* intf = frmMain->Intf();
    Bytes record = buildSignonRecord(uint16_t(Tag), edtName->text().toStdString(), edtPW->text().toStdString(),
                                     SO_SIGNON, frmMain->QNName);
    if (intf && intf->NetSend)
        (void)intf->NetSend(uint16_t(intf->NetId), record.data(), int32_t(record.size()));
    // The record was built from the password, so its buffer is wiped as soon as the send has
    // returned.
    wipe(record);
    frmMain->LogDebug("\r\n>> SIGNON msg: Arkelon Login");
    // Seconds to milliseconds: 30 gives 30000. The timer starts even when there was no interface
    // to send on, so the wait still ends.
    tmrMsg->setInterval(AdminPrefs.TimeOutSecs * 1000);
    tmrMsg->setEnabled(true);
}

// The timer stops before anything else, since the boxes below run their own event loop and it
// could otherwise fire behind them.
void TfrmLogin::ProcessMsg(std::span<const uint8_t> message)
{
    tmrMsg->setEnabled(false);
    if (!m_waitingForEcho)
        return;
    ui::Screen::instance().setCursor(ui::Cursor::Default);
    m_waitingForEcho = false;
    // A message too short to hold the result reads as 0xFF and so takes the unknown-status branch.
    const uint8_t result = s_resultOffset < message.size() ? message[s_resultOffset] : 0xFF;
    switch (result) {
    case s_accepted:
        setModalResult(ui::ModalResult::Ok);
        return;
    case s_rejected:
        // The count is read before it is raised: the first rejection sees 0, the second 1, and the
        // third sees 2 and ends the dialog.
        if (failedAttempts() >= s_maximumRejections) {
            GenFuncs::ShowErrorBox("Three failed login attempts is the maximum allowed; the program will now end.");
            btnExit->click();
            return;
        }
        GenFuncs::ShowErrorBox("Your login attempt was unsuccessful. Please try again.");
        btnLogin->setProperty("Tag", failedAttempts() + 1);
        edtName->clear();
        edtPW->clear();
        edtName->setFocus();
        return;
    case s_systemDown:
        // The text is put together before QNName is cleared, as it names the system. The dialog
        // stays open and this answer does not count as a rejection.
        GenFuncs::ShowWarningBox("Arkelon system \"" + (frmMain ? frmMain->QNName : std::string()) +
                                 "\" is down. Please contact your system administrator before trying again.");
        if (frmMain)
            frmMain->QNName.clear();
        return;
    default:
        GenFuncs::ShowErrorBox("Unknown Status Code " + std::to_string(result) +
                               " was received in response to login request.");
        btnExit->click();
        return;
    }
}

void TfrmLogin::tmrMsgTimer()
{
    // Stopped first, so that it cannot fire again while the box is open; clearing the flag makes
    // ProcessMsg ignore an echo that arrives meanwhile.
    tmrMsg->setEnabled(false);
    m_waitingForEcho = false;
    GenFuncs::ShowErrorBox("There was no response from the server for information required for the login process. "
                           "Exit this console and check the status of your server and network before trying again.");
    btnExit->click();
}

} // namespace arkadmin

/*
 * Runs account creation from scratch, from a copied account or as a clone. Copying and cloning
 * both send SHOW ACCOUNT, whose answer fills the controls through readCopied and then starts the
 * FSET request. The Create button turns the controls into one or two lines: the first goes out at
 * once, and the second waits in m_followUp until readCreated sees the first succeed. The Create
 * button is disabled after an attempt and comes back with the next edit, which edited() handles.
 */
#include "admin/storage/AcctNew.h"

#include "admin/browser/Base.h"
#include "admin/frame/GenFuncs.h"
#include "admin/frame/Main.h"
#include "admin/frame/XMLData.h"
#include "admin/storage/AccountLines.h"

#include "ui/Handlers.h"
#include "ui/Screen.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace arkadmin {

TfrmAcctNew::TfrmAcctNew(QWidget* owner) : TAccountDialog(owner)
{
    setObjectName(QStringLiteral("frmAcctNew"));
    setWindowTitle(QStringLiteral("Create Account"));
    btnOK->setText(QStringLiteral("Create"));
    btnCancel->setText(QStringLiteral("Done"));
    lblCopy = new QLabel(QStringLiteral("Copy from:"));
    cbxCopy = new QComboBox;
    cbxCopy->setObjectName(QStringLiteral("cbxCopy"));
    auto* top = new QGridLayout;
    top->addWidget(new QLabel(QStringLiteral("Account name:")), 0, 0);
    top->addWidget(edtAcctName, 0, 1);
    top->addWidget(lblCopy, 0, 2);
    top->addWidget(cbxCopy, 0, 3);
    layOut(top);

    filterKeys(edtAcctName, storage::KeyFilter::ObjectNames);
    addField("Account name", edtAcctName);
    // setText does not emit textEdited, so the handler does not call itself. It does move the
    // cursor to the end, hence the saved position: without it, typing in the middle of a name
    // would jump after each letter.
    ui::connect(edtAcctName, &QLineEdit::textEdited, this, [this](const QString& text) {
        const int at = edtAcctName->cursorPosition();
        edtAcctName->setText(text.toUpper());
        edtAcctName->setCursorPosition(at);
        edited();
    });
    ui::connect(cbxCopy, &QComboBox::activated, this, [this] { copyFromChanged(); });
    Props.lstAvailable->OnMoved = Props.lstAssigned->OnMoved = [this] { edited(); };
    ui::connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
}

// The window title holds the mode, so changing its text changes behaviour. The match is
// case-sensitive: a clone title naming an account "CREATE1" still counts as cloning.
bool TfrmAcctNew::cloning() const
{
    return !windowTitle().contains(QLatin1String("Create"));
}

// Skips the first 14 characters of the title and takes at most 12, the length limit of the name
// box. The clone prefix and this offset must change together.
std::string TfrmAcctNew::clonedAccount() const
{
    return windowTitle().mid(14, 12).toStdString();
}

void TfrmAcctNew::FormShow()
{
    TAccountDialog::FormShow();
    edtAcctName->setFocus();
    std::vector<std::string> accounts;
    // A clone has its source already, so the account list is asked for only when the copy box will
    // be shown.
    if (!fillFromBrowser(true, cloning() ? nullptr : &accounts))
        return;
    btnOK->setEnabled(false);
    if (!cloning()) {
        cbxCopy->clear();
        cbxCopy->addItem(QString::fromLatin1(kNew));
        for (const std::string& account : accounts)
            cbxCopy->addItem(QString::fromStdString(account));
        cbxCopy->setCurrentIndex(0);
        btnCancel->setEnabled(true);
        return;
    }
    lblCopy->hide();
    cbxCopy->hide();
    // The answer arrives in readCopied, the same path as for an account picked in the copy box.
    requestSettings(clonedAccount());
}

void TfrmAcctNew::edited()
{
    // While an answer is awaited the buttons are left as they are, so that an edit cannot enable a
    // second Create.
    if (requestOutstanding())
        return;
    btnOK->setEnabled(true);
    btnCancel->setText(QStringLiteral("Cancel"));
}

void TfrmAcctNew::copyFromChanged()
{
    // Index 0 is the kNew entry and -1 means no selection; both go back to an enabled account with
    // no privileges assigned. The other controls keep their values.
    if (cbxCopy->currentIndex() <= 0) {
        Props.radEnabled->setChecked(true);
        Props.resetPrivileges();
        edited();
        return;
    }
    // Must come before the send: once the request is outstanding, edited() returns without doing
    // anything.
    edited();
    ui::Screen::instance().setCursor(ui::Cursor::HourGlass);
    storage::CommandLine line("SHOW ACCOUNT");
    line.operand("Copy from", cbxCopy->currentText().toStdString(), storage::KeyFilter::ObjectNames).flag("FULL");
    if (!olderBuild())
        line.xml();
    if (const std::optional<std::string> text = lineOf(line); !text || !sendRequest(kAccount, *text))
        ui::Screen::instance().setCursor(ui::Cursor::Default);
}

void TfrmAcctNew::Reply(uint8_t kind, std::span<const uint8_t> message)
{
    switch (kind) {
    case kAccount:
        readCopied(message);
        return;
    case kFSETs:
        readFSETs(message);
        return;
    case kCreate:
        readCreated(message);
        return;
    default:
        return;
    }
}

void TfrmAcctNew::readCopied(std::span<const uint8_t> message)
{
    const QPointer<TfrmAcctNew> self(this);
    // An empty buffer marks the first piece of an answer; later pieces find text in it and skip
    // the clearing.
    if (ReplyBuffer.text().empty()) {
        Props.lstAvailable->clear();
        Props.lstAssigned->clear();
    }
    const std::optional<AccountFields> account = readAccount(message, "(X202)");
    // A request still outstanding means more pieces are due, so the hourglass stays. Past this
    // point the answer is complete or has failed, and the cursor is restored in either case.
    if (!self || requestOutstanding())
        return;
    ui::Screen::instance().setCursor(ui::Cursor::Default);
    if (!account)
        return;
    // With `whole` true, empty rights and "NONE" are applied too, so nothing from a previously
    // copied account stays behind.
    readAccountFields(*account, true);
    edtAcctName->setEnabled(true);
    Props.grpPrivileges->setEnabled(true);
    btnOK->setEnabled(true);
    btnCancel->setEnabled(true);
    // Comes last because it needs the VSET and KeptFSET that readAccountFields has just set.
    requestFSETs();
}

// The checks run from the name to the group and rights and then the password; the first that fails
// informs the user and ends with std::nullopt. Since that can involve a box, the caller must check
// that the dialog still exists.
std::optional<storage::AccountLines> TfrmAcctNew::createLines()
{
    const std::string name = edtAcctName->text().toStdString();
    if (name.empty()) {
        refuse(edtAcctName, "A new account name is required.");
        return std::nullopt;
    }
    if (name == "PUBLIC") {
        refuse(edtAcctName, "The account name \"PUBLIC\" is reserved. Please use a different name.");
        return std::nullopt;
    }
    if (!groupAndRightsAgree())
        return std::nullopt;
    const std::string password(Props.pwAcct->PWResult.reveal());
    if (!passwordAccepted(password))
        return std::nullopt;
    // The question is asked only when the session reports a QD release, as the missing password
    // matters just for those connections.
    if (password.empty() && frmMain && !frmMain->QDVer.Release.empty() &&
        !confirm("This account does not have a login password assigned to it and therefore will not be able to "
                 "open QD database connections. Click OK to create this account without a password."))
        return std::nullopt;

    storage::CommandLine head("CREATE ACCOUNT");
    head.operand("Account name", name, storage::KeyFilter::ObjectNames).report();
    if (!password.empty())
        head.operand("Password", password, storage::KeyFilter::ObjectNames);
    // FormShow hides the copy box for a clone, so a clone sends no COPY and relies on the values
    // read into the controls.
    if (cbxCopy->isVisible() && cbxCopy->currentIndex() > 0)
        head.value("COPY", "Copy from", cbxCopy->currentText().toStdString(), storage::KeyFilter::ObjectNames);
    head.flag("DISABLED", Props.radDisabled->isChecked())
        .value("GROUP", "Default group", Props.cbxGroups->currentText().toStdString(),
               storage::KeyFilter::ObjectNamesWithDot)
        .value("RIGHTS", "Rights", Props.rights());
    // The FSET is sent only together with a VSET.
    if (const std::string vset = Props.cbxVSET->currentText().toStdString(); !vset.empty())
        head.value("VSET", "Default VSET", vset, storage::KeyFilter::ObjectNamesWithDot)
            .value("FSET", "Default FSET", Props.cbxFSET->currentText().toStdString(),
                   storage::KeyFilter::ObjectNamesWithDot);
    const std::vector<std::string> assigned = Props.lstAssigned->names();
    // An empty assigned list is stated outright as "NOEVERY,NOALLPRIV", so the line carries a
    // privilege qualifier in both cases.
    const std::string privileges = assigned.empty() ? "NOEVERY,NOALLPRIV" : storage::privilegeAbbreviations(assigned);
    // The head alone is checked here; the whole line's length is the split's.
    const std::optional<std::string> first = head.build();
    // A refusal that names a field is shown at that field. One without a field leaves `lines`
    // empty and ends in the too-long box below.
    if (!first && head.refusal() && !head.refusal()->field.empty()) {
        refuse(*head.refusal());
        return std::nullopt;
    }
    std::optional<storage::AccountLines> lines;
    // If the whole line is too long, the head goes alone and the follow-up for account "ACCT1"
    // starts "SET ACCOUNT ACCT1 /REPORT/PRIV=(".
    if (first)
        lines = storage::splitAccountLine(*first, "/PRIV=(" + privileges + ")", "SET ACCOUNT " + name + " /REPORT");
    if (!lines)
        refuseTooLong();
    return lines;
}

void TfrmAcctNew::btnOKClick()
{
    if (requestOutstanding())
        return;
    const QPointer<TfrmAcctNew> self(this);
    std::optional<storage::AccountLines> lines = createLines();
    if (!self)
        return;
    if (!lines) {
        btnOK->setEnabled(true);
        return;
    }
    // Stored before the send because readCreated looks at it to decide whether the command is
    // finished.
    m_followUp = std::move(lines->followUp);
    btnOK->setEnabled(false);
    btnCancel->setEnabled(false);
    // Without a send no answer will come to enable the buttons again.
    if (!sendRequest(kCreate, lines->line)) {
        btnOK->setEnabled(true);
        btnCancel->setEnabled(true);
    }
}

void TfrmAcctNew::readCreated(std::span<const uint8_t> message)
{
    const QPointer<TfrmAcctNew> self(this);
    const std::string text = replyText(message);
    // Ended before the boxes and edits that follow, since edited() ignores changes while a request
    // is outstanding.
    requestEnded();
    if (text.find("XAMDUP") != std::string::npos) {
        // The account was not created by this line, so its privileges must not be sent to the
        // existing account of that name.
        m_followUp.clear();
        GenFuncs::ShowWarningBox("An account named \"" + edtAcctName->text().toStdString() +
                                 "\" already exists. Please choose another name.");
        if (!self)
            return;
        btnOK->setEnabled(false); // until the name is edited
        edtAcctName->setFocus();
    } else if (text.find("Created") != std::string::npos && !m_followUp.empty()) {
        // Emptied before sending, so the answer to the follow-up takes the final success branch
        // instead of sending it again.
        const std::string followUp = std::move(m_followUp);
        m_followUp.clear();
        Hint = QString::fromLatin1(DialogHint::Modified); // the account is there, whatever its privileges
        btnOK->setEnabled(false);
        btnCancel->setEnabled(false);
        // After a successful send both buttons stay disabled until the second answer; if it fails,
        // the code below enables the cancel button again as "Done".
        if (sendRequest(kCreate, followUp) || !self)
            return;
    } else if (text.find("Created") != std::string::npos || text.find("Updated") != std::string::npos) {
        created();
        if (!self)
            return;
    } else {
        m_followUp.clear();
        GenFuncs::ShowAdvisory(text);
        if (!self)
            return;
        btnOK->setEnabled(false); // until the next edit
    }
    btnCancel->setEnabled(true);
    btnCancel->setText(QStringLiteral("Done"));
}

void TfrmAcctNew::created()
{
    const QPointer<TfrmAcctNew> self(this);
    // Set before the box, because the dialog may be gone when the box closes.
    Hint = QString::fromLatin1(DialogHint::Modified);
    btnOK->setEnabled(false);
    GenFuncs::ShowInfoBox("The new account was successfully created.");
    if (self)
        edtAcctName->setFocus();
}

} // namespace arkadmin

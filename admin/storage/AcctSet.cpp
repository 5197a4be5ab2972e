/*
 * Builds SET ACCOUNT lines from the dialog's controls and sends them, for one account or a series.
 * For one account FormShow() requests the current settings; readSettings() fills the controls from
 * them and then requests the FSETs. A click on Set goes through sendChange() and setLines(), which
 * may leave a second line in m_followUp. readAnswer() sends that line once the first is accepted,
 * and then closes the dialog or goes on to the next account. The dialog may be gone by the time a
 * box closes, hence the QPointer checks.
 */
#include "admin/storage/AcctSet.h"

#include "admin/browser/Base.h"
#include "admin/frame/GenFuncs.h"
#include "admin/frame/Main.h"
#include "admin/frame/Privileges.h"
#include "admin/frame/XMLData.h"
#include "admin/storage/AccountLines.h"

#include "ui/Handlers.h"
#include "ui/ListView.h"
#include "ui/Screen.h"

#include <QCheckBox>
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

namespace {

//! The sub-item of the account list's VSET column.
constexpr int kVSETColumn = 2;

} // namespace

TfrmAcctSet::TfrmAcctSet(QWidget* owner) : TAccountDialog(owner)
{
    setObjectName(QStringLiteral("frmAcctSet"));
    setWindowTitle(QStringLiteral("Set Account"));
    btnOK->setText(QStringLiteral("Set"));
    edtAcctName->setReadOnly(true);
    chkChangePW = new QCheckBox(QStringLiteral("Change"));
    chkChangePW->setObjectName(QStringLiteral("chkChangePW"));
    Props.properties->addWidget(chkChangePW, 4, 2);
    Props.pwAcct->setEnabled(false);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Account:")));
    top->addWidget(edtAcctName, 1);
    layOut(top);

    ui::connect(chkChangePW, &QCheckBox::clicked, this, [this](bool on) {
        Props.pwAcct->setEnabled(on);
        changed();
    });
    // Qt emits activated and clicked for the user's actions, not for setCurrentIndex() or
    // setChecked(), so filling the controls from a reply does not enable Set.
    for (QComboBox* box : {Props.cbxGroups, Props.cbxVSET, Props.cbxFSET})
        ui::connect(box, &QComboBox::activated, this, [this] { changed(); });
    for (QAbstractButton* button : std::initializer_list<QAbstractButton*>{
             Props.chkRead, Props.chkWrite, Props.chkDel, Props.radEnabled, Props.radDisabled, Props.pwAcct})
        ui::connect(button, &QAbstractButton::clicked, this, [this] { changed(); });
    // A privilege can be moved from either side, so both lists report. The flag decides in
    // setLines() whether a privilege part is sent at all.
    Props.lstAvailable->OnMoved = Props.lstAssigned->OnMoved = [this] {
        m_privilegesChanged = true;
        changed();
    };
    ui::connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
}

bool TfrmAcctSet::severalAccounts() const
{
    return edtAcctName->text() == QLatin1String(kMultiple);
}

void TfrmAcctSet::changed()
{
    // While a request is outstanding an edit leaves Set off, so no second change starts before the
    // first is answered.
    if (!requestOutstanding())
        btnOK->setEnabled(true);
}

void TfrmAcctSet::FormShow()
{
    TAccountDialog::FormShow();
    if (!fillFromBrowser(false))
        return;
    btnOK->setEnabled(false);
    btnCancel->setEnabled(true);
    // A series has no single set of current settings, so none are requested, and the password
    // controls are switched off.
    if (severalAccounts()) {
        Props.lblPassword->setEnabled(false);
        chkChangePW->setEnabled(false);
        Props.pwAcct->setEnabled(false);
        return;
    }
    const std::string account = edtAcctName->text().toStdString();
    if (Browser)
        if (const ui::TListItem* row = Browser->lvAccts->findCaption(edtAcctName->text()))
            AccountControls::select(*Props.cbxVSET, row->SubItem(kVSETColumn).toStdString());
    // Current and result start out equal for the signed-on account, so passwordPart() finds
    // nothing to set until another password is entered.
    if (ownAccount(account) && frmMain) {
        Props.pwAcct->PWCurrent.assign(frmMain->Password.reveal());
        Props.pwAcct->PWResult.assign(frmMain->Password.reveal());
    }
    requestSettings(account);
}

void TfrmAcctSet::Reply(uint8_t kind, std::span<const uint8_t> message)
{
    switch (kind) {
    case kAccount:
        readSettings(message);
        return;
    case kFSETs:
        readFSETs(message);
        return;
    case kSetOne:
    case kSetSeveral:
        readAnswer(message);
        return;
    default:
        return;
    }
}

void TfrmAcctSet::readSettings(std::span<const uint8_t> message)
{
    const QPointer<TfrmAcctSet> self(this);
    const std::optional<AccountFields> account = readAccount(message, " (X203)");
    if (!self || requestOutstanding())
        return;
    ui::Screen::instance().setCursor(ui::Cursor::Default);
    if (!account)
        return;
    readAccountFields(*account, false);
    requestFSETs();
}

// --- Set --------------------------------------------------------------------------------------------------------

std::optional<std::string> TfrmAcctSet::passwordPart(const std::string& account)
{
    // An empty string means no password part and lets the other settings go out; std::nullopt
    // stops the whole change.
    if (!chkChangePW->isChecked() || severalAccounts())
        return std::string();
    const std::string password(Props.pwAcct->PWResult.reveal());
    if (!passwordAccepted(password))
        return std::nullopt;
    if (password.empty() && frmMain && !frmMain->QDVer.Release.empty() &&
        !confirm("This account does not now have a login password assigned to it and therefore will not be able "
                 "to open QD database connections. Click OK if this is correct."))
        return std::nullopt;
    const uint32_t privileges = frmMain ? frmMain->Privs : 0;
    const bool anyAccount = HasPrivs(privileges, Priv::ANYACCOUNT, PrivMode::Any);
    // The form for the signed-on account depends on its privileges. With current "old" and result
    // "new", ANYACCOUNT gives " /NEWPASSWORD~new~new", while PASSWORD alone gives "
    // /NEWPASSWORD~old~new~new", the current one first. With neither, a box is shown and the rest
    // of the change still goes out.
    if (ownAccount(account)) {
        const std::string current(Props.pwAcct->PWCurrent.reveal());
        if (password == current)
            return std::string(); // unchanged: nothing to set
        if (anyAccount)
            return " /NEWPASSWORD~" + password + "~" + password;
        if (HasPrivs(privileges, Priv::PASSWORD, PrivMode::Any))
            return " /NEWPASSWORD~" + current + "~" + password + "~" + password;
        GenFuncs::ShowErrorBox("You do not have sufficient privileges to  change your password. However, "
                               "depending  on the privileges you have, this may not affect  setting other "
                               "selected properties.");
        return std::string();
    }
    if (anyAccount)
        return " /NEWPASSWORD~" + password + "~" + password;
    GenFuncs::ShowErrorBox("You do not have sufficient privileges to  change another account's password. However, "
                           "depending  on the privileges you have, this may not affect  setting other selected "
                           "properties.");
    return std::string();
}

std::optional<storage::AccountLines> TfrmAcctSet::setLines(const std::string& account)
{
    // Reset first, so that a refusal further down cannot leave the flag of an earlier line
    // standing.
    m_ownPasswordChanged = false;
    if (!groupAndRightsAgree())
        return std::nullopt;
    storage::CommandLine head("SET ACCOUNT");
    if (!ownAccount(account))
        head.operand("Account", account, storage::KeyFilter::ObjectNames);
    head.report().flag(Props.radDisabled->isChecked() ? "DISABLED" : "ENABLED");
    // Empty boxes are sent as NOGROUP, NOVSET and NOFSET instead of being left out. An empty VSET
    // also sends NOFSET, whatever the FSET box shows.
    if (const std::string group = Props.cbxGroups->currentText().toStdString(); !group.empty())
        head.value("GROUP", "Default group", group, storage::KeyFilter::ObjectNamesWithDot);
    else
        head.flag("NOGROUP");
    head.value("RIGHTS", "Rights", Props.rights());
    if (const std::string vset = Props.cbxVSET->currentText().toStdString(); !vset.empty())
        head.value("VSET", "Default VSET", vset, storage::KeyFilter::ObjectNamesWithDot)
            .value("FSET", "Default FSET", Props.cbxFSET->currentText().toStdString(),
                   storage::KeyFilter::ObjectNamesWithDot);
    else
        head.flag("NOVSET").flag("NOFSET");
    std::string tail;
    // The assigned list is sent whole, not as a difference: NOEVERY and NOALLP come first, then
    // the abbreviations of the assigned privileges, or nothing more when none is assigned. Without
    // a move no privilege part goes out, so a series does not level the privileges of its
    // accounts.
    if (m_privilegesChanged) {
        const std::vector<std::string> assigned = Props.lstAssigned->names();
        tail = "/PRIVILEGE=(NOEVERY,NOALLP" +
               (assigned.empty() ? std::string() : "," + storage::privilegeAbbreviations(assigned)) + ")";
    }
    // Built before passwordPart() is asked, so that a refused value is reported without a question
    // about the password first. A failure that names no field is reported as a line too long.
    const std::optional<std::string> first = head.build();
    if (!first) {
        if (head.refusal() && !head.refusal()->field.empty())
            refuse(*head.refusal());
        else
            refuseTooLong();
        return std::nullopt;
    }
    const QPointer<TfrmAcctSet> self(this);
    const std::optional<std::string> password = passwordPart(account);
    if (!self || !password)
        return std::nullopt;
    std::string line = *first;
    // The password part begins with a blank, so it can be appended to either string. With a
    // privilege part present it joins that one, the part that may move to the follow-up.
    if (tail.empty())
        line += *password; // nothing to split at
    else
        tail += *password;
    std::optional<storage::AccountLines> lines =
        storage::splitAccountLine(line, tail, "SET ACCOUNT " + account + " /REPORT");
    if (!lines) {
        refuseTooLong();
        return std::nullopt;
    }
    m_ownPasswordChanged = ownAccount(account) && !password->empty();
    return lines;
}

bool TfrmAcctSet::sendChange(const std::string& account)
{
    const QPointer<TfrmAcctSet> self(this);
    std::optional<storage::AccountLines> lines = setLines(account);
    if (!self || !lines)
        return false;
    m_followUp = std::move(lines->followUp);
    ui::Screen::instance().setCursor(ui::Cursor::HourGlass);
    if (sendRequest(severalAccounts() ? kSetSeveral : kSetOne, lines->line))
        return true;
    if (self)
        ui::Screen::instance().setCursor(ui::Cursor::Default);
    return false;
}

std::string TfrmAcctSet::takeNextAccount()
{
    ui::TListView* list = Browser ? Browser->lvAccts : nullptr;
    for (int index = 0; list && index < list->count(); ++index)
        if (ui::TListItem* row = list->item(index); row->Selected()) {
            // Deselecting moves the series on: the next search starts at the top again and would
            // otherwise find this row once more.
            row->setSelected(false);
            return row->Caption().toStdString();
        }
    return {};
}

void TfrmAcctSet::btnOKClick()
{
    if (requestOutstanding())
        return;
    btnOK->setEnabled(false);
    const QPointer<TfrmAcctSet> self(this);
    std::string account = edtAcctName->text().toStdString();
    if (severalAccounts()) {
        // The same settings go to every account: a refusal now keeps the next row selected.
        if (!groupAndRightsAgree()) {
            if (self)
                btnOK->setEnabled(true);
            return;
        }
        account = takeNextAccount();
        // No selected row is left, or the browser is gone, so the series ends. The result is
        // Cancel even after successful changes; those are marked in Hint by readAnswer().
        if (account.empty()) {
            setModalResult(ui::ModalResult::Cancel);
            return;
        }
    }
    if (!sendChange(account) && self)
        btnOK->setEnabled(true);
}

void TfrmAcctSet::readAnswer(std::span<const uint8_t> message)
{
    const QPointer<TfrmAcctSet> self(this);
    const std::string text = replyText(message);
    // Read before requestEnded() closes the request, since the follow-up goes out under the same
    // kind.
    const uint8_t kind = ReqKind;
    requestEnded();
    // Success is recognised by the word "Updated". Any other answer drops the follow-up, is shown
    // to the user and stops a series, with the rows not yet taken still selected.
    if (text.find("Updated") == std::string::npos) {
        m_followUp.clear();
        ui::Screen::instance().setCursor(ui::Cursor::Default);
        GenFuncs::ShowAdvisory(text);
        if (self)
            btnOK->setEnabled(true);
        return;
    }
    Hint = QString::fromLatin1(DialogHint::Modified);
    if (!m_followUp.empty()) {
        // Emptied before sending, so that the answer to the follow-up finds nothing more to send.
        // Once the follow-up is on its way this returns, leaving the password and the closing to
        // that answer.
        const std::string followUp = std::move(m_followUp);
        m_followUp.clear();
        if (sendRequest(kind, followUp) || !self)
            return;
    }
    ui::Screen::instance().setCursor(ui::Cursor::Default);
    // PWCurrent moves on together with the main form's password, so that a later comparison in
    // passwordPart() is made against the new one.
    if (m_ownPasswordChanged && frmMain) {
        frmMain->Password.assign(Props.pwAcct->PWResult.reveal());
        Props.pwAcct->PWCurrent.assign(Props.pwAcct->PWResult.reveal());
        m_ownPasswordChanged = false;
    }
    if (kind == kSetOne) {
        setModalResult(ui::ModalResult::Ok);
        return;
    }
    btnOKClick(); // the next selected account
}

} // namespace arkadmin

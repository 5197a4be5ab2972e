/*
 * Supplies what the two account dialogs share: sending the SHOW requests, turning the answers into
 * control states, and checking input before a line is built. Requests carry a kind (kAccount,
 * kFSETs), and a derived dialog routes the answers to readAccount and readFSETs. Filling the FSET
 * box takes two steps: readAccountFields notes the FSET in KeptFSET and selects the VSET, then
 * requestFSETs must be called so that readFSETs can select the noted name once the list is in. The
 * dialog may be destroyed during a browser wait or a message box, so a QPointer to it is tested
 * before members are used again.
 */
#include "admin/storage/AccountDialog.h"

#include "admin/browser/Base.h"
#include "admin/frame/GenFuncs.h"
#include "admin/frame/Main.h"
#include "admin/frame/XMLData.h"
#include "admin/storage/AccountLines.h"

#include "ui/Handlers.h"
#include "ui/Screen.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace arkadmin {

// The name box and buttons are made without a parent; they get one when the derived constructor
// places them in its layout and calls layOut. The OK button's text is left to the derived dialog.
TAccountDialog::TAccountDialog(QWidget* owner) : TStorageDialog(owner), Props(*this)
{
    edtAcctName = new QLineEdit;
    edtAcctName->setObjectName(QStringLiteral("edtAcctName"));
    edtAcctName->setMaxLength(12);
    btnOK = new QPushButton;
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Cancel"));
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    setActionButtons({btnOK, btnCancel});
    // QComboBox::activated fires on the user's choice, not when code selects an item. So
    // readAccountFields can select the VSET without this handler wiping the KeptFSET it has just
    // stored, while a VSET picked by hand drops the old account's FSET.
    ui::connect(Props.cbxVSET, &QComboBox::activated, this, [this] {
        KeptFSET.clear();
        requestFSETs();
    });
    ui::connect(btnCancel, &QPushButton::clicked, this, [this] { setModalResult(ui::ModalResult::Cancel); });
}

// Call it once: the QVBoxLayout becomes the dialog's own layout, and a widget accepts only one.
void TAccountDialog::layOut(QLayout* top)
{
    auto* groups = new QHBoxLayout;
    groups->addWidget(Props.grpProperties);
    groups->addWidget(Props.grpPrivileges);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(groups);
    layout->addLayout(buttons);
}

// Without a browser the lists stay empty and the result is still true; false is kept for a
// destroyed dialog, after which the caller must touch no member.
bool TAccountDialog::fillFromBrowser(bool emptyFirst, std::vector<std::string>* accounts)
{
    std::vector<std::string> groups, vsets;
    if (TfrmBase* list = browser()) {
        const QPointer<TAccountDialog> self(this);
        list->GetGroupList(groups); // each waits for the browser's reply
        if (self)
            list->GetVSETList(vsets);
        if (self && accounts)
            list->GetAccountList(*accounts);
        if (!self)
            return false;
    }
    AccountControls::fill(*Props.cbxGroups, groups, emptyFirst);
    AccountControls::fill(*Props.cbxVSET, vsets, emptyFirst);
    // The old FSETs belonged to the VSET selection that has just been replaced.
    Props.cbxFSET->clear();
    return true;
}

void TAccountDialog::requestSettings(const std::string& account)
{
    ui::Screen::instance().setCursor(ui::Cursor::HourGlass);
    storage::CommandLine line("SHOW ACCOUNT");
    line.operand("Account", account, storage::KeyFilter::ObjectNames).flag("FSET").flag("VSET").flag("PRIVILEGE");
    if (!olderBuild())
        line.xml();
    // A line that was refused or not sent brings no answer, so the cursor is put back here;
    // otherwise the code that reads the answer has to do it.
    if (const std::optional<std::string> text = lineOf(line); !text || !sendRequest(kAccount, *text))
        ui::Screen::instance().setCursor(ui::Cursor::Default);
}

// Null without a main form, and also when the form it holds is not a TfrmBase.
TfrmBase* TAccountDialog::browser() const
{
    return frmMain ? dynamic_cast<TfrmBase*>(frmMain->frmBase.data()) : nullptr;
}

// Account names compare without regard to case, so "Sys" and "SYS" are the same account; without a
// main form the result is false.
bool TAccountDialog::ownAccount(const std::string& account) const
{
    return frmMain &&
           QString::fromStdString(account).compare(QString::fromStdString(frmMain->Account), Qt::CaseInsensitive) == 0;
}

void TAccountDialog::requestFSETs()
{
    Props.cbxFSET->clear();
    const std::string vset = Props.cbxVSET->currentText().toStdString();
    if (vset.empty())
        return;
    // The box stays disabled while the list is on its way, so no FSET can be picked from an
    // incomplete list. readFSETs enables it again, as does a failed send below.
    Props.cbxFSET->setEnabled(false);
    storage::CommandLine line("SHOW FSET *");
    line.value("VSET", "Default VSET", vset, storage::KeyFilter::ObjectNamesWithDot).xml();
    const std::optional<std::string> text = lineOf(line);
    if (!text || !sendRequest(kFSETs, *text))
        Props.cbxFSET->setEnabled(true);
}

void TAccountDialog::readFSETs(std::span<const uint8_t> message)
{
    const QPointer<TAccountDialog> self(this);
    const Pieces pieces = collect(message, kTooManyFSETs, true);
    if (!self)
        return;
    switch (pieces) {
    // More pieces follow, so the box stays disabled; the three failure cases below enable it with
    // no names in it.
    case Pieces::Wait:
        return;
    case Pieces::NotFound:
    case Pieces::Advisory:
    case Pieces::TooMuch:
        Props.cbxFSET->setEnabled(true);
        return;
    case Pieces::Parse:
        break;
    }
    const std::vector<std::string> names = collectedFSETNames();
    if (!self)
        return;
    requestEnded();
    AccountControls::fill(*Props.cbxFSET, names, true);
    // An FSET read from the account wins over the session's default: KeptFSET "FS2" with DefFSET
    // "FS1" selects "FS2". With KeptFSET empty, "FS1" is selected, but a default of "none" leads
    // to the empty first item.
    AccountControls::select(*Props.cbxFSET,
                            KeptFSET.empty() && frmMain && frmMain->DefFSET != "none" ? frmMain->DefFSET : KeptFSET);
    Props.cbxFSET->setEnabled(true);
}

std::optional<AccountFields> TAccountDialog::readAccount(std::span<const uint8_t> message, std::string_view errorSuffix)
{
    switch (collect(message, "There is too much data to be processed correctly.")) {
    case Pieces::Parse:
        break;
    case Pieces::NotFound:
        GenFuncs::ShowAdvisory(replyText(message));
        return std::nullopt;
    // Covers an answer still arriving as well as one that was given up; callers tell them apart
    // with requestOutstanding().
    default:
        return std::nullopt;
    }
    // Copied before the buffer is cleared. The clearing matters to the next answer too:
    // TfrmAcctNew::readCopied takes an empty buffer as the sign of a first piece.
    const std::string text(ReplyBuffer.text());
    ReplyBuffer.clear();
    requestEnded();
    if (olderBuild())
        return plainAccountFields(text);
    TXMLData xml(text);
    // OpenList and AtElement put the document on its first ACCTINFO element, which accountFields
    // then reads as the current one. A valid document without such an element gives std::nullopt
    // and no box.
    if (xml.Valid() && xml.OpenList("ACCTINFO") > 0 && xml.AtElement())
        return accountFields(xml);
    if (!xml.Valid())
        GenFuncs::ShowErrorBox(xml.ErrorText() + std::string(errorSuffix));
    return std::nullopt;
}

// Selecting the VSET here does not ask for its FSETs; the caller follows up with requestFSETs,
// which uses both the VSET box and KeptFSET.
void TAccountDialog::readAccountFields(const AccountFields& account, bool whole)
{
    AccountControls::select(*Props.cbxGroups, accountField(account, "GROUP"));
    const std::string fset = accountField(account, "FSET");
    KeptFSET = fset == "none" ? std::string() : fset;
    AccountControls::select(*Props.cbxVSET, accountField(account, "VSET"));
    if (const std::string rights = accountField(account, "RIGHTS"); whole || !rights.empty())
        Props.readRights(rights);
    // Enabled is set first, so a missing status or one other than "DISABLED" reads as enabled.
    Props.radEnabled->setChecked(true);
    if (accountField(account, "STATUS") == "DISABLED")
        Props.radDisabled->setChecked(true);
    if (const std::string privilege = accountField(account, "PRIVILEGE"); whole || privilege != "NONE")
        Props.readPrivileges(privilege);
}

// Passes when both are given or both are absent; a group without rights and rights without a group
// each get their own warning.
bool TAccountDialog::groupAndRightsAgree()
{
    const bool group = !Props.cbxGroups->currentText().isEmpty();
    if (group && !Props.anyRight()) {
        GenFuncs::ShowWarningBox("You must assign file access rights if you want to specify a default group.");
        return false;
    }
    if (!group && Props.anyRight()) {
        GenFuncs::ShowWarningBox("You must specify a default group if you want to assign file access rights .");
        return false;
    }
    return true;
}

bool TAccountDialog::passwordAccepted(std::string_view password)
{
    if (storage::passwordCharactersValid(password))
        return true;
    GenFuncs::ShowErrorBox("The password may hold only letters, digits, \"$\" and \"_\".");
    return false;
}

void TAccountDialog::refuseTooLong()
{
    GenFuncs::ShowErrorBox("The command line is too long; the storage manager accepts at most " +
                           std::to_string(storage::kMaxCommandLine) + " characters.");
}

} // namespace arkadmin

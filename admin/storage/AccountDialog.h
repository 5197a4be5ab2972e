// TAccountDialog: the base of Create Account and Set Account. It holds their shared controls (AccountControls),
// the FSET list of the chosen VSET (asked for whenever the VSET changes, the FSET read from the account selected
// in it), the reading of an account's information into the controls, and the checks and parts of the line both
// dialogs build alike.
//
// Threading: GUI thread only.
#pragma once

#include "admin/storage/AccountControls.h"
#include "admin/storage/AccountLines.h"
#include "admin/storage/AccountReplies.h"
#include "admin/storage/StorageDialog.h"

#include <memory>
#include <string>
#include <vector>

class QLayout;
class QLineEdit;
class QPushButton;

namespace arkadmin {

class TfrmBase;

class TAccountDialog : public TStorageDialog
{
public:
    static constexpr uint8_t kFSETs = 2;
    static constexpr uint8_t kAccount = 3;
    static constexpr const char* kTooManyFSETs = "There is too much data to be processed correctly. The FSET list "
                                                 "has been truncated at 1000 entries.";

    explicit TAccountDialog(QWidget* owner);

    QLineEdit* edtAcctName;
    AccountControls Props;
    QPushButton* btnOK;
    QPushButton* btnCancel;

    //! The FSET to select once the FSET list is in (read from the account; empty: the session's default).
    std::string KeptFSET;

    //! Empties the FSET box and asks for the FSET list of the chosen VSET (none without a VSET).
    void requestFSETs();

protected:
    //! The dialog's layout: the row above the two group boxes, the boxes, the buttons.
    void layOut(QLayout* top);
    //! The browser's group and VSET lists into their boxes (with an empty first item when asked) and, when asked,
    //! its accounts; false when the dialog went during a wait for the browser.
    bool fillFromBrowser(bool emptyFirst, std::vector<std::string>* accounts = nullptr);
    //! "SHOW ACCOUNT <account> /FSET /VSET /PRIVILEGE /XML" (without /XML in the older build) with the hourglass.
    void requestSettings(const std::string& account);
    //! The FSET list's answer into the FSET box.
    void readFSETs(std::span<const uint8_t> message);
    //! One piece of the account's information; its fields once the answer is whole, std::nullopt before, after a
    //! box and for an answer that holds no account. An invalid document's box gives the parser's text and then
    //! `errorSuffix`.
    std::optional<AccountFields> readAccount(std::span<const uint8_t> message, std::string_view errorSuffix);
    //! The account's group, VSET (and its FSET list), FSET, rights, status and privileges into the controls.
    //! `whole`: empty rights and "NONE" privileges are read as well (otherwise they leave the controls as they
    //! are).
    void readAccountFields(const AccountFields& account, bool whole);
    //! The group and rights go together: the warning and false when one is given without the other.
    bool groupAndRightsAgree();
    //! The password passes the storage manager's set (a paste passes the button's filter); otherwise the box.
    bool passwordAccepted(std::string_view password);
    //! The too-long box for a line that even split is longer than the storage manager accepts.
    void refuseTooLong();
    //! The browser, when the main form has it.
    TfrmBase* browser() const;
    //! Whether the account is the one signed on.
    bool ownAccount(const std::string& account) const;
};

} // namespace arkadmin

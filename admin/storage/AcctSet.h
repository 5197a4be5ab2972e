// TfrmAcctSet, "Set Account": changes one account (edtAcctName, set by the opener) or, for "Multiple...", each
// account selected in the browser's account list in turn, deselecting each row as its change goes out. For one
// account the dialog reads its settings first and may also set its password; a change of the signed-on account's
// own password becomes the main form's password once the storage manager has taken it.
//
// Threading: GUI thread only.
#pragma once

#include "admin/storage/AccountDialog.h"

class QCheckBox;

namespace arkadmin {

class TfrmAcctSet : public TAccountDialog
{
public:
    static constexpr uint8_t kSetOne = 4;
    static constexpr uint8_t kSetSeveral = 5;
    static constexpr const char* kMultiple = "Multiple...";

    explicit TfrmAcctSet(QWidget* owner);

    //! The browser whose selected account rows a run over several accounts works through (set by the opener).
    QPointer<TfrmBase> Browser;
    QCheckBox* chkChangePW;

    bool severalAccounts() const;
    //! The line for the account and its follow-up; std::nullopt after a box (a refusal, a warning or a cancelled
    //! question). Sets whether the line changes the signed-on account's password.
    std::optional<storage::AccountLines> setLines(const std::string& account);

    void FormShow() override;
    void Reply(uint8_t kind, std::span<const uint8_t> message) override;
    void btnOKClick();

private:
    void changed();
    void readSettings(std::span<const uint8_t> message);
    void readAnswer(std::span<const uint8_t> message);
    //! Sends the change of the account; false when nothing went (a box, or no account).
    bool sendChange(const std::string& account);
    //! The next selected account of the browser's list, deselected; empty when none is selected.
    std::string takeNextAccount();
    //! The password part for the account, when one is to be appended; after a box std::nullopt.
    std::optional<std::string> passwordPart(const std::string& account);

    bool m_privilegesChanged = false;
    bool m_ownPasswordChanged = false;
    std::string m_followUp;
};

} // namespace arkadmin

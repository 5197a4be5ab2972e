// TfrmAcctNew, "Create Account" or, for a clone, "Clone Account <account>": creates storage-manager accounts,
// empty, copied from another account ("Copy from:") or with the settings of the account cloned. The dialog stays
// open for the next account; a line the storage manager would find too long goes in two, the privileges in a
// follow-up SET ACCOUNT sent once the account is created.
//
// Threading: GUI thread only.
#pragma once

#include "admin/storage/AccountDialog.h"

class QComboBox;
class QLabel;

namespace arkadmin {

class TfrmAcctNew : public TAccountDialog
{
public:
    static constexpr uint8_t kCreate = 1;
    static constexpr const char* kClonePrefix = "Clone Account ";
    static constexpr const char* kNew = "<new>";

    explicit TfrmAcctNew(QWidget* owner);

    QLabel* lblCopy;
    QComboBox* cbxCopy;

    bool cloning() const;
    //! The account a clone reads: the caption from its 15th character, at most 12 characters.
    std::string clonedAccount() const;
    //! The line and its follow-up; std::nullopt after a box (a refusal, a warning or a cancelled question).
    std::optional<storage::AccountLines> createLines();

    void FormShow() override;
    void Reply(uint8_t kind, std::span<const uint8_t> message) override;
    void btnOKClick();

private:
    void edited();
    void copyFromChanged();
    void readCopied(std::span<const uint8_t> message);
    void readCreated(std::span<const uint8_t> message);
    void created();

    std::string m_followUp;
};

} // namespace arkadmin

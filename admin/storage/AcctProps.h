// TfrmAcctProps, "Account Properties": one account's properties (Hint, set by the opener) and its privileges,
// read-only. The account is read again each time the user comes back to the dialog, but not when it becomes
// active again after a box of its own, which would repeat that box without end.
//
// Threading: GUI thread only.
#pragma once

#include "admin/storage/AccountReplies.h"
#include "admin/storage/PropertiesDialog.h"

class QListWidget;

namespace arkadmin {

class TfrmAcctProps : public TPropertiesDialog
{
public:
    static constexpr uint8_t kProperties = 1;

    explicit TfrmAcctProps(QWidget* owner);

    QListWidget* lbxPrivs;

    void FormShow() override;
    void FormActivate() override;
    void FormDeactivate() override;
    void Reply(uint8_t kind, std::span<const uint8_t> message) override;

private:
    void request();

    //! The dialog was left since it was shown (the first activation after showing is no return).
    bool m_left = false;
    //! A box of the reply took the activation: coming back from it is no return either.
    bool m_ownBox = false;
    bool m_boxShown = false; //!< the last reading of a reply showed a box

    //! One piece of the account's answer, a document or (older build) the plain listing: the account's fields
    //! once it is whole and lists the account; std::nullopt otherwise (m_boxShown when a box was shown).
    std::optional<AccountFields> readListedAccount(std::span<const uint8_t> message);
};

} // namespace arkadmin

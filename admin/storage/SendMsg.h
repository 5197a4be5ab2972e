// TfrmSendMsg, caption "Send Message": sends a message to all signed-on users or to chosen ones, with a bell, as
// the welcome message (or restoring the welcome message), to the administration log or to the operator. The users
// come from the storage manager's list of the other signed-on users. A user id goes into /UID= as it stands, so
// one holding anything but letters, digits, "$", "_", "-" or "." is not offered (the diagnostics log names it);
// the message goes in double quotes and is refused when it holds a double quote, "~" or a control character.
//
// Threading: GUI thread only.
#pragma once

#include "admin/storage/StorageDialog.h"

class QCheckBox;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace arkadmin {

class TfrmSendMsg : public TStorageDialog
{
public:
    static constexpr uint8_t kSend = 1;
    static constexpr uint8_t kUsers = 2;
    static constexpr const char* kAllUsers = "All Users";
    static constexpr const char* kTooMuch =
        "There is too much data to be processed correctly. Error occurred collecting XML data in FillUserList().";

    explicit TfrmSendMsg(QWidget* owner);

    QListWidget* clbAccts;
    QLineEdit* edtMsg;
    QCheckBox* chkBell;
    QCheckBox* chkLog;
    QCheckBox* chkSystem;
    QCheckBox* chkCancel;
    QCheckBox* chkOperator;
    QPushButton* btnSend;
    QPushButton* btnCancel;

    void FormShow() override;
    void Reply(uint8_t kind, std::span<const uint8_t> message) override;
    void btnSendClick(QObject* sender);

private:
    void fillUsers(std::span<const uint8_t> message);
    void addUser(const QString& text);
    std::string recipients() const;
    void updateControls();
};

} // namespace arkadmin

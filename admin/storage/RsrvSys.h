// TfrmRsrvSys, caption "Reserve System": restricts sign-ons to users of this account, with a text shown while
// restricted, or ends the restriction. The text goes into the command in double quotes, so a double quote, "~" or
// control character in it is refused with a box naming the field.
//
// Threading: GUI thread only.
#pragma once

#include "admin/storage/SystemOperationDialog.h"

class QLineEdit;
class QRadioButton;

namespace arkadmin {

class TfrmRsrvSys : public TSystemOperationDialog
{
public:
    static constexpr uint8_t kReserve = 1;
    static constexpr const char* kMessageField = "Text displayed while restricted";

    explicit TfrmRsrvSys(QWidget* owner);

    QRadioButton* radRestrict;
    QRadioButton* radCancel;
    QLineEdit* edtLoginMsg;

    void Reply(uint8_t kind, std::span<const uint8_t> message) override;

protected:
    void btnYesClick() override;
};

} // namespace arkadmin

// TfrmTSAssign, caption "Assign Tablespace": writes an account's default tablespace into SYSADM.SYSQNUSERS. Mode 11
// (kAccountGiven): the account is the browser's selected database account and the dialog offers the tablespaces
// (SYSTEM and TEMP are never a default); Mode 33 (kTablespaceGiven): the tablespace is the browser's selected
// tablespace and the dialog offers the accounts, then PUBLIC (the opener sets lblDesc then). Assign fixes the
// account and the tablespace, asks whether the account has a row, and sends UPDATE or INSERT; a database error at
// any step leaves the dialog open, success closes it. Pressing Assign again starts anew under a new tag.
//
// Threading: GUI thread only.
#pragma once

#include "admin/database/DatabaseDialog.h"

#include <string>

class QComboBox;
class QLabel;
class QPushButton;

namespace arkadmin {

class TfrmTSAssign : public TDatabaseDialog
{
public:
    explicit TfrmTSAssign(QWidget* owner);

    static constexpr int kAccountGiven = 11;
    static constexpr int kTablespaceGiven = 33;

    static constexpr uint8_t kChange = 1;
    static constexpr uint8_t kTablespaces = 65;
    static constexpr uint8_t kAccountRow = 199;

    QLabel* lblDesc;
    QComboBox* cbxTSpc;
    QPushButton* btnOK;
    QPushButton* btnCancel;

    //! The account whose default is set, fixed when Assign is pressed.
    std::string Account;
    //! The tablespace assigned, fixed with it.
    std::string Tablespace;

    void FormShow() override;
    void btnOKClick();
    void Reply(uint8_t kind, std::span<const uint8_t> message) override;

private:
    void ReadTablespaces(std::span<const uint8_t> message);
    void ReadAccountRow(std::span<const uint8_t> message);
    //! The caption of the browser's selected row (the account in mode 11, the tablespace in mode 33).
    std::string browserSelection() const;
};

} // namespace arkadmin

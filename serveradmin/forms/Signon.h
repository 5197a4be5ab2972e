// TfrmSignon: the sign-on form of the server administration plug-in, shown when the console server refuses an
// administration request of a workstation it does not admit: the server's text, the storage manager to sign on
// to, an account and a password. The password lives in the box only until OK sends it.
//
// Threading: GUI thread only.
#pragma once

#include "ui/Form.h"

#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace hgadmin {

class TfrmSignon : public ui::TForm
{
public:
    TfrmSignon(QWidget* owner, const std::string& serverText, const std::vector<std::string>& qnNames);

    QLabel* lblServerText;
    QComboBox* cbQNName;
    QLineEdit* edtAccount;
    QLineEdit* edtPassword;
    QPushButton* btnOK;
    QPushButton* btnCancel;

    //! Empties the password box, also from its undo history.
    void wipePassword();
};

} // namespace hgadmin

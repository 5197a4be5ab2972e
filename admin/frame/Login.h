// TfrmLogin: the sign-on dialog of the start-up. It sends the sign-on record itself on the main session, receives
// the echo by its tag and judges the result: accepted closes it with OK; a rejected account may try again twice;
// a storage manager that is down, an unknown result, a third rejection or no echo in time are told in a box (the
// last three end the dialog with Cancel). The password never leaves the edit box but in the sign-on record.
//
// Threading: GUI thread only.
#pragma once

#include "admin/frame/PCForm.h"

#include <string>

class QLabel;
class QLineEdit;
class QPushButton;

namespace ui {
class TTimer;
}

namespace arkadmin {

class TfrmLogin : public TPCForm
{
public:
    explicit TfrmLogin(TfrmMain* owner);

    QLabel* lblBuild;
    QLineEdit* edtName;
    QLineEdit* edtPW;
    QPushButton* btnLogin;
    QPushButton* btnExit;
    ui::TTimer* tmrMsg;

    //! The text both fields start with when the LoginSeed preference is on (a deployment setting); empty: none.
    std::string seedText;
    //! False: Login only takes the account and password (OK), for a caller that sends its own sign-on.
    bool sendsSignon = true;

    void FormShow() override;
    void ProcessMsg(std::span<const uint8_t> message) override;
    void btnLoginClick();
    void tmrMsgTimer();

    //! Rejected attempts so far (btnLogin's tag).
    int failedAttempts() const;

private:
    bool m_waitingForEcho = false;
};

} // namespace arkadmin

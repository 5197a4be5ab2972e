// TfrmVSMove, "Move VSET": moves every volume of the VSET selected in the browser to a shelf or library
// ("MOVE VSET <VSET> <destination> /MEMO=\"<memo>\""). The dialog opens its connection when shown and reads the
// VSET's memo over it first ("SHOW VSET <VSET> /FULL /XML"; the plain form in the older configuration); every Run
// then goes on that connection (TOwnSessionDialog).
//
// Threading: GUI thread only.
#pragma once

#include "admin/storage/OwnSessionDialog.h"

class QCheckBox;
class QComboBox;

namespace arkadmin {

//! The memo of a plain "SHOW VSET /FULL" answer: the text between "MEMO=" and the answer's last double quote
//! (none when the value is the two characters ""), with every double quote removed.
std::string plainVSETMemo(std::string_view answer);

class TfrmVSMove : public TOwnSessionDialog
{
public:
    explicit TfrmVSMove(QWidget* owner);

    QLineEdit* edtVSET;
    QComboBox* cbxTarget;
    QCheckBox* chkMemo;
    QLineEdit* edtMemo;
    QPushButton* btnYes;
    QPushButton* btnNo;

    void FormShow() override;

protected:
    QString operationName() const override { return QStringLiteral("Move Volume Set"); }
    std::optional<std::string> buildLine(bool forRun) override;
    std::string_view scheduleVerb() const override { return "MOVE VSET"; }
    void run(std::string command) override { runOnOpenSession(std::move(command)); }
    void sessionReady() override;
    void propertiesAnswer(const std::string& answer) override;
    void commandAnswer(const std::string& answer) override;

private:
    bool m_prepared = false;
};

} // namespace arkadmin

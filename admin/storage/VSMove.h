// TfrmVSMove, "Move VSET": moves every volume of the VSET selected in the browser to a shelf or library
// ("MOVE VSET <VSET> <destination> /MEMO=\"<memo>\""). The dialog opens its connection when shown and reads the
// VSET's memo over it first ("SHOW VSET <VSET> /FULL /XML"; the plain form in the older configuration); every Run
// then goes on that connection (TOwnSessionDialog).
//
// Threading: GUI thread only.
#pragma once

#include "admin/storage/OwnSessionDialog.h"
#include "admin/storage/VSETMemo.h"

class QCheckBox;
class QComboBox;

namespace arkadmin {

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

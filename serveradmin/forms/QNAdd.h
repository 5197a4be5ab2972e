// TfrmQNAdd: the properties dialog of one storage-manager definition, with the checks its OK runs. It edits the
// values it is filled with; its opener takes them over when the dialog ends with the result "Added".
//
// Threading: GUI thread only.
#pragma once

#include "ui/Form.h"

#include <QString>

#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace hgadmin {

class TfrmMain;

class TfrmQNAdd : public ui::TForm
{
public:
    TfrmQNAdd(QWidget* owner, TfrmMain* main);

    QLineEdit* ebQNName;
    QLineEdit* ebQNDNSName;
    QLineEdit* ebQNIPPort;
    QLineEdit* ebAccount;
    QLineEdit* ebPassword;
    QLineEdit* ebConfirmPassword;
    QSpinBox* seMonitor;
    QSpinBox* seStatistics;
    QSpinBox* seReconnect;
    QSpinBox* seMaxQD;
    QCheckBox* cbxALogEnable;
    QCheckBox* cbxCatchUp;
    QLabel* lblALogPort;
    QLineEdit* ebALogPort;
    QCheckBox* cbxALogSQL;
    QLineEdit* ebSQLDatabase;
    QLineEdit* ebSQLHost;
    QLineEdit* ebSQLAccount;
    QLineEdit* ebSQLPassword;
    QLabel* QNVersion;
    QCheckBox* ckStartQN;
    QPushButton* btnOK;
    QPushButton* btnCancel;

    //! The name the edited row had (empty for a new definition): the server knows the definition by it.
    QString EditedName;
    //! True when another row has this name (compared without regard to case).
    std::function<bool(const QString& name)> nameTaken;

    //! Sets an interval box's value; the typing range 0 to 1024 widens to keep a loaded value outside it.
    static void setSpinValue(QSpinBox* box, int value, int typingMinimum, int typingMaximum);
    //! Ends the filling: change events count from here on.
    void beginEditing();

    void AnyChange();
    void cbxALogEnableClick();
    void ebPasswordChange();
    void ebConfirmPasswordChange();
    void ebQNNameExit();
    void btnOKClick();
    void btnCancelClick();

    bool changed() const { return m_changed; }

    void FormShow() override;
    void FormCloseQuery(bool& canClose) override;

private:
    //! Shows the message, focuses the box and keeps the dialog open.
    void fail(QWidget* box, const QString& text);
    bool checkFields();

    TfrmMain* m_main;
    bool m_filling = true;
    bool m_changed = false;
    bool m_passwordTest = false;
};

} // namespace hgadmin

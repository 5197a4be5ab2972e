// TfrmQNWiz: the six-page wizard for a new storage-manager definition (name and address, login, intervals,
// activity log, the activity log's database, QD). "Finish" checks the entries, each failure on its page; the
// opener adds the row with the prepared parameters and applies at once.
//
// Threading: GUI thread only.
#pragma once

#include "serveradmin/forms/Config.h"

#include "ui/Form.h"

#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QStackedWidget;

namespace hgadmin {

class TfrmMain;

class TfrmQNWiz : public ui::TForm
{
public:
    enum Page : int
    {
        PageName,
        PageLogin,
        PageIntervals,
        PageALog,
        PageLogSQL,
        PageQD,
    };

    TfrmQNWiz(QWidget* owner, TfrmMain* main);

    QStackedWidget* nbWizard;
    // Name.
    QLineEdit* ebQNName;
    QLineEdit* ebQNDNSName;
    QLineEdit* ebQNIPPort;
    QCheckBox* cbxStartQN;
    // Login.
    QLineEdit* ebAccount;
    QLineEdit* ebPassword;
    QLineEdit* ebConfirmPassword;
    // Intervals.
    QSpinBox* seMonitor;
    QSpinBox* seStatistics;
    QSpinBox* seReconnect;
    // ActLog.
    QCheckBox* cbxALogEnable;
    QLabel* lblALogPort;
    QLineEdit* ebALogPort;
    QLabel* lblCatchUp;
    QCheckBox* cbxCatchUp;
    // LogSQL.
    QCheckBox* cbxALogSQL;
    QLineEdit* ebSQLDatabase;
    QLineEdit* ebSQLHost;
    QLineEdit* ebSQLAccount;
    QLineEdit* ebSQLPassword;
    // QD.
    QSpinBox* seMaxQD;

    QPushButton* btnNext;
    QPushButton* btnCancel;
    QPushButton* btnPrev;

    //! The parameters of the new row, prepared before the wizard shows.
    TNonVisibleParams Params;
    //! The name "Finish" kept.
    QString QNName;
    bool PasswordEntered = false;
    //! True when a row has this name (compared without regard to case).
    std::function<bool(const QString& name)> nameTaken;

    void AddressChange();
    void LoginChange();
    void cbxALogEnableClick();
    void ebQNNameExit();
    void btnNextClick();
    void btnPrevClick();
    void btnCancelClick();

    void FormShow() override;
    void FormCloseQuery(bool& canClose) override;

private:
    void buildPages();
    void showWizardPage(int page);
    void Finish();
    bool fail(int page, QWidget* box, const QString& text);

    TfrmMain* m_main;
};

} // namespace hgadmin

// TfrmSPWiz: the two-page wizard for a new serial-port definition (the port, its descriptive name, baud rate and
// storage manager; then autostart and logging). "Finish" checks the definition and takes the port out of the
// configuration window's free ports; the opener adds the row.
//
// Threading: GUI thread only.
#pragma once

#include "serveradmin/forms/PortChecks.h"

#include "ui/Form.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QStackedWidget;

namespace hgadmin {

class TfrmMain;

class TfrmSPWiz : public ui::TForm
{
public:
    //! `freePorts` is the configuration window's list, which "Finish" takes the chosen port from; `qnNames` the
    //! storage-manager rows' names.
    TfrmSPWiz(QWidget* owner, TfrmMain* main, std::vector<std::string>& freePorts, const std::vector<QString>& qnNames);

    QStackedWidget* nbWizard;
    QComboBox* cbSPName;
    QLineEdit* ebQNPortName;
    QComboBox* cbBaud;
    QComboBox* cbSPQNName;
    QCheckBox* cbxAutoStart;
    QCheckBox* cbxLogged;
    QPushButton* btnNext;
    QPushButton* btnCancel;
    QPushButton* btnPrev;

    //! The port "Finish" took out of the free ports.
    QString ChosenPort;

    //! The port of a row of that storage manager whose port equals the descriptive name, if any.
    PortNamed portNamed;

    void AnyChange();
    void btnNextClick();
    void btnPrevClick();
    void btnCancelClick();

    void FormShow() override;
    void FormCloseQuery(bool& canClose) override;

private:
    void Finish();
    void fail(QWidget* box, const QString& text);

    TfrmMain* m_main;
    std::vector<std::string>& m_freePorts;
};

} // namespace hgadmin

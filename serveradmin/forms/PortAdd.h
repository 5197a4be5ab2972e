// TfrmPortAdd: the properties dialog of one serial-port definition (its storage manager, descriptive name, baud
// rate, autostart and logging; a definition keeps its port). "OK" checks a changed definition; the opener takes
// the values over when the dialog ends with the result "Added".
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

namespace hgadmin {

class TfrmMain;

class TfrmPortAdd : public ui::TForm
{
public:
    TfrmPortAdd(QWidget* owner, TfrmMain* main, const std::vector<QString>& qnNames);

    QComboBox* cbSPQNName;
    QLineEdit* ebQNPortName;
    QComboBox* cbBaud;
    QCheckBox* cbxAutoStart;
    QCheckBox* cbxLogged;
    QPushButton* btnOK;
    QPushButton* btnCancel;

    //! The port of another row of that storage manager whose port equals the descriptive name, if any.
    PortNamed portNamed;

    //! Fills the dialog from the row; a rate that is not one of the offered ones is added and selected, so that an
    //! unrelated change keeps it.
    void fill(const QString& qnName, const QString& description, const QString& baud, bool autoStart, bool logged);

    void AnyChange();
    void btnOKClick();
    void btnCancelClick();
    bool changed() const { return m_changed; }

    void FormCloseQuery(bool& canClose) override;

private:
    TfrmMain* m_main;
    bool m_filling = true;
    bool m_changed = false;
};

} // namespace hgadmin

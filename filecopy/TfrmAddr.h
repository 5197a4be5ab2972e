// The address dialog: asks for the network address of a storage manager that QUORVANE.INI does not know.
#pragma once

#include "ui/Form.h"

class QGroupBox;
class QLineEdit;
class QPushButton;

namespace eoxfer {

class TfrmAddr : public ui::TForm
{
    Q_OBJECT

public:
    explicit TfrmAddr(QWidget* owner = nullptr);

    QGroupBox* grpAddr = nullptr;
    QLineEdit* edAddr = nullptr;
    QPushButton* btnOK = nullptr;
};

} // namespace eoxfer

// TfrmHGServerDef: the small dialog in which the configuration wizard's user defines a console server by its
// host name and TCP port. It only asks; the wizard forms the address and checks it.
//
// Threading: GUI thread only.
#pragma once

#include "ui/Form.h"

class QLineEdit;
class QPushButton;

namespace hgframe {

class TfrmHGServerDef : public ui::TForm
{
public:
    explicit TfrmHGServerDef(QWidget* owner);

    QLineEdit* edServer = nullptr;
    QLineEdit* edPort = nullptr; //!< "8020" at start
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;
};

} // namespace hgframe

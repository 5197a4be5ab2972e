// TfrmQNWiz: the wizard for a new storage-manager definition. In this form it only offers Cancel and gives no
// result; its pages come with the wizard's own work.
//
// Threading: GUI thread only.
#pragma once

#include "ui/Form.h"

class QPushButton;

namespace hgadmin {

class TfrmQNWiz : public ui::TForm
{
public:
    explicit TfrmQNWiz(QWidget* owner);

    QPushButton* btnCancel;
};

} // namespace hgadmin

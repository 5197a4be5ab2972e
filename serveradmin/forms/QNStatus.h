// TfrmQNStatus: the status box of one storage-manager definition: two lines chosen by its state icon.
//
// Threading: GUI thread only.
#pragma once

#include "ui/Form.h"

class QLabel;
class QPushButton;

namespace hgadmin {

class TfrmQNStatus : public ui::TForm
{
public:
    TfrmQNStatus(QWidget* owner, const QString& dnsName, int icon);

    QLabel* lblLine1;
    QLabel* lblLine2;
    QPushButton* btnOK;
};

} // namespace hgadmin

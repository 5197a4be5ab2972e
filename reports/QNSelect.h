// TfrmQNSelect: the data-source choice ("Select Data Source"). The caller fills `lbSMs` with the names of the
// usable data sources, selects one and, after OK, takes the selected name.
//
// Threading: GUI thread only.
#pragma once

#include "ui/Form.h"

class QListWidget;
class QPushButton;

namespace arkeo {

class TfrmQNSelect : public ui::TForm
{
public:
    explicit TfrmQNSelect(QWidget* owner);

    QListWidget* lbSMs;
    QPushButton* btnOK;
    QPushButton* btnCancel;

    //! The selected name; empty when none is selected.
    QString selectedName() const;
};

} // namespace arkeo

// TfrmVuCreate, caption "Create View": creates a view, or alters the one whose name and owner the opener put into
// edtName and edtOwner; Hint "Modified" after a successful create or alter. For now the form holds only what its opener
// sets and reads, with OK and Cancel.
//
// Threading: GUI thread only.
#pragma once

#include "admin/database/DatabaseDialog.h"

class QPushButton;
class QLineEdit;

namespace arkadmin {

class TfrmVuCreate : public TDatabaseDialog
{
public:
    explicit TfrmVuCreate(QWidget* owner);

    QLineEdit* edtName;
    QLineEdit* edtOwner;
    QPushButton* btnOK;
    QPushButton* btnCancel;
};

} // namespace arkadmin

// TfrmDBCreate, caption "Create Database": creates a relational database on the storage manager; Hint "Modified" when
// one was created. For now the form holds only what its opener sets and reads, with OK and Cancel.
//
// Threading: GUI thread only.
#pragma once

#include "admin/database/DatabaseDialog.h"

class QPushButton;
class QLineEdit;

namespace arkadmin {

class TfrmDBCreate : public TDatabaseDialog
{
public:
    explicit TfrmDBCreate(QWidget* owner);

    QLineEdit* edtDBName;
    QPushButton* btnOK;
    QPushButton* btnCancel;
};

} // namespace arkadmin

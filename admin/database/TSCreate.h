// TfrmTSCreate, caption "Create Tablespace": creates a tablespace, or, when the opener put an existing tablespace's
// name into edtTSName and set the caption "Alter Tablespace", shows and changes that one. The opener reads no result.
// For now the form holds only what its opener sets and reads, with OK and Cancel.
//
// Threading: GUI thread only.
#pragma once

#include "admin/database/DatabaseDialog.h"

class QPushButton;
class QLineEdit;

namespace arkadmin {

class TfrmTSCreate : public TDatabaseDialog
{
public:
    explicit TfrmTSCreate(QWidget* owner);

    QLineEdit* edtTSName;
    QPushButton* btnOK;
    QPushButton* btnCancel;
};

} // namespace arkadmin

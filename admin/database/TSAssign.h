// TfrmTSAssign, caption "Assign Tablespace": assigns a default tablespace: Mode 11 to the browser's selected database
// account, Mode 33 the browser's selected tablespace to an account (the opener sets lblDesc then). The opener reads no
// result. For now the form holds only what its opener sets and reads, with OK and Cancel.
//
// Threading: GUI thread only.
#pragma once

#include "admin/database/DatabaseDialog.h"

class QPushButton;
class QLabel;

namespace arkadmin {

class TfrmTSAssign : public TDatabaseDialog
{
public:
    explicit TfrmTSAssign(QWidget* owner);

    static constexpr int kAccountGiven = 11;
    static constexpr int kTablespaceGiven = 33;

    QLabel* lblDesc;
    QPushButton* btnOK;
    QPushButton* btnCancel;
};

} // namespace arkadmin

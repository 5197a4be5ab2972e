// TfrmLoadIndex, caption "Load Index": writes a loader control file for the browser's current table; nothing set.
// For now the form holds only what its opener sets and reads, with OK and Cancel.
//
// Threading: GUI thread only.
#pragma once

#include "admin/database/DatabaseDialog.h"

class QPushButton;

namespace arkadmin {

class TfrmLoadIndex : public TDatabaseDialog
{
public:
    explicit TfrmLoadIndex(QWidget* owner);

    QPushButton* btnOK;
    QPushButton* btnCancel;
};

} // namespace arkadmin

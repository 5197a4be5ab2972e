// TfrmSegDel, caption "Delete Segments": chooses the segments of the browser's selected table to delete below
// relational-manager release 3.3; a modal result OK (1) makes the browser run the deletion on its work list. For now
// the form holds only what its opener sets and reads, with OK and Cancel.
//
// Threading: GUI thread only.
#pragma once

#include "admin/database/DatabaseDialog.h"

class QPushButton;

namespace arkadmin {

class TfrmSegDel : public TDatabaseDialog
{
public:
    explicit TfrmSegDel(QWidget* owner);

    QPushButton* btnOK;
    QPushButton* btnCancel;
};

} // namespace arkadmin

// TfrmSegDel33, caption "Segment Delete": segment deletion of the database DBName (set by the opener) from
// relational-manager release 3.3; no result is read. For now the form holds only what its opener sets and reads, with
// OK and Cancel.
//
// Threading: GUI thread only.
#pragma once

#include "admin/database/DatabaseDialog.h"

#include <string>

class QPushButton;

namespace arkadmin {

class TfrmSegDel33 : public TDatabaseDialog
{
public:
    explicit TfrmSegDel33(QWidget* owner);

    std::string DBName;
    QPushButton* btnOK;
    QPushButton* btnCancel;
};

} // namespace arkadmin

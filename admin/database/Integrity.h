// TfrmIntegrity, caption "Database Integrity Tests": runs one of the integrity tests of the current database (its
// ConnId set by the opener) and writes the results into the browser's general list. For now the form holds only what
// its opener sets and reads, with OK and Cancel.
//
// Threading: GUI thread only.
#pragma once

#include "admin/database/DatabaseDialog.h"

class QPushButton;

namespace arkadmin {

class TfrmIntegrity : public TDatabaseDialog
{
public:
    explicit TfrmIntegrity(QWidget* owner);

    QPushButton* btnOK;
    QPushButton* btnCancel;
};

} // namespace arkadmin

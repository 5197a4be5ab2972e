// TfrmJourArch, caption "Journal Maintenance": journal maintenance of the database DBName (set by the opener).
// For now the form holds only what its opener sets and reads, with OK and Cancel.
//
// Threading: GUI thread only.
#pragma once

#include "admin/database/DatabaseDialog.h"

#include <string>

class QPushButton;

namespace arkadmin {

class TfrmJourArch : public TDatabaseDialog
{
public:
    explicit TfrmJourArch(QWidget* owner);

    std::string DBName;
    QPushButton* btnOK;
    QPushButton* btnCancel;
};

} // namespace arkadmin

// TfrmTblChart, caption "Table Sizes": the storage sizes of the browser's selected tables as a bar chart; nothing set,
// nothing read. For now the form holds only what its opener sets and reads, with OK and Cancel.
//
// Threading: GUI thread only.
#pragma once

#include "admin/database/DatabaseDialog.h"

class QPushButton;

namespace arkadmin {

class TfrmTblChart : public TDatabaseDialog
{
public:
    explicit TfrmTblChart(QWidget* owner);

    QPushButton* btnOK;
    QPushButton* btnCancel;
};

} // namespace arkadmin

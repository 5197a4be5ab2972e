// TfrmMergeSegs, caption "Merge Segments": writes a loader control file merging the browser's selected segments;
// nothing set. For now the form holds only what its opener sets and reads, with OK and Cancel.
//
// Threading: GUI thread only.
#pragma once

#include "admin/database/DatabaseDialog.h"

class QPushButton;

namespace arkadmin {

class TfrmMergeSegs : public TDatabaseDialog
{
public:
    explicit TfrmMergeSegs(QWidget* owner);

    QPushButton* btnOK;
    QPushButton* btnCancel;
};

} // namespace arkadmin
